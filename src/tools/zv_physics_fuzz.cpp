/*
 * Runs many seeded headless matches and classifies the state after each simulation step, stopping
 * a match at its first anomaly. The run splits the matches into batches: worker threads play them,
 * then the calling thread folds the results into one set of totals, so the totals need no lock.
 * Those totals feed the progress lines, the Markdown report and the exit status. A match's seed
 * depends on its index alone, so the batch size and the number of workers don't affect which
 * matches are played.
 */
#include "tools/zv_physics_fuzz.hpp"

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "base/zv_format.hpp"
#include "base/zv_parallel.hpp"
#include "base/zv_system.hpp"
#include "run/zv_content.hpp"
#include "sim/zv_scripted_player.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"

namespace {
// The checks in their order, with the puck speed already measured.
inline ZVPhysicsFuzz::Anomaly inspect_at(const ZVState& s, double speed) {
    using A = ZVPhysicsFuzz::Anomaly;
    // This test must come first: a comparison with NaN is false, so a NaN would slip through the
    // limits below. An infinite velocity isn't caught here; it gives an infinite speed, which the
    // next check reports.
    if (std::isnan(s.puck_x) || std::isnan(s.puck_y) || std::isnan(s.puck_vx) || std::isnan(s.puck_vy) ||
        std::isinf(s.puck_x) || std::isinf(s.puck_y))
        return A::NON_FINITE;
    // The limit itself is allowed: 42.0 passes and anything above it is an anomaly.
    if (speed > ZVPhysicsFuzz::SPEED_LIMIT) return A::SPEED;
    // The puck may overshoot the sides by 0.15 and the ends by 0.35 before it counts as off the
    // table.
    if (std::fabs(s.puck_x) > ZVConfig::HALF_W + 0.15 || std::fabs(s.puck_y) > ZVConfig::HALF_H + 0.35)
        return A::BOUNDS;
    // 360 stalled ticks still pass and the 361st trips; the report words this as 6 s, which means
    // 60 ticks a second.
    if (s.stall_ticks > ZVPhysicsFuzz::STALL_LIMIT) return A::SOFTLOCK;
    return A::NONE;
}
} // namespace

// Measures the speed itself, for callers that hold just a state; play() goes straight to
// inspect_at because it also needs the speed for its maximum.
ZVPhysicsFuzz::Anomaly ZVPhysicsFuzz::inspect(const ZVState& s) {
    return inspect_at(s, std::sqrt(s.puck_vx * s.puck_vx + s.puck_vy * s.puck_vy));
}

ZVPhysicsFuzz::Match ZVPhysicsFuzz::play(int64_t i, const std::shared_ptr<const ZVSuperTable>& supers) {
    Match m;
    // Index 0 gives seed 100003 and index 2 gives 100077, so a match named in an anomaly line can
    // be replayed from its index.
    int64_t seed = 100003 + i * 37;
    ZVState s = ZVState::create(seed, supers);
    ZVScriptedPlayer p0(ZVScriptedPlayer::seed_for(seed, 0), 0);
    ZVScriptedPlayer p1(ZVScriptedPlayer::seed_for(seed, 1), 1);
    for (int64_t t = 0; t < MAX_TICKS_PER_MATCH; ++t) {
        m.ticks += 1;
        // Both players think on the same state before the step, so neither sees the other's input
        // for this tick.
        ZVInput a = p0.think(s);
        ZVInput b = p1.think(s);
        ZVSim::step(s, a, b);
        double speed = std::sqrt(s.puck_vx * s.puck_vx + s.puck_vy * s.puck_vy);
        Anomaly found = inspect_at(s, speed);
        // A non-finite state is left out of the maximum, since its speed reading means nothing.
        if (found != Anomaly::NON_FINITE && speed > m.top_speed) m.top_speed = speed;
        if (found != Anomaly::NONE) {
            m.anomaly = found;
            switch (found) {
            case Anomaly::NON_FINITE:
                m.line = ZVFormat::sprintf("  [ANOMALIE NaN/Inf] Match %d, tick %d", i, s.tick);
                break;
            case Anomaly::SPEED:
                m.line = ZVFormat::sprintf("  [ANOMALIE Vitesse] Match %d, spd=%.2f m/s", i, speed);
                break;
            case Anomaly::BOUNDS:
                m.line = ZVFormat::sprintf("  [ANOMALIE Limites] Match %d, pos=(%.2f, %.2f)", i, s.puck_x,
                                           s.puck_y);
                break;
            // NONE was ruled out above, so SOFTLOCK is the one kind left here.
            default:
                m.line =
                    ZVFormat::sprintf("  [ANOMALIE Softlock] Match %d, stall_ticks=%d", i, s.stall_ticks);
            }
            // Outside the switch, so this leaves the tick loop: a match reports at most one
            // anomaly.
            break;
        }
        // Tested after the inspection, so the tick that scores the deciding goal is checked too.
        if (s.score0 >= GOALS_TO_END || s.score1 >= GOALS_TO_END) break;
    }
    m.goals = s.score0 + s.score1;
    return m;
}

