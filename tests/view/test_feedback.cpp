// Impact feedback: the cushion test, the ring pool and its echoes, ring ageing,
// the trail's length and ribbon geometry, the camera shake, vibrations and
// their patterns, and the generated click.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/zv_alloc_counter.hpp"
#include "support/zv_fake_platform.hpp"
#include "view/zv_feedback.hpp"
#include "view/zv_scene.hpp"

namespace {

// Returns the same number on each call, so results that depend on the random source can be worked
// out by hand. The lambda holds its own copy of v and stays valid after this function returns.
ZVFeedback::Uniform constant(double v) {
    return [v] { return v; };
}

// The other fields keep their defaults, so the rings differ from a plain impact just by the number
// of echoes.
ZVImpactStyle burst_of(int64_t n) {
    ZVImpactStyle s;
    s.burst = n;
    return s;
}

} // namespace

TEST(Feedback, CushionTest) {
    // The forces fit the speed lost divided by 6, capped at 1: (3.0 - 1.6) / 6 = 0.2333, (2.0 -
    // 1.1) / 6 = 0.15, and 9 / 6 = 1.5 gives 1. The 1.99 row stops dead yet does not count,
    // because the ball was too slow beforehand. A pair that is no cushion must give force 0.
    struct Case {
        double before, after;
        bool cushion;
        double force;
    } table[] = {{3.0, 1.6, true, 0.2333333},
                 {3.0, 1.7, false, 0.0},
                 {1.99, 0.0, false, 0.0},
                 {2.0, 1.1, true, 0.15},
                 {9.0, 0.0, true, 1.0}};
    for (const Case& c : table) {
        EXPECT_EQ(ZVFeedback::is_cushion(c.before, c.after), c.cushion) << c.before << " " << c.after;
        EXPECT_NEAR(ZVFeedback::cushion_force(c.before, c.after), c.force, 1e-6)
            << c.before << " " << c.after;
    }
}

TEST(Feedback, ABurstTakesConsecutiveRingsAndTheSixthReusesTheFirst) {
    ZVFeedback f;
    f.set_impact_style(burst_of(3));
    f.impact({0.1f, 0.02f, 0.2f}, 0.5, ZVColor::rgb(0xffd9a8));
    // Each echo starts with 0.3 less life than the one before: 1.0, 0.7, 0.4.
    EXPECT_DOUBLE_EQ(f.ring(0).life, 1.0);
    EXPECT_DOUBLE_EQ(f.ring(1).life, 0.7);
    EXPECT_NEAR(f.ring(2).life, 0.4, 1e-12);
    EXPECT_TRUE(f.ring(2).growing);
    EXPECT_DOUBLE_EQ(f.ring(0).scale, 0.5 + 0.5 * 0.5);
    EXPECT_EQ(f.next_ring(), 3);
    f.cushion({0.0f, 0.02f, 0.0f}, 0.5, ZVColor::rgb(0x8ef0c4));
    f.cushion({0.0f, 0.02f, 0.0f}, 0.5, ZVColor::rgb(0x8ef0c4));
    // Three rings from the burst and two from the cushions fill the pool of five, so the cursor
    // wraps to 0 and the next cushion overwrites the oldest ring.
    EXPECT_EQ(f.next_ring(), 0);
    f.cushion({0.3f, 0.02f, 0.0f}, 0.5, ZVColor::rgb(0x8ef0c4));
    EXPECT_FALSE(f.ring(0).growing);
    EXPECT_FLOAT_EQ(f.ring(0).point.x, 0.3f);

    // Echoes that would start without life stay hidden.
    f.set_impact_style(burst_of(5));
    // The cursor stands at 1 here, so echoes k = 0 to 4 land in rings 1, 2, 3, 4 and 0. The last
    // one replaces the visible cushion ring, which must end up hidden rather than keep its old
    // state.
    f.impact({}, 1.0, ZVColor::white());
    EXPECT_FALSE(f.ring(0).visible); // k = 4: life 1 - 1.2
    EXPECT_TRUE(f.ring(1).visible);  // k = 0
}

