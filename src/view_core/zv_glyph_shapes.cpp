// The pictograms of powers, supers and menus as shape lists, drawn with one pen.
// Contents: the glyph list · the pen · the glyphs · public members.
#include "view_core/zv_glyph_shapes.hpp"

#include <algorithm>
#include <cmath>

namespace {
constexpr float PI = 3.14159265358979f;
constexpr float TAU = 2.0f * PI;

// --- the glyph list ------------------------------------------------------------------------------

constexpr std::array<std::string_view, ZVGlyphShapes::COUNT> IDS = {
    "puck",        "gauge",       "gauge_full",   "gauge_low",  "gauge_bolt",   "gauge_long",  "gauge_hot",
    "gauge_cold",  "gauge_trade", "gauge_burst",  "puck_small", "puck_big",     "spin",        "spin_soft",
    "spin_dead",   "rail_spin",   "air",          "legs",       "hip",          "ice",         "speed",
    "mallet",      "mallet_wide", "mallet_small", "bolt",       "wide",         "narrow",      "long",
    "rail",        "goal_small",  "goal_wide",    "clock",      "scales",       "mallet_ring", "mallet_heavy",
    "clock_short", "clock_long",  "bolt_double",  "serve",      "rail_dead",    "slow",        "runaway",
    "pact",        "gamble",      "ricochet",     "magnet",     "puck_cold",    "counter",     "cat_reflex",
    "fist",        "rail_magnet", "dead_zone",    "neon_pulse", "sudden_death", "golden_goal", "rewind",
    "all_in",      "vampire",     "core_heat"};

// --- the pen -------------------------------------------------------------------------------------

// Lengths are multiples of r from the centre c; the vocabulary of every glyph.
struct Pen {
    // The caller's vector, held by reference: the pen appends to it and must not outlive it.
    std::vector<ZVShape>& out;
    // Centre, unit and stroke width in pixels. height is the full height of the box, kept beside r
    // because the bracket follows the height while the other marks scale with r alone.
    float cx, cy, r, w, height;

    // With cx = 50 and r = 30, X(-0.5) is 35. Negative v lies above the centre.
    float X(float u) const { return cx + u * r; }
    float Y(float v) const { return cy + v * r; }

    void disc(float u, float v, float radius, bool dim = false) {
        ZVShape s;
        s.kind = ZVShape::Kind::DISC;
        s.dim = dim;
        s.x = X(u);
        s.y = Y(v);
        s.radius = radius * r;
        out.push_back(s);
    }
    // Angles are in radians and, with y down, grow clockwise from the right: 0 to PI is the lower
    // half, -PI / 2 the top.
    void arc(float u, float v, float radius, float from, float to, bool dim = false,
             float width_mult = 1.0f) {
        ZVShape s;
        s.kind = ZVShape::Kind::RING;
        s.dim = dim;
        s.x = X(u);
        s.y = Y(v);
        s.radius = radius * r;
        s.width = w * width_mult;
        s.from = from;
        s.to = to;
        out.push_back(s);
    }
    void ring(float radius, bool dim = false) { arc(0, 0, radius, 0, TAU, dim); }
    void ring_at(float u, float v, float radius, bool dim = false) { arc(u, v, radius, 0, TAU, dim); }
    // A stroke between two points given in pixels.
    void line_px(float ax, float ay, float bx, float by, float width, bool dim) {
        ZVShape s;
        s.kind = ZVShape::Kind::STROKE;
        s.dim = dim;
        s.x = ax;
        s.y = ay;
        s.x2 = bx;
        s.y2 = by;
        s.width = width;
        out.push_back(s);
    }
    // The multiplier applies after the minimum width set in build(), so a 0.6 stroke on a tiny
    // glyph can be 0.9 pixels wide.
    void line(float au, float av, float bu, float bv, bool dim = false, float width_mult = 1.0f) {
        line_px(X(au), Y(av), X(bu), Y(bv), w * width_mult, dim);
    }
    // The corners are stored as given, without sorting: pass the left and top values first.
    void rect(float u0, float v0, float u1, float v1, bool dim = false) {
        ZVShape s;
        s.kind = ZVShape::Kind::RECT;
        s.dim = dim;
        s.x = X(u0);
        s.y = Y(v0);
        s.x2 = X(u1);
        s.y2 = Y(v1);
        out.push_back(s);
    }
    void outline(float u0, float v0, float u1, float v1, bool dim = false) {
        ZVShape s;
        s.kind = ZVShape::Kind::RECT_OUTLINE;
        s.dim = dim;
        s.x = X(u0);
        s.y = Y(v0);
        s.x2 = X(u1);
        s.y2 = Y(v1);
        s.width = w;
        out.push_back(s);
    }
    // Points as (u, v) pairs relative to (pu, pv), scaled by k.
    void polygon(float pu, float pv, float k, std::initializer_list<float> uv, bool dim = false) {
        ZVShape s;
        s.kind = ZVShape::Kind::POLYGON;
        s.dim = dim;
        s.x = X(pu);
        s.y = Y(pv);
        int i = 0;
        for (float f : uv) {
            // Points beyond the fixed array are dropped instead of written past its end.
            if (i >= 2 * ZVShape::MAX_POINTS) break;
            // Even positions are u, odd ones v. Scaling comes before the offset, so k resizes a
            // mark around its own anchor.
            s.points[static_cast<size_t>(i)] = (i % 2 == 0) ? X(pu + f * k) : Y(pv + f * k);
            ++i;
        }
        // Counts whole pairs: six numbers make three points, and a leftover u without its v is not
        // counted.
        s.count = i / 2;
        out.push_back(s);
    }

