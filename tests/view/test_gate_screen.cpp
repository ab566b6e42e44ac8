/*
 * Steps a ZVGateRun through the gate's seeds and checks what it shows, prints and returns. Most
 * tests pass in a cheap arithmetic fingerprint, so they play no match and can work out the
 * expected values themselves. The reference file is built as JSON text from the same arithmetic,
 * then spoiled in one way per table row to reach each verdict. The last test leaves the
 * fingerprint function out and compares real matches with the packaged reference.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/zv_system.hpp"
#include "run/zv_gate.hpp"
#include "run/zv_run_fixtures.hpp"
#include "run/zv_text.hpp"
#include "support/zv_test_text.hpp"
#include "view/zv_gate_screen.hpp"

namespace {

// Seed 2026 gives 6079, which is 0x17bf, and 31337 gives 94012, which is 0x16f3c: the digits that
// the line test expects.
uint32_t fake_print(int64_t seed) { return static_cast<uint32_t>(seed * 3 + 1); }

// The values go in as raw JSON text, so a caller can pass a quoted string to make an entry that is
// not a number.
std::string fingerprints_json(const std::vector<std::string>& values) {
    std::string list;
    for (const auto& v : values) list += (list.empty() ? "" : ", ") + v;
    return "{\"fingerprints\": [" + list + "], \"platform\": \"Linux x86_64\", \"ticks\": 3600}\n";
}

// Keeps the order of SEEDS: entry i belongs to seed i, and the table below relies on that to know
// which seeds it spoils.
std::vector<std::string> fake_reference() {
    std::vector<std::string> values;
    for (int64_t seed : ZVGate::SEEDS) values.push_back(std::to_string(fake_print(seed)));
    return values;
}

struct VerdictCase {
    const char* name;
    std::optional<std::string> file; // none: no reference file
    ZVGateRun::Verdict verdict;
    std::string diff_seeds; // the argument of the "differs" text
};

std::vector<VerdictCase> verdict_cases() {
    // Entries 1 and 4 belong to seeds 31337 and 424242, the two that the "differs" text must name,
    // in that order.
    std::vector<std::string> two_off = fake_reference();
    two_off[1] = "1";
    two_off[4] = "2";
    // An entry of the wrong type counts as a difference for its own seed, here 7, while a list of
    // the wrong length voids the whole reference.
    std::vector<std::string> not_number = fake_reference();
    not_number[2] = "\"x\"";
    std::vector<std::string> four = fake_reference();
    four.pop_back();
    return {
        {"missing", std::nullopt, ZVGateRun::Verdict::NO_REFERENCE, ""},
        {"not_an_object", "[1, 2, 3, 4, 5]", ZVGateRun::Verdict::NO_REFERENCE, ""},
        {"not_json", "{fingerprints", ZVGateRun::Verdict::NO_REFERENCE, ""},
        {"four_prints", fingerprints_json(four), ZVGateRun::Verdict::NO_REFERENCE, ""},
        {"no_prints", "{\"platform\": \"Linux x86_64\"}", ZVGateRun::Verdict::NO_REFERENCE, ""},
        {"same", fingerprints_json(fake_reference()), ZVGateRun::Verdict::SAME, ""},
        {"two_differ", fingerprints_json(two_off), ZVGateRun::Verdict::DIFFERENT, "31337, 424242"},
        {"entry_not_a_number", fingerprints_json(not_number), ZVGateRun::Verdict::DIFFERENT, "7"},
    };
}

class GateVerdict : public ::testing::TestWithParam<VerdictCase> {
protected:
    // The texts come from the packaged table, read before the data folder moves.
    static void SetUpTestSuite() { zv_test_text().t("ui.gate.same"); }
};

TEST_P(GateVerdict, AfterTheFifthSeed) {
    const VerdictCase& c = GetParam();
    ZVDataDirCase data;
    // Written before the run is constructed, so the file is there whenever the run reads it.
    if (c.file) data.put("gate.json", *c.file);
    std::ostringstream out;
    ZVGateRun run(out, zv_test_text(), fake_print);
    // Stops one step short: with five seeds this makes four steps, and none of them may give a
    // verdict yet.
    for (size_t i = 0; i + 1 < ZVGate::SEEDS.size(); ++i) {
        run.step();
        EXPECT_FALSE(run.done());
        EXPECT_EQ(run.verdict_text(), "");
    }
    run.step();
    ASSERT_TRUE(run.done());
    EXPECT_EQ(run.verdict(), c.verdict);
    switch (c.verdict) {
    case ZVGateRun::Verdict::NO_REFERENCE:
        EXPECT_EQ(run.verdict_text(), zv_test_text().t("ui.gate.noref"));
        EXPECT_EQ(run.verdict_color(), 0xffc95cu);
        // Having nothing to compare with is not a failure: only a real difference gives status 1.
        EXPECT_EQ(run.status(), 0);
        break;
    case ZVGateRun::Verdict::SAME:
        EXPECT_EQ(run.verdict_text(), zv_test_text().t("ui.gate.same"));
        EXPECT_EQ(run.verdict_color(), 0x3ecbe3u);
        EXPECT_EQ(run.status(), 0);
        break;
    default:
        EXPECT_EQ(run.verdict_text(), zv_test_text().t("ui.gate.diff", c.diff_seeds));
        // The equality above takes both sides from the same text table, so it would still hold if
        // the text had lost its place for the seeds. This check would not.
        EXPECT_NE(run.verdict_text().find(c.diff_seeds), std::string::npos) << run.verdict_text();
        EXPECT_EQ(run.verdict_color(), 0xff3f6eu);
        EXPECT_EQ(run.status(), 1);
        break;
    }
    // The verdict is the last line printed; nothing more happens afterwards.
    EXPECT_NE(out.str().find(run.verdict_text() + "\n"), std::string::npos);
    // A step after the end must not add a sixth fingerprint.
    run.step();
    EXPECT_EQ(run.fingerprints().size(), ZVGate::SEEDS.size());
}

INSTANTIATE_TEST_SUITE_P(Table, GateVerdict, ::testing::ValuesIn(verdict_cases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(GateRun, PrintsAndShowsOneLinePerSeed) {
    ZVDataDirCase data;
    std::ostringstream out;
    ZVGateRun run(out, zv_test_text(), fake_print);
    // The heading is printed by the constructor, before any seed is played.
    EXPECT_EQ(out.str(), "\nÉpreuve du déterminisme — " + ZVGateRun::system_line() + "\n");
    EXPECT_EQ(run.results_text(), "");
    run.step();
    run.step();
    // On screen the seed is padded to ten columns and no newline ends the text; the printed lines
    // below pad it to nine.
    EXPECT_EQ(run.results_text(), "2026      00000000000017bf\n"
                                  "31337     0000000000016f3c");
    EXPECT_NE(out.str().find("\n  graine 2026     00000000000017bf\n  graine 31337    0000000000016f3c\n"),
              std::string::npos)
        << out.str();
}

TEST(GateRun, SystemLineJoinsTheParts) {
    const std::string line = ZVGateRun::system_line();
    EXPECT_EQ(line, ZVSystem::os_name() + " · " + ZVSystem::arch_name() + " · " + ZVSystem::runtime_text());
}

// The real matches against the packaged reference: this build plays them as
// the reference machine did.
TEST(GateRun, RealMatchesAgreeWithThePackagedReference) {
    // No ZVDataDirCase here, so the reference is looked up in the normal data folder.
    std::ostringstream out;
    ZVGateRun run(out, zv_test_text());
    while (!run.done()) run.step();
    EXPECT_EQ(run.verdict(), ZVGateRun::Verdict::SAME) << out.str();
    EXPECT_EQ(run.status(), 0);
}

} // namespace
