// Reading timed input scripts: what each line becomes, in delivery order, and
// the warning for a line that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/zv_input_script.hpp"

namespace {

// An empty expected list carries two demands: the line yields no event at all, and it yields
// exactly one warning.
struct LineCase {
    std::string line;
    // Each input as "frame kind detail", in delivery order; empty: rejected.
    std::vector<std::string> expected;
};

// Flattens an event to one string so that whole sequences compare with a single EXPECT_EQ and a
// mismatch prints readably. Only the fields that matter for the kind are written, so a stray value
// in another field goes unnoticed.
std::string describe(const ZVScriptEvent& e) {
    const ZVSyntheticInput& in = e.input;
    std::string out = std::to_string(e.frame) + " ";
    // Hundredths, cut toward zero: 1.5 becomes 150 and -0.5 becomes -50. The expected strings
    // therefore need no decimal formatting, but differences below 0.01 are lost.
    auto num = [](double v) { return std::to_string(static_cast<long long>(v * 100.0)); };
    switch (in.kind) {
    case ZVSyntheticKind::KEY:
        // Keys are printed as their enum's number, so the table depends on those values: a letter
        // is its lowercase character code (98 for b), while Down is 1023 and F1 is 1001.
        // Renumbering the enum breaks the table, not the parser.
        return out + "key " + std::to_string(static_cast<int>(in.key)) + (in.pressed ? " down" : " up");
    case ZVSyntheticKind::MOUSE_MOTION:
        return out + "move " + num(in.x) + " " + num(in.y);
    case ZVSyntheticKind::MOUSE_BUTTON:
        return out + "button " + std::to_string(in.button) + (in.pressed ? " down " : " up ") + num(in.x) +
               " " + num(in.y);
    case ZVSyntheticKind::MOUSE_WHEEL:
        return out + "wheel " + num(in.value);
    case ZVSyntheticKind::TOUCH:
        // The phase is a number too; by the table, down is 0, up is 1 and move is 2.
        return out + "touch " + std::to_string(in.finger) + " " + std::to_string(static_cast<int>(in.phase)) +
               " " + num(in.x) + " " + num(in.y);
    case ZVSyntheticKind::PAD_BUTTON:
        return out + "pad " + std::to_string(static_cast<int>(in.pad_button)) +
               (in.pressed ? " down" : " up");
    case ZVSyntheticKind::PAD_AXIS:
        return out + "axis " + std::to_string(static_cast<int>(in.axis)) + " " + num(in.value);
    case ZVSyntheticKind::QUIT:
        return out + "quit";
    }
    // Reached only when the kind matches no case. The bare frame and trailing space equal no
    // expected string, so the comparison fails.
    return out;
}

class ScriptLine : public ::testing::TestWithParam<LineCase> {};

// Parses each line as a script of its own, so a case cannot lean on state left by another.
TEST_P(ScriptLine, ReadsAsExpected) {
    const LineCase& c = GetParam();
    ZVInputScript script = ZVInputScript::parse(c.line, "essai.txt");
    std::vector<std::string> got;
    for (const ZVScriptEvent& e : script.events) got.push_back(describe(e));
    EXPECT_EQ(got, c.expected) << c.line;
    EXPECT_EQ(script.warnings.size(), c.expected.empty() ? 1u : 0u) << c.line;
}

// A bad line is dropped whole: "7 click 10" does not leave a move behind, and a surplus word, as
// in "600 quit now", rejects it as much as a missing one. Range limits count as well: finger 10
// and an axis value of 1.5 are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptLine,
    ::testing::Values(
        // Keys by SDL name, any case; a tap lets go on the next frame.
        LineCase{"10 key Down down", {"10 key 1023 down"}}, LineCase{"10 key return up", {"10 key 13 up"}},
        LineCase{"3 key Escape tap", {"3 key 27 down", "4 key 27 up"}},
        LineCase{"0 key F1 tap", {"0 key 1001 down", "1 key 1001 up"}},
        LineCase{"0 key B down", {"0 key 98 down"}}, LineCase{"0 key [ down", {"0 key 91 down"}},
        LineCase{"0 key Space down", {"0 key 32 down"}}, LineCase{"0 key F13 down", {}},
        LineCase{"0 key Nowhere down", {}}, LineCase{"0 key a press", {}}, LineCase{"0 key a", {}},
        // The pointer: a click moves there, presses, and lets go on the next frame.
        LineCase{"5 click 100 200",
                 {"5 move 10000 20000", "5 button 1 down 10000 20000", "6 button 1 up 10000 20000"}},
        LineCase{"5 move 1.5 -2", {"5 move 150 -200"}},
        LineCase{"7 mouse 10 20 down", {"7 button 1 down 1000 2000"}},
        LineCase{"7 mouse 10 20 up right", {"7 button 3 up 1000 2000"}}, LineCase{"7 mouse 10 20 tap", {}},
        LineCase{"7 mouse 10 20 down 4", {}}, LineCase{"7 click 10", {}}, LineCase{"7 move 10 y", {}},
        LineCase{"8 wheel -2", {"8 wheel -200"}}, LineCase{"8 wheel", {}},
        // Fingers 0 to 9.
        LineCase{"9 touch 1 down 50 60", {"9 touch 1 0 5000 6000"}},
        LineCase{"9 touch 0 move 50 60", {"9 touch 0 2 5000 6000"}},
        LineCase{"9 touch 0 up 5 6", {"9 touch 0 1 500 600"}}, LineCase{"9 touch 10 down 5 6", {}},
        LineCase{"9 touch 0 drag 5 6", {}},
        // The game pad.
        LineCase{"2 pad a tap", {"2 pad 0 down", "3 pad 0 up"}},
        LineCase{"2 pad dpLeft down", {"2 pad 13 down"}}, LineCase{"2 pad start up", {"2 pad 6 up"}},
        LineCase{"2 pad z down", {}}, LineCase{"2 pad-axis leftx -0.5", {"2 axis 0 -50"}},
        LineCase{"2 pad-axis lefty 1.5", {}}, LineCase{"2 pad-axis wheel 0", {}},
        // The rest of a line.
        LineCase{"600 quit", {"600 quit"}}, LineCase{"600 quit now", {}}, LineCase{"-1 quit", {}},
        LineCase{"x key a down", {}}, LineCase{"1 jump", {}},
        LineCase{"  4\tkey a down  ", {"4 key 97 down"}}, LineCase{"4 key a down\r", {"4 key 97 down"}}));

