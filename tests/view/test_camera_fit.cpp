/*
 * Checks how the camera is fitted so that the whole table shows beside the HUD. The first tests
 * feed hand-made screen boxes to the rules for side columns, top and bottom bands, and margins.
 * The later ones run the full fit, which moves the camera passed in, then measure the table's box
 * through that camera. A callback can look at the fitted box and ask for reserved pixels, which
 * may cause a second fit.
 */
#include <gtest/gtest.h>

#include "sim/zv_config.hpp"
#include "view/zv_camera_fit.hpp"

namespace {
const float HW = static_cast<float>(ZVConfig::HALF_W);
const float HH = static_cast<float>(ZVConfig::HALF_H);

// Equal gaps left and right: width 1280 with a gap of 240 gives a box from x = 240 to 1040.
ZVTableBox box_with_sides(float width, float left_gap, float top = 50, float bottom = 600) {
    return {left_gap, top, width - left_gap, bottom};
}
} // namespace

TEST(CameraFitRules, SideReserve) {
    struct Case {
        const char* what;
        float width, height, gap;
        bool hud, broadcast;
        float reserve;
    };
    const Case cases[] = {
        {"240 px each side: the columns fit", 1280, 720, 240, true, false, 0},
        {"200 px each side: move the table over", 1280, 720, 200, true, false, 236},
        {"150 px each side of a wide window", 1600, 720, 150, true, false, 236},
        {"too narrow for two columns", 700, 600, 100, true, false, 0},
        {"portrait", 720, 1280, 10, true, false, 0},
        {"broadcast", 1280, 720, 100, true, true, 0},
        {"no HUD", 1280, 720, 100, false, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(
            ZVCameraFit::side_reserve(box_with_sides(c.width, c.gap), c.width, c.height, c.hud, c.broadcast),
            c.reserve)
            << c.what;
    }
}

TEST(CameraFitRules, Bands) {
    ZVTableBox narrow = box_with_sides(720, 20, 300, 1000);
    // The last argument is a screen y, so the bottom band is counted up from the window's lower
    // edge: 1280 - 1180 + 11 = 111 pixels. Without that value the band is 0.
    ZVHudReserve r = ZVCameraFit::bands(narrow, 720, 1280, true, false, 140, 1180.0f);
    EXPECT_FLOAT_EQ(r.top, 140 + 26);
    EXPECT_FLOAT_EQ(r.bottom, 1280 - 1180 + 11);
    EXPECT_FLOAT_EQ(ZVCameraFit::bands(narrow, 720, 1280, true, false, 140, std::nullopt).bottom, 0);
    // landscape windows, broadcast and wide side room keep no band
    EXPECT_EQ(ZVCameraFit::bands(box_with_sides(1280, 20), 1280, 720, true, false, 140, 600.0f),
              ZVHudReserve{});
    EXPECT_EQ(ZVCameraFit::bands(narrow, 720, 1280, true, true, 140, 1180.0f), ZVHudReserve{});
    EXPECT_EQ(ZVCameraFit::bands(box_with_sides(720, 240, 300, 1000), 720, 1280, true, false, 140, 1180.0f),
              ZVHudReserve{});
}

TEST(CameraFitRules, FitsHonoursMarginsAndReserves) {
    // Leaves 100 pixels free on all four sides of 1280x720. A margin of 0.02 needs 25.6 across and
    // fits; 0.2 needs 256 and does not.
    ZVTableBox box{100, 100, 1180, 620};
    EXPECT_TRUE(ZVCameraFit::fits(box, 1280, 720, 0.02f, {}));
    EXPECT_FALSE(ZVCameraFit::fits(box, 1280, 720, 0.2f, {}));
    EXPECT_TRUE(ZVCameraFit::fits(box, 1280, 720, 0.9f, {}) == ZVCameraFit::fits(box, 1280, 720, 0.3f, {}));
    // One pixel more than the 100 free. The third value is the side reserve, the first a vertical
    // one, so each direction is tested alone.
    EXPECT_FALSE(ZVCameraFit::fits(box, 1280, 720, 0.0f, {0, 0, 101}));
    EXPECT_FALSE(ZVCameraFit::fits(box, 1280, 720, 0.0f, {101, 0, 0}));
}

struct FitCase {
    float width, height, pitch;
};

class CameraFitWindows : public ::testing::TestWithParam<FitCase> {};

TEST_P(CameraFitWindows, WholeTableShowsTightlyAndCentred) {
    const FitCase& c = GetParam();
    ZVCamera camera;
    camera.set_viewport(c.width, c.height);
    ZVCameraFit::Result r = ZVCameraFit::fit(camera, HW, HH, c.pitch, 0.02f, {});
    // Measured before the camera is moved below: the centring check needs the box of the fit
    // itself.
    ZVTableBox box = ZVCameraFit::table_box(camera, HW, HH);
    EXPECT_TRUE(ZVCameraFit::fits(box, c.width, c.height, 0.02f, {}));
    // tight: a little closer and some edge leaves the window's free area
    camera.place(r.focus, {0, std::sin(c.pitch * 3.14159265f / 180), std::cos(c.pitch * 3.14159265f / 180)},
                 r.distance * 0.98f);
    EXPECT_FALSE(ZVCameraFit::fits(ZVCameraFit::table_box(camera, HW, HH), c.width, c.height, 0.02f, {}));
    EXPECT_NEAR(box.centre_y(), c.height * 0.5f, c.height * 0.01f);
    EXPECT_EQ(r.refits, 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, CameraFitWindows,
                         ::testing::Values(FitCase{1280, 720, 66}, FitCase{720, 1280, 66},
                                           FitCase{1920, 1080, 40}, FitCase{800, 600, 89},
                                           FitCase{1280, 720, 10 /* clamped to 25 */}));

TEST(CameraFit, AReserveChangeRefitsOnceWithTheColumnsFree) {
    ZVCamera camera;
    camera.set_viewport(1600, 720);
    int asked = 0;
    // Counts its calls, to show that the fit asks again after a refit. The reserve depends on the
    // box it is given, so the answer can differ between calls.
    ZVCameraFit::Result r = ZVCameraFit::fit(camera, HW, HH, 66, 0.02f, [&](const ZVTableBox& box) {
        ++asked;
        return ZVHudReserve{0, 0, ZVCameraFit::side_reserve(box, 1600, 720, true, false)};
    });
    ZVTableBox box = ZVCameraFit::table_box(camera, HW, HH);
    // Both outcomes are accepted, as the first fit's side room decides. Either the columns lacked
    // room and one refit reserved 236, or they had it and a single question settled the matter.
    if (r.refits == 1) {
        EXPECT_EQ(asked, 2);
        EXPECT_FLOAT_EQ(r.reserve.side, 236);
        // The reserve adds to the margin: 32 + 236 = 268 pixels, less half a pixel for rounding.
        EXPECT_GE(box.left, 1600 * 0.02f + 236 - 0.5f);
        EXPECT_GE(ZVCameraFit::side_room(box, 1600) + 44, 236);
    } else {
        EXPECT_EQ(asked, 1);
        EXPECT_GE(ZVCameraFit::side_room(box, 1600), ZVCameraFit::HUD_MIN_COLUMN);
    }
}
