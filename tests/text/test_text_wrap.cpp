// Line breaking: at word boundaries (dictionary breaking where scripts use no
// spaces), at "\n", never inside a word, never clipped.
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>
#include <set>

#include "text/zv_text_fixture.hpp"

namespace {

// Byte offsets where each word of a text starts, words given in order.
std::vector<int> word_starts(const std::vector<std::string>& words, const std::string& sep) {
    std::vector<int> starts;
    int at = 0;
    for (const std::string& w : words) {
        starts.push_back(at);
        // Sizes are in bytes, not characters, because the layout's source offsets count bytes too.
        // "Press", "Enter" with " " gives 0 and 6; with an empty separator each word starts where
        // the last one ended.
        at += static_cast<int>(w.size() + sep.size());
    }
    return starts;
}

std::string join(const std::vector<std::string>& words, const std::string& sep) {
    std::string s;
    // The separator goes between words and never after the last one, which keeps the text in step
    // with the offsets from word_starts.
    for (size_t i = 0; i < words.size(); ++i) s += (i ? sep : "") + words[i];
    return s;
}

} // namespace

struct ZVWrapCase {
    std::vector<std::string> words;
    std::string sep;
    float wrap;
};

// GoogleTest prints the parameter of a failing case through this operator. It reads words.front(),
// so a case needs at least one word.
std::ostream& operator<<(std::ostream& os, const ZVWrapCase& c) {
    return os << c.words.front() << "… at " << c.wrap;
}

class ZVTextWrap : public ZVTextCase, public ::testing::WithParamInterface<ZVWrapCase> {};

// Every line starts at a word, every word stays on one line, and only a line
// holding a single word may be wider than the wrap width.
TEST_P(ZVTextWrap, BreaksOnlyBetweenWords) {
    const ZVWrapCase& c = GetParam();
    const std::string text = join(c.words, c.sep);
    std::vector<int> starts = word_starts(c.words, c.sep);
    std::set<int> start_set(starts.begin(), starts.end());
    const ZVTextLayout& l = shaper().layout(text, 20, c.wrap);
    // A text that fits on one line would meet most checks below without wrapping at all, so a case
    // whose wrap is too wide stops here.
    ASSERT_GE(l.lines, 2) << text;
    for (int i = 0; i < l.lines; ++i) {
        const ZVTextLine& li = l.line_info[static_cast<size_t>(i)];
        // The next line indexes quads by first_quad, which has no quad of this line behind it when
        // the line is empty.
        ASSERT_GT(li.quad_count, 0);
        // Quads need not follow byte order within a line, so the logical start is the smallest
        // source offset on it, not that of the first quad.
        int logical_first = l.quads[static_cast<size_t>(li.first_quad)].source;
        for (int k = li.first_quad; k < li.first_quad + li.quad_count; ++k)
            logical_first = std::min(logical_first, l.quads[static_cast<size_t>(k)].source);
        EXPECT_TRUE(start_set.count(logical_first))
            << "line " << i << " starts inside a word at byte " << logical_first;
        int words_on_line = 0;
        // line_of gives -1 for an offset that no quad comes from, so such a word is counted on no
        // line.
        for (int s : starts) words_on_line += line_of(l, s) == i;
        if (words_on_line > 1) {
            EXPECT_LE(li.width, c.wrap) << "line " << i;
        }
    }
    // A word is whole when every quad whose source falls in [start, end) sits on the line of its
    // first byte. Separators lie outside these ranges and may end up on either line.
    for (size_t w = 0; w < c.words.size(); ++w) {
        int line = line_of(l, starts[w]);
        int end = starts[w] + static_cast<int>(c.words[w].size());
        for (const ZVGlyphQuad& q : l.quads)
            if (q.source >= starts[w] && q.source < end) {
                EXPECT_EQ(line_of(l, q.source), line) << c.words[w];
            }
    }
    EXPECT_FLOAT_EQ(l.height, l.line_info.back().top + l.line_info.back().height);
    // Wrapping moves glyphs, it neither drops nor repeats any.
    size_t wrapped = l.quads.size();
    // The wrapped count is copied beforehand, so the comparison does not depend on what the second
    // layout call does to the first result.
    EXPECT_EQ(shaper().layout(text, 20).quads.size(), wrapped);
}