namespace {
std::string rule(int n) { return std::string(static_cast<size_t>(n), '='); }

std::string local_time() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    // The reentrant form fills our own struct instead of a shared static one.
    localtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

const char* status(int64_t count) { return count == 0 ? "✓ ZÉRO" : "✗ ÉCHEC"; }
} // namespace

std::string ZVPhysicsFuzz::report(const Totals& t) {
    double rate = t.seconds > 0.0 ? static_cast<double>(t.ticks) / t.seconds : 0.0;
    std::string r;
    r += "# Rapport d'audit — Grand Fuzzing Physique Headless\n\n";
    r += ZVFormat::sprintf("Date : %s\n\n", local_time());
    r += "Moteur : " + ZVSystem::runtime_text() +
         " — simulation seule, sans aucun rendu (ni fenêtre, ni scène, ni son).\n\n";
    r += "## 1. Métriques d'exécution\n\n";
    r += "| Métrique | Valeur |\n|---|---|\n";
    r += ZVFormat::sprintf("| Matchs simulés | %d |\n", t.matches);
    r += ZVFormat::sprintf("| Ticks évalués | %d |\n", t.ticks);
    r += ZVFormat::sprintf("| Temps total | %.2f s |\n", t.seconds);
    r += ZVFormat::sprintf("| Cadence | %.0f ticks / seconde |\n", rate);
    r += ZVFormat::sprintf("| Buts marqués | %d |\n", t.goals);
    r += ZVFormat::sprintf("| Vitesse maximale du palet | %.2f m/s |\n\n", t.top_speed);
    r += "## 2. Détection d'anomalies physiques\n\n";
    r += "| Type d'anomalie | Occurrences | Statut |\n|---|---|---|\n";
    // The rows don't follow the enum's order, so counts are looked up by kind and not by row. The
    // 42 m/s and 6 s in the labels are plain text and must be edited along with SPEED_LIMIT and
    // STALL_LIMIT.
    const std::pair<const char*, Anomaly> rows[] = {{"Valeurs non finies (NaN / Inf)", Anomaly::NON_FINITE},
                                                    {"Franchissement hors limites", Anomaly::BOUNDS},
                                                    {"Vitesse anormale (> 42 m/s)", Anomaly::SPEED},
                                                    {"Enlisement ou softlock (> 6s)", Anomaly::SOFTLOCK}};
    for (const auto& [label, kind] : rows) {
        int64_t n = t.counts[static_cast<int>(kind)];
        r += ZVFormat::sprintf("| %s | %d | %s |\n", label, n, status(n));
    }
    r += "\n## 3. Conclusion\n\n";
    if (t.anomalies() == 0)
        r +=
            ZVFormat::sprintf("✅ **100 %% de conformité**. Le moteur physique de simulation est parfaitement "
                              "stable et déterministe.\n");
    else
        r += ZVFormat::sprintf("❌ **%d anomalies détectées**. Nécessite inspection du code de collision.\n",
                               t.anomalies());
    return r;
}

