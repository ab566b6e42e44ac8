/*
 * Checks projection to the screen, casting back to the table, and the matrices behind them. One
 * helper sets the viewport, then places the eye by pitch and distance around a focus. World points
 * go through project to pixels, and table_point takes pixels back to the plane y = 0. Either may
 * give nothing, so the tests assert a value before reading it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "view/zv_camera.hpp"

namespace {
constexpr float PI = 3.14159265358979323846f;

// The direction has length 1 (sin² + cos²) and no x part: 0 degrees is level, 90 straight above
// the focus. At 66 it is about (0, 0.91, 0.41).
ZVCamera camera_at(float pitch_degrees, float distance, float width, float height, ZVVec3 focus = {}) {
    ZVCamera c;
    c.set_viewport(width, height);
    float p = pitch_degrees * PI / 180.0f;
    c.place(focus, {0.0f, std::sin(p), std::cos(p)}, distance);
    return c;
}
} // namespace

// A table point projected to the screen and cast back lands where it started,
// for cameras from steep to shallow, landscape and portrait.
TEST(Camera, TablePointScreenRayRoundTrip) {
    struct Setup {
        float pitch, distance, width, height;
        ZVVec3 focus;
    };
    const Setup setups[] = {
        {66.0f, 2.6f, 1280, 720, {}},
        {88.0f, 3.0f, 1280, 720, {}},
        {25.0f, 2.2f, 1280, 720, {0.0f, 0.0f, 0.3f}},
        {66.0f, 3.4f, 720, 1280, {0.0f, 0.0f, -0.2f}},
        {45.0f, 1.5f, 320, 200, {}},
    };
    const ZVVec2 points[] = {{0.0f, 0.0f}, {0.6f, 1.1f}, {-0.6f, -1.1f}, {0.25f, -0.4f}, {-0.55f, 0.9f}};
    for (const Setup& s : setups) {
        ZVCamera cam = camera_at(s.pitch, s.distance, s.width, s.height, s.focus);
        for (const ZVVec2& t : points) {
            SCOPED_TRACE(testing::Message() << "pitch " << s.pitch << " point " << t.x << "," << t.y);
            // Table y runs against world z: table point (0.6, 1.1) is world (0.6, 0, -1.1), and
            // table_point must turn the sign back.
            auto screen = cam.project({t.x, 0.0f, -t.y});
            ASSERT_TRUE(screen.has_value());
            auto back = cam.table_point(screen->x, screen->y);
            ASSERT_TRUE(back.has_value());
            EXPECT_NEAR(back->x, t.x, 1e-3);
            EXPECT_NEAR(back->y, t.y, 1e-3);
        }
    }
}

TEST(Camera, FocusProjectsToTheViewportCentre) {
    ZVCamera cam = camera_at(66.0f, 2.5f, 1280, 720, {0.0f, 0.0f, 0.4f});
    auto p = cam.project(cam.target);
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->x, 640.0f, 0.01f);
    EXPECT_NEAR(p->y, 360.0f, 0.01f);
    EXPECT_GT(p->depth, -1.0f);
    EXPECT_LT(p->depth, 1.0f);
}

// Screen y grows downward: the far end of the table (team 1, -z) is higher up.
TEST(Camera, ScreenAxesFollowTheTable) {
    ZVCamera cam = camera_at(66.0f, 2.5f, 1280, 720);
    auto near_end = cam.project({0.0f, 0.0f, 1.0f});
    auto far_end = cam.project({0.0f, 0.0f, -1.0f});
    auto right = cam.project({0.5f, 0.0f, 0.0f});
    ASSERT_TRUE(near_end && far_end && right);
    EXPECT_GT(near_end->y, far_end->y);
    EXPECT_GT(right->x, 640.0f);
}

TEST(Camera, PointsBehindTheEyeAndRaysAwayFromThePlaneGiveNothing) {
    ZVCamera cam = camera_at(66.0f, 2.5f, 1280, 720);
    // As far behind the eye as the target is in front, on the same line: dividing by depth without
    // testing its sign would put it at the centre.
    ZVVec3 behind = cam.position + (cam.position - cam.target);
    EXPECT_FALSE(cam.project(behind).has_value());
    // The top row of a shallow camera looks above the horizon.
    ZVCamera shallow = camera_at(5.0f, 2.0f, 1280, 720);
    EXPECT_FALSE(shallow.table_point(640.0f, 0.0f).has_value());
    // Parallel to the plane: with a y direction of 0, no distance along the ray reaches it.
    ZVRay flat{{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    EXPECT_FALSE(ZVCamera::hit_plane_y(flat, 0.0f).has_value());
    ZVRay up{{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    EXPECT_FALSE(ZVCamera::hit_plane_y(up, 0.0f).has_value());
    // From y = 1, the ray meets y = 0.25 after 0.75, with x unchanged.
    ZVRay down{{0.2f, 1.0f, 0.3f}, {0.0f, -1.0f, 0.0f}};
    auto hit = ZVCamera::hit_plane_y(down, 0.25f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_FLOAT_EQ(hit->y, 0.25f);
    EXPECT_FLOAT_EQ(hit->x, 0.2f);
}

TEST(RenderMath, InverseUndoesTheViewProjection) {
    ZVCamera cam = camera_at(52.0f, 3.1f, 1000, 700, {0.1f, 0.0f, -0.2f});
    ZVMat4 vp = cam.view_projection();
    ZVMat4 product = vp * vp.inverse();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product.at(r, c), r == c ? 1.0f : 0.0f, 1e-4f) << r << "," << c;
    // Scaling y by 0 makes the determinant 0. This matrix holds 0 at (1, 1), so a 1 there cannot
    // be the input handed back.
    ZVMat4 singular = ZVMat4::scaling({1.0f, 0.0f, 1.0f});
    EXPECT_EQ(singular.inverse().at(1, 1), 1.0f); // identity for a singular matrix
}