    // --- the composite marks --------------------------------------------------
    void bolt(float pu, float pv, float k, bool dim = false) {
        // Six corners that map onto themselves under a half turn about the anchor. The outline is
        // concave at the two corners near the middle, so it can't be treated as a convex shape.
        polygon(pu, pv, k,
                {0.15f, -0.95f, -0.55f, 0.1f, -0.08f, 0.1f, -0.15f, 0.95f, 0.55f, -0.1f, 0.08f, -0.1f}, dim);
    }
    void chevron(float pu, float pv, float k, float d, bool dim = false) {
        // d is 1 to point right and -1 to point left. For pu = -0.55, k = 0.8 and d = -1 the tip
        // is at u = -0.75 and both tails end at -0.31.
        line(pu - 0.3f * k * d, pv - 0.5f * k, pu + 0.25f * k * d, pv, dim);
        line(pu + 0.25f * k * d, pv, pu - 0.3f * k * d, pv + 0.5f * k, dim);
    }
    // A goal mouth seen from above, half-width h (multiple of r).
    void bracket(float h, bool dim = false) {
        // Vertical places come from the box height, horizontal ones from r. In a square box height
        // is 2r, which puts the bottom at v = 0.52 and the top at v = -0.44.
        float bottom = cy + 0.26f * height;
        float top = cy - 0.22f * height;
        line_px(X(-h), bottom, X(h), bottom, 1.3f * w, dim);
        line_px(X(-h), bottom, X(-h), top, w, dim);
        line_px(X(h), bottom, X(h), top, w, dim);
        line_px(X(-h), top, X(h), top, 0.6f * w, dim);
    }
    // Halfway between the bracket's top and bottom, divided by r so it can be passed as a v: 0.04
    // in a square box, more in a tall one. Needs r above zero, which build() ensures before it
    // makes a pen.
    float bracket_middle() const { return (0.26f * height - 0.22f * height) * 0.5f / r; }
    void cross(float pu, float pv, float h, bool dim = false) {
        line(pu - h, pv - h, pu + h, pv + h, dim);
        line(pu - h, pv + h, pu + h, pv - h, dim);
    }
    // Two strokes of length s back from the tip, along -(du, dv), 0.4 s to either side.
    void arrow_head(float tu, float tv, float du, float dv, float s, bool dim = false) {
        // Normalised so that s alone sets the size, whatever the length of the direction. A zero
        // direction has no heading and would divide by zero, so it draws nothing.
        float n = std::sqrt(du * du + dv * dv);
        if (n <= 0.0f) return;
        du /= n;
        dv /= n;
        // The point s behind the tip; (-dv, du) is the sideways direction from there. A tip at (0,
        // -0.85) heading (0, -1) with s = 0.4 gets its two ends at (0.16, -0.45) and (-0.16,
        // -0.45).
        float bu = tu - du * s, bv = tv - dv * s;
        line(tu, tv, bu - dv * 0.4f * s, bv + du * 0.4f * s, dim);
        line(tu, tv, bu + dv * 0.4f * s, bv - du * 0.4f * s, dim);
    }
    // A gauge: dim bracket holding a bar 0.36 high from -0.62, fill wide.
    void gauge(float fill) {
        // fill is a width in units of r, not a fraction. 1.24 is full, from -0.62 to 0.62, leaving
        // 0.1 to each wall at 0.72; 0.62 stops at the centre. Nothing clamps it, so a larger value
        // would run through the wall.
        bracket(0.72f, true);
        float m = bracket_middle();
        rect(-0.62f, m - 0.18f, -0.62f + fill, m + 0.18f);
    }
    void snowflake(float pu, float pv, float k, bool dim = false) {
        // Each stroke passes through the centre, so three of them, 60 degrees apart, make six
        // arms.
        for (int i = 0; i < 3; ++i) {
            float a = PI / 2 + static_cast<float>(i) * PI / 3;
            float du = std::cos(a) * k, dv = std::sin(a) * k;
            line(pu - du, pv - dv, pu + du, pv + dv, dim, 0.8f);
        }
    }
    // Spin: an open arc ending on an arrow head.
    void spin_arc(float radius, bool dim) {
        // Three quarters of a turn: from the top, clockwise through right and bottom, to the left.
        float from = -PI / 2, to = PI;
        arc(0, 0, radius, from, to, dim);
        float tu = std::cos(to) * radius, tv = std::sin(to) * radius;
        // The heading is the arc's tangent at its end, (-sin, cos). At PI that is (0, -1), so the
        // head sits at the left and points up, continuing the turn.
        arrow_head(tu, tv, -std::sin(to), std::cos(to), 0.32f, dim);
    }
    void rail_bar(float u, bool dim = false) { line(u, -0.85f, u, 0.85f, dim, 1.6f); }
    void magnet_u(float pu, float pv, float k, bool dim = false) {
        // The lower half circle joins the two upright legs at v = pv, which makes the U open
        // upwards.
        arc(pu, pv, 0.5f * k, 0, PI, dim, 1.4f);
        line(pu - 0.5f * k, pv, pu - 0.5f * k, pv - 0.55f * k, dim, 1.4f);
        line(pu + 0.5f * k, pv, pu + 0.5f * k, pv - 0.55f * k, dim, 1.4f);
        // The pole tips take the opposite tone of the body, so they stay distinct whether the
        // magnet is drawn dim or not.
        rect(pu - 0.62f * k, pv - 0.75f * k, pu - 0.38f * k, pv - 0.55f * k, !dim);
        rect(pu + 0.38f * k, pv - 0.75f * k, pu + 0.62f * k, pv - 0.55f * k, !dim);
    }
};

// --- the glyphs ----------------------------------------------------------------------------------

void draw(std::string_view id, Pen& p) {
    // Shapes are appended in call order, and several glyphs put a second tone over an earlier
    // shape, so keep that order within a branch. A new glyph needs a branch here and an entry in
    // IDS: without the branch it gets the plain ring at the end, without the entry known() denies
    // it.
    if (id == "puck") {
        p.disc(0, 0, 0.62f);
    } else if (id == "gauge") {
        p.gauge(0.62f);
    } else if (id == "gauge_full") {
        p.gauge(1.24f);
    } else if (id == "gauge_low") {
        p.gauge(0.26f);
    } else if (id == "gauge_bolt") {
        p.bracket(0.72f, true);
        p.bolt(0, 0, 0.62f);
    } else if (id == "gauge_long") {
        p.gauge(0.62f);
        // The bar ends at u = 0, so both chevrons lie in the empty half. The first spans 0.17 to
        // 0.445 and the second starts at 0.45, so they follow each other without overlapping.
        p.chevron(0.32f, p.bracket_middle(), 0.5f, 1);
        p.chevron(0.6f, p.bracket_middle(), 0.5f, 1, true);
    } else if (id == "gauge_hot") {
        p.gauge(1.24f);
        // Starts at v = -0.62, above the bracket's top at -0.44 in a square box. That top rises
        // with the height and reaches these strokes when the box is about 2.8 r tall.
        for (float u : {-0.4f, 0.0f, 0.4f}) p.line(u, -0.62f, u + 0.1f, -0.9f, false, 0.8f);
    } else if (id == "gauge_cold") {
        p.gauge(0.26f);
        // Sits in the space right of the bar, which ends at u = -0.36; the flake's leftmost point
        // is near -0.04.
        p.snowflake(0.25f, p.bracket_middle(), 0.34f);
    } else if (id == "gauge_trade") {
        p.bracket(0.72f, true);
        p.chevron(-0.3f, 0, 0.55f, -1);
        p.chevron(0.3f, 0, 0.55f, 1);
    } else if (id == "gauge_burst") {
        p.gauge(1.24f);
        for (int i = 0; i < 5; ++i) {
            // Five rays at 45 degree steps from PI to 2 PI, a fan over the upper half. The smaller
            // vertical factors flatten it: the top ray runs from v = -0.75 to -0.98.
            float a = PI + static_cast<float>(i) * PI / 4;
            p.line(std::cos(a) * 0.7f, -0.2f + std::sin(a) * 0.55f, std::cos(a) * 0.95f,
                   -0.2f + std::sin(a) * 0.78f, false, 0.8f);
        }
    } else if (id == "puck_small") {
        p.disc(0, 0, 0.34f);
        p.ring(0.78f, true);
    } else if (id == "puck_big") {
        p.disc(0, 0, 0.85f);
    } else if (id == "spin") {
        p.spin_arc(0.7f, false);
        p.disc(0, 0, 0.22f);
    } else if (id == "spin_soft") {
        p.spin_arc(0.7f, true);
        p.disc(0, 0, 0.3f);
    } else if (id == "spin_dead") {
        p.spin_arc(0.7f, true);
        p.cross(0, 0, 0.36f);
    } else if (id == "rail_spin") {
        p.rail_bar(-0.75f);
        p.arc(0.15f, 0, 0.55f, -PI / 2, PI / 2);
        // The half circle ends at its bottom, (0.15, 0.55), where a clockwise turn heads left,
        // hence (-1, 0). Moving the arc means moving this tip with it.
        p.arrow_head(0.15f, 0.55f, -1, 0, 0.3f);
        p.disc(0.15f, 0, 0.18f, true);
    } else if (id == "air") {
        p.line(-0.8f, -0.45f, 0.5f, -0.45f);
        p.line(-0.5f, 0.0f, 0.8f, 0.0f, true);
        p.line(-0.8f, 0.45f, 0.4f, 0.45f);
        p.disc(0.72f, -0.45f, 0.14f);
        p.disc(0.62f, 0.45f, 0.14f);
    } else if (id == "legs") {
        p.disc(0, -0.58f, 0.26f);
        p.line(0, -0.3f, -0.45f, 0.75f);
        p.line(0, -0.3f, 0.5f, 0.55f);
        p.line(0.5f, 0.55f, 0.75f, 0.8f, true);
    } else if (id == "hip") {
        p.ring_at(-0.2f, 0, 0.5f);
        p.disc(-0.2f, 0, 0.2f);
        p.chevron(0.62f, 0, 0.6f, 1, true);
    } else if (id == "ice") {
        p.snowflake(0, 0, 0.85f);
        p.ring(0.3f, true);
    } else if (id == "speed") {
        p.disc(0.45f, 0, 0.38f);
        p.line(-0.85f, -0.3f, -0.05f, -0.3f, true);
        p.line(-0.95f, 0.0f, 0.0f, 0.0f);
        p.line(-0.85f, 0.3f, -0.05f, 0.3f, true);
    } else if (id == "mallet") {
        p.ring(0.78f);
        p.disc(0, 0, 0.3f);
    } else if (id == "mallet_wide") {
        p.ring(0.95f);
        p.disc(0, 0, 0.36f);
    } else if (id == "mallet_small") {
        p.ring(0.5f);
        p.disc(0, 0, 0.18f);
    } else if (id == "bolt") {
        p.bolt(0, 0, 1.0f);
    } else if (id == "wide") {
        // Same places as in "narrow" below, with the directions swapped: here the tips point away
        // from each other, there towards each other.
        p.chevron(-0.55f, 0, 0.8f, -1);
        p.chevron(0.55f, 0, 0.8f, 1);
        p.line(0, -0.6f, 0, 0.6f, true);
    } else if (id == "narrow") {
        p.chevron(-0.55f, 0, 0.8f, 1);
        p.chevron(0.55f, 0, 0.8f, -1);
    } else if (id == "long") {
        p.line(0, -0.85f, 0, 0.85f);
        p.arrow_head(0, -0.85f, 0, -1, 0.4f);
        p.arrow_head(0, 0.85f, 0, 1, 0.4f);
        p.line(-0.45f, 0, 0.45f, 0, true);
    } else if (id == "rail") {
        p.rail_bar(-0.72f);
        p.line(0.7f, -0.7f, -0.5f, 0, true);
        p.line(-0.5f, 0, 0.7f, 0.7f, true);
        // Lies on the outgoing line, which passes v = 0.55 at u = 0.45.
        p.disc(0.45f, 0.55f, 0.22f);
    } else if (id == "goal_small") {
        p.bracket(0.34f);
    } else if (id == "goal_wide") {
        p.bracket(0.92f);
    } else if (id == "clock") {
        p.ring(0.85f);
        p.line(0, 0, 0, -0.55f);
        p.line(0, 0, 0.42f, 0);
    } else if (id == "clock_short") {
        p.ring(0.85f, true);
        // The bright quarter, top to right, covers part of the dim ring of the same radius, so it
        // is added after it. "clock_long" does the same with three quarters, ending at the left.
        p.arc(0, 0, 0.85f, -PI / 2, 0);
        p.line(0, 0, 0.42f, 0);
    } else if (id == "clock_long") {
        p.ring(0.85f, true);
        p.arc(0, 0, 0.85f, -PI / 2, PI);
        p.line(0, 0, 0, -0.55f);
    } else if (id == "scales") {
        p.line(0, -0.8f, 0, 0.7f);
        p.line(-0.75f, -0.5f, 0.75f, -0.5f);
        p.line(-0.4f, 0.7f, 0.4f, 0.7f, true);
        p.arc(-0.55f, -0.05f, 0.3f, 0, PI);
        p.arc(0.55f, -0.05f, 0.3f, 0, PI);
    } else if (id == "mallet_ring") {
        p.ring(0.85f);
        p.ring(0.5f, true);
        p.disc(0, 0, 0.22f);
    } else if (id == "mallet_heavy") {
        p.ring(0.8f);
        p.disc(0, 0, 0.56f);
        p.line(-0.5f, 0.95f, 0.5f, 0.95f, true, 1.4f);
    } else if (id == "bolt_double") {
        p.bolt(-0.4f, 0, 0.72f);
        p.bolt(0.4f, 0, 0.72f, true);
    } else if (id == "serve") {
        p.disc(0, 0.5f, 0.3f);
        p.line(0, 0.12f, 0, -0.85f);
        p.arrow_head(0, -0.85f, 0, -1, 0.38f);
        p.line(-0.7f, 0.9f, 0.7f, 0.9f, true);
    } else if (id == "rail_dead") {
        p.rail_bar(-0.72f, true);
        p.cross(0.2f, 0, 0.45f);
    } else if (id == "slow") {
        p.disc(0.4f, 0, 0.32f);
        p.line(-0.75f, 0, -0.05f, 0, true);
        p.line(-0.55f, -0.55f, -0.55f, 0.55f);
        p.line(-0.25f, -0.55f, -0.25f, 0.55f);
    } else if (id == "runaway") {
        p.disc(-0.5f, 0, 0.3f);
        p.chevron(0.1f, 0, 0.7f, 1);
        p.chevron(0.55f, 0, 0.7f, 1, true);
    } else if (id == "pact") {
        p.ring_at(-0.32f, 0, 0.48f);
        p.ring_at(0.32f, 0, 0.48f, true);
        // The two rings overlap between u = -0.16 and 0.16, which leaves room for this disc of
        // radius 0.12.
        p.disc(0, 0, 0.12f);
    } else if (id == "gamble") {
        p.outline(-0.7f, -0.7f, 0.7f, 0.7f);
        // One value serves as both u and v, which lines the three dots up on the diagonal from top
        // left to bottom right.
        for (float d : {-0.38f, 0.0f, 0.38f}) p.disc(d, d, 0.14f);
    } else if (id == "ricochet") {
        p.line(-0.9f, -0.85f, 0.9f, -0.85f, true, 1.4f);
        // This line and the next share the point (-0.05, -0.75), just under the bar at -0.85, so
        // the path seems to bounce off it. Change both ends together.
        p.line(-0.75f, 0.75f, -0.05f, -0.75f);
        p.line(-0.05f, -0.75f, 0.55f, 0.55f);
        p.disc(0.6f, 0.62f, 0.2f);
    } else if (id == "magnet") {
        // Shifted down by 0.1 to balance the shape: at this scale the poles reach v = -0.875 and
        // the bend, with its stroke, about 0.85.
        p.magnet_u(0, 0.1f, 1.3f);
    } else if (id == "puck_cold") {
        p.disc(0, 0, 0.55f);
        p.snowflake(0, 0, 0.9f, true);
    } else if (id == "counter") {
        p.arc(0, 0, 0.65f, PI, 2 * PI);
        // The arc ends at the right, where a clockwise turn heads down, hence (0, 1).
        p.arrow_head(0.65f, 0, 0, 1, 0.34f);
        p.chevron(-0.1f, 0.4f, 0.6f, -1, true);
        p.disc(-0.65f, 0.05f, 0.14f);
    } else if (id == "cat_reflex") {
        p.ring_at(0, 0.15f, 0.6f);
        p.polygon(0, 0, 1.0f, {-0.6f, -0.2f, -0.5f, -0.85f, -0.15f, -0.45f});
        // The left ear with u negated and the points in the same order, so the two triangles wind
        // in opposite directions. Whatever fills polygons has to accept both.
        p.polygon(0, 0, 1.0f, {0.6f, -0.2f, 0.5f, -0.85f, 0.15f, -0.45f});
        p.disc(-0.22f, 0.1f, 0.09f);
        p.disc(0.22f, 0.1f, 0.09f);
    } else if (id == "fist") {
        // Four knuckles apart from each other over the back of the hand, and the
        // thumb below: gaps, not lines, so one tint still reads as a fist.
        for (int k = 0; k < 4; ++k) {
            // A step of 0.31 with a width of 0.25 leaves gaps of 0.06. The last knuckle ends at
            // 0.56, a little short of the hand's edge at 0.62.
            const float u0 = -0.62f + static_cast<float>(k) * 0.31f;
            p.rect(u0, -0.62f, u0 + 0.25f, -0.12f);
        }
        p.rect(-0.62f, -0.02f, 0.62f, 0.5f);
        p.rect(-0.62f, 0.6f, 0.2f, 0.84f, true);
    } else if (id == "rail_magnet") {
        p.rail_bar(-0.75f);
        p.magnet_u(0.25f, 0.15f, 0.9f);
    } else if (id == "dead_zone") {
        p.outline(-0.75f, -0.5f, 0.75f, 0.5f, true);
        // Each slanted stroke reaches 0.25 to either side, so the outer ones end at 0.7, inside
        // the frame's 0.75.
        for (float u : {-0.45f, 0.0f, 0.45f}) p.line(u - 0.25f, 0.45f, u + 0.25f, -0.45f, false, 0.8f);
    } else if (id == "neon_pulse") {
        p.disc(0, 0, 0.25f);
        p.ring(0.52f);
        p.ring(0.85f, true);
    } else if (id == "sudden_death") {
        p.disc(0, -0.12f, 0.62f);
        p.disc(-0.24f, -0.18f, 0.16f, true);
        p.disc(0.24f, -0.18f, 0.16f, true);
        // Starts at v = 0.42, above the disc's lowest point at 0.5, so the two join without a gap.
        p.rect(-0.3f, 0.42f, 0.3f, 0.72f);
        for (float u : {-0.1f, 0.1f}) p.line(u, 0.42f, u, 0.72f, true, 0.6f);
    } else if (id == "golden_goal") {
        p.bracket(0.72f);
        // Placed by bracket_middle() and not at v = 0, so the disc and its rays stay centred in
        // the mouth when the box is not square.
        p.disc(0, p.bracket_middle(), 0.26f);
        for (int i = 0; i < 4; ++i) {
            float a = PI / 4 + static_cast<float>(i) * PI / 2;
            p.line(std::cos(a) * 0.38f, p.bracket_middle() + std::sin(a) * 0.38f, std::cos(a) * 0.52f,
                   p.bracket_middle() + std::sin(a) * 0.52f, true, 0.7f);
        }
    } else if (id == "rewind") {
        p.chevron(-0.15f, 0, 0.9f, -1);
        p.chevron(0.35f, 0, 0.9f, -1, true);
        p.disc(0.75f, 0, 0.13f);
    } else if (id == "all_in") {
        for (int i = 0; i < 3; ++i) {
            // Stacks upwards from v = 0.55 in steps of 0.36. Each bar is 0.26 high, which leaves
            // gaps of 0.1, and the top one ends at -0.3, just below the arrow's foot at -0.35.
            float v = 0.55f - static_cast<float>(i) * 0.36f;
            p.rect(-0.6f, v - 0.13f, 0.6f, v + 0.13f, i == 1);
        }
        p.line(0, -0.35f, 0, -0.9f);
        p.arrow_head(0, -0.9f, 0, -1, 0.3f);
    } else if (id == "vampire") {
        // A shallow arc from 27 to 153 degrees. Its centre is raised to v = -0.45, so the lowest
        // point is at 0.25 and the fangs reach below it.
        p.arc(0, -0.45f, 0.7f, PI * 0.15f, PI * 0.85f, true);
        p.polygon(0, 0, 1.0f, {-0.42f, -0.02f, -0.12f, -0.02f, -0.27f, 0.7f});
        p.polygon(0, 0, 1.0f, {0.12f, -0.02f, 0.42f, -0.02f, 0.27f, 0.7f});
    } else if (id == "core_heat") {
        p.disc(0, 0, 0.34f);
        p.ring(0.6f, true);
        for (int i = 0; i < 4; ++i) {
            float a = static_cast<float>(i) * PI / 2;
            p.line(std::cos(a) * 0.72f, std::sin(a) * 0.72f, std::cos(a) * 0.95f, std::sin(a) * 0.95f);
        }
    } else {
        // An unknown id still gives a visible mark. Callers that need to tell the difference ask
        // known().
        p.ring(0.7f);
    }
}
} // namespace

// --- public members ------------------------------------------------------------------------------

const std::array<std::string_view, ZVGlyphShapes::COUNT>& ZVGlyphShapes::ids() { return IDS; }

bool ZVGlyphShapes::known(std::string_view id) { return std::find(IDS.begin(), IDS.end(), id) != IDS.end(); }

void ZVGlyphShapes::build(std::string_view id, float width, float height, std::vector<ZVShape>& out) {
    // Cleared before the size check, so an empty box leaves no shapes from an earlier glyph. The
    // vector keeps its capacity, so reusing one saves allocations.
    out.clear();
    // Half the shorter side, so the unit fits both ways: a box of 100 by 60 gives 30. A negative
    // side counts as zero.
    float r = std::max(0.0f, std::min(width, height)) * 0.5f;
    if (r <= 0.0f) return;
    // Strokes are 0.14 r wide but at least 1.5 pixels, which takes over below r of about 10.7: r =
    // 30 gives 4.2, r = 8 gives 1.5 instead of 1.12. The values follow the order of Pen's fields,
    // and swapping two floats would still compile.
    Pen pen{out, width * 0.5f, height * 0.5f, r, std::max(0.14f * r, 1.5f), height};
    draw(id, pen);
}