int ZVPhysicsFuzz::run(const std::vector<std::string>& args, std::ostream& out,
                       const std::string& report_path, int64_t workers) {
    int64_t matches = DEFAULT_MATCHES;
    const std::string flag = "--matches=";
    for (const auto& a : args) {
        // Arguments without this prefix are ignored; if the flag is repeated, the last number that
        // parses wins.
        if (a.rfind(flag, 0) != 0) continue;
        try {
            // Throws on text without a leading number or on overflow, which leaves the previous
            // count in place.
            matches = std::stoll(a.substr(flag.size()));
        } catch (...) {
        }
    }
    // Zero matches skips the loop below and ends with empty totals and status 0.
    if (matches < 0) matches = 0;
    if (workers <= 0) workers = ZVParallel::threads();
    const std::shared_ptr<const ZVSuperTable> supers = ZVContent::load().supers;

    out << "\n" << rule(70) << "\n";
    out << ZVFormat::sprintf(" Zelvorant — Grand Fuzzing Physique (%d matchs headless)", matches) << "\n";
    out << rule(70) << "\n\n";

    Totals t;
    auto start = std::chrono::steady_clock::now();
    std::vector<Match> batch;
    // 12000 matches make batches of 5000, 5000 and 2000.
    for (int64_t first = 0; first < matches; first += PROGRESS_EVERY) {
        int64_t last = std::min(first + PROGRESS_EVERY, matches);
        // The slots are sized before the workers start; each index writes its own slot, so the
        // vector must not grow meanwhile.
        batch.assign(static_cast<size_t>(last - first), Match{});
        ZVParallel::for_each(
            first, last, [&](int64_t i) { batch[static_cast<size_t>(i - first)] = play(i, supers); },
            workers);
        // Folding in index order keeps the anomaly lines in match order, whichever worker finished
        // first.
        for (const Match& m : batch) {
            t.matches += 1;
            t.ticks += m.ticks;
            t.goals += m.goals;
            if (m.top_speed > t.top_speed) t.top_speed = m.top_speed;
            t.counts[static_cast<int>(m.anomaly)] += 1;
            if (m.anomaly != Anomaly::NONE) out << m.line << "\n";
        }
        // Measured from the start of the run, so the rate shown is an average so far and not that
        // of the last batch.
        t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double rate = t.seconds > 0.0 ? static_cast<double>(t.ticks) / t.seconds : 0.0;
        out << ZVFormat::sprintf("  [Progression] %d / %d matchs (%.1f s, %.0f ticks/s, %d buts)", last,
                                 matches, t.seconds, rate, t.goals)
            << "\n";
    }

    // An empty path counts as written, and the report isn't even built.
    const bool written = report_path.empty() || write_report(report_path, report(t));
    // The report line names the file only when there is one to read.
    const std::string where = written ? ZVFormat::sprintf(" Rapport -> %s", report_path) : "";
    out << "\n";
    if (t.anomalies() == 0)
        out << ZVFormat::sprintf("✅ Fuzzing réussi à 100 %% (0 anomalie sur %d ticks).%s", t.ticks, where)
            << "\n";
    else
        out << ZVFormat::sprintf("❌ ÉCHEC : %d anomalies détectées !%s", t.anomalies(), where) << "\n";
    if (!written) out << ZVFormat::sprintf("Rapport impossible à écrire : %s", report_path) << "\n";
    // The status reflects anomalies alone; a report that can't be written is announced above
    // without changing it.
    return t.anomalies() == 0 ? 0 : 1;
}

bool ZVPhysicsFuzz::write_report(const std::string& path, const std::string& text) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent folder to make. The error code keeps this call from throwing;
    // a folder that is still absent shows up as a failed open.
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file << text;
    // Closing flushes what is still buffered, so the stream is tested afterwards to catch a late
    // write error.
    file.close();
    return !file.fail();
}
