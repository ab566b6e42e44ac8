/*
 * Steps a splash clock in 60 Hz frames, feeds it hand-made input events and checks when it fades,
 * pulses and leaves. Time enters through update and input through observe; opacity, leaving,
 * counted and done report the outcome. No clock is shared between tests. Within a test the order
 * of calls matters, because the expected values depend on the time already spent.
 */
#include <gtest/gtest.h>

#include "view/zv_splash_clock.hpp"

namespace {
constexpr double DT = 1.0 / 60.0;

ZVInputEvent event(ZVEventKind kind, bool pressed = true, int button = 1) {
    ZVInputEvent e;
    e.kind = kind;
    e.pressed = pressed;
    e.button = button;
    return e;
}

// Frames until done, or -1.
int frames_to_done(ZVSplashClock& c, int limit = 2000) {
    for (int i = 1; i <= limit; ++i) {
        c.update(DT);
        if (c.done()) return i;
    }
    // A clock that stays unfinished gives a negative time in the caller, so the duration check
    // fails instead of hanging.
    return -1;
}
} // namespace

TEST(SplashClock, StudioAndGameHoldThenFadeOut) {
    struct Case {
        ZVSplashTiming timing;
        double total;
    };
    for (Case k : {Case{ZVSplashTiming::studio(), 1.3 + 0.28}, Case{ZVSplashTiming::game(), 2.2 + 0.3}}) {
        ZVSplashClock c(k.timing);
        int frames = frames_to_done(c);
        // The studio total of 1.58 s is 94.8 frames. The tolerance leaves room for phases that end
        // between two frames.
        EXPECT_NEAR(frames * DT, k.total, 2.5 * DT);
        EXPECT_EQ(c.opacity(), 0.0);
    }
}

TEST(SplashClock, FadesInThenPulses) {
    ZVSplashClock c(ZVSplashTiming::game());
    int fade_frames = 0;
    while (!c.update(DT)) ++fade_frames;
    // The update that ends the fade-in returns true and is not counted by the loop, hence the + 1.
    // 0.35 s is 21 frames.
    EXPECT_NEAR((fade_frames + 1) * DT, 0.35, DT);
    EXPECT_DOUBLE_EQ(c.opacity(), 1.0);
    EXPECT_GE(c.pulse(), 0.0f);
    for (int i = 0; i < 60; ++i) EXPECT_FALSE(c.update(DT)); // announced once
    EXPECT_FLOAT_EQ(c.pulse(), 1.0f);
}

TEST(SplashClock, OvershootingPulsePassesOne) {
    double peak = 0;
    for (int i = 0; i <= 100; ++i) peak = std::max(peak, ZVSplashClock::ease_out_back(i / 100.0));
    EXPECT_GT(peak, 1.05);
    EXPECT_DOUBLE_EQ(ZVSplashClock::ease_out_back(1.0), 1.0);
    EXPECT_NEAR(ZVSplashClock::ease_out_back(0.0), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(ZVSplashClock::ease_out_cubic(0.5), 0.875);
}

TEST(SplashClock, GesturesLeaveAtOnceEvenDuringTheFadeIn) {
    struct Case {
        ZVInputEvent e;
        bool leaves;
    };
    const Case cases[] = {
        {event(ZVEventKind::KEY), true},
        {event(ZVEventKind::MOUSE_BUTTON), true},
        {event(ZVEventKind::MOUSE_BUTTON, true, 3), false},
        {event(ZVEventKind::MOUSE_BUTTON, false), false},
        {event(ZVEventKind::TOUCH_DOWN), true},
        {event(ZVEventKind::PAD_BUTTON), true},
        {event(ZVEventKind::MOUSE_MOTION), false},
        {event(ZVEventKind::KEY, false), false},
    };
    for (const Case& k : cases) {
        ZVSplashClock c(ZVSplashTiming::studio());
        c.update(0.1); // fading in
        c.observe(k.e);
        EXPECT_EQ(c.leaving(), k.leaves) << static_cast<int>(k.e.kind);
        if (k.leaves) {
            double from = c.opacity();
            // 0.1 s into a linear fade-in of 0.3 s gives a third.
            EXPECT_NEAR(from, 0.1 / 0.3, 1e-9);
            // Half of the 0.28 s fade-out, so the opacity falls from a third to a sixth.
            c.update(0.14);
            EXPECT_NEAR(c.opacity(), from * 0.5, 1e-9); // the fade starts where the fade-in was
            c.update(0.14);
            EXPECT_TRUE(c.done());
        }
    }
}

TEST(SplashClock, APromptWaitsAndCountsEveryEventButMotion) {
    ZVSplashClock c(ZVSplashTiming::studio(), true);
    // Ten seconds, far beyond the 1.58 s after which the same timing ends without a prompt.
    for (int i = 0; i < 600; ++i) c.update(DT);
    EXPECT_FALSE(c.leaving());
    c.observe(event(ZVEventKind::MOUSE_MOTION));
    c.observe(event(ZVEventKind::TOUCH_DRAG));
    c.observe(event(ZVEventKind::MOUSE_WHEEL));
    c.observe(event(ZVEventKind::KEY, false));
    EXPECT_EQ(c.counted(), 2);
    EXPECT_FALSE(c.leaving());
    EXPECT_GE(c.prompt_opacity(), 0.1);
    EXPECT_LE(c.prompt_opacity(), 1.0);
    c.observe(event(ZVEventKind::TOUCH_DOWN));
    EXPECT_EQ(c.counted(), 3);
    EXPECT_TRUE(c.leaving());
    c.observe(event(ZVEventKind::KEY)); // leaving happens once
    // 0.28 s is 16.8 frames, rounded up to 17.
    EXPECT_EQ(frames_to_done(c), 17);
}
