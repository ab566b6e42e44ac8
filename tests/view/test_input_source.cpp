/*
 * Feeds hand-made events to ZVInputSource and checks which device steers and what table target
 * comes out for a seat. observe() takes an event in and may change the mode, the steering finger
 * or the stored position; read() turns that state into a target, using the camera for screen
 * positions, the game state for the table's limits and the elapsed time for the stick. The number
 * and order of calls matter, since read() also moves the stick's target and ages the touch
 * prediction.
 */
#include <gtest/gtest.h>

#include "sim/zv_state.hpp"
#include "support/zv_input_events.hpp"
#include "view/zv_camera.hpp"
#include "view/zv_input_source.hpp"

namespace {
using zvtest::mouse_motion;
using zvtest::touch;

// The pointer test projects a table point and reads it back through this same camera, so its
// result does not hang on the exact placing as long as the point stays in view.
ZVCamera table_camera() {
    ZVCamera camera;
    camera.set_viewport(1280, 720);
    camera.place({0, 0, 0}, {0, 0.9135f, 0.4067f}, 3.0f);
    return camera;
}

// GoogleTest builds a new fixture for each test, so the source starts in its default mode with no
// steering finger.
struct Fixture : ::testing::Test {
    ZVState state = ZVState::create(7, ZVSuperTable::empty());
    ZVCamera camera = table_camera();
    ZVInputSource source;
};
} // namespace

// The pressed flag counts for the mouse button only: a TOUCH_DOWN with pressed false is still a
// press, and a pressed key is not.
TEST(InputSourcePress, LeftButtonDownAndTouchDownOnly) {
    struct Case {
        ZVEventKind kind;
        int button;
        bool pressed;
        bool press;
    };
    const Case cases[] = {
        {ZVEventKind::MOUSE_BUTTON, 1, true, true},  {ZVEventKind::MOUSE_BUTTON, 1, false, false},
        {ZVEventKind::MOUSE_BUTTON, 3, true, false}, {ZVEventKind::TOUCH_DOWN, 0, false, true},
        {ZVEventKind::TOUCH_UP, 0, false, false},    {ZVEventKind::KEY, 0, true, false},
    };
    for (const Case& c : cases) {
        ZVInputEvent e;
        e.kind = c.kind;
        e.button = c.button;
        e.pressed = c.pressed;
        EXPECT_EQ(ZVInputSource::is_press(e), c.press) << static_cast<int>(c.kind) << " " << c.button;
    }
}

// Half -1 accepts a touch anywhere, half 0 takes y from the split downward on screen, and half 1
// takes what lies above it. A touch exactly on the split, y = 360, belongs to half 0 and not to
// half 1, so two sources sharing a screen never both claim it.
TEST_F(Fixture, TouchHalvesDecideWhichFingerSteers) {
    struct Case {
        int half;
        double y;
        bool owned;
    };
    const Case cases[] = {{-1, 10, true}, {-1, 700, true}, {0, 700, true}, {0, 100, false},
                          {1, 100, true}, {1, 700, false}, {0, 360, true}, {1, 360, false}};
    for (const Case& c : cases) {
        // A new source for each case: a finger already steering would make the next touch be
        // ignored.
        ZVInputSource s;
        s.touch_half = c.half;
        s.touch_split_y = 360;
        s.observe(touch(ZVEventKind::TOUCH_DOWN, 0, 500, c.y));
        EXPECT_EQ(s.finger() == 0, c.owned) << c.half << " " << c.y;
        // A touch in the other half must leave the mode alone as well as the finger.
        EXPECT_EQ(s.mode == ZVInputSource::Mode::TOUCH, c.owned);
    }
}

// A finger already resting on the screen does not inherit the steering when the first one lifts:
// finger() goes to -1 and stays there until a new TOUCH_DOWN.
TEST_F(Fixture, SecondFingerIgnoredUntilTheFirstLifts) {
    source.observe(touch(ZVEventKind::TOUCH_DOWN, 0, 100, 500));
    source.observe(touch(ZVEventKind::TOUCH_DOWN, 1, 900, 600));
    source.observe(touch(ZVEventKind::TOUCH_DRAG, 1, 950, 650));
    EXPECT_EQ(source.finger(), 0);
    EXPECT_FLOAT_EQ(source.screen_position().x, 100);
    source.observe(touch(ZVEventKind::TOUCH_UP, 1, 950, 650)); // not the steering finger
    EXPECT_EQ(source.finger(), 0);
    source.observe(touch(ZVEventKind::TOUCH_UP, 0, 100, 500));
    EXPECT_EQ(source.finger(), -1);
    source.observe(touch(ZVEventKind::TOUCH_DOWN, 1, 800, 400));
    EXPECT_EQ(source.finger(), 1);
    EXPECT_FLOAT_EQ(source.screen_position().x, 800);
}

// Velocity is the drag's movement divided by the reads since the last event, here (10, -4) over
// one read. Each later read without an event adds one such step, at most two: x goes 610, 620,
// 630, 630. The 90 px offset is added to y, so 496 becomes 586.
TEST_F(Fixture, AStillFingerIsAimedTwoReadsAheadAndALiftedOneRests) {
    source.touch_offset_px = 90;
    source.observe(touch(ZVEventKind::TOUCH_DOWN, 0, 600, 500));
    source.read(camera, state, 0, 1.0 / 60);
    source.observe(touch(ZVEventKind::TOUCH_DRAG, 0, 610, 496)); // 1 read since: velocity (10, -4)
    struct Step {
        double x, y;
    };
    const Step aimed[] = {{610, 586}, {620, 582}, {630, 578}, {630, 578}}; // 0, 1, 2, then capped at 2
    for (const Step& s : aimed) {
        EXPECT_FLOAT_EQ(source.aimed_touch_position().x, s.x);
        EXPECT_FLOAT_EQ(source.aimed_touch_position().y, s.y);
        source.read(camera, state, 0, 1.0 / 60);
    }
    // Lifting drops the prediction and returns to the last real position, still with the offset;
    // the mode remains TOUCH.
    source.observe(touch(ZVEventKind::TOUCH_UP, 0, 610, 496));
    EXPECT_FLOAT_EQ(source.aimed_touch_position().x, 610);
    EXPECT_FLOAT_EQ(source.aimed_touch_position().y, 586);
    EXPECT_EQ(source.mode, ZVInputSource::Mode::TOUCH);
}

