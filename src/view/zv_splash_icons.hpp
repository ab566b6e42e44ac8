#pragma once
// The two splash screens' drawn icons: the game's table seen from above with
// its puck pulse (ZVSplashIcon) and the studio's hooded mascot that tilts its
// head (ZVStudioIcon). Both are drawn on a 128-unit design grid scaled to the
// control, antialiased by the 2D layer; no image files.
#include <span>
#include <vector>

#include "view/zv_render_math.hpp"

class ZVDraw2D;

// Uniform Catmull-Rom splines through control points, 8 samples per span.
class ZVSpline {
public:
    static constexpr int SAMPLES = 8;
    // Closed outlines wrap round (8 n samples); open ones repeat their end
    // points as neighbours and end on their last point (8 (n - 1) + 1 samples).
    // out is cleared first and its storage reused.
    static void catmull_rom(std::span<const ZVVec2> points, bool closed, std::vector<ZVVec2>& out);
};

class ZVSplashIcon {
public:
    static constexpr float ASPECT = 112.0f / 147.0f; // width over height
    float pulse = -1.0f;                             // no ring while below 0 or at 1 and above
    // Draws into the control's rectangle; the grid is scaled by width / 128.
    void draw(ZVDraw2D& d, float x, float y, float width, float height, float opacity = 1.0f) const;
};

class ZVStudioIcon {
public:
    float pulse = -1.0f; // the head's tilt follows it once it is at least 0
    // Tilt of the head in degrees for the current pulse.
    float tilt_degrees() const;
    void draw(ZVDraw2D& d, float x, float y, float side, float opacity = 1.0f);

private:
    std::vector<ZVVec2> _samples;
    std::vector<ZVVec2> _shape;
};