// The line for frame 20 is written first and must come out last, so events are ordered by frame
// across lines. The tap at frame 5 releases at frame 6, where the wheel line also lands; ordering
// that did not keep ties in place could swap those two.
TEST(InputScript, CommentsAndBlankLinesAreSkippedAndInputsComeOutByFrame) {
    ZVInputScript script = ZVInputScript::parse("# a comment\n\n20 key b down\n   \n5 key a tap\n"
                                                "  # indented comment\n6 wheel 1\n",
                                                "s.txt");
    EXPECT_TRUE(script.warnings.empty());
    std::vector<std::string> got;
    for (const ZVScriptEvent& e : script.events) got.push_back(describe(e));
    // Same frame: the order of the lines (the tap's release before the later line's wheel).
    EXPECT_EQ(got,
              (std::vector<std::string>{"5 key 97 down", "6 key 97 up", "6 wheel 100", "20 key 98 down"}));
}

TEST(InputScript, AMalformedLineIsNamedByFileAndNumberAndSkipped) {
    ZVInputScript script =
        ZVInputScript::parse("1 key a down\n2 key a sideways\n\n4 click 1 2 3\n5 quit", "parcours.txt");
    // Fatal on a mismatch, because the checks below index both warnings.
    ASSERT_EQ(script.warnings.size(), 2u);
    EXPECT_EQ(script.warnings[0],
              "Script d'entrées parcours.txt, ligne 2 illisible, ignorée : 2 key a sideways");
    EXPECT_EQ(script.warnings[1],
              "Script d'entrées parcours.txt, ligne 4 illisible, ignorée : 4 click 1 2 3");
    // The bad lines stop nothing after them: the first key press and the quit both survive.
    ASSERT_EQ(script.events.size(), 2u);
    EXPECT_EQ(script.events[1].input.kind, ZVSyntheticKind::QUIT);
}

// A path that does not exist gives an ordinary script object, and done() holds before any event
// has been delivered.
TEST(InputScript, AMissingFileIsAnEmptyScript) {
    ZVInputScript script = ZVInputScript::load("/nonexistent/zv/script.txt");
    EXPECT_TRUE(script.events.empty());
    EXPECT_TRUE(script.done());
}

} // namespace
