// Mixed-direction lines: each line is reordered by the bidi algorithm, so
// numbers keep their digit order inside right-to-left text.
#include <cmath>

#include "text/zv_text_fixture.hpp"

class ZVTextBidi : public ZVTextCase {};

// In a right-to-left paragraph the score reads from the right: the Arabic
// word first, then 12, the colon, then 7 leftmost. Digits stay 1 then 2.
TEST_F(ZVTextBidi, ArabicScoreKeepsDigitOrderAndReadsRightToLeft) {
    const std::string text = "النتيجة 12 : 7";
    const ZVTextLayout& l = shaper().layout(text, 24);
    ASSERT_EQ(l.lines, 1);
    EXPECT_TRUE(l.line_info[0].rtl);
    int one = offset_of(text, "1"), two = offset_of(text, "2"), seven = offset_of(text, "7");
    float x1 = centre_of(l, one), x2 = centre_of(l, two), x7 = centre_of(l, seven);
    ASSERT_FALSE(std::isnan(x1) || std::isnan(x2) || std::isnan(x7));
    EXPECT_LT(x1, x2) << "the number must read 12, not 21";
    EXPECT_LT(x7, x1) << "right to left: 12 is read before 7";
    // The Arabic word sits right of every digit, its letters right to left.
    std::vector<int> order = visual_sources(l, 0);
    std::vector<int> arabic;
    for (int s : order)
        if (s < one - 1) arabic.push_back(s);
    ASSERT_GE(arabic.size(), 5u);
    EXPECT_TRUE(std::is_sorted(arabic.rbegin(), arabic.rend()));
    for (const ZVGlyphQuad& q : l.quads)
        if (q.source < one - 1) {
            EXPECT_GT(q.x0 + q.x1, x2 * 2);
        }
}

struct ZVBidiCase {
    const char* text;
    bool rtl;           // paragraph direction
    const char* first;  // piece expected left of...
    const char* second; // ...this piece
};

std::ostream& operator<<(std::ostream& os, const ZVBidiCase& c) { return os << c.text; }

class ZVTextBidiTable : public ZVTextCase, public ::testing::WithParamInterface<ZVBidiCase> {};

TEST_P(ZVTextBidiTable, VisualOrder) {
    const ZVBidiCase& c = GetParam();
    const std::string text = c.text;
    const ZVTextLayout& l = shaper().layout(text, 20);
    ASSERT_EQ(l.lines, 1);
    EXPECT_EQ(l.line_info[0].rtl, c.rtl);
    float a = centre_of(l, offset_of(text, c.first)), b = centre_of(l, offset_of(text, c.second));
    ASSERT_FALSE(std::isnan(a) || std::isnan(b));
    EXPECT_LT(a, b) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Strings, ZVTextBidiTable,
                         ::testing::Values(
                             // Hebrew right to left: the first letter is rightmost.
                             ZVBidiCase{"שלום", true, "ם", "ש"},
                             // A number inside Hebrew keeps its digits left to right.
                             ZVBidiCase{"שלום 2024", true, "2", "4"}, ZVBidiCase{"שלום 2024", true, "4", "ש"},
                             // An Arabic word inside a Latin sentence: the sentence reads left to
                             // right, the word right to left.
                             ZVBidiCase{"Score النتيجة ok", false, "S", "ة"},
                             ZVBidiCase{"Score النتيجة ok", false, "ة", "ا"},
                             ZVBidiCase{"Score النتيجة ok", false, "ا", "ok"},
                             // A Latin name inside Arabic stays readable left to right.
                             ZVBidiCase{"اللاعب Alice فاز", true, "A", "e"},
                             ZVBidiCase{"اللاعب Alice فاز", true, "e", "ب"}));

TEST_F(ZVTextBidi, StartAlignmentFollowsEachParagraph) {
    const ZVTextLayout& l = shaper().layout("Hi\nשלום", 20, 300, ZVTextAlign::START);
    ASSERT_EQ(l.lines, 2);
    EXPECT_FALSE(l.line_info[0].rtl);
    EXPECT_TRUE(l.line_info[1].rtl);
    EXPECT_FLOAT_EQ(l.line_info[0].x, 0.0f);
    EXPECT_FLOAT_EQ(l.line_info[1].x, std::round(300.0f - l.line_info[1].width));
}

// Wrapped right-to-left text: the first words fill the first line.
TEST_F(ZVTextBidi, WrappedHebrewKeepsLogicalOrderAcrossLines) {
    const std::string text = "אחד שניים שלושה ארבעה חמישה";
    const ZVTextLayout& l = shaper().layout(text, 20, 90);
    ASSERT_GE(l.lines, 2);
    EXPECT_EQ(line_of(l, 0), 0);
    EXPECT_EQ(line_of(l, offset_of(text, "חמישה")), l.lines - 1);
    for (const ZVTextLine& li : l.line_info) EXPECT_TRUE(li.rtl);
}
