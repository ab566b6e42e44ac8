// The bus effects: the biquad's response to tones on either side of its cutoff,
// the limiter's ceiling under a loud mix.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "audio/zv_biquad.hpp"
#include "audio/zv_limiter.hpp"
#include "audio/zv_mix_bus.hpp"

namespace {

std::vector<float> tone(double hz, int frames, float amplitude = 0.5f) {
    std::vector<float> out(2 * static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const float v = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / 48000.0));
        out[2 * i] = out[2 * i + 1] = v;
    }
    return out;
}

// RMS of the left channel over the second half (the filter has settled).
double rms_db(const std::vector<float>& frames) {
    const size_t n = frames.size() / 2;
    double sum = 0.0;
    for (size_t i = n / 2; i < n; ++i) sum += static_cast<double>(frames[2 * i]) * frames[2 * i];
    return 10.0 * std::log10(sum / static_cast<double>(n - n / 2));
}

struct FilterCase {
    ZVFilterKind kind;
    double cutoff;
    double tone;
    double expected_db; // the digital Butterworth response at the tone
    double tolerance_db;
};

class BiquadResponse : public testing::TestWithParam<FilterCase> {};

TEST_P(BiquadResponse, AttenuatesByTheExpectedAmount) {
    const FilterCase& c = GetParam();
    ZVBiquad filter(c.kind, c.cutoff);
    std::vector<float> in = tone(c.tone, 48000);
    std::vector<float> out = in;
    // In uneven pieces, as a device asks for them.
    for (int at = 0, n = 1; at < 48000; at += n, n = n * 3 % 997 + 1)
        filter.process(out.data() + 2 * at, std::min(n, 48000 - at));
    EXPECT_NEAR(rms_db(out) - rms_db(in), c.expected_db, c.tolerance_db);
}

INSTANTIATE_TEST_SUITE_P(
    Tones, BiquadResponse,
    testing::Values(FilterCase{ZVFilterKind::LOW_PASS, 1000, 4000, -24.5,
                               1.0}, // two octaves above: -12 dB/octave
                    FilterCase{ZVFilterKind::LOW_PASS, 1000, 1000, -3.0, 0.2},  // at the cutoff
                    FilterCase{ZVFilterKind::LOW_PASS, 1000, 200, 0.0, 0.1},    // below: passes
                    FilterCase{ZVFilterKind::LOW_PASS, 240, 2000, -36.8, 1.5},  // the goal's muffle
                    FilterCase{ZVFilterKind::LOW_PASS, 16000, 1000, 0.0, 0.1},  // the open music bus
                    FilterCase{ZVFilterKind::HIGH_PASS, 1000, 250, -24.1, 1.0}, // two octaves below
                    FilterCase{ZVFilterKind::HIGH_PASS, 90, 1000, 0.0, 0.1},    // small speakers' floor
                    FilterCase{ZVFilterKind::HIGH_PASS, 90, 30, -19.1, 1.0}));

TEST(Biquad, RecomputesOnlyWhenAParameterChanges) {
    ZVBiquad filter(ZVFilterKind::LOW_PASS, 16000);
    const int first = filter.recomputations();
    for (int i = 0; i < 100; ++i) filter.set_cutoff(16000);
    EXPECT_EQ(filter.recomputations(), first);
    filter.set_cutoff(520);
    filter.set_cutoff(520);
    EXPECT_EQ(filter.recomputations(), first + 1);
    filter.set(ZVFilterKind::HIGH_PASS, 520);
    EXPECT_EQ(filter.recomputations(), first + 2);
}

TEST(Limiter, NothingLeavesAboveTheCeiling) {
    ZVLimiter limiter(-0.6);
    const float ceiling = static_cast<float>(std::pow(10.0, -0.6 / 20.0));
    // A quiet passage, a burst at +18 dB, then quiet again.
    std::vector<float> frames = tone(300, 4800, 0.2f);
    std::vector<float> loud = tone(300, 4800, 8.0f);
    frames.insert(frames.end(), loud.begin(), loud.end());
    std::vector<float> after = tone(300, 48000, 0.2f);
    frames.insert(frames.end(), after.begin(), after.end());
    limiter.process(frames.data(), static_cast<int>(frames.size() / 2));
    float peak = 0.0f;
    for (float v : frames) peak = std::max(peak, std::abs(v));
    EXPECT_LE(peak, ceiling);
    // The quiet passage before the burst is untouched, and the gain recovers after it.
    EXPECT_NEAR(rms_db(std::vector<float>(frames.begin(), frames.begin() + 2 * 4800)),
                rms_db(tone(300, 4800, 0.2f)), 0.01);
    EXPECT_GT(limiter.gain(), 0.99);
}

TEST(MixBus, AnEffectOfTheSameKindIsRetunedNotAdded) {
    ZVMixBus bus;
    EXPECT_EQ(bus.set_effect(ZVEffectKind::LOW_PASS, 16000), 0);
    EXPECT_EQ(bus.set_effect(ZVEffectKind::HIGH_PASS, 24), 1);
    EXPECT_EQ(bus.set_effect(ZVEffectKind::LOW_PASS, 520), 0);
    EXPECT_EQ(bus.effect_count(), 2);
    EXPECT_DOUBLE_EQ(bus.effect(ZVEffectKind::LOW_PASS)->filter.cutoff(), 520);
    EXPECT_EQ(bus.set_effect(ZVEffectKind::GAIN, -7), 2);
    EXPECT_EQ(bus.set_effect(ZVEffectKind::LIMITER, -0.6), 3);
    EXPECT_EQ(bus.effect_count(), ZVMixBus::MAX_EFFECTS);
    EXPECT_EQ(bus.set_effect(ZVEffectKind::GAIN, 0), 2);
}

} // namespace
