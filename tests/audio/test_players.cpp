// Players: pitch, the channel pool's stealing, the voice's priorities, the
// music layers' gains and their lock-step, the beat.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/zv_mixer.hpp"
#include "audio/zv_music_layers.hpp"
#include "audio/zv_sample_player.hpp"

namespace {

// A sample whose left channel counts up from 0 to 1 over its frames, right silent.
ZVSample ramp(int frames, int rate = 48000, bool right = false) {
    ZVSample s;
    s.rate = rate;
    s.frames.resize(2 * static_cast<size_t>(frames));
    // The last frame is (frames - 1) / frames, just short of 1. The cast comes before the
    // division; in integers every value would be 0.
    for (int i = 0; i < frames; ++i) s.frames[2 * i + (right ? 1 : 0)] = static_cast<float>(i) / frames;
    return s;
}

// The same value on both channels and in every frame, so reading between frames does not change
// it.
ZVSample constant(int frames, float value = 0.25f) {
    ZVSample s;
    s.frames.assign(2 * static_cast<size_t>(frames), value);
    return s;
}

TEST(SamplePlayer, PitchAndRateSetTheReadSpeed) {
    struct Case {
        int rate;
        double pitch;
        int expected_frames; // output frames until the sample ends
    };
    // The length is 4800 × 48000 / rate / pitch. At 24 kHz each source frame lasts two output
    // frames, giving 9600; at 96 kHz and pitch 0.5 the two factors cancel, giving 4800.
    for (const Case c :
         {Case{48000, 1.0, 4800}, Case{48000, 2.0, 2400}, Case{24000, 1.0, 9600}, Case{96000, 0.5, 4800}}) {
        ZVSample s = constant(4800);
        s.rate = c.rate;
        ZVSamplePlayer p;
        p.start(&s, 0.0, c.pitch);
        std::vector<float> out(2 * 20000, 0.0f);
        // The block is longer than the longest case, so elapsed must stop where the sample ends
        // and not at the end of the block.
        p.mix(out.data(), 20000);
        EXPECT_FALSE(p.playing());
        EXPECT_EQ(p.elapsed(), c.expected_frames) << c.rate << " Hz, pitch " << c.pitch;
    }
}

TEST(SamplePlayer, InterpolatesBetweenFrames) {
    ZVSample s = ramp(100);
    ZVSamplePlayer p;
    // At half speed output frame 3 reads position 1.5, midway between 0.01 and 0.02.
    p.start(&s, 0.0, 0.5);
    std::vector<float> out(2 * 8, 0.0f);
    p.mix(out.data(), 8);
    EXPECT_FLOAT_EQ(out[2 * 3], 0.015f); // frame 1.5 of the ramp
}

TEST(ChannelPool, TakesAnIdleChannelElseTheOldestSound) {
    ZVChannelPool pool;
    ZVSample long_sound = constant(48000);
    ZVSample short_sound = constant(5);
    std::vector<float> scratch(2 * 100);
    // Twelve sounds started 10 frames apart: channel 0 is the furthest in.
    for (int i = 0; i < ZVChannelPool::CHANNELS; ++i) {
        const int c = pool.take();
        EXPECT_EQ(c, i);
        // Channel 11's sound has 5 frames and is over within its first 10-frame mix, which leaves
        // one idle channel.
        pool.channel(c).start(i == 11 ? &short_sound : &long_sound, 0.0, 1.0);
        pool.mix(scratch.data(), 10);
    }
    // The last, short sound has ended: its idle channel comes before the oldest.
    EXPECT_EQ(pool.playing(), ZVChannelPool::CHANNELS - 1);
    EXPECT_EQ(pool.take(), 11);
    pool.channel(11).start(&long_sound, 0.0, 1.0);
    // Now all play: the thirteenth sound cuts the oldest one, then the next oldest.
    EXPECT_EQ(pool.take(), 0);
    // Restarting channel 0 puts it back at its beginning. Channel 1, 110 frames in, is then the
    // furthest along and the next to be taken.
    pool.channel(0).start(&long_sound, 0.0, 1.0);
    EXPECT_EQ(pool.take(), 1);
}

TEST(Voice, SpeaksOverOnlyWhenUrgentIdleOrStrictlyHigher) {
    struct Case {
        bool speaking;
        int current, next;
        bool urgent, expected;
    };
    // Idle accepts any line. While speaking, 3 over 3 is refused and 4 over 3 accepted; urgent
    // ignores the order, so even 1 cuts off 9.
    for (const Case c :
         {Case{false, 0, 1, false, true}, Case{true, 3, 3, false, false}, Case{true, 3, 4, false, true},
          Case{true, 5, 2, false, false}, Case{true, 9, 1, true, true}, Case{true, 6, 6, true, true}})
        EXPECT_EQ(ZVMixer::speaks_over(c.speaking, c.current, c.next, c.urgent), c.expected)
            << c.speaking << " " << c.current << " -> " << c.next << (c.urgent ? " urgent" : "");
}

TEST(Voice, AnEqualPriorityWaitsUntilTheLineEnds) {
    ZVMixer mixer;
    auto line = std::make_shared<ZVSample>(constant(4800));
    // The request counts at once on the calling side, without waiting for a render.
    ASSERT_TRUE(mixer.say(line, 3, false, 1.0));
    // Before the mixer has even heard the first line, the second is refused.
    EXPECT_FALSE(mixer.say(line, 3, false, 1.0));
    std::vector<float> out(2 * 2400);
    mixer.render(out.data(), 2400);
    EXPECT_TRUE(mixer.speaking());
    EXPECT_EQ(mixer.voice_priority(), 3);
    EXPECT_FALSE(mixer.say(line, 2, false, 1.0));
    EXPECT_TRUE(mixer.say(line, 3, true, 1.0)); // urgent cuts in
    // The urgent line started afresh at frame 2400. The first one would be over after this block,
    // so still speaking proves that it was replaced; the block after this one finishes the new
    // line.
    mixer.render(out.data(), 2400);
    EXPECT_TRUE(mixer.speaking());
    mixer.render(out.data(), 2400);
    EXPECT_FALSE(mixer.speaking());
    // The priority falls back to 0 with the end of the line, so a request of priority 1 is
    // accepted again.
    EXPECT_EQ(mixer.voice_priority(), 0);
    EXPECT_TRUE(mixer.say(line, 1, false, 1.0));
    // Takes effect for the caller at once, with no render in between.
    mixer.silence();
    EXPECT_FALSE(mixer.speaking());
}

TEST(MusicLayers, GainsAtTheirThresholds) {
    struct Case {
        double intensity, enter, expected;
    };
    // A layer is fully open once the intensity reaches its threshold, equality included. With a
    // gap of 0.15 (0.45 against 0.6) it plays at 0.4; with 0.25 or more it stays at 0.0008, about
    // -62 dB, and not at zero.
    for (const Case c :
         {Case{0.0, 0.0, 1.0}, Case{0.0, 0.3, 0.0008}, Case{0.0, 0.6, 0.0008}, Case{0.45, 0.3, 1.0},
          Case{0.45, 0.6, 0.4}, Case{0.6, 0.6, 1.0}, Case{0.35, 0.6, 0.0008}, Case{1.0, 1.0, 1.0}})
        EXPECT_NEAR(ZVMusicLayers::layer_gain(c.intensity, c.enter), c.expected, 1e-12)
            << "intensity " << c.intensity << ", enter " << c.enter;
    EXPECT_NEAR(20.0 * std::log10(ZVMusicLayers::layer_gain(0.45, 0.6)), -7.96, 0.01);
}

TEST(MusicLayers, LayersOfDifferentRatesStayInPhase) {
    // The same 1000-frame ramp: at 48 kHz on the left, at 24 kHz (500 frames) on the right.
    ZVSample a = ramp(1000);
    ZVSample b = ramp(500, 24000, true);
    ZVMusicTrack track{.layers = {&a, &b}, .enter = {0.0, 0.0}, .bpm = 120};
    ZVMusicLayers music;
    music.start(&track, 1.0);
    int64_t at = 0;
    double worst = 0.0;
    // Block sizes run 1, 8, 57, 400, 256 and so on, never above 509, so the loop point falls at
    // varying places inside a block.
    for (int n = 1; at < 20000; n = n * 7 % 509 + 1) {
        std::vector<float> out(2 * static_cast<size_t>(n), 0.0f);
        music.mix(out.data(), n);
        for (int i = 0; i < n; ++i, ++at) {
            const int64_t in_loop = at % 1000;
            EXPECT_FLOAT_EQ(out[2 * i], static_cast<float>(in_loop) / 1000) << "frame " << at;
            // At frame 999 the 24 kHz ramp is read at 499.5, past its last frame, where it has no
            // next value to match the longer ramp. The comparison stops short of that edge.
            if (in_loop < 998) worst = std::max(worst, std::abs(double(out[2 * i]) - out[2 * i + 1]));
        }
    }
    // The position counts every frame played and does not wrap with the 1000-frame loop.
    EXPECT_EQ(music.position(), at);
    EXPECT_LT(worst, 1e-4);
}

TEST(MusicLayers, IntensityRampsTheGainsWithinOneBlock) {
    ZVSample a = constant(4800, 1.0f), b = constant(4800, 1.0f);
    ZVMusicTrack track{.layers = {&a, &b}, .enter = {0.0, 0.6}, .bpm = 160};
    ZVMusicLayers music;
    music.start(&track, 0.0);
    EXPECT_FLOAT_EQ(music.gain(1), 0.0008f);
    // Both layers hold a constant 1, so the output is the sum of the gains: about 1 before the
    // change and 2 after it. A gain that jumped would give 2 on the first frame and be heard as a
    // click.
    music.set_intensity(0.6);
    std::vector<float> out(2 * 64, 0.0f);
    music.mix(out.data(), 64);
    EXPECT_FLOAT_EQ(out[2 * 63], 2.0f); // fully open at the end of the block
    EXPECT_LT(out[0], 1.1f);            // and barely open at its start
}

TEST(MusicLayers, AnUnplayableTrackPlaysNothing) {
    ZVSample a = constant(100);
    // Two layers but one threshold: the lists must be equally long. The player stays stopped on
    // such a track, while the mixer refuses it with false, as it does a track without layers.
    ZVMusicTrack no_thresholds{.layers = {&a, &a}, .enter = {0.0}};
    ZVMusicLayers music;
    music.start(&no_thresholds, 0.0);
    EXPECT_FALSE(music.playing());
    ZVMixer mixer;
    EXPECT_FALSE(mixer.set_music(std::make_shared<ZVMusicTrack>(no_thresholds), 0.0));
    EXPECT_FALSE(mixer.set_music(std::make_shared<ZVMusicTrack>(), 0.0));
}

TEST(Beat, PhaseAndPulseFollowTheTempo) {
    struct Case {
        double seconds, bpm, phase;
    };
    // At 160 bpm a beat lasts 0.375 s, so 0.1875 s is half of one, and seven whole beats plus
    // 0.09375 s is a quarter. A zero or negative tempo gives phase 0.
    for (const Case c : {Case{0.0, 160, 0.0}, Case{0.1875, 160, 0.5}, Case{0.375 * 7 + 0.09375, 160, 0.25},
                         Case{1.0, 120, 0.0}, Case{0.3, 0, 0.0}, Case{0.3, -10, 0.0}})
        EXPECT_NEAR(ZVMusicLayers::beat_phase(c.seconds, c.bpm), c.phase, 1e-9)
            << c.seconds << " s at " << c.bpm;
    EXPECT_DOUBLE_EQ(ZVMusicLayers::beat_pulse(0.0, 1.0), 1.0);
    // The pulse decays exponentially through the beat and scales with the second argument: half of
    // exp(-2.25), about 0.053, at mid-beat.
    EXPECT_NEAR(ZVMusicLayers::beat_pulse(0.5, 0.5), 0.5 * std::exp(-2.25), 1e-12);
}

TEST(Beat, TheMixerCountsTheMusicsOwnFrames) {
    ZVMixer mixer;
    EXPECT_EQ(mixer.beat_phase(), 0.0);
    ZVSample a = constant(48000);
    ASSERT_TRUE(mixer.set_music(
        std::make_shared<ZVMusicTrack>(ZVMusicTrack{.layers = {&a}, .enter = {0.0}, .bpm = 160}), 1.0));
    std::vector<float> out(2 * 9000);
    mixer.render(out.data(), 9000); // 0.1875 s: half a beat at 160 bpm
    EXPECT_TRUE(mixer.music_playing());
    EXPECT_NEAR(mixer.beat_phase(), 0.5, 1e-9);
    EXPECT_NEAR(mixer.beat_pulse(1.0), std::exp(-2.25), 1e-9);
    mixer.stop_music();
    mixer.render(out.data(), 16);
    EXPECT_FALSE(mixer.music_playing());
    // Phase 0 alone would give a full pulse of 1, so this zero comes from the music being stopped.
    // The stop is checked after a short render.
    EXPECT_EQ(mixer.beat_pulse(1.0), 0.0);
}

} // namespace
