/*
 * Builds the view and projection matrices from the camera's public fields on each call, with
 * nothing cached, so a changed field counts at once. project() goes from world to pixels; ray()
 * goes back through the inverse of the same matrix, and table_point() carries that ray on to the
 * table plane.
 */
#include "view/zv_camera.hpp"

#include <algorithm>
#include <cmath>

namespace {
constexpr float PI = 3.14159265358979323846f;
}

void ZVCamera::set_viewport(float width, float height) {
    // At least one pixel each way keeps the aspect ratio and the divisions in ray() finite.
    viewport_width = std::max(width, 1.0f);
    viewport_height = std::max(height, 1.0f);
}

void ZVCamera::place(ZVVec3 focus, ZVVec3 direction, float distance) {
    target = focus;
    position = focus + zv_normalize(direction) * distance;
}

ZVMat4 ZVCamera::view() const { return ZVMat4::look_at(position, target, up); }

ZVMat4 ZVCamera::projection() const {
    return ZVMat4::perspective(fov_y_degrees * PI / 180.0f, viewport_width / viewport_height, near_plane,
                               far_plane);
}

ZVMat4 ZVCamera::view_projection() const { return projection() * view(); }

std::optional<ZVScreenPoint> ZVCamera::project(ZVVec3 world) const {
    ZVVec4 clip = view_projection() * ZVVec4{world.x, world.y, world.z, 1.0f};
    // At or behind the eye w is not positive, and dividing by it would mirror the point onto the
    // screen.
    if (clip.w <= 1e-6f) return std::nullopt;
    float inv = 1.0f / clip.w;
    ZVScreenPoint p;
    p.x = (clip.x * inv * 0.5f + 0.5f) * viewport_width;
    // Device y grows upward and pixels downward, hence the flip: 0.5 in a height of 720 lands at
    // 180.
    p.y = (0.5f - clip.y * inv * 0.5f) * viewport_height;
    p.depth = clip.z * inv;
    return p;
}

ZVRay ZVCamera::ray(float screen_x, float screen_y) const {
    float nx = screen_x / viewport_width * 2.0f - 1.0f;
    float ny = 1.0f - screen_y / viewport_height * 2.0f;
    ZVMat4 inv = view_projection().inverse();
    // Any depth on the pixel's line gives the same direction from the eye; the far plane is used.
    ZVVec4 far_point = inv * ZVVec4{nx, ny, 1.0f, 1.0f};
    ZVVec3 far3{far_point.x / far_point.w, far_point.y / far_point.w, far_point.z / far_point.w};
    return {position, zv_normalize(far3 - position)};
}

std::optional<ZVVec3> ZVCamera::hit_plane_y(const ZVRay& ray, float height) {
    if (std::fabs(ray.direction.y) < 1e-9f) return std::nullopt;
    float t = (height - ray.origin.y) / ray.direction.y;
    if (t < 0.0f) return std::nullopt;
    return ray.origin + ray.direction * t;
}

std::optional<ZVVec2> ZVCamera::table_point(float screen_x, float screen_y) const {
    auto hit = hit_plane_y(ray(screen_x, screen_y), 0.0f);
    if (!hit) return std::nullopt;
    return ZVVec2{hit->x, -hit->z};
}
