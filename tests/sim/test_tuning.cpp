/*
 * Checks the tuning and side records as arrays of doubles, as named and indexed fields, and as
 * values clamped to their ranges. Loading an array converts and stores values without clamping
 * them; sanitize is a separate call that does so afterwards. Arrays may stop early at a fixed
 * length, which leaves the later fields at their defaults, while shorter ones are refused. The
 * index of a field is its place in the array, so the numbers used here fix that order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sim/zv_side.hpp"
#include "sim/zv_tuning.hpp"

TEST(Tuning, ArrayRoundTripKeepsEveryField) {
    ZVTuning t;
    std::vector<double> v = t.to_array();
    ASSERT_EQ(v.size(), 32u);
    // Every entry gets its own value, so two fields swapped in reading or writing would show.
    // Whole numbers pass through the integer fields unchanged: index 13 reads 14 and index 31
    // reads 32.
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(i) + 1.0;
    ZVTuning u;
    ASSERT_TRUE(u.from_array(v));
    EXPECT_EQ(u.to_array(), v);
    EXPECT_EQ(u.goals_to_win, 14);
    EXPECT_EQ(u.sudden_death_at, 32);
    EXPECT_EQ(u.copy().to_array(), v);
}

TEST(Tuning, NineteenValuesLeaveTheLaterFieldsAtDefaults) {
    std::vector<double> v(19, 0.5);
    ZVTuning t;
    ASSERT_TRUE(t.from_array(v));
    std::vector<double> all = t.to_array();
    std::vector<double> later(all.begin() + 19, all.end());
    // The thirteen defaults for indices 19 to 31.
    std::vector<double> expected = {0.0, 0.985, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0, 1.0, 0};
    EXPECT_EQ(later, expected);
    EXPECT_EQ(t.half_w, 0.5);
}

TEST(Tuning, ShortArraysAreRefusedAndChangeNothing) {
    ZVTuning t;
    // One value below the smallest accepted length of 19. The refusal must come before any field
    // is written.
    EXPECT_FALSE(t.from_array(std::vector<double>(18, 0.5)));
    EXPECT_EQ(t.to_array(), ZVTuning().to_array());
    ZVSide s;
    EXPECT_FALSE(s.from_array(std::vector<double>(5, 0.5)));
    EXPECT_EQ(s.to_array(), ZVSide().to_array());
}

TEST(Tuning, LongerArraysIgnoreTheExtraEntries) {
    std::vector<double> v = ZVTuning().to_array();
    v.push_back(123.0);
    ZVTuning t;
    EXPECT_TRUE(t.from_array(v));
    EXPECT_EQ(t.to_array(), ZVTuning().to_array());
}

TEST(Tuning, IntegerFieldsTruncateTowardZero) {
    std::vector<double> v = ZVTuning().to_array();
    v[13] = 7.9;
    // Truncation gives -3, where rounding down would give -4.
    v[14] = -3.7;
    v[17] = 1e300; // saturates instead of overflowing
    // NaN has no integer value, so the load must turn it into 0 instead of casting it.
    v[29] = std::numeric_limits<double>::quiet_NaN();
    ZVTuning t;
    ASSERT_TRUE(t.from_array(v));
    EXPECT_EQ(t.goals_to_win, 7);
    EXPECT_EQ(t.goal_pause_ticks, -3);
    EXPECT_EQ(t.rally_ramp_hits, INT64_MAX);
    EXPECT_EQ(t.pulse_ticks, 0);
}

TEST(Tuning, SanitizeClampsInOrderEachSeeingTheEarlier) {
    ZVTuning t;
    // Too narrow on purpose. The width is raised to 0.2 first, and the limits for the mallet and
    // the goal mouth are then taken from 0.2, not from 0.1.
    t.half_w = 0.1;
    t.puck_r = 0.05;
    t.mallet_r = 1.0;
    t.goal_half_w = 1.0;
    t.sanitize();
    EXPECT_EQ(t.half_w, 0.2);
    EXPECT_EQ(t.puck_r, 0.05);
    EXPECT_DOUBLE_EQ(t.mallet_r, 0.05);
    EXPECT_DOUBLE_EQ(t.goal_half_w, 0.15);
}

// One field set out of range, or to a value that must pass untouched, with the result expected
// after clamping. The index is the field's place in the array.
struct ClampCase {
    const char* name;
    int index;
    double in;
    double out;
};

// GoogleTest finds this function by its name and uses it to show the case's name instead of its
// raw bytes.
inline void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }

class TuningClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(TuningClamp, FieldLandsInItsRange) {
    const ClampCase& c = GetParam();
    std::vector<double> v = ZVTuning().to_array();
    v[static_cast<size_t>(c.index)] = c.in;
    ZVTuning t;
    // Loading comes first, so an integer field is truncated before it is clamped.
    ASSERT_TRUE(t.from_array(v));
    t.sanitize();
    EXPECT_DOUBLE_EQ(t.to_array()[static_cast<size_t>(c.index)], c.out) << c.name;
}

// All other fields keep their defaults, so a limit that depends on another field is the one for
// the default table. NaN ends up at the lower limit.
INSTANTIATE_TEST_SUITE_P(
    Fields, TuningClamp,
    ::testing::Values(ClampCase{"rally_start above the top", 16, 20.0, 10.5},
                      ClampCase{"goals_to_win", 13, 99.0, 30.0}, ClampCase{"goals_to_win low", 13, 0.0, 1.0},
                      ClampCase{"pause", 14, 0.0, 1.0}, ClampCase{"ramp hits", 17, 500.0, 200.0},
                      ClampCase{"ramp curve", 18, 0.0, 0.25}, ClampCase{"spin force", 19, 50.0, 40.0},
                      ClampCase{"serve spread", 21, 9.0, 1.5}, ClampCase{"pulse gain", 30, 0.5, 1.0},
                      ClampCase{"sudden death", 31, 40.0, 20.0}, ClampCase{"damping", 5, 0.5, 0.9},
                      ClampCase{"NaN restitution", 6, std::numeric_limits<double>::quiet_NaN(), 0.1},
                      ClampCase{"mallet restitution is free", 7, 5.0, 5.0},
                      ClampCase{"strike threshold is free", 12, -5.0, -5.0}));

TEST(Side, FromTuningCopiesTheNineSharedFields) {
    ZVTuning t;
    t.mallet_r = 0.06;
    t.mallet_max_speed = 9.0;
    t.mallet_restitution = 0.8;
    t.strike_boost = 1.5;
    t.strike_threshold = 2.0;
    t.goal_half_w = 0.2;
    t.spin_transfer = 0.3;
    t.charge_boost = 0.4;
    t.charge_gain = 0.5;
    ZVSide s = ZVSide::from_tuning(t);
    std::vector<double> v = s.to_array();
    // Starts from a default side, so indices 6 to 8 and those from 12 on are checked to stay
    // untouched.
    std::vector<double> expected = ZVSide().to_array();
    // The first entry names std::pair so that the type of the list can be deduced; bare braces
    // alone would not compile.
    for (auto [i, x] : {std::pair{0, 0.06},
                        {1, 9.0},
                        {2, 0.8},
                        {3, 1.5},
                        {4, 2.0},
                        {5, 0.2},
                        {9, 0.3},
                        {10, 0.4},
                        {11, 0.5}})
        expected[static_cast<size_t>(i)] = x;
    EXPECT_EQ(v, expected);
    EXPECT_FALSE(s.uses_rules());
}

TEST(Side, TwelveValuesLeaveTheRuleFieldsNeutral) {
    ZVSide s;
    // Twelve values cover the fields up to the charge gain at index 11; the rule fields begin at
    // 12.
    ASSERT_TRUE(s.from_array(std::vector<double>(12, 0.7)));
    EXPECT_EQ(s.charge_gain, 0.7);
    EXPECT_FALSE(s.uses_rules());
    std::vector<double> v = s.to_array();
    std::vector<double> d = ZVSide().to_array();
    EXPECT_EQ(std::vector<double>(v.begin() + 12, v.end()), std::vector<double>(d.begin() + 12, d.end()));
}

TEST(Side, SanitizeUsesTheTableRoomAndLeavesChargeFieldsAlone) {
    ZVTuning t;
    t.half_w = 0.2;
    t.puck_r = 0.05;
    ZVSide s;
    // A value of 100 everywhere brings out each upper limit, and a field still at 100 afterwards
    // has none that low. The limits 0.05 and 0.15 come from the narrow table above.
    std::vector<double> v(29, 100.0);
    ASSERT_TRUE(s.from_array(v));
    s.sanitize(t);
    std::vector<double> expected = {0.05,  40.0,  1.0, 4.0,   100.0, 0.15,  3.0,   1.8, 2.5,  100.0,
                                    100.0, 100.0, 1.5, 6.0,   1.0,   3.0,   2.0,   1.5, 1.5,  3.0,
                                    3.0,   3.0,   1.0, 100.0, 0.3,   100.0, 100.0, 0.3, 100.0};
    std::vector<double> got = s.to_array();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_DOUBLE_EQ(got[i], expected[i]) << ZVSide::field_name(int(i));
    // This field has a lower limit only: 100 passed through above, but 0 is raised to 0.1.
    s.strike_threshold = 0.0;
    s.sanitize(t);
    EXPECT_EQ(s.strike_threshold, 0.1);
}

TEST(Tuning, FieldListNamesEachIndexAndMarksTheIntegerFields) {
    std::vector<int> integers;
    for (int i = 0; i < ZVTuning::ARRAY_SIZE; ++i) {
        EXPECT_EQ(ZVTuning::field_index(ZVTuning::field_name(i)), i);
        if (ZVTuning::is_integer_field(i)) integers.push_back(i);
    }
    EXPECT_EQ(integers, (std::vector<int>{13, 14, 17, 29, 31}));
    for (int i = 0; i < ZVSide::ARRAY_SIZE; ++i) EXPECT_EQ(ZVSide::field_index(ZVSide::field_name(i)), i);
    // The indices just outside both ends must give neutral answers instead of reading past the
    // fields.
    for (int bad : {-1, ZVTuning::ARRAY_SIZE}) {
        EXPECT_STREQ(ZVTuning::field_name(bad), "");
        EXPECT_FALSE(ZVTuning::is_integer_field(bad));
        EXPECT_EQ(ZVTuning().get(bad), 0.0);
    }
    EXPECT_EQ(ZVTuning::field_index("nope"), -1);
    EXPECT_EQ(ZVSide::field_index("nope"), -1);
}

TEST(Tuning, SetRoundsIntegerFieldsHalvesAwayFromZero) {
    ZVTuning t;
    // Setting one field rounds, unlike loading an array, which truncates: 2.5 becomes 3 here but
    // would load as 2.
    for (auto [in, out] : {std::pair{2.5, 3}, {-2.5, -3}, {2.49, 2}, {7.0, 7}}) {
        t.set(13, in);
        EXPECT_EQ(t.goals_to_win, out) << in;
        EXPECT_EQ(t.get(13), double(out));
    }
    t.set(15, 2.25);
    EXPECT_EQ(t.serve_speed, 2.25);
    const std::vector<double> before = t.to_array();
    // An index past the end is ignored and changes no field.
    t.set(ZVTuning::ARRAY_SIZE, 1.0);
    EXPECT_EQ(t.to_array(), before);
}

TEST(Side, EveryRuleFieldAndNoOtherSwitchesTheRulesOn) {
    for (int i = 0; i < ZVSide::ARRAY_SIZE; ++i) {
        ZVSide s;
        // Each field is moved off its default alone in a new side, so one rule field must be
        // enough to switch the rules on. A new rule field belongs at index 12 or later for this to
        // hold.
        s.set(i, s.get(i) + 0.25);
        EXPECT_EQ(s.uses_rules(), i >= 12) << ZVSide::field_name(i);
    }
}
