#pragma once
// A perspective camera over a viewport in window pixels: world to screen
// projection, and screen to world rays with their meeting point on the table.
// Screen coordinates have their origin at the top left, y growing downward.
#include <optional>

#include "view/zv_render_math.hpp"

struct ZVRay {
    ZVVec3 origin;
    ZVVec3 direction; // unit length
};

struct ZVScreenPoint {
    float x = 0.0f;
    float y = 0.0f;
    float depth = 0.0f; // normalised device depth in [-1, 1]
};

class ZVCamera {
public:
    ZVVec3 position{0.0f, 2.0f, 2.0f};
    ZVVec3 target{0.0f, 0.0f, 0.0f};
    ZVVec3 up{0.0f, 1.0f, 0.0f};
    float fov_y_degrees = 62.0f;
    float near_plane = 0.05f;
    float far_plane = 60.0f;
    float viewport_width = 1280.0f;
    float viewport_height = 720.0f;

    void set_viewport(float width, float height);
    // Puts the camera at focus + direction * distance, looking at focus.
    void place(ZVVec3 focus, ZVVec3 direction, float distance);

    ZVMat4 view() const;
    ZVMat4 projection() const;
    ZVMat4 view_projection() const;

    // The screen point of a world point; none behind the camera.
    std::optional<ZVScreenPoint> project(ZVVec3 world) const;
    // The ray from the eye through a screen point.
    ZVRay ray(float screen_x, float screen_y) const;
    // Where a ray meets the horizontal plane at a height; none when it runs
    // parallel to it or points away.
    static std::optional<ZVVec3> hit_plane_y(const ZVRay& ray, float height);
    // The table point (x, y) under a screen point: the ray meets the plane at
    // height 0 at (x, 0, -y).
    std::optional<ZVVec2> table_point(float screen_x, float screen_y) const;
};
