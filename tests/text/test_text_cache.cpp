// Layout cache and alignment: a repeated label costs a lookup, no shaping,
// no rasterising and no allocation.
#include <cmath>

#include "support/zv_alloc_counter.hpp"
#include "text/zv_text_fixture.hpp"

class ZVTextCache : public ZVTextCase {};

TEST_F(ZVTextCache, HitReturnsTheSameLayoutWithoutWork) {
    ZVTextShaper& s = shaper();
    const std::string text = "3 — 1 · Manche 2";
    const ZVTextLayout* first = &s.layout(text, 34, 200, ZVTextAlign::CENTER);
    std::uint64_t generation = s.atlas().generation();
    std::uint64_t hits = s.cache_hits(), misses = s.cache_misses();
    const ZVTextLayout* again = nullptr;
    long allocated = 0;
    {
        ZVAllocCounter counter;
        for (int i = 0; i < 100; ++i) again = &s.layout(text, 34, 200, ZVTextAlign::CENTER);
        allocated = counter.allocations();
    }
    EXPECT_EQ(again, first);
    EXPECT_EQ(allocated, 0);
    EXPECT_EQ(s.atlas().generation(), generation);
    EXPECT_EQ(s.cache_hits(), hits + 100);
    EXPECT_EQ(s.cache_misses(), misses);
}

// Each part of the key makes a different layout.
TEST_F(ZVTextCache, KeyCoversTextSizeWrapAlignAndFont) {
    ZVTextShaper& s = shaper();
    const std::string text = "Score 12";
    float base = s.layout(text, 20, 300, ZVTextAlign::LEFT).width;
    std::uint64_t misses = s.cache_misses();
    EXPECT_GT(s.layout(text, 30, 300, ZVTextAlign::LEFT).width, base);
    EXPECT_GT(s.layout(text, 20, 300, ZVTextAlign::RIGHT).line_info[0].x, 0.0f);
    EXPECT_EQ(s.layout(text, 20, 30, ZVTextAlign::LEFT).lines, 2);
    EXPECT_EQ(s.layout("Score 13", 20, 300, ZVTextAlign::LEFT).quads.back().source, 7);
    s.set_primary_font("/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf");
    EXPECT_NE(s.layout(text, 20, 300, ZVTextAlign::LEFT).width, base);
    EXPECT_EQ(s.cache_misses(), misses + 5);
}

// Least recently used entries go first; what was evicted is laid out again
// from glyphs already in the atlas.
TEST_F(ZVTextCache, EvictsTheLeastRecentlyUsed) {
    ZVTextShaper& s = shaper();
    s.clear_cache();
    s.layout("keep", 16);
    s.layout("old", 16);
    for (int i = 0; i < ZVTextShaper::CACHE_ENTRIES - 1; ++i) {
        s.layout("keep", 16);
        s.layout(std::to_string(i), 16);
    }
    std::uint64_t generation = s.atlas().generation();
    std::uint64_t misses = s.cache_misses();
    s.layout("keep", 16);
    EXPECT_EQ(s.cache_misses(), misses);
    s.layout("old", 16);
    EXPECT_EQ(s.cache_misses(), misses + 1);
    EXPECT_EQ(s.atlas().generation(), generation);
}

// A wiped atlas makes the cached UVs stale: the layout is made again.
TEST_F(ZVTextCache, AtlasResetInvalidatesCachedLayouts) {
    ZVTextShaper& s = shaper();
    const ZVTextLayout& l = s.layout("Pause", 16);
    ASSERT_FALSE(l.quads.empty());
    s.atlas().reset();
    std::uint64_t misses = s.cache_misses();
    const ZVTextLayout& again = s.layout("Pause", 16);
    EXPECT_EQ(s.cache_misses(), misses + 1);
    EXPECT_EQ(again.atlas_epoch, s.atlas().epoch());
    EXPECT_GT(s.atlas().glyph_count(), 0);
}

struct ZVAlignCase {
    ZVTextAlign align;
    const char* text;
    float expected_fraction; // of the free space left of the line
};

std::ostream& operator<<(std::ostream& os, const ZVAlignCase& c) {
    return os << c.text << " align " << static_cast<int>(c.align);
}