// The Thai text runs at two widths, so its breaks have to fall on word starts for different line
// fillings.
INSTANTIATE_TEST_SUITE_P(
    Texts, ZVTextWrap,
    ::testing::Values(
        ZVWrapCase{{"Appuyez", "sur", "Entrée", "pour", "lancer", "le", "duel"}, " ", 120},
        ZVWrapCase{{"Press", "Enter", "to", "start", "the", "duel"}, " ", 60},
        ZVWrapCase{{"Нажмите", "Ввод,", "чтобы", "начать"}, " ", 110},
        // Thai, no spaces: ICU's dictionary finds the words.
        ZVWrapCase{{"ภาษา", "ไทย", "เป็น", "ภาษา", "ที่", "ไม่", "มี", "การ", "เว้น", "วรรค"}, "", 80},
        ZVWrapCase{{"ภาษา", "ไทย", "เป็น", "ภาษา", "ที่", "ไม่", "มี", "การ", "เว้น", "วรรค"}, "", 130},
        ZVWrapCase{{"नमस्ते", "दुनिया", "यह", "एक", "परीक्षा", "है"}, " ", 90}));

class ZVTextLines : public ZVTextCase {};

TEST_F(ZVTextLines, TooLongWordStaysWholeOnItsOwnLine) {
    const std::string text = "a Supercalifragilistic b";
    const ZVTextLayout& l = shaper().layout(text, 20, 60);
    ASSERT_EQ(l.lines, 3);
    int w = offset_of(text, "S");
    EXPECT_EQ(line_of(l, 0), 0);
    EXPECT_EQ(line_of(l, w), 1);
    EXPECT_EQ(line_of(l, w + 1), 1);
    EXPECT_EQ(line_of(l, offset_of(text, "c b") - 1), 1); // its last letter
    EXPECT_EQ(line_of(l, static_cast<int>(text.size()) - 1), 2);
    // The long word overflows the wrap width of 60, and both the layout width and the box grow to
    // it instead of stopping at 60.
    EXPECT_GT(l.line_info[1].width, 60.0f);
    EXPECT_FLOAT_EQ(l.width, l.line_info[1].width);
    EXPECT_FLOAT_EQ(l.box_width, l.width);
}

TEST_F(ZVTextLines, NewlinesBreakWithOrWithoutWrap) {
    struct Case {
        const char* text;
        float wrap;
        int lines;
    };
    // A wrap of 0 means no wrapping, so three words stay on one line. "\r\n" counts as one break,
    // a trailing "\n" opens an empty second line, and at 1000 only the newline breaks.
    for (const Case& c : {Case{"un\ndeux", 0, 2}, Case{"un\n\ndeux", 0, 3}, Case{"un\r\ndeux", 0, 2},
                          Case{"un\n", 0, 2}, Case{"un deux trois", 0, 1}, Case{"un\ndeux trois", 1000, 2}}) {
        const ZVTextLayout& l = shaper().layout(c.text, 16, c.wrap);
        EXPECT_EQ(l.lines, c.lines) << c.text;
        ASSERT_EQ(static_cast<int>(l.line_info.size()), l.lines);
        // Lines stack without gaps: each top is the sum of the heights before it. Empty lines take
        // part too, so they need a height and a baseline like the others.
        float top = 0;
        for (const ZVTextLine& li : l.line_info) {
            EXPECT_FLOAT_EQ(li.top, top) << c.text;
            EXPECT_GT(li.height, 0.0f);
            EXPECT_GT(li.baseline, li.top);
            EXPECT_LT(li.baseline, li.top + li.height);
            top += li.height;
        }
        EXPECT_FLOAT_EQ(l.height, top);
    }
}

