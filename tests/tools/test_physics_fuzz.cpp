/*
 * Exercises the headless physics fuzzer from its command line down to its single-state check. Most
 * tests go through a small wrapper that captures status and console text, then search that text
 * and the Markdown report for fixed French wording. The others call the match player, the anomaly
 * check and the report writer directly, so a failure can be placed in one stage. Temporary folders
 * hold the reports that are written.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "base/zv_files.hpp"
#include "run/zv_content.hpp"
#include "sim/zv_state.hpp"
#include "support/zv_temp_dir.hpp"
#include "tools/zv_physics_fuzz.hpp"

namespace {
struct FuzzRun {
    int status;
    std::string out;
};

// Runs the tool in-process with its output sent to a string, so that the status and the text of
// one run can be checked together. The worker count is a parameter because the results must not
// depend on it.
FuzzRun fuzz(std::vector<std::string> args, const std::string& report, int64_t workers) {
    std::ostringstream out;
    int status = ZVPhysicsFuzz::run(args, out, report, workers);
    return {status, out.str()};
}

// The console text with its timings blanked.
std::string untimed(std::string text) {
    // Only the elapsed seconds and the tick rate vary between identical runs. "(1.2 s, 34567
    // ticks/s, 80 buts)" becomes "(T s, R ticks/s, 80 buts)", so the goal count is still compared.
    text = std::regex_replace(text, std::regex(R"(\(\d+\.\d s, \d+ ticks/s,)"), "(T s, R ticks/s,");
    return text;
}
} // namespace

TEST(PhysicsFuzz, PrintsItsBannerProgressAndVerdict) {
    ZVTempDir dir;
    std::string report = dir.file("audit.md");
    FuzzRun r = fuzz({"--matches=12"}, report, 2);
    EXPECT_EQ(r.status, 0) << r.out;
    std::string banner = "\n" + std::string(70, '=') +
                         "\n Zelvorant — Grand Fuzzing Physique (12 matchs headless)\n" +
                         std::string(70, '=') + "\n\n";
    // Searching backwards from position 0 can only match at the very start, so nothing may be
    // printed before the banner.
    EXPECT_EQ(r.out.rfind(banner, 0), 0u) << r.out;
    EXPECT_TRUE(std::regex_search(
        r.out, std::regex(R"(  \[Progression\] 12 / 12 matchs \(\d+\.\d s, \d+ ticks/s, \d+ buts\)\n)")))
        << r.out;
    EXPECT_TRUE(std::regex_search(
        r.out,
        std::regex(R"(\n✅ Fuzzing réussi à 100 % \(0 anomalie sur \d+ ticks\)\. Rapport -> .*audit\.md\n$)")))
        << r.out;
    // An unreadable report becomes an empty text, and each part below then fails with its own
    // message.
    std::string text = ZVFiles::read_text(report).value_or("");
    for (const char* part :
         {"# Rapport d'audit — Grand Fuzzing Physique Headless\n",
          "\nDate : ", "\nMoteur : ", "## 1. Métriques d'exécution", "| Métrique | Valeur |",
          "| Matchs simulés | 12 |", "## 2. Détection d'anomalies physiques",
          "| Type d'anomalie | Occurrences | Statut |", "| Valeurs non finies (NaN / Inf) | 0 | ✓ ZÉRO |",
          "| Franchissement hors limites | 0 | ✓ ZÉRO |", "| Vitesse anormale (> 42 m/s) | 0 | ✓ ZÉRO |",
          "| Enlisement ou softlock (> 6s) | 0 | ✓ ZÉRO |", "## 3. Conclusion",
          "✅ **100 % de conformité**. Le moteur physique de simulation est parfaitement stable et "
          "déterministe."})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

TEST(PhysicsFuzz, ResultsDoNotDependOnTheThreadCount) {
    ZVTempDir dir;
    FuzzRun one = fuzz({"--matches=60"}, "", 1);
    FuzzRun many = fuzz({"--matches=60"}, "", 7);
    // Beyond the timings, the two texts must agree on goals and on the total of ticks, which would
    // move if a match depended on the worker that played it.
    EXPECT_EQ(untimed(one.out), untimed(many.out));
    const ZVContent content = ZVContent::load();
    ZVPhysicsFuzz::Match a = ZVPhysicsFuzz::play(17, content.supers),
                         b = ZVPhysicsFuzz::play(17, content.supers);
    EXPECT_EQ(a.ticks, b.ticks);
    EXPECT_EQ(a.top_speed, b.top_speed);
    // Two matches that did nothing would also be equal, so the chosen seed has to produce goals.
    EXPECT_GT(a.goals, 0);
}

TEST(PhysicsFuzz, ProgressEveryFiveThousandAndAtTheEnd) {
    // 5003 is not a multiple of 5000, so the closing progress line has to come from reaching the
    // end and not from the regular interval.
    FuzzRun r = fuzz({"--matches=5003"}, "", 0);
    EXPECT_NE(r.out.find("[Progression] 5000 / 5003 matchs"), std::string::npos);
    EXPECT_NE(r.out.find("[Progression] 5003 / 5003 matchs"), std::string::npos);
    // An empty series counts as a success and still prints a verdict, with zero ticks.
    FuzzRun none = fuzz({"--matches=0"}, "", 0);
    EXPECT_EQ(none.status, 0);
    EXPECT_NE(none.out.find("(0 anomalie sur 0 ticks)"), std::string::npos);
}

TEST(PhysicsFuzz, InspectionFindsTheFirstBrokenRule) {
    using A = ZVPhysicsFuzz::Anomaly;
    // NaN compares false with every limit, so a speed or bounds test alone would let it through;
    // it needs its own check.
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double x, y, vx, vy;
        int64_t stall;
        A expected;
    };
    // The order of the rules matters as much as their limits. Infinite x is reported as non-finite
    // although it is also out of bounds, and the last case breaks speed, bounds and stall together
    // yet gives SPEED. Speed is the length of the vector: 30 and 30 give about 42.4, over 42,
    // though neither part is. A stall of 360 ticks, six seconds at 60 ticks per second, still
    // passes; 361 does not.
    for (const Case& c :
         {Case{"calm", 0.1, 0.2, 3.0, 4.0, 0, A::NONE}, Case{"nan speed", 0, 0, nan, 0, 0, A::NON_FINITE},
          Case{"inf x", inf, 0, 0, 0, 0, A::NON_FINITE}, Case{"fast", 0, 0, 30.0, 30.0, 0, A::SPEED},
          Case{"off the side", 0.76, 0, 0, 0, 0, A::BOUNDS},
          Case{"beyond a goal", 0, -1.46, 0, 0, 0, A::BOUNDS},
          Case{"just inside", 0.749, 1.449, 0, 0, 360, A::NONE}, Case{"stuck", 0, 0, 0, 0, 361, A::SOFTLOCK},
          Case{"fast and outside", 2.0, 0, 50.0, 0, 400, A::SPEED}}) {
        ZVState s = ZVState::create(1, ZVSuperTable::empty());
        s.puck_x = c.x;
        s.puck_y = c.y;
        s.puck_vx = c.vx;
        s.puck_vy = c.vy;
        s.stall_ticks = c.stall;
        EXPECT_EQ(ZVPhysicsFuzz::inspect(s), c.expected) << c.name;
    }
}

TEST(PhysicsFuzz, AReportWithAnomaliesSaysSo) {
    ZVPhysicsFuzz::Totals t;
    t.matches = 3;
    // Counts are indexed by the anomaly's enum value. Each filled entry fails its own row, and the
    // conclusion adds them up: 2 + 1 = 3.
    t.counts[static_cast<int>(ZVPhysicsFuzz::Anomaly::SPEED)] = 2;
    t.counts[static_cast<int>(ZVPhysicsFuzz::Anomaly::SOFTLOCK)] = 1;
    std::string text = ZVPhysicsFuzz::report(t);
    EXPECT_NE(text.find("| Vitesse anormale (> 42 m/s) | 2 | ✗ ÉCHEC |"), std::string::npos);
    EXPECT_NE(text.find("| Enlisement ou softlock (> 6s) | 1 | ✗ ÉCHEC |"), std::string::npos);
    EXPECT_NE(text.find("❌ **3 anomalies détectées**. Nécessite inspection du code de collision."),
              std::string::npos);
}

// The report's folder is made when missing; a report that still cannot be
// written is said so, and the verdict names no file.
TEST(PhysicsFuzz, MakesTheReportFolderOrSaysTheReportCouldNotBeWritten) {
    ZVTempDir dir;
    const std::string nested = dir.file("docs/audit/fuzz.md");
    FuzzRun made = fuzz({"--matches=0"}, nested, 1);
    EXPECT_EQ(made.status, 0);
    EXPECT_NE(ZVFiles::read_text(nested).value_or("").find("# Rapport d'audit"), std::string::npos);
    EXPECT_NE(made.out.find("ticks). Rapport -> " + nested + "\n"), std::string::npos) << made.out;
    EXPECT_EQ(made.out.find("impossible"), std::string::npos) << made.out;

    // A plain file where a folder should be: neither can be made.
    const std::string blocker = dir.file("blocker");
    // The case below means nothing without this file in the way, so a failed write stops the test.
    ASSERT_TRUE(ZVFiles::write_atomic(blocker, "x"));
    const std::string impossible = blocker + "/docs/fuzz.md";
    FuzzRun failed = fuzz({"--matches=0"}, impossible, 1);
    // The status speaks for the physics alone: a report that cannot be written does not turn a
    // clean series into a failure.
    EXPECT_EQ(failed.status, 0);
    EXPECT_EQ(failed.out.find("Rapport ->"), std::string::npos) << failed.out;
    EXPECT_TRUE(
        failed.out.ends_with("(0 anomalie sur 0 ticks).\nRapport impossible à écrire : " + impossible + "\n"))
        << failed.out;
}
