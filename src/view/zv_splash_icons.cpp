/*
 * Draws two vector icons from fixed coordinates on a 128-unit grid, scaled to the control's width
 * or side. Curved outlines pass through the spline sampler into reused buffers, are mapped to the
 * screen and then filled or stroked; straight lines, rings and discs go directly to the 2D layer.
 * Shapes are painted back to front, so the order of the calls decides what stays visible. The
 * pulse set by the owner drives an expanding ring in one icon and a head tilt in the other.
 */
#include "view/zv_splash_icons.hpp"

#include <algorithm>
#include <cmath>

#include "view/zv_draw2d.hpp"

namespace {
constexpr float PI = 3.14159265358979f;

// The curve runs from p1 at t = 0 to p2 at t = 1; p0 and p3 only shape the tangents, so
// neighbouring spans meet without a kink.
ZVVec2 catmull(ZVVec2 p0, ZVVec2 p1, ZVVec2 p2, ZVVec2 p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    auto c = [&](float a, float b, float cc, float dd) {
        return 0.5f * (2.0f * b + (-a + cc) * t + (2.0f * a - 5.0f * b + 4.0f * cc - dd) * t2 +
                       (-a + 3.0f * b - 3.0f * cc + dd) * t3);
    };
    return {c(p0.x, p1.x, p2.x, p3.x), c(p0.y, p1.y, p2.y, p3.y)};
}

ZVRgba tinted(uint32_t rgb, float opacity) { return ZVRgba::hex(rgb, opacity); }
} // namespace

void ZVSpline::catmull_rom(std::span<const ZVVec2> points, bool closed, std::vector<ZVVec2>& out) {
    out.clear();
    const int n = static_cast<int>(points.size());
    if (n == 0) return;
    if (n == 1) {
        out.push_back(points[0]);
        return;
    }
    auto at = [&](int i) {
        // The second modulo is needed because i - 1 is -1 on the first span and C++ keeps the
        // sign: with n = 7, -1 becomes 6.
        if (closed) return points[static_cast<size_t>(((i % n) + n) % n)];
        return points[static_cast<size_t>(std::clamp(i, 0, n - 1))];
    };
    int spans = closed ? n : n - 1;
    for (int i = 0; i < spans; ++i) {
        // t stops at 7/8, since a span's end point is the next span's first sample; emitting both
        // would duplicate it.
        for (int s = 0; s < SAMPLES; ++s) {
            out.push_back(catmull(at(i - 1), at(i), at(i + 1), at(i + 2), static_cast<float>(s) / SAMPLES));
        }
    }
    if (!closed) out.push_back(points[static_cast<size_t>(n - 1)]);
}

// --- the table icon ---------------------------------------------------------

void ZVSplashIcon::draw(ZVDraw2D& d, float x, float y, float width, float height, float opacity) const {
    float s = width / 128.0f;
    // A control of 112 by 147 gives s = 0.875, a grid 112 high and a top offset of 17.5.
    float oy = y + (height - 128.0f * s) * 0.5f; // the grid centred in the control
    auto P = [&](float u, float v) { return ZVVec2{x + u * s, oy + v * s}; };
    const ZVRgba rail = tinted(0x49c8e6, opacity), red = tinted(0xff6656, opacity),
                 line = tinted(0x2a5866, opacity);
    const ZVVec2 left[] = {P(56, 16), P(40, 16), P(16, 112), P(56, 112)};
    const ZVVec2 right[] = {P(72, 16), P(88, 16), P(112, 112), P(72, 112)};
    d.polyline(left, rail, 5 * s);
    d.polyline(right, rail, 5 * s);
    d.line(P(58, 16), P(70, 16), red, 6 * s);
    d.line(P(58, 112), P(70, 112), red, 6 * s);
    d.line(P(28, 64), P(100, 64), line, 2 * s);
    d.ring(P(64, 64), 15 * s, line, 2 * s, 40);
    d.disc(P(64, 76), 7 * s, red);
    if (pulse >= 0.0f && pulse < 1.0f) {
        // The ring grows from the red disc's edge and fades as it goes: at pulse 0.5 its radius is
        // 20.5 units and its alpha 0.4 times the opacity.
        d.ring(P(64, 76), (7.0f + (34.0f - 7.0f) * pulse) * s,
               red.with_alpha((1.0f - pulse) * 0.8f * opacity), 2.5f * s, 40);
    }
}

// --- the studio mascot ------------------------------------------------------

float ZVStudioIcon::tilt_degrees() const {
    // The tilt is complete at a pulse of about 0.71 and capped there, so a pulse overshooting 1
    // does not turn the head further. At 0.5 it is -5.6 degrees.
    return pulse >= 0.0f ? -8.0f * std::min(1.4f * pulse, 1.0f) : 0.0f;
}