TEST(Feedback, RingsAgeGrowingOrShrinking) {
    ZVFeedback f;
    f.impact({}, 0.0, ZVColor::white());
    f.cushion({}, 0.0, ZVColor::white());
    // Life drains at 3.4 per second, so 0.1 s takes 0.34. The impact ring grows with the life
    // already spent (0.34), while the cushion ring shrinks with the life left (0.66).
    f.update(0.1);
    const ZVImpactStyle s;
    EXPECT_NEAR(f.ring(0).life, 1.0 - 0.34, 1e-12);
    EXPECT_NEAR(f.ring(0).scale, s.scale_min + 0.34 * s.scale_grow, 1e-12);
    EXPECT_NEAR(f.ring(1).scale, s.scale_min + 0.66 * s.scale_grow, 1e-12);
    EXPECT_NEAR(f.ring(0).alpha, 0.66 * s.alpha_max, 1e-12);
    // A full second would take 3.4 from the remaining 0.66; life has to stop at 0 and not go
    // negative.
    f.update(1.0);
    EXPECT_DOUBLE_EQ(f.ring(0).life, 0.0);
    EXPECT_FALSE(f.ring(0).visible);
}

TEST(Feedback, ImpactShakesAndColoursByTheStyle) {
    ZVFeedback f;
    ZVImpactStyle s;
    s.shake_mult = 2.0;
    s.accent = ZVColor::rgb(0x000000);
    s.mix = 0.5;
    f.set_impact_style(s);
    f.impact({}, 3.0, ZVColor::rgb(0xffffff)); // power clamped to 1
    // An impact asks for (0.012 + 0.055 * power) * shake_mult. Power 3 counts as 1, giving 0.067 *
    // 2 = 0.134, and the stored amount is the larger of the old and new values.
    EXPECT_NEAR(f.shake_amount, (0.012 + 0.055) * 2.0, 1e-12);
    EXPECT_NEAR(f.ring(0).color.r, 0.5f, 1e-6);
    f.impact({}, 0.0, ZVColor::white()); // a weaker hit never lowers the shake
    EXPECT_NEAR(f.shake_amount, 0.134, 1e-12);
    f.cushion({}, 1.0, ZVColor::rgb(0xffffff));
    // The two impacts took rings 0 and 1, so the cushion is in ring 2. Half of mix 0.5 moves white
    // a quarter of the way to the black accent: 0.75.
    EXPECT_NEAR(f.ring(2).color.r, 0.75f, 1e-6); // half the blend
}

TEST(Feedback, ShakeOffsetsDecayAndStopAtRest) {
    ZVFeedback f;
    f.set_random(constant(0.75)); // 2u - 1 = 0.5
    f.shake_amount = 0.04;
    // The offset uses the amount before it decays: 0.5 * 0.04 = 0.02. The call then lowers the
    // stored amount to 0.01, so calling it twice in a frame would shake less and settle sooner.
    const ZVVec3 o = f.shake_offset(0.1);
    EXPECT_FLOAT_EQ(o.x, 0.02f);
    EXPECT_FLOAT_EQ(o.z, 0.02f);
    EXPECT_NEAR(f.shake_amount, 0.04 - 7.5 * 0.04 * 0.1, 1e-12);
    // An amount this small snaps to exactly 0, hence the exact comparisons below; proportional
    // decay alone would never reach rest.
    f.shake_amount = 0.0005;
    const ZVVec3 rest = f.shake_offset(0.1);
    EXPECT_EQ(rest.x, 0.0f);
    EXPECT_EQ(f.shake_amount, 0.0);
}

TEST(Feedback, TrailKeepsTheNewest22Points) {
    ZVFeedback f;
    // Thirty pushes overflow the 22 places and drop points 0 to 7. Index 0 is then the oldest
    // point kept, 8, and index 21 the newest, 29.
    for (int i = 0; i < 30; ++i) f.push_trail({static_cast<float>(i), 0.0f, 0.0f});
    EXPECT_EQ(f.trail_count(), ZVFeedback::TRAIL_POINTS);
    EXPECT_FLOAT_EQ(f.trail_point(0).x, 8.0f);
    EXPECT_FLOAT_EQ(f.trail_point(21).x, 29.0f);
    f.clear_trail();
    EXPECT_EQ(f.trail_count(), 0);
}

