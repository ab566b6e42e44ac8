/*
 * Paints small previews of a skin, a typeface, a trail or an impact into a fixed-size rectangle. A
 * factory loads the chosen style and sets the kind, which later selects the drawing routine. For
 * animated kinds, update gathers frame time and reports when a redraw is due; drawing reads the
 * time frozen at that moment, so repeated draws in between give the same picture. The typeface
 * preview borrows a shared text shaper and must hand its font back before returning.
 */
#include "view/zv_style_preview.hpp"

#include <algorithm>
#include <cmath>

#include "run/zv_content.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/zv_draw2d.hpp"

namespace {
constexpr float W = ZVStylePreview::SIZE.x;
constexpr float H = ZVStylePreview::SIZE.y;
constexpr ZVRgba DARK{0.03f, 0.06f, 0.09f, 1.0f};
constexpr ZVRgba WHITE{1.0f, 1.0f, 1.0f, 1.0f};

// The font specimen: the game's name and a line with an accent, digits and a middle dot.
constexpr const char* FONT_TITLE = "ZELVORANT";
constexpr const char* FONT_SAMPLE = "Jouer \xc2\xb7 0123 \xc2\xb7 \xc3\xa9";
constexpr ZVRgba FONT_TITLE_COLOR = ZVRgba::hex(0xff6656);
constexpr ZVRgba FONT_SAMPLE_COLOR = ZVRgba::hex(0xc8d6df);
constexpr float FONT_MARGIN = 7.0f;

// Table metres to preview pixels for the trail's width.
constexpr double TRAIL_PIXELS = 150.0;
constexpr float TRAIL_HEAD_RADIUS = 4.6f;

ZVRgba rgba(const ZVColor& c) { return {c.r, c.g, c.b, c.a}; }

// A layout without lines has no baseline to read, so 0 stands in.
float first_baseline(const ZVTextLayout& layout) {
    return layout.line_info.empty() ? 0.0f : layout.line_info.front().baseline;
}

// The largest whole size from `from` down to `to` at which the text fits the
// width; `to` when none does.
float fitting_size(ZVTextShaper& shaper, const char* text, int from, int to, float width) {
    // The smallest size is returned without being measured: from 30 to 11, the loop tries 30 down
    // to 12, and text that still does not fit at 11 is left to the clip in draw.
    for (int px = from; px > to; --px)
        if (shaper.layout(text, static_cast<float>(px)).width <= width) return static_cast<float>(px);
    return static_cast<float>(to);
}
} // namespace

// --- making ----------------------------------------------------------------------

ZVStylePreview ZVStylePreview::skin(const ZVContent& content, std::string_view id) {
    ZVStylePreview p;
    p._kind = Kind::SKIN;
    p._skin = ZVSkin::load_skin(content.skins, id);
    // The id comes from the loaded skin, not from the argument, so it names what is really drawn.
    // The trail and impact factories do the same.
    p._id = p._skin.id;
    return p;
}

ZVStylePreview ZVStylePreview::typeface(const ZVContent& content, std::string_view id, ZVTextShaper& shaper) {
    ZVStylePreview p;
    p._kind = Kind::FONT;
    p._font = ZVFontChoice::font_of(content, id);
    // Without a font entry, the requested id is kept if the content knows it; otherwise the
    // fallback's id is used.
    p._id = p._font ? p._font->id : std::string(content.fonts.has(id) ? id : ZVFontChoice::FALLBACK);
    // Only the address is kept, so the shaper must outlive the preview's drawing.
    p._shaper = &shaper;
    return p;
}

ZVStylePreview ZVStylePreview::trail(const ZVContent& content, std::string_view id) {
    ZVStylePreview p;
    p._kind = Kind::TRAIL;
    p._trail = ZVTrailStyle::load_style(content.trails, id);
    p._id = p._trail.id;
    return p;
}

ZVStylePreview ZVStylePreview::impact(const ZVContent& content, std::string_view id) {
    ZVStylePreview p;
    p._kind = Kind::IMPACT;
    p._impact = ZVImpactStyle::load_style(content.impacts, id);
    p._id = p._impact.id;
    // The reach is taken over all impacts rather than this one, giving the previews one common
    // scale in which a small impact looks smaller than a large one.
    p._widest_reach = ZVImpactStyle::widest_reach(content.impacts);
    return p;
}

// --- clock -----------------------------------------------------------------------

