// The coverage atlas: packing, padding, pages, wipes and what the renderer
// is told to upload.
#include <gtest/gtest.h>

#include <vector>

#include "text/zv_glyph_atlas.hpp"

namespace {

struct ZVSolid {
    std::vector<std::uint8_t> pixels;
    ZVGlyphBitmap bitmap;
    ZVSolid(int w, int h, std::uint8_t v) : pixels(static_cast<size_t>(w * h), v) {
        bitmap.width = w;
        bitmap.height = h;
        bitmap.pitch = w;
        bitmap.rows = pixels.data();
        bitmap.left = 2;
        bitmap.top = h;
    }
};

} // namespace

TEST(ZVGlyphAtlas, StoresPaddedCoverageAndReportsTheDirtyRect) {
    ZVGlyphAtlas atlas;
    ZVSolid glyph(5, 7, 200);
    const ZVAtlasGlyph* g = atlas.insert(ZVGlyphAtlas::key(1, 42, 16 * 64), glyph.bitmap);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(atlas.page_count(), 1);
    EXPECT_EQ(g->w, 5 + 2 * ZVGlyphAtlas::PADDING);
    EXPECT_EQ(g->h, 7 + 2 * ZVGlyphAtlas::PADDING);
    EXPECT_EQ(g->left, 2 - ZVGlyphAtlas::PADDING);
    EXPECT_EQ(g->top, 7 + ZVGlyphAtlas::PADDING);
    const std::uint8_t* px = atlas.pixels(g->page);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * ZVGlyphAtlas::PAGE_SIZE + x]; };
    for (int y = g->y; y < g->y + g->h; ++y)
        for (int x = g->x; x < g->x + g->w; ++x) {
            bool border = x == g->x || y == g->y || x == g->x + g->w - 1 || y == g->y + g->h - 1;
            EXPECT_EQ(at(x, y), border ? 0 : 200);
        }
    // A fresh page is dirty whole; once uploaded only new glyphs are.
    EXPECT_EQ(atlas.dirty_rect(0).w, ZVGlyphAtlas::PAGE_SIZE);
    atlas.mark_clean();
    EXPECT_FALSE(atlas.dirty());
    std::uint64_t generation = atlas.generation();
    ZVSolid second(3, 4, 90);
    const ZVAtlasGlyph* g2 = atlas.insert(ZVGlyphAtlas::key(1, 43, 16 * 64), second.bitmap);
    ASSERT_NE(g2, nullptr);
    EXPECT_GT(atlas.generation(), generation);
    ZVAtlasRect r = atlas.dirty_rect(0);
    EXPECT_EQ(r.x, g2->x);
    EXPECT_EQ(r.y, g2->y);
    EXPECT_EQ(r.w, g2->w);
    EXPECT_EQ(r.h, g2->h);
    // Glyphs never overlap.
    EXPECT_TRUE(g2->x >= g->x + g->w || g2->y >= g->y + g->h);
    // The same key is found, not stored twice.
    EXPECT_EQ(atlas.insert(ZVGlyphAtlas::key(1, 42, 16 * 64), second.bitmap),
              atlas.find(ZVGlyphAtlas::key(1, 42, 16 * 64)));
    EXPECT_EQ(atlas.glyph_count(), 2);
}

TEST(ZVGlyphAtlas, BlankAndOversizedGlyphs) {
    ZVGlyphAtlas atlas;
    const ZVAtlasGlyph* space = atlas.insert(ZVGlyphAtlas::key(0, 3, 64), ZVGlyphBitmap{});
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->page, -1);
    EXPECT_EQ(atlas.page_count(), 0);
    ZVSolid huge(ZVGlyphAtlas::PAGE_SIZE, 4, 1);
    EXPECT_EQ(atlas.insert(ZVGlyphAtlas::key(0, 4, 64), huge.bitmap), nullptr);
}

// Full pages add pages up to the limit; past it the atlas is wiped and its
// epoch tells that every UV handed out before is stale.
TEST(ZVGlyphAtlas, AddsPagesThenWipes) {
    ZVGlyphAtlas atlas;
    ZVSolid big(250, 250, 7); // 16 padded glyphs per page
    int per_page = (ZVGlyphAtlas::PAGE_SIZE / 252) * (ZVGlyphAtlas::PAGE_SIZE / 252);
    std::uint32_t id = 0;
    for (int i = 0; i < per_page * ZVGlyphAtlas::MAX_PAGES; ++i)
        ASSERT_NE(atlas.insert(ZVGlyphAtlas::key(0, id++, 64), big.bitmap), nullptr);
    EXPECT_EQ(atlas.page_count(), ZVGlyphAtlas::MAX_PAGES);
    EXPECT_EQ(atlas.epoch(), 0u);
    const ZVAtlasGlyph* g = atlas.insert(ZVGlyphAtlas::key(0, id++, 64), big.bitmap);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(atlas.epoch(), 1u);
    EXPECT_EQ(atlas.page_count(), 1);
    EXPECT_EQ(atlas.glyph_count(), 1);
    EXPECT_EQ(atlas.find(ZVGlyphAtlas::key(0, 0, 64)), nullptr);
}

// Mixed sizes (shelves opened, deepened and closed): every glyph inside its
// page and none overlapping another.
TEST(ZVGlyphAtlas, PackedGlyphsNeverOverlap) {
    ZVGlyphAtlas atlas;
    std::vector<ZVAtlasGlyph> placed;
    for (std::uint32_t i = 0; i < 400; ++i) {
        ZVSolid g(3 + static_cast<int>(i * 13 % 41), 4 + static_cast<int>(i * 7 % 53), 255);
        const ZVAtlasGlyph* s = atlas.insert(ZVGlyphAtlas::key(2, i, 20 * 64), g.bitmap);
        ASSERT_NE(s, nullptr);
        placed.push_back(*s);
    }
    ASSERT_EQ(atlas.epoch(), 0u);
    for (size_t a = 0; a < placed.size(); ++a) {
        const ZVAtlasGlyph& p = placed[a];
        EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x + p.w <= ZVGlyphAtlas::PAGE_SIZE &&
                    p.y + p.h <= ZVGlyphAtlas::PAGE_SIZE);
        for (size_t b = a + 1; b < placed.size(); ++b) {
            const ZVAtlasGlyph& q = placed[b];
            bool apart = p.page != q.page || p.x + p.w <= q.x || q.x + q.w <= p.x || p.y + p.h <= q.y ||
                         q.y + q.h <= p.y;
            ASSERT_TRUE(apart) << a << " and " << b;
        }
    }
}