class ZVTextAlignment : public ZVTextCase, public ::testing::WithParamInterface<ZVAlignCase> {};

TEST_P(ZVTextAlignment, OffsetsLinesInTheBox) {
    const ZVAlignCase& c = GetParam();
    const float wrap = 400;
    const ZVTextLayout& left = shaper().layout(c.text, 20, wrap, ZVTextAlign::LEFT);
    float left_x0 = left.quads.front().x0;
    float width = left.width;
    const ZVTextLayout& l = shaper().layout(c.text, 20, wrap, c.align);
    ASSERT_EQ(l.lines, 1);
    EXPECT_FLOAT_EQ(l.box_width, wrap);
    float expected = std::floor((wrap - width) * c.expected_fraction);
    if (c.expected_fraction == 1.0f) expected = std::round(wrap - width);
    EXPECT_FLOAT_EQ(l.line_info[0].x, expected);
    EXPECT_FLOAT_EQ(l.quads.front().x0 - left_x0, expected);
}

INSTANTIATE_TEST_SUITE_P(Aligns, ZVTextAlignment,
                         ::testing::Values(ZVAlignCase{ZVTextAlign::LEFT, "Jouer", 0.0f},
                                           ZVAlignCase{ZVTextAlign::CENTER, "Jouer", 0.5f},
                                           ZVAlignCase{ZVTextAlign::RIGHT, "Jouer", 1.0f},
                                           ZVAlignCase{ZVTextAlign::START, "Jouer", 0.0f},
                                           ZVAlignCase{ZVTextAlign::START, "שלום", 1.0f},
                                           ZVAlignCase{ZVTextAlign::LEFT, "שלום", 0.0f}));

// Without a wrap width the box is the widest line; shorter lines are centred in it.
TEST_F(ZVTextCache, CentredLinesWithoutWrap) {
    const ZVTextLayout& l = shaper().layout("un\ndeux trois quatre", 20, 0, ZVTextAlign::CENTER);
    ASSERT_EQ(l.lines, 2);
    EXPECT_FLOAT_EQ(l.box_width, l.line_info[1].width);
    EXPECT_FLOAT_EQ(l.line_info[1].x, 0.0f);
    EXPECT_FLOAT_EQ(l.line_info[0].x, std::floor((l.box_width - l.line_info[0].width) / 2));
}

// Huge glyphs fill every page: the atlas is wiped in the middle of a layout,
// which is then made again so that none of its quads points at wiped pixels.
TEST_F(ZVTextCache, LayoutSurvivesAnAtlasWipe) {
    ZVTextShaper s; // its own atlas: the shared one keeps its glyphs
    const std::string first = "一二三四五六七八九十百千万亿";
    const std::string second = "春夏秋冬东西南北";
    s.layout(first, 400);
    std::uint64_t epoch = s.atlas().epoch();
    const ZVTextLayout& l = s.layout(second, 400);
    EXPECT_GT(s.atlas().epoch(), epoch);
    EXPECT_EQ(l.atlas_epoch, s.atlas().epoch());
    ASSERT_EQ(l.quads.size(), 8u);
    for (const ZVGlyphQuad& q : l.quads) {
        ASSERT_LT(q.page, s.atlas().page_count());
        const std::uint8_t* px = s.atlas().pixels(q.page);
        int x0 = static_cast<int>(q.u0 * ZVGlyphAtlas::PAGE_SIZE),
            x1 = static_cast<int>(q.u1 * ZVGlyphAtlas::PAGE_SIZE);
        int y0 = static_cast<int>(q.v0 * ZVGlyphAtlas::PAGE_SIZE),
            y1 = static_cast<int>(q.v1 * ZVGlyphAtlas::PAGE_SIZE);
        long ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) ink += px[static_cast<size_t>(y) * ZVGlyphAtlas::PAGE_SIZE + x];
        EXPECT_GT(ink, 0) << "quad from byte " << q.source;
    }
    // The first text's cached UVs are stale: it is laid out again.
    std::uint64_t misses = s.cache_misses();
    std::uint64_t relaid = s.layout(first, 400).atlas_epoch;
    EXPECT_EQ(relaid, s.atlas().epoch());
    EXPECT_EQ(s.cache_misses(), misses + 1);
}