bool ZVStylePreview::update(double dt) {
    // Written as !(dt > 0.0), the test also turns away NaN. One NaN or infinite step would
    // otherwise stay in the clock for good.
    if (!is_animated() || !(dt > 0.0) || !std::isfinite(dt)) return false;
    _clock += dt;
    _since_redraw += dt;
    // Frame times summed in floating point land a hair short of the period.
    if (_since_redraw + 1e-9 < REDRAW_EVERY) return false;
    // Time beyond the period is dropped from the redraw counter but not from _clock, so late
    // frames delay a redraw without slowing the animation.
    _since_redraw = 0.0;
    _shown = _clock;
    return true;
}

// --- drawing ---------------------------------------------------------------------

void ZVStylePreview::draw(ZVDraw2D& d, float x, float y) {
    // Goes with the pop_clip at the end; a return from inside the switch would leave the clip in
    // force for whatever is drawn next.
    d.push_clip(x, y, W, H);
    switch (_kind) {
    case Kind::SKIN:
        _draw_skin(d, x, y);
        break;
    case Kind::FONT:
        _draw_font(d, x, y);
        break;
    case Kind::TRAIL:
        _draw_trail(d, x, y);
        break;
    case Kind::IMPACT:
        _draw_impact(d, x, y);
        break;
    }
    d.pop_clip();
}

// The table lies on its side: goals at left and right.
void ZVStylePreview::_draw_skin(ZVDraw2D& d, float x, float y) const {
    const float cx = x + 0.5f * W, cy = y + 0.5f * H;
    // Background, rail and felt are nested rectangles, each painted over the one before, which
    // leaves a 6-pixel border and a 4-pixel rail visible.
    d.rect(x, y, W, H, rgba(_skin.background));
    const float rail_x = x + 6.0f, rail_y = y + 6.0f, rail_w = W - 12.0f, rail_h = H - 12.0f;
    d.rect(rail_x, rail_y, rail_w, rail_h, rgba(_skin.shown_color("rail")));
    const float felt_x = rail_x + 4.0f, felt_y = rail_y + 4.0f, felt_w = rail_w - 8.0f,
                felt_h = rail_h - 8.0f;
    d.rect(felt_x, felt_y, felt_w, felt_h, rgba(_skin.shown_color("felt")));
    const ZVRgba line = rgba(_skin.shown_color("line"));
    d.line({cx, felt_y}, {cx, felt_y + felt_h}, line, 1.6f);
    d.ring({cx, cy}, 11.0f, line, 1.6f);
    const ZVRgba goal = rgba(_skin.shown_color("goal"));
    // Each goal is 6 wide over a rail of 4, so it sticks out by 1 pixel on both the outer and the
    // felt side. It has to follow the felt, which would cover the inner pixel.
    d.rect(rail_x - 1.0f, cy - 11.0f, 6.0f, 22.0f, goal);
    d.rect(rail_x + rail_w + 1.0f - 6.0f, cy - 11.0f, 6.0f, 22.0f, goal);
    d.disc({cx + 9.0f, cy - 7.0f}, 4.4f, rgba(_skin.shown_color("puck")));
    d.disc({felt_x + 24.0f, cy + 4.0f}, 8.0f, rgba(_skin.shown_color("mallet0")));
    d.disc({felt_x + felt_w - 24.0f, cy - 4.0f}, 8.0f, rgba(_skin.shown_color("mallet1")));
}

void ZVStylePreview::_draw_font(ZVDraw2D& d, float x, float y) {
    d.rect(x, y, W, H, DARK);
    if (!_shaper) return;
    ZVTextShaper& shaper = *_shaper;
    // The shaper serves one primary face: lend it the preview's, then give it back.
    _restore_font = shaper.primary_font();
    shaper.set_primary_font(_font ? _font->path : std::string());
    const float fit = W - 2.0f * FONT_MARGIN;
    // The fitted sizes are kept after the first draw, as fitting may take many layouts. The
    // measuring must come after the font is lent, because the widths depend on it.
    if (_title_px <= 0.0f) {
        _title_px = fitting_size(shaper, FONT_TITLE, 30, 11, fit);
        _sample_px = fitting_size(shaper, FONT_SAMPLE, 17, 9, fit);
    }
    // Each layout is drawn before the next call to the shaper (its reference lapses).
    const float ascent = shaper.metrics(_title_px).ascent;
    const ZVTextLayout& title = shaper.layout(FONT_TITLE, _title_px);
    // Subtracting the layout's own first baseline puts the text's baseline at y + 8 + ascent
    // wherever the layout placed it: with an ascent of 20 and a baseline of 22, the layout starts
    // at y + 6.
    d.text(title, x + FONT_MARGIN, y + 8.0f + ascent - first_baseline(title), FONT_TITLE_COLOR);
    const ZVTextLayout& sample = shaper.layout(FONT_SAMPLE, _sample_px);
    d.text(sample, x + FONT_MARGIN, y + H - 12.0f - first_baseline(sample), FONT_SAMPLE_COLOR);
    // The shaper is shared, so leaving without this would make other text use the preview's font.
    // Any early return added after the font is lent has to restore it too.
    shaper.set_primary_font(_restore_font);
}

