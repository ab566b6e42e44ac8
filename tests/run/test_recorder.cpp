/*
 * Checks how ZVRecorder turns a match into a replay file and a metadata file that share one base
 * path, and how prune deletes old pairs. A match goes through start, one record call before each
 * simulation step, then finish, which writes the pair and ends the recording. The round-trip tests
 * read the replay bytes back, run the simulation again from the stored start and compare
 * fingerprints with the live state. File output lands in the replays folder of the ZVDataDirCase
 * in scope, so that object must outlive every path check made against it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_json.hpp"
#include "run/zv_content.hpp"
#include "run/zv_recorder.hpp"
#include "run/zv_super.hpp"
#include "sim/zv_power.hpp"
#include "sim/zv_replay.hpp"
#include "sim/zv_scripted_player.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"
#include "zv_run_fixtures.hpp"

namespace fs = std::filesystem;

namespace {
constexpr int64_t MARCH_4_2026_050607 = 1772600767; // 2026-03-04T05:06:07Z

// Uses the error_code overloads, so a missing folder gives an empty list instead of an exception.
// The names are sorted because directory iteration has no defined order and callers compare whole
// lists.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string replays_dir(const ZVDataDirCase& dir) { return dir.user.file("replays"); }

// Scripted players on every seat; the recorder takes each tick's inputs just
// before the step, as the game does.
void play(ZVState& s, ZVRecorder& rec, int64_t seed, int64_t ticks) {
    // Each seat gets its own seed, seed + p mixed with its team, so two seats on the same team do
    // not share a generator seed input.
    std::vector<ZVScriptedPlayer> players;
    for (int64_t p = 0; p < s.player_count(); ++p)
        players.emplace_back(ZVScriptedPlayer::seed_for(seed + p, ZVState::team_of(p)), ZVState::team_of(p));
    std::vector<ZVInput> inputs(players.size());
    for (int64_t t = 0; t < ticks; ++t) {
        // Every player thinks on the same state before anything moves. Stepping between two seats
        // would let the later one react to a newer state than the one the tick starts from.
        for (size_t p = 0; p < players.size(); ++p) inputs[p] = players[p].think(s);
        rec.record_all(inputs);
        ZVSim::step_all(s, inputs);
    }
}

// A recorder holding a few still ticks of a fresh two-seat match.
ZVRecorder recorded(const ZVState& s, int64_t seed, int64_t ticks = 3) {
    // The state is never stepped here, so it keeps its starting values and callers can set the
    // scores by hand before finish. The default is 3 ticks because a recording of 0 ticks writes
    // nothing.
    ZVRecorder rec;
    rec.start(s, seed);
    for (int64_t t = 0; t < ticks; ++t) rec.record(ZVInput{}, ZVInput{});
    return rec;
}

// Creates missing parent folders first, so a test can place a file in a replays folder that does
// not exist yet.
void touch(const fs::path& dir, const std::string& name) {
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << "x";
}
} // namespace

TEST(Recorder, NamesThePairByUtcEndTimeKindAndSeed) {
    // An empty kind drops its underscore as well: 20260304T050607_42 against
    // 20260304T050607_ligne_7. The time 1767225599 is the last second of 2025 in UTC, so
    // formatting it in a zone ahead of UTC would change even the year.
    struct Case {
        int64_t ended_at;
        const char* kind;
        int64_t seed;
        const char* name;
    };
    const Case cases[] = {
        {MARCH_4_2026_050607, "", 42, "20260304T050607_42"},
        {MARCH_4_2026_050607, ZVRecorder::KIND_ONLINE, 7, "20260304T050607_ligne_7"},
        {1767225599, ZVRecorder::KIND_CROSSING, 123456789, "20251231T235959_croisement_123456789"},
        {915246245, ZVRecorder::KIND_LADDER, 3, "19990102T030405_classe_3"},
    };
    for (const Case& c : cases) {
        // A new data directory for each case, since the folder listing below is compared whole and
        // a pair left from the previous case would break it.
        ZVDataDirCase dir;
        ZVState s = ZVState::create(c.seed, ZVSuperTable::empty());
        ZVRecorder rec = recorded(s, c.seed);
        std::string base = rec.finish(s, ZVJson::object(), c.kind, c.ended_at);
        EXPECT_EQ(base, (fs::path(dir.user.path) / "replays" / c.name).string()) << c.name;
        EXPECT_EQ(base, ZVRecorder::base_path(c.ended_at, c.kind, c.seed));
        // Exactly the pair: no temporary file is left behind.
        std::vector<std::string> expected = {std::string(c.name) + ".json", std::string(c.name) + ".zvr"};
        EXPECT_EQ(names_in(replays_dir(dir)), expected) << c.name;
    }
}

// The context carries wrong values, some of the wrong type, for seed, won, ticks and score0, and
// all must be overwritten. It lacks score1, which must be added, while alpha, foe_level, mode and
// zeta pass through unchanged.
TEST(Recorder, MetadataIsSortedTwoSpaceJsonWithTheRecorderKeysOverTheContext) {
    ZVDataDirCase dir;
    ZVState s = ZVState::create(42, ZVSuperTable::empty());
    ZVRecorder rec = recorded(s, 42, 5);
    // Set after the recording started: finish takes the scores from the state it is given, not
    // from the one seen by start.
    s.score0 = 3;
    s.score1 = 1;
    ZVJson context = ZVJson::parse(R"({"zeta": true, "mode": "réseau local", "seed": "x", "won": "oui",
                                       "ticks": -1, "score0": 99, "alpha": [1, 2], "foe_level": 4})");
    std::string base = rec.finish(s, context, "", MARCH_4_2026_050607);
    ASSERT_NE(base, "");
    // Compares the exact text, so key order, indentation, the unescaped accent and the final
    // newline are all part of the format.
    EXPECT_EQ(ZVFiles::read_text(base + ".json").value_or(""), R"({
  "alpha": [
    1,
    2
  ],
  "foe_level": 4,
  "mode": "réseau local",
  "score0": 3,
  "score1": 1,
  "seed": 42,
  "ticks": 5,
  "won": true,
  "zeta": true
}
)");
}

TEST(Recorder, WonOnlyWhenTeamZeroScoredMore) {
    struct Case {
        int64_t score0, score1;
        bool won;
    };
    // The middle case is the edge: a 2-2 draw counts as not won.
    for (const Case& c : {Case{3, 1, true}, Case{2, 2, false}, Case{0, 4, false}}) {
        ZVDataDirCase dir;
        ZVState s = ZVState::create(5, ZVSuperTable::empty());
        ZVRecorder rec = recorded(s, 5);
        s.score0 = c.score0;
        s.score1 = c.score1;
        // A context that is not an object adds nothing.
        std::string base = rec.finish(s, ZVJson::array({1, 2}), "", MARCH_4_2026_050607);
        std::optional<ZVJson> meta = ZVJsonIO::read_file(base + ".json");
        ASSERT_TRUE(meta && meta->is_object());
        // The five keys the recorder writes itself: score0, score1, seed, ticks and won.
        EXPECT_EQ(meta->size(), 5u);
        // The fallback is the opposite of the expected value, so a missing key fails the check
        // instead of passing by luck.
        EXPECT_EQ(zvjson::boolean(*meta, "won", !c.won), c.won) << c.score0 << "-" << c.score1;
    }
}

TEST(Recorder, WritesOnlyARecordedMatchWithTicksAndOnlyOnce) {
    ZVDataDirCase dir;
    ZVState s = ZVState::create(9, ZVSuperTable::empty());

    // Never started, so the input is dropped and finish has nothing to write.
    ZVRecorder idle;
    idle.record(ZVInput{0.1, -0.5}, ZVInput{});
    EXPECT_EQ(idle.replay().tick_count(), 0);
    EXPECT_EQ(idle.finish(s, ZVJson::object(), "", MARCH_4_2026_050607), "");

    ZVRecorder empty;
    empty.start(s, 9);
    EXPECT_TRUE(empty.recording());
    EXPECT_EQ(empty.finish(s, ZVJson::object(), "", MARCH_4_2026_050607), "");
    EXPECT_FALSE(fs::exists(replays_dir(dir))) << "a match of 0 ticks writes nothing";

    ZVRecorder rec = recorded(s, 9, 4);
    EXPECT_NE(rec.finish(s, ZVJson::object(), "", MARCH_4_2026_050607), "");
    EXPECT_FALSE(rec.recording());
    rec.record(ZVInput{}, ZVInput{});
    EXPECT_EQ(rec.replay().tick_count(), 4) << "nothing is recorded after the end";
    // The end time is a minute later, so a second write would get a new name and show up as extra
    // files in the count below rather than silently replacing the first pair.
    EXPECT_EQ(rec.finish(s, ZVJson::object(), "", MARCH_4_2026_050607 + 60), "");
    EXPECT_EQ(names_in(replays_dir(dir)).size(), 2u);

    // A new start replaces the replay and records again.
    rec.start(s, 10);
    EXPECT_TRUE(rec.recording());
    EXPECT_EQ(rec.replay().tick_count(), 0);
    EXPECT_EQ(rec.replay().seed_value, 10);
}

TEST(Recorder, UnwritableReplayWarnsReturnsNothingAndWritesNoMetadata) {
    // Either the folder is a regular file, or the replay's own name is a
    // folder that cannot be replaced.
    for (bool folder_is_file : {true, false}) {
        ZVDataDirCase dir;
        // Worked out before finish runs, because the test has to block that very path in advance.
        std::string base = ZVRecorder::base_path(MARCH_4_2026_050607, ZVRecorder::KIND_ONLINE, 77);
        if (folder_is_file)
            touch(dir.user.path, "replays");
        else
            touch(base + ".zvr", "inside");
        ZVState s = ZVState::create(77, ZVSuperTable::empty());
        ZVRecorder rec = recorded(s, 77);
        EXPECT_EQ(rec.finish(s, ZVJson::object(), ZVRecorder::KIND_ONLINE, MARCH_4_2026_050607), "");
        EXPECT_EQ(dir.warnings(), "Enregistrement impossible : " + base + "\n");
        // When only the replay's name is blocked, the folder itself still accepts files, so this
        // shows that a failed replay write also stops the metadata from being written.
        EXPECT_FALSE(fs::exists(base + ".json"));
        EXPECT_FALSE(rec.recording());
        // A failed finish ends the recording like a successful one, so calling it again neither
        // retries nor warns a second time.
        EXPECT_EQ(rec.finish(s, ZVJson::object(), ZVRecorder::KIND_ONLINE, MARCH_4_2026_050607), "");
        EXPECT_EQ(dir.warnings(), "Enregistrement impossible : " + base + "\n") << "one warning";
    }
}

// Plays full matches, stores them, reads them back from disk and re-simulates them. The cases vary
// the serve spread, the powers and the number of seats, which decide how far the random generator
// has moved before the first tick.
TEST(Recorder, StoredReplayReSimulatesToTheLiveMatch) {
    const ZVContent content = ZVContent::load();
    ZVPower wider_serve;
    wider_serve.id = "service_large";
    wider_serve.mods = {{ZVPower::Scope::TABLE, "serve_spread", ZVPower::Op::ADD, 0.4}};
    ZVPower quick;
    quick.id = "vif";
    quick.mods = {{ZVPower::Scope::SELF, "mallet_max_speed", ZVPower::Op::MUL, 1.2}};

    struct Case {
        const char* name;
        double serve_spread; // in the tuning the match is created with
        int64_t players;
        std::vector<std::vector<ZVPower>> powers; // per team; none: no set-up
        // Whether the set-up's second serve left the generator elsewhere than
        // a state made afresh from the settled tuning: only when the first
        // serve drew too.
        bool drew_twice;
    };
    // With spread 0.0 the first serve draws nothing, and only the serve after the powers add 0.4
    // draws, just as in a fresh state. With 0.25 both serves draw while a fresh state draws once,
    // so the generators differ.
    const Case cases[] = {
        {"plain", 0.0, 2, {}, false},
        {"spread", 0.3, 2, {}, false},
        {"powers raise the spread", 0.0, 2, {{wider_serve}, {quick}}, false},
        {"powers on a spread table", 0.25, 2, {{quick}, {wider_serve}}, true},
        {"four seats with powers", 0.2, 4, {{wider_serve, quick}, {}}, true},
    };
    for (const Case& c : cases) {
        ZVDataDirCase dir;
        const int64_t seed = 31337;
        ZVTuning tuning;
        tuning.serve_spread = c.serve_spread;
        ZVState live = ZVState::create(seed, content.supers, &tuning, c.players);
        if (!c.powers.empty()) {
            live.apply_powers_teams(c.powers);
            ASSERT_GT(live.tuning->serve_spread, 0.0) << c.name;
        }
        // Shows which cases are hard: where drew_twice is true, a start rebuilt from the seed and
        // the settled tuning alone would carry the wrong generator state and the replay would
        // drift from the live match.
        ZVState fresh = ZVState::create(seed, content.supers, live.tuning.get(), c.players);
        EXPECT_EQ(fresh.rng.state != live.rng.state, c.drew_twice) << c.name;
        ZVRecorder rec;
        // Starts only after the powers are applied, so the recording begins from the settled
        // tuning and the generator state that the first tick will use.
        rec.start(live, seed);
        play(live, rec, seed, 2400);
        std::string base = rec.finish(live, ZVJson::object({{"mode", "solo"}}), "", MARCH_4_2026_050607);
        ASSERT_NE(base, "") << c.name;

        std::string bytes = ZVFiles::read_text(base + ".zvr").value_or("");
        // The span only views the string's memory, so bytes has to stay alive while it is parsed.
        std::optional<ZVReplay> read = ZVReplay::from_bytes(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        ASSERT_TRUE(read) << c.name;
        ASSERT_EQ(read->tick_count(), 2400);
        // The super table is supplied by the caller, and it has to be the one the live match used.
        ZVState again = read->start_state(live.supers);
        std::vector<ZVInput> inputs;
        for (int64_t t = 0; t < read->tick_count(); ++t) {
            read->inputs_at(t, inputs);
            ZVSim::step_all(again, inputs);
        }
        EXPECT_EQ(again.fingerprint(), live.fingerprint()) << c.name;
        // Guards the test itself: a match without goals would leave scoring and the serves after
        // it untested.
        EXPECT_GT(live.score0 + live.score1, 0) << c.name << ": the match should hold goals";

        std::optional<ZVJson> meta = ZVJsonIO::read_file(base + ".json");
        ASSERT_TRUE(meta);
        EXPECT_EQ(zvjson::integer(*meta, "ticks", -1), 2400);
        // Compared with the re-simulated state rather than the live one, which ties the metadata
        // to what the stored replay really produces.
        EXPECT_EQ(zvjson::integer(*meta, "score0", -1), again.score0);
        EXPECT_EQ(zvjson::integer(*meta, "score1", -1), again.score1);
        EXPECT_EQ(zvjson::integer(*meta, "seed", -1), seed);
    }
}

TEST(Recorder, PruneRemovesTheOldestPairsOfOneKindOnly) {
    ZVDataDirCase dir;
    fs::path folder = replays_dir(dir);
    // Local matches are older than every online one, so a prune that ignored
    // the kind would take them first.
    std::vector<std::string> local, online, ladder;
    for (int i = 0; i < 50; ++i)
        local.push_back(fs::path(ZVRecorder::base_path(1000000000 + i, "", i)).filename());
    // Seeds run down while times run up: the oldest match has seed 203 and the newest seed 1.
    // Ordering by seed instead of end time would therefore delete the wrong pairs.
    for (int i = 0; i < 203; ++i)
        online.push_back(fs::path(ZVRecorder::base_path(1700000000 + 60 * i, "ligne", 203 - i)).filename());
    for (int i = 0; i < 4; ++i)
        ladder.push_back(fs::path(ZVRecorder::base_path(1600000000 + i, "classe", i)).filename());
    for (const auto* group : {&local, &online, &ladder})
        for (const std::string& name : *group) {
            touch(folder, name + ".zvr");
            touch(folder, name + ".json");
        }
    // An unrelated file that prune must neither count nor delete; it is the + 1 in the total
    // below.
    touch(folder, "notes.txt");

    // The result counts pairs, not files: 203 online matches with 200 kept gives 3, which removes
    // six files.
    EXPECT_EQ(ZVRecorder::prune(ZVRecorder::KEPT_PER_KIND, ZVRecorder::KIND_ONLINE), 3);
    for (int i = 0; i < 203; ++i) {
        bool kept = i >= 3;
        EXPECT_EQ(fs::exists(folder / (online[i] + ".zvr")), kept) << online[i];
        EXPECT_EQ(fs::exists(folder / (online[i] + ".json")), kept) << online[i];
    }
    EXPECT_EQ(names_in(folder).size(), 2u * (50 + 200 + 4) + 1);
    // A second call finds the kind already at its limit and removes nothing.
    EXPECT_EQ(ZVRecorder::prune(ZVRecorder::KEPT_PER_KIND, ZVRecorder::KIND_ONLINE), 0);
}

TEST(Recorder, PruneKeepsWhatItMustAndLeavesAMissingFolderAlone) {
    EXPECT_EQ(ZVRecorder::prune(1, ""), 0) << "no folder yet";
    struct Case {
        int64_t keep;
        const char* kind;
        int64_t removed;
        const char* gone; // the oldest name, when removed
    };
    // An empty kind here covers all three pairs: keep 2 removes one and keep 1 removes two, though
    // just one pair has no kind in its name. A keep of 0 or below removes nothing instead of
    // emptying the folder.
    const Case cases[] = {
        {0, "", 0, nullptr},
        {-1, "ligne", 0, nullptr},
        {3, "", 0, nullptr},
        {1, "ligne", 0, nullptr},
        {2, "", 1, "20260101T000000_5"},
        {0, "classe", 0, nullptr},
        {1, "", 2, "20260101T000000_5"},
    };
    for (const Case& c : cases) {
        ZVDataDirCase dir;
        fs::path folder = replays_dir(dir);
        for (const char* name :
             {"20260101T000000_5", "20260102T000000_ligne_5", "20260103T000000_classe_5"}) {
            touch(folder, std::string(name) + ".zvr");
            touch(folder, std::string(name) + ".json");
        }
        EXPECT_EQ(ZVRecorder::prune(c.keep, c.kind), c.removed) << c.keep << " " << c.kind;
        // Each removed pair takes two of the six files. For keep 1 with an empty kind that leaves
        // 2, which also covers the second removed pair, not named in the table.
        EXPECT_EQ(names_in(folder).size(), static_cast<size_t>(6 - 2 * c.removed)) << c.keep << " " << c.kind;
        if (c.gone) {
            EXPECT_FALSE(fs::exists(folder / (std::string(c.gone) + ".zvr")));
            EXPECT_FALSE(fs::exists(folder / (std::string(c.gone) + ".json")));
        }
    }
}

// Two matches played side by side in one process, each with its own super
// table: each recording re-simulates to its own match with its own table, and
// neither with the other's.
TEST(Recorder, TwoSuperTablesSideBySideEachReplayTheirOwnMatch) {
    const ZVContent content = ZVContent::load();
    ZVOrderedJson raw;
    auto lone = std::make_shared<ZVSuperTable>();
    ASSERT_TRUE(ZVSuper::parse(R"({"seul": {"ticks": 40}})", raw, *lone));
    const std::shared_ptr<const ZVSuperTable> tables[2] = {content.supers, lone};
    // The packaged table must hold more than one super, so that it really differs from the one
    // built above.
    ASSERT_GT(tables[0]->size(), 1);

    const int64_t seed = 2026;
    std::vector<ZVState> live;
    std::vector<ZVRecorder> recs(2);
    std::vector<std::vector<ZVScriptedPlayer>> players(2);
    int64_t super_ticks[2] = {0, 0};
    // Both matches share the seed and the player seeds, so the super table is the only thing that
    // can set them apart.
    for (size_t k = 0; k < 2; ++k) {
        live.push_back(ZVState::create(seed, tables[k]));
        recs[k].start(live[k], seed);
        for (int64_t p = 0; p < 2; ++p) players[k].emplace_back(ZVScriptedPlayer::seed_for(seed, p), p);
    }
    std::vector<ZVInput> inputs(2);
    for (int64_t t = 0; t < 3600; ++t) {
        // The matches advance in turn within each tick, so a super table held in common by the
        // process would leak from one into the other and change its result.
        for (size_t k = 0; k < 2; ++k) {
            // One buffer serves both matches, which works because both seats are refilled before
            // each record and step.
            for (size_t p = 0; p < 2; ++p) inputs[p] = players[k][p].think(live[k]);
            recs[k].record_all(inputs);
            ZVSim::step_all(live[k], inputs);
            if (live[k].super_phase != Super::NONE) ++super_ticks[k];
        }
    }
    // Without a super in each match the table would have no effect, and the comparisons below
    // would prove nothing.
    EXPECT_GT(super_ticks[0], 0);
    EXPECT_GT(super_ticks[1], 0);
    EXPECT_NE(live[0].fingerprint(), live[1].fingerprint()) << "the tables should make different matches";

    for (size_t k = 0; k < 2; ++k) {
        const std::vector<uint8_t> bytes = recs[k].replay().to_bytes();
        const std::optional<ZVReplay> read = ZVReplay::from_bytes(bytes);
        ASSERT_TRUE(read) << k;
        EXPECT_EQ(read->play(tables[k]).fingerprint(), live[k].fingerprint()) << k;
        // For k = 0 this plays the first recording with the second table. It must diverge, which
        // shows that the matching result above depends on the table passed in.
        EXPECT_NE(read->play(tables[1 - k]).fingerprint(), live[k].fingerprint()) << k;
    }
}
