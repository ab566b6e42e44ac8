/*
 * Checks the 2D draw list by reading back the vertices, indices and commands that its shape calls
 * produce, with no graphics context involved. A test calls begin(), draws, then compares counts,
 * positions and opacities with values worked out from the geometry. Small helpers measure opacity,
 * distance and area, and a counting sink stands in for the consumer of full batches. Further tests
 * cover clipping, overflow with and without a sink, stale text, allocation per frame and calls
 * made before the first begin().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/zv_alloc_counter.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/zv_draw2d.hpp"

namespace {
constexpr float PI = 3.14159265358979323846f;

// Opacity sits in the top byte of the packed colour, so a byte of 204 reads as 0.8.
float alpha_of(const ZVVertex2D& v) { return static_cast<float>(v.color >> 24) / 255.0f; }
float dist(const ZVVertex2D& v, ZVVec2 c) { return std::hypot(v.x - c.x, v.y - c.y); }

// Adds up the area of the triangles in a range of indices, where count is a multiple of three.
// Each triangle counts as positive whatever its winding, so overlapping triangles raise the sum
// instead of cancelling out.
double triangles_area(const ZVDraw2D& d, size_t first, size_t count) {
    double sum = 0.0;
    auto v = d.vertices();
    auto idx = d.indices();
    for (size_t t = first; t < first + count; t += 3) {
        const ZVVertex2D &a = v[idx[t]], &b = v[idx[t + 1]], &c = v[idx[t + 2]];
        sum += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5;
    }
    return sum;
}

// Shoelace formula. The modulo closes the outline from the last point to the first, and taking the
// absolute value only at the end makes the result the same for both windings.
double polygon_area(const std::vector<ZVVec2>& p) {
    double s = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const ZVVec2 &a = p[i], &b = p[(i + 1) % p.size()];
        s += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::fabs(s) * 0.5;
}

// Adds up what it is handed during each call and keeps no reference to the batch, which is
// refilled after a flush.
class Sink : public ZVDraw2DSink {
public:
    int batches = 0;
    size_t indices = 0;
    void draw_2d(const ZVDraw2D& batch) override {
        ++batches;
        indices += batch.indices().size();
    }
};
} // namespace

// A filled disc: an inner ring half a pixel inside at full opacity, an outer
// ring half a pixel outside fully transparent, a fan inside and a fringe of quads.
TEST(Draw2D, DiscHasAHalfPixelFringeEachSide) {
    ZVDraw2D d;
    d.begin(800, 600);
    const ZVVec2 c{100.0f, 80.0f};
    d.disc(c, 20.0f, ZVRgba::hex(0xff6656, 0.8f), 40);
    ASSERT_EQ(d.vertices().size(), 80u);
    // A fan over 40 points has 38 triangles, or 114 indices, and the 40 fringe quads add 240,
    // which makes 354.
    EXPECT_EQ(d.indices().size(), 3u * 38 + 6u * 40);
    for (size_t i = 0; i < d.vertices().size(); ++i) {
        const ZVVertex2D& v = d.vertices()[i];
        // Vertices come in pairs, the inner one at an even index and the outer one after it.
        bool outer = i % 2 == 1;
        EXPECT_NEAR(dist(v, c), outer ? 20.5f : 19.5f, 0.02f) << i;
        EXPECT_NEAR(alpha_of(v), outer ? 0.0f : 0.8f, 0.01f) << i;
        // Shapes carry layer -1, while text carries the number of its atlas page.
        EXPECT_EQ(v.layer, -1.0f);
    }
    // The fan covers the inner polygon: n / 2 r^2 sin(2 pi / n).
    double inner = 40 * 0.5 * 19.5 * 19.5 * std::sin(2 * PI / 40);
    // The fan comes first in the index stream, so its 114 indices can be measured without the
    // fringe. The expected area is about 1189.7, a little under the 1194.6 of a true circle of
    // radius 19.5.
    EXPECT_NEAR(triangles_area(d, 0, 3 * 38), inner, 0.3); // mitred: a hair further in
}

TEST(Draw2D, AutomaticSegmentsGrowWithTheRadius) {
    // Even a tiny circle gets 12 segments.
    EXPECT_EQ(ZVDraw2D::circle_segments(0.1f), 12);
    int last = 0;
    for (float r : {2.0f, 10.0f, 40.0f, 160.0f}) {
        // At r = 40 the bound below needs at least 25 segments, since 24 would leave a gap of
        // about 0.342.
        int n = ZVDraw2D::circle_segments(r);
        EXPECT_GE(n, last);
        // The chord's distance from the circle stays within a third of a pixel.
        EXPECT_LE(r * (1.0f - std::cos(PI / n)), 0.34f) << r;
        last = n;
    }
    // The cap limits a huge disc to 512 vertices, at two per segment.
    EXPECT_LE(ZVDraw2D::circle_segments(1e6f), 256);
}

// Strokes: four vertices per point (transparent, solid, solid, transparent)
// across the width; the solid core is the width less one fringe.
TEST(Draw2D, ArcsAndRingsAreStrokedWithAFringe) {
    struct Case {
        const char* what;
        bool closed;
        float a1;
        int segments;
        float width;
    };
    const Case cases[] = {
        {"quarter arc", false, 0.5f * PI, 8, 3.0f},
        {"thin arc", false, PI, 6, 0.5f},
        {"ring", true, 2.0f * PI, 24, 2.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ZVDraw2D d;
        d.begin(800, 600);
        const ZVVec2 c{300.0f, 300.0f};
        const float r = 50.0f;
        if (k.closed)
            d.ring(c, r, ZVRgba::hex(0xffd166), k.width, k.segments);
        else
            d.arc(c, r, 0.0f, k.a1, ZVRgba::hex(0xffd166), k.width, k.segments);
        // An open arc of 8 segments has 9 points. A ring of 24 has 24, because its last span joins
        // back to the first point.
        size_t points = k.closed ? k.segments : k.segments + 1;
        size_t spans = k.closed ? k.segments : k.segments;
        ASSERT_EQ(d.vertices().size(), 4 * points);
        // Four vertices across the stroke make three quads per span, hence 18 indices.
        EXPECT_EQ(d.indices().size(), 18 * spans);
        // A stroke 3 wide has a solid half-width of 1 at full opacity. One 0.5 wide has no solid
        // core and is drawn at half opacity instead, so thin strokes fade rather than get
        // narrower.
        float core = std::max(k.width - 1.0f, 0.0f) * 0.5f;
        float solid = std::min(k.width, 1.0f);
        for (size_t p = 0; p < points; ++p) {
            const ZVVertex2D* v = &d.vertices()[4 * p];
            EXPECT_NEAR(alpha_of(v[0]), 0.0f, 0.01f);
            EXPECT_NEAR(alpha_of(v[1]), solid, 0.01f);
            EXPECT_NEAR(alpha_of(v[2]), solid, 0.01f);
            EXPECT_NEAR(alpha_of(v[3]), 0.0f, 0.01f);
            // Interior points are mitred, so their distance from the centre line grows a little.
            float spread = std::fabs(dist(v[0], c) - dist(v[3], c)) * 0.5f;
            // The transparent edge lies one pixel beyond the core on each side: 2 for a width of
            // 3, 1.5 for 2 and 1 for 0.5.
            EXPECT_NEAR(spread, core + 1.0f, 0.05f) << p;
        }
        // The arc ends on its end angle.
        if (!k.closed) {
            // The first solid vertex of the last point. It is offset across the stroke, so its
            // angle still matches the end of the arc.
            const ZVVertex2D& last = d.vertices()[4 * (points - 1) + 1];
            float angle = std::atan2(last.y - c.y, last.x - c.x);
            // atan2 can return -pi where the arc ends at pi. The remainder removes whole turns, so
            // both count as the same angle.
            EXPECT_NEAR(std::remainder(angle - k.a1, 2 * PI), 0.0f, 0.1f);
        }
    }
}

// A concave glyph outline (the bolt): the inner triangles cover the polygon
// once, in either winding, and the fringe fades out all round.
TEST(Draw2D, ConcavePolygonIsTriangulatedInEitherWinding) {
    const float k = 40.0f;
    // The third and sixth corners point inwards, so a simple fan from the first corner would spill
    // outside the shape.
    std::vector<ZVVec2> bolt = {{100 + 0.15f * k, 100 - 0.95f * k}, {100 - 0.55f * k, 100 + 0.1f * k},
                                {100 - 0.08f * k, 100 + 0.1f * k},  {100 - 0.15f * k, 100 + 0.95f * k},
                                {100 + 0.55f * k, 100 - 0.1f * k},  {100 + 0.08f * k, 100 - 0.1f * k}};
    double area = polygon_area(bolt);
    double perimeter = 0.0;
    for (size_t i = 0; i < bolt.size(); ++i) perimeter += zv_length(bolt[(i + 1) % bolt.size()] - bolt[i]);
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "clockwise" : "counter-clockwise");
        std::vector<ZVVec2> outline = bolt;
        if (reversed) std::reverse(outline.begin(), outline.end());
        ZVDraw2D d;
        d.begin(800, 600);
        d.polygon(outline, ZVRgba::hex(0x3ecbe3));
        ASSERT_EQ(d.vertices().size(), 12u);
        // Six corners give 4 inner triangles and 6 fringe quads, 12 + 36 = 48 indices.
        ASSERT_EQ(d.indices().size(), 3u * 4 + 6u * 6);
        // Inner outline sits half a pixel in: its area is about half a pixel times the perimeter less.
        double inner = triangles_area(d, 0, 12);
        // The tolerance leaves room for the corners, where the inset is not exactly half a pixel
        // times the edge length.
        EXPECT_NEAR(inner, area - 0.5 * perimeter, 0.1 * perimeter);
        EXPECT_LT(inner, area);
        for (size_t i = 0; i < 12; ++i) EXPECT_NEAR(alpha_of(d.vertices()[i]), i % 2 ? 0.0f : 1.0f, 0.01f);
    }
}

TEST(Draw2D, DegenerateShapesDrawNothing) {
    ZVDraw2D d;
    // All the calls go into one frame, so a single stray vertex from any of them fails the checks
    // at the end.
    d.begin(800, 600);
    // Coincident points give edges without length, while the collinear ones have proper edges but
    // enclose no area.
    const ZVVec2 same[3] = {{5, 5}, {5, 5}, {5, 5}};
    const ZVVec2 collinear[3] = {{0, 0}, {1, 1}, {2, 2}};
    d.polygon(same, ZVRgba::hex(0xffffff));
    d.polygon(collinear, ZVRgba::hex(0xffffff));
    d.polyline(same, ZVRgba::hex(0xffffff), 2.0f);
    d.disc({1, 1}, 0.0f, ZVRgba::hex(0xffffff));
    d.rect(0, 0, 0, 10, ZVRgba::hex(0xffffff));
    d.line({1, 1}, {3, 3}, ZVRgba::hex(0xffffff), 0.0f);
    EXPECT_TRUE(d.vertices().empty());
    EXPECT_TRUE(d.indices().empty());
}

TEST(Draw2D, OpacityAndGradientsReachTheVertices) {
    ZVDraw2D d;
    d.begin(800, 600);
    // The list's opacity multiplies the alpha of each colour, so the last corner ends at 0.5 * 0.5
    // = 0.25.
    d.set_opacity(0.5f);
    d.gradient_rect(10, 10, 100, 50, ZVRgba::hex(0xff0000), ZVRgba::hex(0x00ff00), ZVRgba::hex(0x0000ff),
                    ZVRgba::hex(0xffffff, 0.5f));
    ASSERT_EQ(d.vertices().size(), 4u);
    EXPECT_EQ(d.vertices()[0].color, ZVRgba::hex(0xff0000, 0.5f).packed());
    EXPECT_EQ(d.vertices()[1].color, ZVRgba::hex(0x00ff00, 0.5f).packed());
    EXPECT_EQ(d.vertices()[2].color, ZVRgba::hex(0x0000ff, 0.5f).packed());
    EXPECT_EQ(d.vertices()[3].color, ZVRgba::hex(0xffffff, 0.25f).packed());
    // The colours follow the corners in order round the rectangle. The third is opposite the
    // first, at 10 + 100 and 10 + 50.
    EXPECT_FLOAT_EQ(d.vertices()[2].x, 110.0f);
    EXPECT_FLOAT_EQ(d.vertices()[2].y, 60.0f);
}

TEST(Draw2D, ClipsNestAndSplitCommands) {
    ZVDraw2D d;
    d.begin(800, 600);
    d.rect(0, 0, 10, 10, ZVRgba::hex(0xffffff));
    d.push_clip(100, 100, 200, 200);
    // The outer clip spans 100 to 300 on both axes and this one 250 to 450 by 50 to 150. What they
    // share is 250 to 300 by 100 to 150, a 50 by 50 square.
    d.push_clip(250, 50, 200, 100); // cut by the outer clip
    // Lies wholly outside the clip and still adds its six indices: the clip travels with the
    // command and does not cut the geometry.
    d.rect(0, 0, 10, 10, ZVRgba::hex(0xffffff));
    d.pop_clip();
    d.pop_clip();
    d.rect(0, 0, 10, 10, ZVRgba::hex(0xffffff));
    auto cmds = d.commands();
    // One command for each clip state that was drawn in. The outer clip had nothing drawn under it
    // alone, so it leaves no command.
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_FALSE(cmds[0].clip.on);
    EXPECT_TRUE(cmds[1].clip.on);
    EXPECT_FLOAT_EQ(cmds[1].clip.x, 250.0f);
    EXPECT_FLOAT_EQ(cmds[1].clip.y, 100.0f);
    EXPECT_FLOAT_EQ(cmds[1].clip.w, 50.0f);
    EXPECT_FLOAT_EQ(cmds[1].clip.h, 50.0f);
    EXPECT_FALSE(cmds[2].clip.on);
    for (const ZVDrawCommand& c : cmds) EXPECT_EQ(c.index_count, 6u);
    EXPECT_EQ(cmds[2].first_index, 12u);
}

TEST(Draw2D, AFullStreamGoesToTheSinkOrIsDropped) {
    const int discs = 2000; // far beyond one stream
    {
        ZVDraw2D d;
        d.begin(800, 600);
        // Each disc takes 128 vertices, 256,000 in all. With no sink to empty the stream, the
        // excess is dropped and counted.
        for (int i = 0; i < discs; ++i) d.disc({50, 50}, 30.0f, ZVRgba::hex(0xffffff), 64);
        EXPECT_GT(d.dropped(), 0);
        EXPECT_LE(d.vertices().size(), static_cast<size_t>(ZVDraw2D::MAX_VERTICES));
    }
    // Declared before the draw list, so it is destroyed after the list that points to it.
    Sink sink;
    ZVDraw2D d;
    d.set_sink(&sink);
    d.begin(800, 600);
    for (int i = 0; i < discs; ++i) d.disc({50, 50}, 30.0f, ZVRgba::hex(0xffffff), 64);
    // Hands over the last, partly filled batch, without which the index total would fall short.
    d.flush();
    EXPECT_EQ(d.dropped(), 0);
    EXPECT_GT(sink.batches, 1);
    // Each disc has 186 fan and 384 fringe indices, 570 in all. A total of exactly 1,140,000 shows
    // that no disc was lost or repeated at a batch boundary.
    EXPECT_EQ(sink.indices, static_cast<size_t>(discs) * (3 * 62 + 6 * 64));
}

TEST(Draw2D, TextQuadsSampleTheirAtlasPage) {
    ZVTextLayout layout;
    ZVGlyphQuad q;
    q.x0 = 1;
    q.y0 = 2;
    q.x1 = 11;
    q.y1 = 22;
    q.u0 = 0.1f;
    q.v0 = 0.2f;
    q.u1 = 0.3f;
    q.v1 = 0.4f;
    q.page = 2;
    layout.quads = {q, q};
    // Only the first quad may produce vertices, hence the count of four below.
    layout.quads[1].page = -1; // blank glyph
    ZVDraw2D d;
    d.begin(800, 600);
    d.text(layout, 100, 50, ZVRgba::hex(0xe8eef3), 0.5f);
    ASSERT_EQ(d.vertices().size(), 4u);
    EXPECT_EQ(d.vertices()[0].layer, 2.0f);
    // Quad corners are relative to the text position: 100 + 1 here, and 50 + 22 for the far
    // corner.
    EXPECT_FLOAT_EQ(d.vertices()[0].x, 101.0f);
    EXPECT_FLOAT_EQ(d.vertices()[2].y, 72.0f);
    EXPECT_FLOAT_EQ(d.vertices()[2].u, 0.3f);
    EXPECT_NEAR(alpha_of(d.vertices()[0]), 0.5f, 0.01f);
    // Quads of an older atlas epoch are stale and skipped.
    ZVGlyphAtlas atlas;
    // One more than the atlas's current epoch, so the two are sure to differ once the atlas is
    // set.
    layout.atlas_epoch = atlas.epoch() + 1;
    d.set_atlas(&atlas);
    d.begin(800, 600);
    d.text(layout, 0, 0, ZVRgba::hex(0xffffff));
    EXPECT_TRUE(d.vertices().empty());
}

// The idle-frame rule: once built, drawing a frame of shapes allocates nothing.
TEST(Draw2D, AFrameOfDrawingAllocatesNothing) {
    Sink sink;
    ZVDraw2D d;
    d.set_sink(&sink);
    const ZVVec2 poly[5] = {{0, 0}, {40, 0}, {50, 30}, {20, 10}, {0, 30}};
    // One frame that mixes most kinds of shape and overfills the stream, so flushing in mid-frame
    // is part of what gets measured.
    auto frame = [&] {
        d.begin(1280, 720);
        d.vertical_gradient(0, 0, 200, 60, ZVRgba::hex(0x16222c), ZVRgba::hex(0x0b1117));
        d.push_clip(0, 0, 640, 360);
        for (int i = 0; i < 300; ++i) d.disc({10.0f + i, 20.0f}, 8.0f + i % 5, ZVRgba::hex(0xff6656));
        d.pop_clip();
        d.arc({300, 300}, 40, 0, 2.5f, ZVRgba::hex(0xffd166), 3);
        d.ring({300, 300}, 60, ZVRgba::hex(0x2a5866), 2);
        d.polygon(poly, ZVRgba::hex(0x3ecbe3));
        d.rect_outline(10, 10, 100, 40, ZVRgba::hex(0xffffff), 1.5f);
        for (int i = 0; i < 400; ++i)
            d.disc({5.0f * i, 400.0f}, 30.0f, ZVRgba::hex(0xffffff), 64); // forces flushes
        d.flush();
    };
    // The first frame may allocate, so it runs before the counter exists.
    frame();
    long allocated = 0;
    {
        ZVAllocCounter counter;
        frame();
        // Copied out so that the counter is gone before the assertions run and cannot pick up
        // their allocations.
        allocated = counter.allocations();
    }
    EXPECT_EQ(allocated, 0);
    EXPECT_GT(d.flushes(), 1);
}

// Drawing before the first frame has no command to go into: it does nothing,
// with or without a sink, and the first begin() starts from an empty stream.
TEST(Draw2D, DrawingBeforeTheFirstBeginDoesNothing) {
    ZVTextLayout layout;
    ZVGlyphQuad q;
    q.x1 = 10;
    q.y1 = 10;
    // A valid page and a real size, so this quad would be drawn if a frame were open.
    q.page = 0;
    layout.quads = {q};
    const ZVVec2 triangle[3] = {{0, 0}, {40, 0}, {0, 40}};
    const ZVRgba white = ZVRgba::hex(0xffffff);
    for (const bool with_sink : {false, true}) {
        Sink sink;
        ZVDraw2D d;
        if (with_sink) d.set_sink(&sink);
        // Clip calls must be harmless here too, and the pair is balanced so that no clip is left
        // over for the first frame.
        d.push_clip(0, 0, 100, 100);
        d.rect(0, 0, 10, 10, white);
        d.rect_outline(0, 0, 10, 10, white, 2.0f);
        d.line({0, 0}, {10, 10}, white, 2.0f);
        d.disc({20, 20}, 8.0f, white);
        d.arc({20, 20}, 8.0f, 0.0f, PI, white, 2.0f);
        d.ring({20, 20}, 8.0f, white, 2.0f);
        d.polygon(triangle, white);
        d.text(layout, 0, 0, white);
        d.pop_clip();
        // Checked before begin(), which would clear the stream and hide any leftovers.
        EXPECT_TRUE(d.vertices().empty()) << with_sink;
        EXPECT_TRUE(d.indices().empty()) << with_sink;
        EXPECT_EQ(d.dropped(), 0) << with_sink;
        EXPECT_EQ(sink.batches, 0) << with_sink;

        d.begin(800, 600);
        d.rect(0, 0, 10, 10, white);
        EXPECT_EQ(d.vertices().size(), 4u) << with_sink;
        // A single command starting at index 0 shows that the earlier calls left nothing behind.
        ASSERT_EQ(d.commands().size(), 1u) << with_sink;
        EXPECT_EQ(d.commands()[0].first_index, 0u) << with_sink;
        EXPECT_EQ(d.commands()[0].index_count, 6u) << with_sink;
    }
}