std::array<ZVStylePreview::TrailPoint, ZVStylePreview::TRAIL_POINTS>
ZVStylePreview::trail_points(const ZVTrailStyle& style, double time) {
    constexpr int LAST = TRAIL_POINTS - 1;
    std::array<TrailPoint, TRAIL_POINTS> out;
    const double cx = 0.5 * W, cy = 0.5 * H, rx = 0.34 * W, ry = 0.29 * H;
    for (int i = 0; i < TRAIL_POINTS; ++i) {
        // Index 0 is the tail and LAST the head, at angle 1.9 * time. Each earlier point lies 0.08
        // radians behind, where the head was about 0.04 seconds before.
        const double a = 1.9 * time - (LAST - i) * 0.08;
        out[static_cast<size_t>(i)].at = {static_cast<float>(cx + rx * std::cos(a)),
                                          static_cast<float>(cy + ry * std::sin(a))};
    }
    // The heat swings between 0 and 1, so the preview passes through the style's whole range.
    const double heat = 0.5 + 0.5 * std::sin(1.3 * time);
    const ZVColor base = style.color(heat);
    for (int i = 0; i < TRAIL_POINTS; ++i) {
        const double t = static_cast<double>(i) / LAST;
        TrailPoint& p = out[static_cast<size_t>(i)];
        // The direction spans both neighbours, which turns the ribbon's edges evenly; the clamped
        // indices make it one-sided at the two ends.
        ZVVec2 dir = out[static_cast<size_t>(std::min(i + 1, LAST))].at -
                     out[static_cast<size_t>(std::max(i - 1, 0))].at;
        const float len = zv_length(dir);
        // Coinciding neighbours have no direction, and dividing by their length would spread NaN
        // or huge values into the outline, so a fixed unit vector is used.
        dir = len > 1e-6f ? dir * (1.0f / len) : ZVVec2{1.0f, 0.0f};
        const float half = static_cast<float>(style.half_width(t, heat) * TRAIL_PIXELS);
        // The direction turned a quarter circle: at.x and at.y plus or minus this offset are the
        // ribbon's two edges.
        p.half = ZVVec2{-dir.y, dir.x} * half;
        p.color = rgba(base).with_alpha(static_cast<float>(std::clamp(style.opacity(t, heat), 0.0, 1.0)));
    }
    return out;
}