TEST(Feedback, RibbonGeometry) {
    ZVTrailStyle style;
    std::array<ZVFeedback::RibbonPair, 8> out{};
    // Two points draw nothing.
    const std::vector<ZVVec3> two = {{0, 0, 0}, {0, 0, -1}};
    EXPECT_EQ(ZVFeedback::ribbon(two, 0.0, style, out), 0);

    // Along -z (the table's +y): the half-width lies along x, widest at the head.
    const std::vector<ZVVec3> line = {{0, 0.006f, 0}, {0, 0.006f, -0.1f}, {0, 0.006f, -0.2f}};
    // The return value is the number of pairs written to out; entries beyond it are not part of
    // the ribbon.
    ASSERT_EQ(ZVFeedback::ribbon(line, 1.0, style, out), 3);
    // Half-width runs from 0.004 at the tail to 0.032 at the head at heat 1. The points a and b
    // lie on opposite sides of the path, so their distance is twice that.
    const float tail = static_cast<float>(0.004), head = static_cast<float>(0.004 + 0.028);
    EXPECT_NEAR(std::abs(out[0].a.x - out[0].b.x), 2 * tail, 1e-6);
    EXPECT_NEAR(std::abs(out[2].a.x - out[2].b.x), 2 * head, 1e-6);
    EXPECT_FLOAT_EQ(out[1].a.z, -0.1f);
    EXPECT_FLOAT_EQ(out[1].a.y, 0.006f);
    EXPECT_NEAR(out[0].color.a, 0.0f, 1e-6);                     // t = 0: faded out
    EXPECT_NEAR(out[2].color.a, 0.9f, 1e-6);                     // t = 1, heat 1
    EXPECT_NEAR(out[1].color.a, std::pow(0.5, 2.0) * 0.9, 1e-6); // taper 2
    EXPECT_EQ(out[2].color.r, style.hot.r);

    // Points on top of each other: the fallback direction (0, 0, 1) gives a width along x.
    const std::vector<ZVVec3> still = {{0.2f, 0, 0}, {0.2f, 0, 0}, {0.2f, 0, 0}};
    ASSERT_EQ(ZVFeedback::ribbon(still, 0.0, style, out), 3);
    // At heat 0 the head adds only 0.016, and the middle point has t = 0.5: half-width 0.004 +
    // 0.008 = 0.012.
    EXPECT_NEAR(std::abs(out[1].a.x - out[1].b.x), 2 * (0.004 + 0.016 * 0.5), 1e-6);
    EXPECT_FLOAT_EQ(out[1].a.z, out[1].b.z);
}

TEST(Feedback, VibrationsFollowTheirTables) {
    ZVFakePlatform platform;
    platform.record_vibration = true;
    ZVFeedback f(&platform);
    f.impact({}, 1.0, ZVColor::white());
    ASSERT_EQ(platform.rumbles.size(), 1u);
    EXPECT_DOUBLE_EQ(platform.rumbles[0].weak, 0.35);
    EXPECT_DOUBLE_EQ(platform.rumbles[0].strong, 0.75);
    EXPECT_DOUBLE_EQ(platform.rumbles[0].seconds, 0.16);
    // The two impact lengths fit 25 + 30 * power: 55 at power 1 and 31 at power 0.2.
    EXPECT_EQ(platform.vibrations, (std::vector<int>{55}));
    f.impact({}, 0.2, ZVColor::white()); // no rumble at or below 0.25
    EXPECT_EQ(platform.rumbles.size(), 1u);
    EXPECT_EQ(platform.vibrations.back(), 31);
    f.goal_conceded();
    EXPECT_DOUBLE_EQ(platform.rumbles.back().strong, 0.9);
    EXPECT_EQ(platform.vibrations.back(), 180);
    // Outside the scene a pattern plays only its first vibration.
    f.goal_scored();
    EXPECT_EQ(platform.vibrations.back(), 35);
    EXPECT_FALSE(f.pattern_running());

    // Emptied first so that the checks below see just the calls made with vibration off.
    platform.rumbles.clear();
    platform.vibrations.clear();
    f.vibration_enabled = false;
    f.impact({}, 1.0, ZVColor::white());
    f.cushion({}, 1.0, ZVColor::white());
    f.super_fired();
    EXPECT_TRUE(platform.rumbles.empty());
    EXPECT_TRUE(platform.vibrations.empty());
}