void ZVStudioIcon::draw(ZVDraw2D& d, float x, float y, float side, float opacity) {
    const float s = side / 128.0f;
    const float tilt = tilt_degrees() * PI / 180.0f;
    const float ct = std::cos(tilt), st = std::sin(tilt);
    // The hood stays; the rest is scaled by 0.8 about (64, 60), moved so that
    // point lands on (64, 55), then turned about (64, 57).
    auto hood = [&](ZVVec2 p) { return ZVVec2{x + p.x * s, y + p.y * s}; };
    // With no tilt, the eye at (48, 52) lands on (51.2, 48.6) in grid units.
    auto head = [&](ZVVec2 p) {
        float u = (p.x - 64.0f) * 0.8f + 64.0f, v = (p.y - 60.0f) * 0.8f + 55.0f;
        float du = u - 64.0f, dv = v - 57.0f;
        return ZVVec2{x + (64.0f + du * ct - dv * st) * s, y + (57.0f + du * st + dv * ct) * s};
    };
    // Smooths the points, then appends the corners unsmoothed, which keeps the bottom edge of the
    // hood straight. in_place selects the fixed mapping instead of the tilting one. Both buffers
    // are overwritten by each call, so a shape must be drawn before the next one is built.
    auto fill = [&](std::initializer_list<ZVVec2> points, bool closed, std::initializer_list<ZVVec2> corners,
                    bool in_place, uint32_t rgb) {
        ZVSpline::catmull_rom(std::span<const ZVVec2>(points.begin(), points.size()), closed, _samples);
        _shape.clear();
        for (ZVVec2 p : _samples) _shape.push_back(in_place ? hood(p) : head(p));
        for (ZVVec2 p : corners) _shape.push_back(in_place ? hood(p) : head(p));
        if (_shape.size() >= 3) d.polygon(_shape, tinted(rgb, opacity));
    };
    auto stroke = [&](std::initializer_list<ZVVec2> points, uint32_t rgb, float width) {
        ZVSpline::catmull_rom(std::span<const ZVVec2>(points.begin(), points.size()), false, _samples);
        _shape.clear();
        for (ZVVec2 p : _samples) _shape.push_back(head(p));
        if (_shape.size() >= 2) d.polyline(_shape, tinted(rgb, opacity), width * s);
    };

    fill({{16, 128}, {18, 104}, {36, 88}, {64, 84}, {92, 88}, {110, 104}, {112, 128}}, false,
         {{112, 132}, {16, 132}}, true, 0xd92b31);
    fill({{34, 128}, {36, 110}, {48, 98}, {64, 96}, {80, 98}, {92, 110}, {94, 128}}, false,
         {{94, 132}, {34, 132}}, false, 0x9e1e23);
    for (int i = 0; i < 3; ++i) {
        float fi = static_cast<float>(i);
        d.line(head({95 + 6 * fi, 112}), head({92.5f + 6 * fi, 128}), tinted(0xffffff, opacity), 2.2f * s);
    }
    // The side shapes come before the large pale outline, which covers their inner edges; painting
    // them later would lay them over the face.
    fill({{46, 32}, {30, 26}, {18, 42}, {17, 60}, {25, 71}, {35, 58}, {42, 42}}, true, {}, false, 0xc4b9a8);
    fill({{82, 32}, {98, 27}, {111, 45}, {112, 65}, {103, 75}, {93, 60}, {86, 43}}, true, {}, false,
         0xbd7f43);
    fill({{90, 38}, {100, 36}, {107, 50}, {106, 64}, {100, 69}, {94, 56}}, true, {}, false, 0x9c6534);
    fill({{64, 26},
          {92, 28},
          {102, 48},
          {98, 66},
          {92, 78},
          {84, 84},
          {80, 100},
          {72, 108},
          {64, 108},
          {56, 108},
          {48, 100},
          {44, 84},
          {36, 78},
          {30, 66},
          {26, 48},
          {36, 28}},
         true, {}, false, 0xf6f3ee);
    fill({{48, 92}, {50, 102}, {58, 108}, {64, 108}, {56, 104}, {50, 96}}, true, {}, false, 0xddd6ca);
    for (ZVVec2 eye : {ZVVec2{48, 52}, ZVVec2{80, 52}}) {
        ZVVec2 c = head(eye);
        d.disc(c, 8.0f * s, tinted(0x15181e, opacity));
        // The highlight is offset in screen axes after the eye's centre was mapped, so it stays up
        // and to the left while the head tilts. The radii take the grid scale but not the head's
        // 0.8.
        d.disc({c.x - 2.6f * s, c.y - 3.0f * s}, 2.8f * s, tinted(0xffffff, opacity));
    }
    fill({{52, 82}, {58, 76}, {70, 76}, {76, 82}, {70, 89}, {58, 89}}, true, {}, false, 0x15181e);
    d.line(head({64, 89}), head({64, 94}), tinted(0x15181e, opacity), 2.2f * s);
    stroke({{52, 98}, {58, 95}, {64, 94}}, 0x15181e, 2.2f);
    stroke({{64, 94}, {70, 95}, {76, 98}}, 0x15181e, 2.2f);
}
