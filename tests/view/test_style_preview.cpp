/*
 * Draws the 132 by 74 previews of skins, trails, impacts and typefaces into a 2D draw list and
 * measures the vertices that come out. Helpers select vertices by colour and reduce them to a box
 * or a set of opacities, so a shape is found by its colour without rendering. Styles come from the
 * packaged content, loaded once and shared, or from JSON tables a test writes before loading.
 * Animated previews move on through update and are then drawn. The text shaper is shared too, so a
 * preview has to leave its font setting as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "run/zv_content.hpp"
#include "run/zv_run_fixtures.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/zv_draw2d.hpp"
#include "view/zv_style_preview.hpp"

namespace {
// Both are non-zero and they differ, so a preview that ignored its position or swapped the axes
// would miss the expected boxes.
constexpr float X = 100.0f, Y = 50.0f; // where the previews are drawn

// The opacity sits in the top eight bits. Masking it off lets a faded vertex still match its
// colour.
uint32_t rgb_of(const ZVVertex2D& v) { return v.color & 0xffffffu; }
// Going through packed() gives the channel order and rounding of the vertices, so a hex value is
// not compared raw.
uint32_t rgb_of(uint32_t hex) { return ZVRgba::hex(hex).packed() & 0xffffffu; }
uint32_t rgb_of(const ZVColor& c) { return ZVRgba{c.r, c.g, c.b, 1.0f}.packed() & 0xffffffu; }
float alpha_of(const ZVVertex2D& v) { return static_cast<float>(v.color >> 24) / 255.0f; }

struct Box {
    // Starts inside out, so the first vertex sets all four sides. With a count of 0 the sides mean
    // nothing, so check the count where a colour may be absent.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    int count = 0;
    float cx() const { return 0.5f * (x0 + x1); }
    float cy() const { return 0.5f * (y0 + y1); }
};

// The box of the opaque vertices of one colour (fringes fade to 0 and are left out).
Box box_of(const ZVDraw2D& d, uint32_t rgb) {
    Box b;
    for (const ZVVertex2D& v : d.vertices()) {
        if (rgb_of(v) != rgb || alpha_of(v) < 0.99f) continue;
        b.x0 = std::min(b.x0, v.x), b.y0 = std::min(b.y0, v.y);
        b.x1 = std::max(b.x1, v.x), b.y1 = std::max(b.y1, v.y);
        ++b.count;
    }
    return b;
}

// Distinct opacities among the vertices of a colour (fringes left out).
std::set<int> alphas_of(const ZVDraw2D& d, uint32_t rgb) {
    // Shapes of equal opacity merge into one entry. The size therefore counts shapes only when
    // their opacities differ.
    std::set<int> out;
    for (const ZVVertex2D& v : d.vertices())
        if (rgb_of(v) == rgb && (v.color >> 24) > 0) out.insert(static_cast<int>(v.color >> 24));
    return out;
}

void draw(ZVStylePreview& p, ZVDraw2D& d) {
    // Starts the list afresh. The animation test draws into one list again and again and compares
    // its size from frame to frame.
    d.begin(800, 600);
    p.draw(d, X, Y);
}

ZVTextShaper& shaper() {
    // Allocated once and not deleted, so it outlives the tests and no destructor runs at exit.
    static ZVTextShaper* s = new ZVTextShaper();
    return *s;
}

// The packaged content, read once for the suite.
const ZVContent& packaged() {
    static const ZVContent content = ZVContent::load();
    return content;
}

// Style tables of a private data folder.
struct StyleFiles : ZVDataDirCase {
    // Reads the folder as it stands at the call, so the tables have to be put there first.
    ZVContent load() const { return ZVContent::load(data.path); }
};
} // namespace

TEST(StylePreview, UnknownIdsShowTheLoadersFallback) {
    struct Row {
        // Wrapping the factories gives them one signature, although typeface also needs the
        // shaper. One loop can then cover all four kinds.
        std::function<ZVStylePreview(std::string_view)> make;
        const char* fallback;
        bool animated;
    };
    const Row rows[] = {
        {[](std::string_view id) { return ZVStylePreview::skin(packaged(), id); }, "neon", false},
        {[](std::string_view id) { return ZVStylePreview::trail(packaged(), id); }, "filet", true},
        {[](std::string_view id) { return ZVStylePreview::impact(packaged(), id); }, "classique", true},
        {[](std::string_view id) { return ZVStylePreview::typeface(packaged(), id, shaper()); }, "chakra",
         false},
    };
    for (const Row& row : rows) {
        ZVStylePreview unknown = row.make("nulle_part");
        ZVStylePreview fallback = row.make(row.fallback);
        // The preview reports the style it really shows, not the id that was asked for.
        EXPECT_EQ(unknown.style_id(), row.fallback);
        EXPECT_EQ(unknown.is_animated(), row.animated) << row.fallback;
        // Both draw the same picture.
        ZVDraw2D a, b;
        draw(unknown, a);
        draw(fallback, b);
        // The sizes must match before the loop below indexes both lists with one counter.
        ASSERT_EQ(a.vertices().size(), b.vertices().size()) << row.fallback;
        // More than one quad, so two previews holding nothing but a background could not pass as
        // equal.
        ASSERT_GT(a.vertices().size(), 4u) << row.fallback;
        for (size_t i = 0; i < a.vertices().size(); ++i) {
            ASSERT_EQ(a.vertices()[i].color, b.vertices()[i].color) << row.fallback << " " << i;
            ASSERT_EQ(a.vertices()[i].x, b.vertices()[i].x) << row.fallback << " " << i;
        }
    }
    EXPECT_EQ(ZVStylePreview::skin(packaged(), "nulle_part").skin_style().id, "neon");
}

TEST(StylePreview, SkinPreviewLaysTheTableOnItsSideAtTheInsets) {
    StyleFiles files;
    // The table has no puck entry, which is what the magenta disc below relies on. The rail's
    // albedo is black while its glow is not, so the two cannot be confused.
    files.put("skins.json", R"({"essai": {
        "background": "010203",
        "felt": {"albedo": "204060"},
        "rail": {"albedo": "000000", "energy": 2.0, "glow": "3ecbe3"},
        "line": {"albedo": "105030"},
        "goal": {"albedo": "601020"},
        "mallet0": {"albedo": "1d8fb0"},
        "mallet1": {"albedo": "b02d5a"}}})");
    const ZVContent own = files.load();
    ZVStylePreview p = ZVStylePreview::skin(own, "essai");
    ASSERT_EQ(p.style_id(), "essai");
    ZVDraw2D d;
    draw(p, d);
    // The middle of the preview: half of 132 and half of 74.
    const float cx = X + 66.0f, cy = Y + 37.0f;
    struct Row {
        const char* what;
        uint32_t rgb;
        float x0, y0, x1, y1;
    };
    const Row rects[] = {
        {"background", rgb_of(0x010203), X, Y, X + 132, Y + 74},
        {"rail (its glow: energy above 1)", rgb_of(0x3ecbe3), X + 6, Y + 6, X + 126, Y + 68},
        {"felt", rgb_of(0x204060), X + 10, Y + 10, X + 122, Y + 64},
        {"goals", rgb_of(0x601020), X + 5, cy - 11, X + 127, cy + 11},
    };
    for (const Row& r : rects) {
        // Shapes drawn later on top do not disturb this, since covered vertices stay in the list.
        // For the goals the box spans both rectangles, from the left end to the right one.
        Box b = box_of(d, r.rgb);
        EXPECT_FLOAT_EQ(b.x0, r.x0) << r.what;
        EXPECT_FLOAT_EQ(b.y0, r.y0) << r.what;
        EXPECT_FLOAT_EQ(b.x1, r.x1) << r.what;
        EXPECT_FLOAT_EQ(b.y1, r.y1) << r.what;
    }
    EXPECT_EQ(box_of(d, rgb_of(0x601020)).count, 8); // two rectangles
    struct Disc {
        const char* what;
        uint32_t rgb;
        float cx, cy, radius;
    };
    const Disc discs[] = {
        {"puck, missing: magenta", rgb_of(ZVColor::magenta()), cx + 9, cy - 7, 4.4f},
        {"mallet0", rgb_of(0x1d8fb0), X + 10 + 24, cy + 4, 8.0f},
        {"mallet1", rgb_of(0xb02d5a), X + 122 - 24, cy - 4, 8.0f},
    };
    for (const Disc& disc : discs) {
        Box b = box_of(d, disc.rgb);
        ASSERT_GT(b.count, 0) << disc.what;
        EXPECT_NEAR(b.cx(), disc.cx, 0.05f) << disc.what;
        EXPECT_NEAR(b.cy(), disc.cy, 0.05f) << disc.what;
        // The opaque part ends half a pixel inside the nominal radius: a mallet of radius 8
        // measures 7.5.
        EXPECT_NEAR(0.5f * (b.x1 - b.x0), disc.radius - 0.5f, 0.05f) << disc.what; // inner fringe edge
    }
    // The centre stroke runs across the felt; the ring has radius 11.
    Box line = box_of(d, rgb_of(0x105030));
    // The ring reaches only 11 from the centre, so the top and bottom of this box come from the
    // stroke, which spans the 54 pixels of the felt.
    EXPECT_NEAR(line.y0, Y + 10, 0.01f);
    EXPECT_NEAR(line.y1, Y + 64, 0.01f);
    // Here the ring is the wider shape: 11 plus a half stroke of 0.8 less 0.5 of fringe is 11.3,
    // or 22.6 across.
    EXPECT_NEAR(line.x1 - line.x0, 2 * (11 + 0.8f - 0.5f), 0.1f); // the ring's outer edge, inside its fringe
    // Everything is clipped to the preview.
    for (const ZVDrawCommand& c : d.commands()) {
        // A command without indices draws nothing, so its clip is of no interest.
        if (c.index_count == 0) continue;
        EXPECT_TRUE(c.clip.on);
        EXPECT_EQ(c.clip.x, X);
        EXPECT_EQ(c.clip.w, 132.0f);
        EXPECT_EQ(c.clip.h, 74.0f);
    }
}

TEST(StylePreview, ImpactRingsFollowTheEchoesAndBurstZeroDrawsOnlyTheFlash) {
    StyleFiles files;
    // Leaving out burst gives "classique" a single ring. The three accents differ from one another
    // and from white, so rings and flash can be told apart by colour.
    files.put("impacts.json", R"({
        "classique": {"accent": "ff0000"},
        "quatre": {"accent": "00ff00", "burst": 4, "decay": 3.0},
        "vide": {"accent": "0000ff", "burst": 0}})");
    const ZVContent own = files.load();
    struct Row {
        const char* id;
        uint32_t accent;
        double clock;
        size_t rings;
        bool flash;
    };
    // The effect's time ct is 0.3 of the clock. For "quatre" each echo's life is 0.3 below the one
    // before: at clock 0 they are 1, 0.7, 0.4 and 0.1, so four rings show. At 0.5 the first has 1
    // - 0.15 x 3 = 0.55 left, the second 0.25, and the third would be negative.
    const Row rows[] = {
        {"vide", 0x0000ff, 0.0, 0, true},
        {"vide", 0x0000ff, 0.5, 0, false},
        {"classique", 0xff0000, 0.0, 1, true},
        {"classique", 0xff0000, 0.3, 1, false}, // ct 0.09: the flash is gone (1 - 14 ct < 0)
        {"quatre", 0x00ff00, 0.0, 4, true},
        {"quatre", 0x00ff00, 0.5, 2, false}, // ct 0.15: lives 0.55, 0.25, then none (skipped)
    };
    for (const Row& row : rows) {
        ZVStylePreview p = ZVStylePreview::impact(own, row.id);
        ASSERT_EQ(p.style_id(), row.id);
        // Rows at clock 0 draw the preview as built. The others take a single large step, which
        // has to report that a redraw is due.
        if (row.clock > 0.0) {
            ASSERT_TRUE(p.update(row.clock));
        }
        ZVDraw2D d;
        draw(p, d);
        const std::string what = std::string(row.id) + " at " + std::to_string(row.clock);
        // Echoes alive together have different lives and so different opacities, which makes the
        // number of opacities the number of rings.
        EXPECT_EQ(alphas_of(d, rgb_of(row.accent)).size(), row.rings) << what;
        EXPECT_EQ(box_of(d, rgb_of(0xffffff)).count > 0, row.flash) << what;
        // Only the background, the rings and the flash.
        for (const ZVVertex2D& v : d.vertices()) {
            const uint32_t c = rgb_of(v);
            EXPECT_TRUE(c == rgb_of(row.accent) || c == rgb_of(0xffffff) ||
                        c == (ZVRgba{0.03f, 0.06f, 0.09f, 1.0f}.packed() & 0xffffffu))
                << what;
        }
    }
}

TEST(StylePreview, ImpactRingRadiusUsesTheWidestReachOfAllStyles) {
    // Packaged "classique" at clock 0.5: ct 0.15, life 0.49, scale 0.5 + 0.51 x 2.6, no shake.
    ZVStylePreview p = ZVStylePreview::impact(packaged(), "classique");
    const ZVImpactStyle& s = p.impact_style();
    ASSERT_TRUE(p.update(0.5));
    ZVDraw2D d;
    draw(p, d);
    // The widest reach among the styles is fitted to 0.46 of the height. All previews share this
    // factor, so a small impact looks small beside a large one.
    const double k = 0.46 * 74 / ZVImpactStyle::widest_reach(packaged().impacts);
    const double scale = s.scale_min + (1.0 - (1.0 - 0.15 * s.decay)) * s.scale_grow;
    // The middle of the band between the inner and outer radius, which is what the mean distance
    // of the ring's vertices comes to.
    const double radius = (s.inner_radius + s.outer_radius) / 2 * scale * k;
    double sum = 0.0;
    int n = 0;
    for (const ZVVertex2D& v : d.vertices()) {
        // Leaves out the faded fringe vertices, so that only the band itself enters the mean.
        if (rgb_of(v) != rgb_of(s.accent) || alpha_of(v) < 0.1f) continue;
        sum += std::hypot(v.x - (X + 66), v.y - (Y + 37));
        ++n;
    }
    ASSERT_GT(n, 0);
    EXPECT_NEAR(sum / n, radius, 0.05);
    const std::set<int> alphas = alphas_of(d, rgb_of(s.accent));
    ASSERT_EQ(alphas.size(), 1u);
    // Opacities are stored in 8 bits, so rounding alone can shift the value by about 0.002.
    EXPECT_NEAR(*alphas.begin() / 255.0, (1.0 - 0.15 * s.decay) * s.alpha_max, 0.005);
    EXPECT_GE(ZVImpactStyle::widest_reach(packaged().impacts), s.reach());
}

TEST(StylePreview, TrailRibbonAtAGivenClock) {
    ZVTrailStyle filet; // the built-in defaults: cold 3fb6ff, hot fff0d8, width 1, alpha 1, taper 2
    // At clock 0: heat 0.5, the head at angle 0 on the ellipse (radii 44.88 and 21.46).
    auto at0 = ZVStylePreview::trail_points(filet, 0.0);
    // The points run from tail to head. This reference is used down to the end of the test, so at0
    // must stay alive and unchanged.
    const auto& head = at0.back();
    // The radii are 0.34 of the width (132) and 0.29 of the height (74). At angle 0 the head lies
    // straight to the right of the centre.
    EXPECT_NEAR(head.at.x, 66.0f + 44.88f, 1e-3f);
    EXPECT_NEAR(head.at.y, 37.0f, 1e-3f);
    // 3.9 pixels at the head, against 0.6 at the tail.
    EXPECT_NEAR(zv_length(head.half), (0.004 + 0.022) * 150, 1e-3);
    EXPECT_NEAR(zv_length(at0.front().half), 0.004 * 150, 1e-3);
    // The half-width stands across the ribbon (here the tangent points down the screen).
    EXPECT_NEAR(std::fabs(head.half.x), zv_length(head.half), 0.05f);
    // 24 points make 23 steps of 0.08 radians, which puts the tail 1.84 radians behind the head.
    const float tail_angle = -23 * 0.08f;
    EXPECT_NEAR(at0.front().at.x, 66.0f + 44.88f * std::cos(tail_angle), 1e-3f);
    EXPECT_NEAR(at0.front().at.y, 37.0f + 21.46f * std::sin(tail_angle), 1e-3f);
    EXPECT_NEAR(head.color.a, 0.675f, 1e-4f);
    EXPECT_NEAR(at0.front().color.a, 0.0f, 1e-6f);
    // The opacity grows with the square of the position along the ribbon, the taper being 2: (11 /
    // 23)² x 0.675 is about 0.154.
    EXPECT_NEAR(at0[11].color.a, std::pow(11.0 / 23.0, 2.0) * 0.675, 1e-4);
    const ZVColor base = filet.cold.blended(filet.hot, 0.5);
    EXPECT_NEAR(head.color.r, base.r, 1e-5f);
    EXPECT_NEAR(head.color.b, base.b, 1e-5f);

    // At full heat the colour is hot; a bright style is clamped to opacity 1.
    const double full = 3.14159265358979 / 2 / 1.3;
    ZVTrailStyle bright;
    bright.alpha_mult = 1.4;
    auto hot = ZVStylePreview::trail_points(bright, full);
    EXPECT_NEAR(hot.back().color.g, bright.hot.g, 1e-5f);
    // Unclamped this would be 0.9 x 1.4 = 1.26.
    EXPECT_EQ(hot.back().color.a, 1.0f);
    // About 0.34, below the limit. The clamp therefore acts on the finished value of a point and
    // does not scale the whole ribbon down.
    EXPECT_NEAR(hot[12].color.a, std::pow(12.0 / 23.0, 2.0) * 0.9 * 1.4, 1e-4);

    // Drawn: the ribbon's quads and last the head, hot blended a quarter toward white.
    ZVStylePreview p = ZVStylePreview::trail(packaged(), "filet");
    ZVDraw2D d;
    draw(p, d);
    const ZVColor head_color = p.trail_style().hot.blended(ZVColor::white(), 0.25);
    Box disc = box_of(d, rgb_of(head_color));
    ASSERT_GT(disc.count, 0);
    // The fresh preview is at clock 0 as well, so its head lies where the points computed above
    // put it, moved by the drawing position.
    EXPECT_NEAR(disc.cx(), X + head.at.x, 0.05f);
    EXPECT_NEAR(disc.cy(), Y + head.at.y, 0.05f);
    // Being last in the list puts the head over the ribbon.
    EXPECT_EQ(rgb_of(d.vertices().back()), rgb_of(head_color));
}

TEST(StylePreview, AnimatedPreviewsRedrawAtMostEveryThirtiethOfASecond) {
    // Taken by value, because update changes the preview and the elements of an initializer list
    // are const.
    for (ZVStylePreview p :
         {ZVStylePreview::trail(packaged(), "filet"), ZVStylePreview::impact(packaged(), "classique")}) {
        int redraws = 0;
        std::vector<ZVVertex2D> last;
        ZVDraw2D d;
        for (int frame = 0; frame < 144; ++frame) { // one second at 144 Hz
            const bool due = p.update(1.0 / 144.0);
            draw(p, d);
            // A copy is needed, since the next draw reuses the list.
            std::vector<ZVVertex2D> now(d.vertices().begin(), d.vertices().end());
            if (frame > 0 && !due) {
                // Between redraws the picture stays as it was.
                ASSERT_EQ(now.size(), last.size());
                for (size_t i = 0; i < now.size(); ++i) ASSERT_EQ(now[i].x, last[i].x) << frame;
            }
            redraws += due ? 1 : 0;
            last = std::move(now);
        }
        // The clock takes in every step, including those that ask for no redraw.
        EXPECT_NEAR(p.clock(), 1.0, 1e-9);
        // A thirtieth of a second is 4.8 frames at 144 Hz, so a redraw waits for the fifth: 144 /
        // 5 gives 28 whole redraws.
        EXPECT_LE(redraws, 30);
        EXPECT_GE(redraws, 28); // every fifth frame
    }
    // At 60 Hz every second frame.
    ZVStylePreview p = ZVStylePreview::impact(packaged(), "classique");
    int redraws = 0;
    for (int frame = 0; frame < 60; ++frame) redraws += p.update(1.0 / 60.0) ? 1 : 0;
    EXPECT_EQ(redraws, 30);
    // Static previews never ask for one.
    ZVStylePreview skin = ZVStylePreview::skin(packaged(), "neon");
    EXPECT_FALSE(skin.update(1.0));
    EXPECT_EQ(skin.clock(), 0.0);
}

TEST(StylePreview, FontPreviewDrawsTheNameAndSampleInTheFontAndGivesTheShaperBack) {
    ZVTextShaper& text = shaper();
    // Sets a known font first, so the check after drawing can tell whether the preview put it
    // back.
    text.set_primary_font("");
    ZVStylePreview p = ZVStylePreview::typeface(packaged(), "noto_serif", text);
    ASSERT_EQ(p.style_id(), "noto_serif");
    ASSERT_TRUE(p.font().has_value());
    ZVDraw2D d;
    draw(p, d);
    EXPECT_EQ(text.primary_font(), "");
    Box title, sample;
    for (const ZVVertex2D& v : d.vertices()) {
        // Skips the vertices that belong to no glyph, such as the background. What is left must be
        // in one of the two text colours.
        if (v.layer < 0.0f) continue;
        Box& b = rgb_of(v) == rgb_of(0xff6656) ? title : sample;
        EXPECT_TRUE(rgb_of(v) == rgb_of(0xff6656) || rgb_of(v) == rgb_of(0xc8d6df));
        b.x0 = std::min(b.x0, v.x), b.y0 = std::min(b.y0, v.y);
        b.x1 = std::max(b.x1, v.x), b.y1 = std::max(b.y1, v.y);
        ++b.count;
    }
    // Nine letters with one quad of four vertices each.
    ASSERT_EQ(title.count, 4 * 9); // Z E L V O R A N T
    ASSERT_GT(sample.count, 4 * 10);
    // Both lines start near x = 7 and fit the width less 14 (glyph quads carry a little padding).
    EXPECT_NEAR(title.x0, X + 7, 3.0f);
    EXPECT_LE(title.x1, X + 132 - 7 + 3);
    EXPECT_NEAR(sample.x0, X + 7, 3.0f);
    EXPECT_LE(sample.x1, X + 132 - 7 + 3);
    // The title's capitals stand on the baseline 8 + ascent below the top; the sample's 12 above the bottom.
    EXPECT_GT(title.y0, Y + 8 - 3);
    EXPECT_LT(title.y1, Y + 74 / 2 + 6);
    EXPECT_GT(sample.y0, title.y1 - 3);
    EXPECT_LT(sample.y1, Y + 74 - 12 + 6); // the descender of J at most
    // Another font sets the name at another width.
    ZVStylePreview display = ZVStylePreview::typeface(packaged(), "chakra", text);
    ZVDraw2D e;
    draw(display, e);
    float right = 0.0f;
    for (const ZVVertex2D& v : e.vertices())
        if (v.layer >= 0.0f && rgb_of(v) == rgb_of(0xff6656)) right = std::max(right, v.x);
    // Equal right edges would suggest that both names were set in the same font.
    EXPECT_NE(right, title.x1);
}