// No-break spaces glue the pieces of a HUD line; it breaks before the dot.
TEST_F(ZVTextLines, NoBreakSpacesNeverBreak) {
    const std::string text = "Vitesse\u00a0max\u00a0:\u00a014 ·\u00a0Bonus\u00a0actif";
    const ZVTextLayout& l = shaper().layout(text, 16, 120);
    ASSERT_EQ(l.lines, 2);
    EXPECT_EQ(line_of(l, offset_of(text, "14")), 0);
    EXPECT_EQ(line_of(l, offset_of(text, "·")), 1);
    EXPECT_EQ(line_of(l, offset_of(text, "actif")), 1);
}

// No glyph ink leaves its line box: labels are never clipped.
TEST_F(ZVTextLines, InkStaysInsideTheBox) {
    for (const char* text : {"Àgÿ Ép", "မြန်မာစာ", "ภาษาไทย ที่", "النتيجة", "한국어 日本"}) {
        const ZVTextLayout& l = shaper().layout(text, 20, 0);
        for (const ZVTextLine& li : l.line_info)
            for (int k = li.first_quad; k < li.first_quad + li.quad_count; ++k) {
                const ZVGlyphQuad& q = l.quads[static_cast<size_t>(k)];
                // A quad is larger than its ink by PADDING on each side, so the padding is taken
                // off before comparing with the line's top and bottom.
                EXPECT_GE(q.y0 + ZVGlyphAtlas::PADDING, li.top) << text;
                EXPECT_LE(q.y1 - ZVGlyphAtlas::PADDING, li.top + li.height) << text;
            }
    }
}

// Khmer, Lao and Myanmar write words without spaces too: every line must start
// where ICU's own word segmentation puts a word boundary.
TEST_F(ZVTextLines, DictionaryScriptsWrapAtWordBoundaries) {
    for (const char* text : {"ភាសាខ្មែរគឺជាភាសាផ្លូវការរបស់ប្រទេសកម្ពុជា", "ພາສາລາວເປັນພາສາທາງການຂອງປະເທດລາວ",
                             "မြန်မာဘာသာစကားသည်မြန်မာနိုင်ငံ၏ရုံးသုံးဘာသာစကားဖြစ်သည်"}) {
        icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
        UErrorCode err = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> words(
            icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), err));
        ASSERT_TRUE(U_SUCCESS(err));
        words->setText(u);
        std::set<int> boundaries;
        // ICU counts UTF-16 units while source offsets count UTF-8 bytes, so each boundary is
        // converted by encoding the text before it. Four Khmer letters are 4 units but 12 bytes.
        // toUTF8String appends, hence a fresh prefix each round; first() yields 0, which admits
        // the first line.
        for (int b = words->first(); b != icu::BreakIterator::DONE; b = words->next()) {
            std::string prefix;
            u.tempSubString(0, b).toUTF8String(prefix);
            boundaries.insert(static_cast<int>(prefix.size()));
        }
        const ZVTextLayout& whole = shaper().layout(text, 20);
        // Copied before the wrapped layout is requested, as the reference count for glyphs lost or
        // repeated by wrapping.
        size_t whole_quads = whole.quads.size();
        const ZVTextLayout& l = shaper().layout(text, 20, 80);
        EXPECT_GE(l.lines, 3) << text;
        EXPECT_EQ(l.quads.size(), whole_quads) << text;
        for (int i = 0; i < l.lines; ++i) {
            const ZVTextLine& li = l.line_info[static_cast<size_t>(i)];
            ASSERT_GT(li.quad_count, 0);
            int first = l.quads[static_cast<size_t>(li.first_quad)].source;
            for (int k = li.first_quad; k < li.first_quad + li.quad_count; ++k)
                first = std::min(first, l.quads[static_cast<size_t>(k)].source);
            EXPECT_TRUE(boundaries.count(first)) << text << " line " << i << " starts at byte " << first;
        }
    }
}