void ZVStylePreview::_draw_trail(ZVDraw2D& d, float x, float y) const {
    d.rect(x, y, W, H, DARK);
    const std::array<TrailPoint, TRAIL_POINTS> points = trail_points(_trail, _shown);
    const ZVVec2 origin{x, y};
    constexpr int SEGMENTS = TRAIL_POINTS - 1;
    // Each quadrilateral takes the mean of its two points' colours (the 2D layer
    // fills a polygon in one colour).
    std::array<float, SEGMENTS> alpha;
    // Stacked layers can add opacity but not take it away, so a single drop toward the head rules
    // that method out. Equal neighbours still count as rising.
    bool rising = true;
    for (int i = 0; i < SEGMENTS; ++i) {
        alpha[static_cast<size_t>(i)] =
            0.5f * (points[static_cast<size_t>(i)].color.a + points[static_cast<size_t>(i + 1)].color.a);
        if (i > 0 && alpha[static_cast<size_t>(i)] < alpha[static_cast<size_t>(i - 1)]) rising = false;
    }
    const ZVRgba base = points.back().color;
    if (rising) {
        // Side by side, translucent quadrilaterals show their shared edges'
        // antialiasing as dark seams. Instead every segment is painted from the
        // tail over as far as the head, each layer adding the opacity that takes
        // its first segment from the previous one's to its own: the colour is
        // the same along the ribbon, only its opacity grows.
        std::array<ZVVec2, 2 * TRAIL_POINTS> outline;
        float below = 0.0f; // opacity already laid
        for (int k = 0; k < SEGMENTS; ++k) {
            const float want = alpha[static_cast<size_t>(k)];
            // At full opacity the earlier layers already cover the rest up to the head, and the
            // next line would divide by zero.
            if (below >= 1.0f) break;
            // Solves below + (1 - below) * layer = want. With 0.2 laid and 0.6 wanted, layer = 1 -
            // 0.4 / 0.8 = 0.5, and 0.2 + 0.8 * 0.5 gives 0.6.
            const float layer = 1.0f - (1.0f - want) / (1.0f - below);
            below = want;
            if (layer <= 0.0f) continue;
            // The outline runs along one edge to the head and back along the other, so it does not
            // cross itself at the head. It takes 2 * (TRAIL_POINTS - k) vertices, which fills the
            // array exactly at k = 0.
            size_t n = 0;
            for (int j = k; j < TRAIL_POINTS; ++j)
                outline[n++] =
                    origin + points[static_cast<size_t>(j)].at - points[static_cast<size_t>(j)].half;
            for (int j = TRAIL_POINTS - 1; j >= k; --j)
                outline[n++] =
                    origin + points[static_cast<size_t>(j)].at + points[static_cast<size_t>(j)].half;
            d.polygon(std::span<const ZVVec2>(outline.data(), n), base.with_alpha(layer));
        }
    } else {
        // When the opacity falls somewhere, each segment is painted separately with its own mean
        // alpha.
        for (int i = 0; i < SEGMENTS; ++i) {
            const TrailPoint& a = points[static_cast<size_t>(i)];
            const TrailPoint& b = points[static_cast<size_t>(i + 1)];
            const ZVVec2 quad[4] = {origin + a.at - a.half, origin + b.at - b.half, origin + b.at + b.half,
                                    origin + a.at + a.half};
            d.polygon(quad, base.with_alpha(alpha[static_cast<size_t>(i)]));
        }
    }
    const ZVColor head = _trail.hot.blended(ZVColor::white(), 0.25);
    d.disc(origin + points.back().at, TRAIL_HEAD_RADIUS, rgba(head));
}

void ZVStylePreview::_draw_impact(ZVDraw2D& d, float x, float y) const {
    d.rect(x, y, W, H, DARK);
    const ZVImpactStyle& s = _impact;
    const double clock = _shown;
    // The cycle is in clock seconds while ct is in scaled ones. A life starting at 1 is spent when
    // ct * decay reaches 1, that is after 1 / (decay * IMPACT_SLOWDOWN) seconds; the pause follows
    // before the next hit.
    const double cycle = 1.0 / (s.decay * IMPACT_SLOWDOWN) + IMPACT_PAUSE;
    const double ct = std::fmod(clock, cycle) * IMPACT_SLOWDOWN;
    // Pixels per unit of radius: the widest reach maps to 0.46 of the height, just inside the half
    // that is available from the centre.
    const double k = 0.46 * H / _widest_reach;
    // The shake fades to nothing by ct = 1/12; at 0.05 it has 0.4 of its strength. The sines below
    // use the running clock, not ct, so the jitter does not restart with the cycle.
    const double shake = std::max(0.0, 1.0 - 12.0 * ct) * s.shake_mult * 2.4;
    const ZVVec2 centre{static_cast<float>(x + 0.5 * W + std::sin(97.0 * clock) * shake),
                        static_cast<float>(y + 0.5 * H + std::cos(83.0 * clock) * shake)};
    const double mid = (s.inner_radius + s.outer_radius) * 0.5;
    for (int64_t e = 0; e < s.burst; ++e) {
        // Later echoes start with even less life: none of them can show.
        if (ZVImpactStyle::echo_life(e) <= 0.0 && ct * s.decay >= 0.0) break;
        const double life = std::max(0.0, ZVImpactStyle::echo_life(e) - ct * s.decay);
        if (life <= 0.0) continue;
        const double scale = s.ring_scale(life, true);
        // The band's thickness is held to at least 1.4 pixels before scaling, and the added 1
        // keeps a shrinking ring visible: a thin band at scale 1 is drawn 1.77 wide.
        const double width = std::max((s.outer_radius - s.inner_radius) * k, 1.4) * scale * 0.55 + 1.0;
        d.ring(centre, static_cast<float>(mid * scale * k),
               rgba(s.accent).with_alpha(static_cast<float>(s.ring_alpha(life))), static_cast<float>(width));
    }
    // The flash ends at ct = 1/14, slightly before the shake, while its radius shrinks from 6
    // toward 2.
    const double flash = std::max(0.0, 1.0 - 14.0 * ct);
    if (flash > 0.0)
        d.disc(centre, static_cast<float>(2.0 + 4.0 * flash), WHITE.with_alpha(static_cast<float>(flash)));
}
