/*
 * Builds the shape list of each glyph without drawing it and checks the geometry directly. One
 * group of tests walks every known identifier for distinct, visible shapes inside the widget;
 * another checks the fallback ring for unknown names; the rest compare chosen glyphs with worked
 * coordinates. Sizes scale with r, half the smaller side of the widget, so most expected values
 * are a fraction of r around the centre.
 */
#include <gtest/gtest.h>

#include "view_core/zv_glyph_shapes.hpp"

namespace {
std::vector<ZVShape> shapes(std::string_view id, float w = 64, float h = 64) {
    std::vector<ZVShape> out;
    ZVGlyphShapes::build(id, w, h, out);
    return out;
}

// Recognises the fallback: a single bright ring of radius 0.7 r whose arc covers a full turn (2 pi
// is about 6.283). With the default 64 x 64 widget r is 32 and the radius 22.4.
bool is_plain_ring(const std::vector<ZVShape>& s, float r) {
    return s.size() == 1 && s[0].kind == ZVShape::Kind::RING && !s[0].dim &&
           std::abs(s[0].radius - 0.7f * r) < 1e-4f && std::abs(s[0].to - s[0].from) > 6.28f;
}
} // namespace

TEST(GlyphShapes, EveryIdentifierDrawsItsOwnPictogram) {
    std::vector<std::vector<ZVShape>> seen;
    for (std::string_view id : ZVGlyphShapes::ids()) {
        std::vector<ZVShape> s = shapes(id);
        ASSERT_FALSE(s.empty()) << id;
        EXPECT_FALSE(is_plain_ring(s, 32)) << id << " draws the fallback ring";
        // Comparing with all earlier glyphs catches two identifiers that would look the same on
        // screen.
        for (const auto& other : seen) EXPECT_NE(s, other) << id << " repeats another glyph";
        seen.push_back(s);
        for (const ZVShape& k : s) {
            // everything stays within the widget (strokes' ends and discs' extents)
            EXPECT_GE(k.x, -1.0f) << id;
            EXPECT_LE(k.x, 65.0f) << id;
            EXPECT_GE(k.y, -1.0f) << id;
            EXPECT_LE(k.y, 65.0f) << id;
        }
    }
}

TEST(GlyphShapes, UnknownIdentifiersDrawThePlainRing) {
    // The last two show that the lookup is case-sensitive and does not trim spaces.
    for (std::string_view id : {"", "nope", "PUCK", "puck "})
        EXPECT_TRUE(is_plain_ring(shapes(id), 32)) << id;
}

TEST(GlyphShapes, TinyGlyphsKeepVisibleStrokes) {
    for (std::string_view id : ZVGlyphShapes::ids()) {
        for (const ZVShape& k : shapes(id, 8, 8)) {
            if (k.kind == ZVShape::Kind::STROKE || k.kind == ZVShape::Kind::RING ||
                k.kind == ZVShape::Kind::RECT_OUTLINE) {
                EXPECT_GE(k.width, 0.6f * 1.5f) << id; // thin accents are 0.6 of the base width
            }
        }
    }
    // the base width itself never goes under 1.5 px
    std::vector<ZVShape> ring = shapes("unknown", 8, 8);
    EXPECT_FLOAT_EQ(ring[0].width, 1.5f);
    // At 100 px r is 50 and the width 7, or 0.14 r. The same share at 8 px would be 0.56, which is
    // why the floor of 1.5 applies there.
    EXPECT_FLOAT_EQ(shapes("unknown", 100, 100)[0].width, 7.0f);
}

TEST(GlyphShapes, TelltaleGeometry) {
    // bolt of radius r around the centre: first point (0.15 r, -0.95 r)
    std::vector<ZVShape> bolt = shapes("bolt", 100, 100);
    ASSERT_EQ(bolt.size(), 1u);
    EXPECT_EQ(bolt[0].kind, ZVShape::Kind::POLYGON);
    EXPECT_EQ(bolt[0].count, 6);
    // With r = 50 and the centre at 50, x is 50 + 7.5 and y is 50 - 47.5. Points are stored as x,
    // y pairs.
    EXPECT_FLOAT_EQ(bolt[0].points[0], 57.5f);
    EXPECT_FLOAT_EQ(bolt[0].points[1], 2.5f);

    struct Fill {
        const char* id;
        float width;
    };
    // Widths are in units of r. All three bars start at 50 - 31 = 19; the full one is 62 px wide
    // and ends at 81, the half one ends at 50 and the low one at 32.
    for (Fill f : {Fill{"gauge", 0.62f}, Fill{"gauge_full", 1.24f}, Fill{"gauge_low", 0.26f}}) {
        std::vector<ZVShape> s = shapes(f.id, 100, 100);
        // The bar has to be the last shape and the bracket the first, as the checks read them by
        // position.
        const ZVShape& bar = s.back();
        ASSERT_EQ(bar.kind, ZVShape::Kind::RECT) << f.id;
        EXPECT_NEAR(bar.x, 50 - 0.62f * 50, 1e-4) << f.id;
        EXPECT_NEAR(bar.x2 - bar.x, f.width * 50, 1e-3) << f.id;
        EXPECT_NEAR(bar.y2 - bar.y, 0.36f * 50, 1e-3) << f.id;
        EXPECT_TRUE(s.front().dim) << f.id; // the bracket is dim
    }

    std::vector<ZVShape> puck = shapes("puck", 40, 60); // r is half the smaller side
    ASSERT_EQ(puck.size(), 1u);
    EXPECT_FLOAT_EQ(puck[0].radius, 0.62f * 20);
    EXPECT_FLOAT_EQ(puck[0].x, 20);
    EXPECT_FLOAT_EQ(puck[0].y, 30);
}

TEST(GlyphShapes, RebuildingReusesTheStorage) {
    std::vector<ZVShape> out;
    ZVGlyphShapes::build("sudden_death", 48, 48, out);
    // Room is reserved before the pointer is taken, so an unchanged address afterwards means that
    // no rebuild replaced or outgrew the buffer.
    out.reserve(64);
    const ZVShape* before = out.data();
    for (std::string_view id : ZVGlyphShapes::ids()) ZVGlyphShapes::build(id, 48, 48, out);
    EXPECT_EQ(out.data(), before);
}
