// The whole mixer through its render function: the master's ceiling under a
// loud mix, mute and solo, the reports, and no allocation while rendering.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "audio/zv_mixer.hpp"
#include "support/zv_alloc_counter.hpp"

namespace {

// Integer division gives half-periods of equal length: with period 100, 50 frames at -amplitude,
// then 50 at +amplitude. A period below 2 would divide by zero.
ZVSample square(int frames, float amplitude, int period = 100) {
    ZVSample s;
    s.frames.resize(2 * static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s.frames[2 * i] = s.frames[2 * i + 1] = (i / (period / 2)) % 2 ? amplitude : -amplitude;
    return s;
}

ZVSample sine(int frames, float amplitude, double hz = 440.0) {
    ZVSample s;
    s.frames.resize(2 * static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s.frames[2 * i] = s.frames[2 * i + 1] =
            amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / 48000.0));
    return s;
}

// The largest magnitude over both channels, 0 for an empty buffer.
float peak(const std::vector<float>& v) {
    float p = 0.0f;
    for (float x : v) p = std::max(p, std::abs(x));
    return p;
}

TEST(Mixer, TheMasterNeverExceedsItsCeiling) {
    // Decibels to a linear factor: -6 dB gives about 0.5, 0 dB gives 1.
    const float ceiling = static_cast<float>(std::pow(10.0, ZVMixer::OUTPUT_CEILING_DB / 20.0));
    // As linear gains these are 1, about 4 and about 16, applied to squares that are already at
    // full scale.
    for (const double bus_db : {0.0, 12.0, 24.0}) {
        ZVMixer mixer;
        ZVSample loud = square(48000, 1.0f);
        for (ZVBusId b : {ZVBusId::MUSIC, ZVBusId::EFFECTS, ZVBusId::VOICE}) mixer.set_bus_volume(b, bus_db);
        // Each effect gets a slightly different pitch, so the squares drift against each other and
        // the limiter meets a changing sum, not one scaled wave.
        for (int i = 0; i < ZVMixer::CHANNELS; ++i) mixer.play_effect(&loud, 0.0, 1.0 + 0.01 * i);
        mixer.say(std::make_shared<ZVSample>(loud), 1, false, 1.0);
        ZVSample layer = square(48000, 1.0f, 60);
        mixer.set_music(
            std::make_shared<ZVMusicTrack>(ZVMusicTrack{.layers = {&layer, &layer}, .enter = {0.0, 0.0}}),
            1.0);
        std::vector<float> out(2 * 24000);
        mixer.render(out.data(), 24000);
        EXPECT_LE(peak(out), ceiling) << "buses at " << bus_db << " dB";
        // The lower bound matters as much as the ceiling: a silent or heavily ducked output would
        // satisfy the first check alone.
        EXPECT_GT(peak(out), 0.9f * ceiling);
        // The effects bus goes above 1 while the master stays under the ceiling, so the limiting
        // happens after the buses are summed.
        EXPECT_GT(mixer.bus_peak(ZVBusId::EFFECTS), 1.0f);
        EXPECT_LE(mixer.bus_peak(ZVBusId::MASTER), ceiling);
        EXPECT_EQ(mixer.effects_playing(), ZVMixer::CHANNELS);
        // The mixer was given raw pointers to loud and layer, which are declared after it and so
        // destroyed before it. Sound is stopped while they still exist.
        mixer.silence();
    }
}

TEST(Mixer, MuteAndSoloChooseWhatReachesTheMaster) {
    ZVSample effect = sine(48000, 0.1f);
    ZVSample layer = sine(48000, 0.2f);
    struct Case {
        bool mute_effects, solo_music, mute_master;
        float expected_peak; // the same tone on both: amplitudes add
    };
    // Effect and layer are the same 440 Hz tone in phase, so 0.1 + 0.2 peaks at 0.3. Muting the
    // effects or soloing the music both leave 0.2, and a muted master leaves nothing.
    for (const Case c : {Case{false, false, false, 0.3f}, Case{true, false, false, 0.2f},
                         Case{false, true, false, 0.2f}, Case{false, false, true, 0.0f}}) {
        ZVMixer mixer;
        mixer.set_bus_muted(ZVBusId::EFFECTS, c.mute_effects);
        mixer.set_bus_solo(ZVBusId::MUSIC, c.solo_music);
        mixer.set_bus_muted(ZVBusId::MASTER, c.mute_master);
        mixer.play_effect(&effect, 0.0, 1.0);
        mixer.set_music(std::make_shared<ZVMusicTrack>(ZVMusicTrack{.layers = {&layer}, .enter = {0.0}}),
                        1.0);
        std::vector<float> out(2 * 4800);
        mixer.render(out.data(), 4800);
        EXPECT_NEAR(peak(out), c.expected_peak, 0.03f) << c.mute_effects << c.solo_music << c.mute_master;
    }
}

// The probe's path past the buses: heard on the master with every bus silent,
// even with the effects muted; a new sample replaces the last.
TEST(Mixer, ASamplePutOnTheMasterPassesNoBus) {
    ZVMixer mixer;
    mixer.set_bus_muted(ZVBusId::EFFECTS, true);
    // A null sample and one without frames are both refused, with false.
    EXPECT_FALSE(mixer.play_on_master(nullptr));
    EXPECT_FALSE(mixer.play_on_master(std::make_shared<ZVSample>()));
    EXPECT_TRUE(mixer.play_on_master(std::make_shared<ZVSample>(sine(4800, 0.1f))));
    // Sent before any render, so the first sample is never heard. If both played, the peak would
    // rise well above 0.125.
    EXPECT_TRUE(mixer.play_on_master(std::make_shared<ZVSample>(sine(48000, 0.25f)), -6.0));
    std::vector<float> out(2 * 2400);
    mixer.render(out.data(), 2400);
    mixer.collect();
    EXPECT_NEAR(peak(out), 0.25f * 0.5f, 0.01f); // the second one, 6 dB down
    EXPECT_NEAR(mixer.bus_peak(ZVBusId::MASTER), 0.125f, 0.01f);
    for (ZVBusId b : {ZVBusId::MUSIC, ZVBusId::EFFECTS, ZVBusId::VOICE}) EXPECT_EQ(mixer.bus_peak(b), 0.0f);
    // This path skips the buses but not the master's own mute.
    mixer.set_bus_muted(ZVBusId::MASTER, true);
    mixer.render(out.data(), 2400);
    EXPECT_EQ(peak(out), 0.0f);
    // Stopped, it is silent before its end.
    mixer.set_bus_muted(ZVBusId::MASTER, false);
    // Only 4800 of the sample's 48000 frames have been rendered and the master is audible again,
    // so the silence below can only come from the stop.
    mixer.stop_on_master();
    mixer.render(out.data(), 2400);
    EXPECT_EQ(peak(out), 0.0f);
}

TEST(Mixer, SmallSpeakersRaiseBothFloors) {
    // A 50 Hz tone passes the normal floors and loses most of itself to the small ones.
    ZVSample low = sine(48000, 0.5f, 50.0);
    float peaks[2];
    for (const bool small : {false, true}) {
        ZVMixer mixer;
        mixer.set_small_speakers(small);
        mixer.play_effect(&low, 0.0, 1.0);
        std::vector<float> out(2 * 24000);
        mixer.render(out.data(), 24000);
        // The offset counts floats, so it skips 12000 frames, a quarter of a second, and the peak
        // is taken once the filters have settled. The bool serves as index: 0 for normal, 1 for
        // small.
        peaks[small] = peak(std::vector<float>(out.begin() + 24000, out.end()));
    }
    EXPECT_NEAR(peaks[0], 0.5f, 0.03f);
    EXPECT_NEAR(peaks[1], 0.5f * 0.454f, 0.01f); // a 70 Hz high-pass at 50 Hz: -6.9 dB
}

TEST(Mixer, ReportsTheBuses) {
    ZVMixer mixer;
    mixer.set_bus_volume(ZVBusId::MUSIC, -6.0);
    mixer.set_bus_muted(ZVBusId::VOICE, true);
    mixer.set_bus_solo(ZVBusId::EFFECTS, true);
    // This report knows only volume and mute: the music reads as active although the solo on the
    // effects keeps it from being heard. The routing report below adds that mark, and a bus can
    // carry both, as the voice does.
    const std::vector<std::string> expected = {"master   +0.0 dB, actif", "musique  -6.0 dB, actif",
                                               "effets   +0.0 dB, actif", "voix     +0.0 dB, coupé"};
    EXPECT_EQ(mixer.bus_report(), expected);
    const std::vector<std::string> routing = {"  bus 0  Master   → sortie   +0.0 dB  SOLO AILLEURS",
                                              "  bus 1  Musique  → Master   -6.0 dB  SOLO AILLEURS",
                                              "  bus 2  Effets   → Master   +0.0 dB",
                                              "  bus 3  Voix     → Master   +0.0 dB  COUPÉE  SOLO AILLEURS"};
    EXPECT_EQ(mixer.routing_report(), routing);
}

TEST(Mixer, RenderingAllocatesNothing) {
    ZVMixer mixer;
    ZVSample effect = square(4800, 0.2f);
    ZVSample layer = square(96000, 0.1f);
    auto line = std::make_shared<ZVSample>(square(9600, 0.2f));
    auto track = std::make_shared<ZVMusicTrack>(
        ZVMusicTrack{.layers = {&layer, &layer, &layer}, .enter = {0.0, 0.3, 0.6}});
    mixer.set_music(track, 0.2);
    std::vector<float> out(2 * 1024);
    // A first render lets the mixer take up the track before anything is counted.
    mixer.render(out.data(), 1024);
    for (int round = 0; round < 20; ++round) {
        // Commands queued on this side; the counter watches only the render.
        for (int i = 0; i < 3; ++i) mixer.play_effect(&effect, -3.0, 1.1);
        // Five rounds render 6785 frames and the line has 9600, so it is still being spoken when
        // the next request comes. Urgent is what lets the same priority cut in, so replacing a
        // voice is measured too.
        if (round % 5 == 0) mixer.say(line, 2, true, 1.0);
        mixer.set_intensity(round / 20.0);
        // The cutoff differs in every round, from 520 up to 13820 Hz, so each counted render
        // follows a retuning of the filter.
        mixer.set_effect(ZVBusId::MUSIC, ZVEffectKind::LOW_PASS, 520.0 + 700.0 * round);
        mixer.set_effect(ZVBusId::MUSIC, ZVEffectKind::GAIN, -7.0 * (round % 3) / 2.0);
        // The track is replaced while it plays, so the swap also falls under the counter.
        if (round == 10) mixer.set_music(track, 0.5);
        ZVAllocCounter counter;
        mixer.render(out.data(), 1024);
        // A second, shorter block checks that a change of block size does not allocate either.
        mixer.render(out.data(), 333);
        EXPECT_EQ(counter.allocations(), 0) << "round " << round;
    }
    mixer.collect();
}

} // namespace
