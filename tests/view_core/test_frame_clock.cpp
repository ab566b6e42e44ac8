/*
 * Checks the time-driven helpers of the view: a clock that turns uneven frame times into fixed
 * steps, a countdown that announces whole seconds, and a banner that fades out. The clock is
 * opened once per frame and then drained step by step, and what remains in its accumulator carries
 * over to the next frame. The countdown and the banner must be started or shown first, then move
 * only by the time passed to them. No test reads a real clock, so results depend only on the
 * deltas given.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "view_core/zv_frame_clock.hpp"

namespace {
constexpr double DT = ZVFrameClock::DT;

// Follows the order the clock needs: one begin_frame, then next_step until it returns false. The
// returned count is what the clock allowed in that frame, at most 8 in the cases below.
int run_frame(ZVFrameClock& clock, double delta) {
    clock.begin_frame(delta);
    int steps = 0;
    while (clock.next_step()) ++steps;
    return steps;
}
} // namespace

struct FrameCase {
    double delta;
    int steps;
    double carried_steps; // accumulator left, in steps
};

class FrameClockCase : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameClockCase, StepsAndRemainder) {
    const FrameCase& c = GetParam();
    ZVFrameClock clock;
    EXPECT_EQ(run_frame(clock, c.delta), c.steps);
    // Dividing by DT gives the remainder in steps: a frame of 2.5/60 s runs 2 steps and keeps 0.5.
    EXPECT_NEAR(clock.accumulator / DT, c.carried_steps, 1e-9);
}

// Zero, negative and NaN deltas must leave the accumulator at 0. A NaN that got in would stay,
// since any sum with NaN is NaN.
INSTANTIATE_TEST_SUITE_P(Frames, FrameClockCase,
                         ::testing::Values(FrameCase{1.0 / 60.0, 1, 0.0}, FrameCase{0.5 / 60.0, 0, 0.5},
                                           FrameCase{2.5 / 60.0, 2, 0.5},
                                           // a long frame is capped at 0.25 s: 15 steps owed, 8 now
                                           FrameCase{0.5, 8, 7.0}, FrameCase{0.25, 8, 7.0},
                                           FrameCase{0.0, 0, 0.0}, FrameCase{-1.0, 0, 0.0},
                                           FrameCase{std::nan(""), 0, 0.0}));

TEST(FrameClock, LongFrameRemainderIsWorkedOffLater) {
    ZVFrameClock clock;
    EXPECT_EQ(run_frame(clock, 0.5), 8);
    EXPECT_DOUBLE_EQ(clock.alpha(), 1.0); // clamped while more than a step is owed
    // Each later frame of exactly one step also pays one step of the backlog.
    int total = 0;
    // 7 steps are still owed and these four frames bring 4 more, so 11 run in total and nothing is
    // left; the next one-step frame then runs exactly one.
    for (int i = 0; i < 4; ++i) total += run_frame(clock, DT);
    EXPECT_EQ(total, 11);
    EXPECT_NEAR(clock.accumulator, 0.0, 1e-12);
    EXPECT_EQ(run_frame(clock, DT), 1);
}

TEST(FrameClock, AlphaIsTheShareOfAStepOwed) {
    ZVFrameClock clock;
    run_frame(clock, 1.25 * DT);
    EXPECT_NEAR(clock.alpha(), 0.25, 1e-9);
    clock.reset();
    EXPECT_EQ(clock.alpha(), 0.0);
}

TEST(Countdown, AnnouncesEachSecondThenGoAndDims) {
    ZVCountdown c;
    c.start();
    EXPECT_TRUE(c.running());
    std::vector<int> said;
    std::vector<double> opacity_at_start;
    // Three seconds are 180 frames; the 5 extra absorb rounding in the summed DT and show that
    // nothing is announced twice.
    for (int frame = 0; frame < 3 * 60 + 5; ++frame) {
        int n = c.advance(DT);
        if (n != ZVCountdown::NONE) {
            said.push_back(n);
            opacity_at_start.push_back(c.label_opacity);
        }
    }
    EXPECT_EQ(said, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_FALSE(c.running());
    // Each digit starts bright (0.5 + 0.8 x almost 1, clamped) and "go" is fully opaque.
    for (double o : opacity_at_start) EXPECT_DOUBLE_EQ(o, 1.0);
    EXPECT_DOUBLE_EQ(c.label_opacity, 1.0);
}

// Opacity is 0.5 + 0.8 x the part of the current second still to run. At 1.75 s elapsed 0.25 s
// remains, giving 0.7. A single large advance must land on the right value too.
TEST(Countdown, OpacityFollowsTheSecondStillToRun) {
    struct Case {
        double elapsed, opacity;
    };
    for (Case k :
         {Case{0.3, 1.0 /* 1.06 clamped */}, Case{0.5, 0.9}, Case{0.9, 0.5 + 0.8 * 0.1}, Case{1.75, 0.7}}) {
        ZVCountdown c;
        c.start();
        c.advance(k.elapsed);
        EXPECT_NEAR(c.label_opacity, k.opacity, 1e-9) << k.elapsed;
    }
}

TEST(Countdown, GoFadesOverTwoThirdsOfASecond) {
    ZVCountdown c;
    c.start();
    c.advance(3.0);
    int frames = 0;
    // The bound of 1000 frames ends the loop if the label never hides, so the test fails instead
    // of hanging.
    while (c.label_visible && frames < 1000) {
        c.fade(DT);
        ++frames;
    }
    EXPECT_EQ(frames, 40); // 1 / 1.5 s at 60 frames per second
    EXPECT_FALSE(c.label_visible);
}

TEST(FlashBanner, HoldsThenFadesAndClears) {
    ZVFlashBanner b;
    b.show("Niveau 3");
    EXPECT_DOUBLE_EQ(b.opacity, 1.0);
    b.age(1.0); // 0.4 s left: 0.64
    EXPECT_NEAR(b.opacity, 0.64, 1e-9);
    EXPECT_EQ(b.text, "Niveau 3");
    // Only 0.4 s remained, so 0.5 s goes past the end, which must clear the text as well as the
    // opacity.
    b.age(0.5);
    EXPECT_TRUE(b.text.empty());
    EXPECT_EQ(b.opacity, 0.0);
}

TEST(FlashBanner, StretchKeepsTheTextSixSeconds) {
    ZVFlashBanner b;
    b.show("rapport");
    b.stretch();
    b.age(5.9);
    EXPECT_EQ(b.text, "rapport");
    b.age(0.2);
    EXPECT_TRUE(b.text.empty());
    b.stretch(); // nothing shown: nothing to keep
    EXPECT_TRUE(b.text.empty());
}
