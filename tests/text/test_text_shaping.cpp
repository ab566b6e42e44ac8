// Shaping and font choice: complex scripts go through HarfBuzz, characters
// the primary font lacks fall back along the per-script chain.
#include <unicode/uscript.h>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "text/zv_font_chain.hpp"
#include "text/zv_text_fixture.hpp"

namespace {

int code_points(std::string_view s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

} // namespace

class ZVTextShaping : public ZVTextCase {};

// Conjuncts and ligatures: fewer glyphs than code points.
TEST_F(ZVTextShaping, ConjunctsShapeToFewerGlyphs) {
    for (const char* text : {"क्ष", "त्र", "श्र", "क्षत्रिय", "ज्ञान"}) {
        const ZVTextLayout& l = shaper().layout(text, 24);
        EXPECT_GT(l.quads.size(), 0u) << text;
        EXPECT_LT(static_cast<int>(l.quads.size()), code_points(text)) << text;
    }
}

// Arabic letters join: the same letter takes a different glyph alone and
// inside a word, so the joined word is not the sum of isolated letters.
TEST_F(ZVTextShaping, ArabicLettersJoin) {
    float joined = shaper().layout("بببب", 24).width;
    float alone = shaper().layout("ب", 24).width;
    EXPECT_GT(joined, 0.0f);
    EXPECT_NE(joined, 4 * alone);
}

struct ZVFaceCase {
    char32_t cp;
    int script;
    const char* language;
    const char* file;
    int index; // collection index, -1: any
};

std::ostream& operator<<(std::ostream& os, const ZVFaceCase& c) {
    return os << "U+" << std::hex << static_cast<unsigned>(c.cp) << std::dec << " " << c.file;
}

class ZVTextFallback : public ZVTextCase, public ::testing::WithParamInterface<ZVFaceCase> {};

TEST_P(ZVTextFallback, ChoosesTheScriptFace) {
    const ZVFaceCase& c = GetParam();
    ZVFontChain& chain = shaper().fonts();
    chain.set_language(c.language);
    int face = chain.face_for(c.cp, c.script, false, -1);
    chain.set_language("");
    EXPECT_EQ(chain.face_file(face), c.file);
    if (c.index >= 0) {
        EXPECT_EQ(chain.face_collection_index(face), c.index);
    }
    EXPECT_TRUE(chain.covers(face, c.cp));
}

INSTANTIATE_TEST_SUITE_P(
    Characters, ZVTextFallback,
    ::testing::Values(ZVFaceCase{U'e', USCRIPT_LATIN, "", "NotoSans-Regular.ttf", 0},
                      ZVFaceCase{U'ж', USCRIPT_CYRILLIC, "", "NotoSans-Regular.ttf", 0},
                      ZVFaceCase{U'ب', USCRIPT_ARABIC, "", "NotoSansArabic-Regular.ttf", 0},
                      ZVFaceCase{U'ש', USCRIPT_HEBREW, "", "NotoSansHebrew-Regular.ttf", 0},
                      ZVFaceCase{U'क', USCRIPT_DEVANAGARI, "", "NotoSansDevanagari-Regular.ttf", 0},
                      ZVFaceCase{U'ক', USCRIPT_BENGALI, "", "NotoSansBengali-Regular.ttf", 0},
                      ZVFaceCase{U'ਕ', USCRIPT_GURMUKHI, "", "NotoSansGurmukhi-Regular.ttf", 0},
                      ZVFaceCase{U'க', USCRIPT_TAMIL, "", "NotoSansTamil-Regular.ttf", 0},
                      ZVFaceCase{U'క', USCRIPT_TELUGU, "", "NotoSansTelugu-Regular.ttf", 0},
                      ZVFaceCase{U'ก', USCRIPT_THAI, "", "NotoSansThai-Regular.ttf", 0},
                      ZVFaceCase{U'ກ', USCRIPT_LAO, "", "NotoSansLao-Regular.ttf", 0},
                      ZVFaceCase{U'ក', USCRIPT_KHMER, "", "NotoSansKhmer-Regular.ttf", 0},
                      ZVFaceCase{U'က', USCRIPT_MYANMAR, "", "NotoSansMyanmar-Regular.ttf", 0},
                      ZVFaceCase{U'ქ', USCRIPT_GEORGIAN, "", "NotoSansGeorgian-Regular.ttf", 0},
                      ZVFaceCase{U'አ', USCRIPT_ETHIOPIC, "", "NotoSansEthiopic-Regular.ttf", 0},
                      ZVFaceCase{U'한', USCRIPT_HANGUL, "", "NotoSansCJK-Regular.ttc", 1},
                      ZVFaceCase{U'の', USCRIPT_HIRAGANA, "", "NotoSansCJK-Regular.ttc", 0},
                      ZVFaceCase{U'語', USCRIPT_HAN, "ja", "NotoSansCJK-Regular.ttc", 0},
                      ZVFaceCase{U'语', USCRIPT_HAN, "zh", "NotoSansCJK-Regular.ttc", 2},
                      ZVFaceCase{U'語', USCRIPT_HAN, "zh-TW", "NotoSansCJK-Regular.ttc", 3},
                      // Symbols the HUD uses come from the generic tail of the chain.
                      ZVFaceCase{U'✓', USCRIPT_COMMON, "", "NotoSansSymbols2-Regular.ttf", -1},
                      ZVFaceCase{U'❚', USCRIPT_COMMON, "", "NotoSansSymbols2-Regular.ttf", -1}));

// Through a whole layout: CJK text is drawn (by the CJK face), one quad per
// character, and a primary font that lacks it does not matter.
TEST_F(ZVTextShaping, CjkTextFallsBackToTheCjkFace) {
    const std::string text = "日本語のテキスト";
    const ZVTextLayout& l = shaper().layout(text, 20);
    EXPECT_EQ(static_cast<int>(l.quads.size()), code_points(text));
    ZVFontChain& chain = shaper().fonts();
    EXPECT_FALSE(chain.covers(chain.primary(), U'日'));
    EXPECT_TRUE(chain.is_loaded(chain.face_for(U'日', USCRIPT_HAN, false, -1)));
}

// Spaces and digits between Arabic letters stay in the Arabic run, so the run
// is not split at every space.
TEST_F(ZVTextShaping, SharedCharactersKeepTheirNeighboursFace) {
    ZVFontChain& chain = shaper().fonts();
    int arabic = chain.face_for(U'ب', USCRIPT_ARABIC, false, -1);
    EXPECT_EQ(chain.face_for(U' ', USCRIPT_ARABIC, true, arabic), arabic);
    int latin = chain.face_for(U'a', USCRIPT_LATIN, false, -1);
    EXPECT_EQ(chain.face_for(U'b', USCRIPT_LATIN, false, arabic), latin);
}

// The primary font is any file; an unreadable one leaves the chain serving.
TEST_F(ZVTextShaping, PrimaryFontChangesTheLayoutAndAMissingOneFallsBack) {
    const std::string text = "Zelvorant 0123";
    float sans = shaper().layout(text, 20).width;
    shaper().set_primary_font("/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf");
    EXPECT_EQ(shaper().primary_font(), "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf");
    float serif = shaper().layout(text, 20).width;
    EXPECT_NE(sans, serif);
    ZVLog::set_stderr(false);
    shaper().set_primary_font("/nonexistent/police.ttf");
    ZVLog::set_stderr(true);
    const ZVTextLayout& l = shaper().layout(text, 20);
    EXPECT_FLOAT_EQ(l.width, sans);
    EXPECT_EQ(l.quads.size(), 13u);
}

TEST_F(ZVTextShaping, EmptyAndInvalidText) {
    const ZVTextLayout& empty = shaper().layout("", 20, 100, ZVTextAlign::CENTER);
    EXPECT_EQ(empty.lines, 0);
    EXPECT_TRUE(empty.quads.empty());
    EXPECT_TRUE(empty.line_info.empty());
    EXPECT_EQ(empty.width, 0.0f);
    EXPECT_EQ(empty.height, 0.0f);
    // Broken UTF-8 is drawn as replacement characters; offsets stay in range.
    const std::string bad = "a\xff\xc3(b\xe2\x82";
    const ZVTextLayout& l = shaper().layout(bad, 20);
    EXPECT_EQ(l.lines, 1);
    EXPECT_GE(l.quads.size(), 3u);
    for (const ZVGlyphQuad& q : l.quads) {
        EXPECT_GE(q.source, 0);
        EXPECT_LT(q.source, static_cast<int>(bad.size()));
    }
    // Sizes out of range are clamped, not trusted.
    EXPECT_EQ(shaper().layout("a", -5).px, ZVTextShaper::MIN_PX);
    EXPECT_EQ(shaper().layout("a", 1e9f).px, ZVTextShaper::MAX_PX);
}

TEST_F(ZVTextShaping, MetricsOfThePrimaryFont) {
    ZVFontMetrics m = shaper().metrics(40);
    EXPECT_GT(m.ascent, 30.0f);
    EXPECT_GT(m.descent, 5.0f);
    EXPECT_FLOAT_EQ(shaper().layout("\n", 40).line_info[0].height, m.line_height);
}

// Without any font file the layout still has its lines and sizes, and the
// missing fallback faces cost a single warning.
TEST_F(ZVTextShaping, MissingFontFilesWarnOnceAndDrawNothing) {
    auto count = [] {
        std::string log = ZVFiles::read_text(ZVLog::current_path()).value_or("");
        int n = 0;
        for (size_t at = log.find("Police de secours introuvable"); at != std::string::npos;
             at = log.find("Police de secours introuvable", at + 1))
            ++n;
        return n;
    };
    int before = count();
    ZVLog::set_stderr(false);
    {
        ZVTextShaper bare(std::vector<std::string>{"/nonexistent/fonts"});
        for (const char* text : {"Bonjour", "النتيجة 12 : 7", "ภาษาไทย", "日本語"}) {
            const ZVTextLayout& l = bare.layout(text, 20, 50);
            EXPECT_EQ(l.lines, 1) << text;
            EXPECT_TRUE(l.quads.empty());
            EXPECT_GT(l.height, 0.0f);
        }
    }
    ZVLog::set_stderr(true);
    EXPECT_EQ(count(), before + 1);
}
