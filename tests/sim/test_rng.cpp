/*
 * Pins the deterministic generator: how a 64-bit seed becomes the state, which words follow, and
 * how floats and ranges are made from them. Expected values are fixed numbers or come from a
 * second generator with the same seed, so an extra or missing draw shows up as a difference in
 * state.
 */
#include <gtest/gtest.h>

#include "sim/zv_rng.hpp"

struct SeedCase {
    int64_t seed;
    int64_t state;
};

inline void PrintTo(const SeedCase& c, std::ostream* os) { *os << "seed " << c.seed; }

class RngSeed : public ::testing::TestWithParam<SeedCase> {};

TEST_P(RngSeed, StartsFromTheLowWordOrTheGoldenWord) {
    ZVRng r(GetParam().seed);
    EXPECT_EQ(r.state, GetParam().state);
}

// The low 32 bits become the state: 0x1234567800000005 gives 5 and -1 gives 0xFFFFFFFF. Both 0 and
// 4294967296 have a zero low word, which is replaced by 0x9E3779B9.
INSTANTIATE_TEST_SUITE_P(Seeds, RngSeed,
                         ::testing::Values(SeedCase{0, 0x9E3779B9LL}, SeedCase{4294967296LL, 0x9E3779B9LL},
                                           SeedCase{-1, 0xFFFFFFFFLL}, SeedCase{1, 1},
                                           SeedCase{0x1234567800000005LL, 5}));

TEST(Rng, FirstWordsOfSeedOne) {
    ZVRng r(1);
    EXPECT_EQ(r.next(), 270369);
    EXPECT_EQ(r.next(), 67634689);
    EXPECT_EQ(r.next(), 2647435461LL);
}

TEST(Rng, WordsStayInTheirRangeAndFloatsInTheOpenInterval) {
    ZVRng r(0xFFFFFFFFLL);
    for (int i = 0; i < 100000; ++i) {
        int64_t w = r.next();
        ASSERT_GE(w, 1);
        ASSERT_LE(w, ZVRng::MASK);
    }
    for (int i = 0; i < 1000; ++i) {
        double f = r.next_float();
        ASSERT_GT(f, 0.0);
        ASSERT_LT(f, 1.0);
    }
}

// A range whose end is not above its start returns the start and must leave the state alone, or
// later draws would shift.
TEST(Rng, EmptyOrSingleRangesDrawNothing) {
    for (auto [from, to] : {std::pair<int64_t, int64_t>{5, 5}, {5, 2}}) {
        ZVRng r(42);
        int64_t before = r.state;
        EXPECT_EQ(r.next_range(from, to), 5);
        EXPECT_EQ(r.state, before);
    }
}

TEST(Rng, RangeIsFromPlusRemainderOfTheNextWord) {
    ZVRng a(99), b(99);
    for (int i = 0; i < 200; ++i) {
        int64_t bit = a.next_range(0, 1);
        EXPECT_EQ(bit, b.next() % 2);
        int64_t die = a.next_range(-3, 3);
        EXPECT_EQ(die, -3 + b.next() % 7);
    }
}

TEST(Rng, CloneYieldsTheSameSequenceIndependently) {
    ZVRng a(2026);
    a.next();
    ZVRng c = a.clone();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.next(), c.next());
    c.next();
    EXPECT_NE(a.state, c.state);
}

// Counts of zero or less return the value unchanged, and 64 gives 0, a shift C++ itself leaves
// undefined. Shifting -1 by 60 leaves four one bits, 15.
TEST(Rng, LogicalShiftRight) {
    EXPECT_EQ(ZVRng::lsr(-1, 0), -1);
    EXPECT_EQ(ZVRng::lsr(-1, -4), -1);
    EXPECT_EQ(ZVRng::lsr(-1, 60), 15);
    EXPECT_EQ(ZVRng::lsr(-1, 1), INT64_MAX);
    EXPECT_EQ(ZVRng::lsr(0xF0, 4), 0xF);
    EXPECT_EQ(ZVRng::lsr(-1, 64), 0);
}
