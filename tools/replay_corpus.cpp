// `replay_corpus [FOLDER]`: plays the fixed matches of the committed replay
// corpus (tests/data/replays unless a folder is given) and writes each as a
// replay file, with fingerprints.json holding every match's final fingerprint
// and score. The corpus suite re-simulates the files against that record, so a
// change to the simulation that alters a stored match fails there; run this
// again only when such a change is intended.
#include <cstdio>
#include <string>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_format.hpp"
#include "base/zv_json.hpp"
#include "run/zv_catalogue.hpp"
#include "run/zv_content.hpp"
#include "sim/zv_ai.hpp"
#include "sim/zv_replay.hpp"
#include "sim/zv_scripted_player.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"

namespace {
struct Match {
    const char* file;
    int64_t seed;
    int64_t seats;
    double serve_spread;
    bool computer;                         // the computer player at two levels, else scripted players
    int64_t max_ticks;                     // the match may finish earlier
    std::vector<std::string> team0, team1; // catalogue ids
};

// Two seats store 32 bytes a tick, four seats 64: every file stays well under
// 200 KB.
const std::vector<Match>& matches() {
    static const std::vector<Match> list = {
        {"duel_defaults.zvr", 1101, 2, 0.0, false, 3600, {}, {}},
        {"duel_spread_ai.zvr", 1102, 2, 0.35, true, 3600, {}, {}},
        {"duel_powers.zvr",
         1103,
         2,
         0.0,
         false,
         3600,
         {"main_aimantee", "rembobinage"},
         {"jambes_de_feu", "pare_feu"}},
        {"duel_powers_spread.zvr",
         1104,
         2,
         0.35,
         false,
         3600,
         {"service_canon", "horloge_interne"},
         {"contre_attaque", "marathon"}},
        {"doubles_defaults.zvr", 1105, 4, 0.0, false, 2400, {}, {}},
        {"doubles_powers_spread_ai.zvr",
         1106,
         4,
         0.3,
         true,
         2400,
         {"table_electrique", "engelure"},
         {"pulsar", "mort_subite"}},
    };
    return list;
}

// False when an id is not in the catalogue.
bool powers_of(const ZVCatalogue& catalogue, const std::vector<std::string>& ids, std::vector<ZVPower>& out) {
    for (const std::string& id : ids) {
        const ZVPower* p = catalogue.by_id(id);
        if (!p) {
            std::printf("Pouvoir inconnu : %s\n", id.c_str());
            return false;
        }
        out.push_back(*p);
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "tests/data/replays";
    const ZVContent content = ZVContent::load();
    const ZVCatalogue& catalogue = content.catalogue;
    ZVJson record = ZVJson::object();

    for (const Match& m : matches()) {
        ZVTuning tuning;
        tuning.serve_spread = m.serve_spread;
        ZVState state = ZVState::create(m.seed, content.supers, &tuning, m.seats);
        std::vector<std::vector<ZVPower>> lists(2);
        if (!powers_of(catalogue, m.team0, lists[0]) || !powers_of(catalogue, m.team1, lists[1])) return 1;
        if (!m.team0.empty() || !m.team1.empty()) state.apply_powers_teams(lists);

        ZVReplay replay = ZVReplay::create(m.seed, state.tuning.get(), state.player_count());
        replay.capture_sides(state);
        replay.capture_start(state);

        std::vector<ZVScriptedPlayer> scripted;
        std::vector<ZVAi> computer;
        for (int64_t p = 0; p < state.player_count(); ++p) {
            int64_t team = ZVState::team_of(p);
            if (m.computer) {
                computer.push_back(ZVAi::make(m.seed * 31 + p, p, team == 0 ? 3 : 5));
                if (state.player_count() == 4) computer.back().partner = p ^ 2;
            } else {
                scripted.emplace_back(ZVScriptedPlayer::seed_for(m.seed, team) + p, team);
            }
        }
        std::vector<ZVInput> in(static_cast<size_t>(state.player_count()));
        int64_t supers = 0;
        for (int64_t t = 0; t < m.max_ticks && state.phase != Phase::FINISHED; ++t) {
            for (size_t p = 0; p < in.size(); ++p)
                in[p] = m.computer ? computer[p].think(state) : scripted[p].think(state);
            replay.record_all(in);
            Super before = state.super_phase;
            ZVSim::step_all(state, in);
            if (before == Super::NONE && state.super_phase != Super::NONE) ++supers;
        }

        std::vector<uint8_t> bytes = replay.to_bytes();
        auto back = ZVReplay::from_bytes(bytes);
        if (!back || back->play(content.supers).fingerprint() != state.fingerprint()) {
            std::printf("%s : la relecture diffère du match joué\n", m.file);
            return 1;
        }
        // Whether the recorded start matters: a re-simulation from the created
        // state alone would find another match.
        ZVReplay created_start = *back;
        created_start.start_rng = 0;
        bool start_matters = created_start.play(content.supers).fingerprint() != state.fingerprint();
        std::string path = folder + "/" + m.file;
        if (!ZVFiles::write_atomic(path, std::string(bytes.begin(), bytes.end()))) {
            std::printf("Écriture impossible : %s\n", path.c_str());
            return 1;
        }
        record[m.file] = {{"fingerprint", ZVFormat::hex16(state.fingerprint())},
                          {"score0", state.score0},
                          {"score1", state.score1},
                          {"ticks", replay.tick_count()}};
        std::printf("%s\n",
                    ZVFormat::sprintf("%s : %d places, %d ticks, score %d-%d, %d supers, %d octets%s", m.file,
                                      state.player_count(), replay.tick_count(), state.score0, state.score1,
                                      supers, bytes.size(), start_matters ? ", départ enregistré" : "")
                        .c_str());
    }
    std::string path = folder + "/fingerprints.json";
    if (!ZVFiles::write_atomic(path, ZVJsonIO::dump(record, 2) + "\n")) {
        std::printf("Écriture impossible : %s\n", path.c_str());
        return 1;
    }
    return 0;
}