TEST(Feedback, PatternsPlayStepByStepAndStopWhenCutOff) {
    ZVFakePlatform platform;
    platform.record_vibration = true;
    ZVScene scene;
    ZVFeedback f(&platform);
    // Attached before the goal, since the later steps of a pattern play only in a scene. The
    // platform and scene are declared before f, so they are destroyed after it.
    f.attach(scene);
    // The numbers alternate on and off times in milliseconds, so vibrations start at 0, 80 and 160
    // ms. The updates add up to 30, 90 and 290 ms.
    f.goal_scored(); // 35, 45, 35, 45, 65
    EXPECT_EQ(platform.vibrations, (std::vector<int>{35}));
    f.update(0.03);
    EXPECT_EQ(platform.vibrations.size(), 1u);
    f.update(0.06); // past 35 + 45 ms: the second vibration
    EXPECT_EQ(platform.vibrations, (std::vector<int>{35, 35}));
    f.update(0.2);
    EXPECT_EQ(platform.vibrations, (std::vector<int>{35, 35, 65}));
    f.update(0.2);
    EXPECT_FALSE(f.pattern_running());

    // A newer vibration cuts the pattern short.
    platform.vibrations.clear();
    f.super_fired();
    f.vibrate(10);
    // Half a second is long enough for any later step to show up if the pattern were still alive.
    f.update(0.5);
    EXPECT_EQ(platform.vibrations, (std::vector<int>{25, 10}));
    // So does switching vibration off.
    platform.vibrations.clear();
    f.super_fired();
    f.vibration_enabled = false;
    f.update(0.5);
    EXPECT_EQ(platform.vibrations, (std::vector<int>{25}));
}

TEST(Feedback, AFrameInTheSceneAllocatesNothing) {
    ZVScene scene;
    ZVFeedback f;
    f.attach(scene);
    // Warm-up outside the count: the trail is filled past its 22 places and one update has run, so
    // first-use allocations do not reach the counter.
    for (int i = 0; i < 30; ++i) f.push_trail({0.01f * i, 0.006f, -0.02f * i});
    f.update(0.016);
    ZVAllocCounter counter;
    for (int i = 0; i < 60; ++i) {
        f.push_trail({0.01f * i, 0.006f, 0.02f * i});
        f.impact({}, 0.5, ZVColor::white());
        f.update(0.016);
        (void)f.shake_offset(0.016);
    }
    EXPECT_EQ(counter.allocations(), 0);
    // The trail strip is looked up as the last node in the scene, so this breaks if attach adds
    // another node after it.
    const ZVMesh& strip = scene.mesh(scene.node(scene.node_count() - 1).mesh);
    EXPECT_EQ(strip.strip_pairs(), ZVFeedback::TRAIL_POINTS);
}

TEST(Feedback, TheClickIsA41MillisecondDecayingBurst) {
    const ZVSample click = ZVFeedback::make_click(constant(1.0)); // noise settles at +1
    // 900 frames at 22050 per second last 40.8 ms.
    ASSERT_EQ(click.frame_count(), 900);
    EXPECT_EQ(click.rate, 22050);
    EXPECT_NEAR(click.frames[0], 0.45 * 26000 / 32768.0, 1e-3);
    // Samples are stored two per frame, so frame n starts at 2 * n. With constant noise, the drop
    // from frame 100 to frame 800 comes from the decay.
    EXPECT_LT(std::abs(click.frames[2 * 800]), std::abs(click.frames[2 * 100]));
    EXPECT_DOUBLE_EQ(ZVFeedback::click_pitch(1.0, 0.5), 0.82 + 0.5 + 0.03);
    EXPECT_DOUBLE_EQ(ZVFeedback::click_volume(0.0), 0.22);
}