// The captured target may come no nearer the centre line than one puck radius plus one mallet
// radius. The clamp is applied to the stored target itself, so 10 counts back move it at once,
// without first unwinding the 100000 counts pushed forward.
TEST_F(Fixture, CapturedTargetStopsAtTheGapWithoutStoringTheExcess) {
    const ZVTuning& t = *state.tuning;
    double gap = t.puck_r + state.side(0).mallet_r;
    source.recenter(state, 0);
    ZVInput home = source.read(camera, state, 0, 1.0 / 60);
    EXPECT_DOUBLE_EQ(home.x, 0.0);
    EXPECT_DOUBLE_EQ(home.y, state.home_y(0));
    // far forward (mouse away from the player: dy < 0)
    source.observe(mouse_motion(0, 0, 0, -100000));
    EXPECT_DOUBLE_EQ(source.read(camera, state, 0, 1.0 / 60).y, -gap);
    source.observe(mouse_motion(0, 0, 0, 10)); // back at once
    EXPECT_NEAR(source.read(camera, state, 0, 1.0 / 60).y, -gap - 10 * source.mouse_sensitivity, 1e-12);
    source.observe(mouse_motion(0, 0, 1e6, 0));
    EXPECT_DOUBLE_EQ(source.read(camera, state, 0, 1.0 / 60).x, t.half_w);

    // The sign of dy is not flipped for seat 1: positive dy lowers y there too, which is forward
    // for that half, and it stops at +gap.
    ZVInputSource other; // the far player's half
    other.recenter(state, 1);
    other.observe(mouse_motion(0, 0, 0, 100000));
    EXPECT_DOUBLE_EQ(other.read(camera, state, 1, 1.0 / 60).y, gap);
}

// Deflection past the dead zone is rescaled to start from zero, so speed does not jump at 0.18.
// For 0.59 that is half of 1.9 m/s, or 0.19 m over the 0.2 s read.
TEST_F(Fixture, StickDeadZoneAndSpeed) {
    source.mode = ZVInputSource::Mode::STICK;
    const double half_h = state.tuning->half_h;
    struct Case {
        double right, up, dx, dy;
    };
    const Case cases[] = {
        {0.18, 0.0, 0.0, 0.0},       // inside the dead zone
        {0.0, 0.1, 0.0, 0.0},        //
        {1.0, 0.0, 1.9, 0.0},        // full deflection: 1.9 m/s (over 0.2 s here)
        {0.0, 1.0, 0.0, 1.9},        // up moves toward positive y
        {0.59, 0.0, 1.9 * 0.5, 0.0}, // (0.59 - 0.18) / 0.82 = half speed
    };
    for (const Case& c : cases) {
        ZVInputSource s;
        s.mode = ZVInputSource::Mode::STICK;
        ZVInputSource::Actions a{};
        a[static_cast<size_t>(ZVAction::RIGHT)] = c.right;
        a[static_cast<size_t>(ZVAction::UP)] = c.up;
        // A read of zero duration with no actions fixes the starting point, so the differences
        // below hold only the stick's own movement.
        ZVInput start = s.read(camera, state, 0, 0.0, {});
        EXPECT_DOUBLE_EQ(start.y, -0.68 * half_h);
        ZVInput after = s.read(camera, state, 0, 0.2, a);
        EXPECT_NEAR(after.x - start.x, 0.2 * c.dx, 1e-9) << c.right << " " << c.up;
        EXPECT_NEAR(after.y - start.y, 0.2 * c.dy, 1e-9) << c.right << " " << c.up;
    }
}

// The size of the deflection decides, not its sign: 0.1 changes nothing, -0.5 selects the stick.
TEST_F(Fixture, PadAxisBeyondTheDeadZoneSelectsTheStick) {
    ZVInputEvent e;
    e.kind = ZVEventKind::PAD_AXIS;
    e.axis = static_cast<int>(ZVPadAxis::LEFT_X);
    e.value = 0.1;
    source.observe(e);
    EXPECT_EQ(source.mode, ZVInputSource::Mode::CAPTURED);
    e.value = -0.5;
    source.observe(e);
    EXPECT_EQ(source.mode, ZVInputSource::Mode::STICK);
    source.observe(mouse_motion(300, 200, 3, 0)); // a pointer takes over again
    EXPECT_EQ(source.mode, ZVInputSource::Mode::POINTER);
}

// World z is minus the table's y, hence -0.3 for a table y of 0.3. That point is past both the
// side wall and seat 0's half, and read() returns it as it is, unlike the captured target.
TEST_F(Fixture, PointerTargetsAreNotClamped) {
    auto beyond = camera.project({1.2f, 0.0f, -0.3f}); // table point (1.2, 0.3): off the table
    ASSERT_TRUE(beyond.has_value());
    source.mode = ZVInputSource::Mode::POINTER;
    source.observe(mouse_motion(beyond->x, beyond->y, 0, 0));
    ZVInput target = source.read(camera, state, 0, 1.0 / 60);
    EXPECT_NEAR(target.x, 1.2, 1e-3);
    EXPECT_NEAR(target.y, 0.3, 1e-3);
}
