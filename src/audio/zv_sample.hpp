#pragma once
// A decoded sound: interleaved stereo float frames at the rate of its file (a
// mono file is doubled onto both sides). Players step through it at
// pitch × rate / 48000, so no resampling happens at load.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct ZVSample {
    std::vector<float> frames; // left, right, left, right...
    int rate = 48000;

    int64_t frame_count() const { return static_cast<int64_t>(frames.size() / 2); }
    bool empty() const { return frames.empty(); }
    double seconds() const { return rate > 0 ? static_cast<double>(frame_count()) / rate : 0.0; }
};

class ZVSampleDecoder {
public:
    // RIFF WAVE, PCM 16-bit, mono or stereo, any rate. Empty on anything else.
    static std::optional<ZVSample> wav(std::span<const uint8_t> bytes);
    // Generated 16-bit samples (the sound probe's tones), interleaved when stereo.
    // Empty for a channel count other than 1 or 2, or a rate out of [1000, 384000].
    static std::optional<ZVSample> pcm16(std::span<const int16_t> samples, int channels, int rate);
    // Ogg Vorbis; channels beyond the first two are dropped. Empty when undecodable.
    static std::optional<ZVSample> ogg(std::span<const uint8_t> bytes);
    // A file by its extension (".wav", else Ogg Vorbis). A missing file warns
    // "Son introuvable : %s", an undecodable one "Son illisible : %s"; both give
    // an empty sample, which plays as silence.
    static ZVSample load(const std::string& path);
};
