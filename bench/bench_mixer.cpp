// The mixer's cost: one second of audio at 48 kHz in device buffers of 512
// frames, with all 12 effect channels, the voice and 6 music layers playing
// through the full bus chains. "cpu_pct" is the CPU time per second of audio,
// as a percentage of one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "audio/zv_mixer.hpp"

namespace {

ZVSample tone(double hz, double seconds, int rate) {
    ZVSample s;
    s.rate = rate;
    const int frames = static_cast<int>(seconds * rate);
    s.frames.resize(2 * static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const float v = 0.2f * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / rate));
        s.frames[2 * i] = v;
        s.frames[2 * i + 1] = -v;
    }
    return s;
}

void BM_MixerSecond(benchmark::State& state) {
    const int layers = static_cast<int>(state.range(0));
    ZVMixer mixer;
    // Effects at 44.1 kHz with pitches other than 1: the interpolating path.
    ZVSample effect = tone(700, 3.0, 44100);
    auto voice = std::make_shared<ZVSample>(tone(300, 3.0, 22050));
    std::vector<ZVSample> loops;
    for (int i = 0; i < layers; ++i) loops.push_back(tone(110.0 * (i + 1), 4.0, 48000));
    auto track = std::make_shared<ZVMusicTrack>();
    for (int i = 0; i < layers; ++i) {
        track->layers.push_back(&loops[i]);
        track->enter.push_back(0.1 * i);
    }
    mixer.set_music(track, 0.5);
    std::vector<float> out(2 * ZVAudioFormat::MIX_RATE);
    constexpr int BUFFER = 512;
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < ZVMixer::CHANNELS; ++i) mixer.play_effect(&effect, -6.0, 0.94 + 0.01 * i);
        mixer.say(voice, 1, true, 1.01);
        mixer.set_intensity((round++ % 10) / 10.0);
        for (int at = 0; at < ZVAudioFormat::MIX_RATE; at += BUFFER) {
            // The music filter moves every frame of the game, as the intensity does.
            if (at % 800 < BUFFER) mixer.set_effect(ZVBusId::MUSIC, ZVEffectKind::LOW_PASS, 520.0 + at / 4.0);
            const int n = std::min(BUFFER, ZVAudioFormat::MIX_RATE - at);
            mixer.render(out.data() + 2 * at, n);
        }
        benchmark::DoNotOptimize(out.data());
        mixer.collect();
    }
    // Seconds of CPU per second of audio, in percent.
    state.counters["cpu_pct"] =
        benchmark::Counter(0.01, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixerSecond)->Arg(6)->Arg(32)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
