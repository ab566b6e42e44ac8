#pragma once
// The mixer's output format and the decibel conversions every stage shares.
#include <cmath>

class ZVAudioFormat {
public:
    // Interleaved stereo float at 48 kHz.
    static constexpr int MIX_RATE = 48000;
    static constexpr int OUTPUT_CHANNELS = 2;
    // Frames mixed per internal block: render() cuts longer requests into blocks.
    static constexpr int BLOCK_FRAMES = 256;

    static double db_to_linear(double db) { return std::pow(10.0, db / 20.0); }
    // Silence reads as -120 dB rather than minus infinity.
    static double linear_to_db(double gain) { return gain <= 1e-6 ? -120.0 : 20.0 * std::log10(gain); }
};
