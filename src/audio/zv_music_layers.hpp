#pragma once
// Looping music layers played in lock-step: every layer of a track reads its
// position from one sample counter, so the layers never drift apart whatever
// their lengths or rates. Each layer's gain follows the intensity through its
// threshold ("enter"): it fades in over the last 0.25 of intensity below it and
// is fully open from it on, never below the floor.
#include <cstdint>
#include <vector>

#include "audio/zv_sample.hpp"

struct ZVMusicTrack {
    static constexpr int MAX_LAYERS = 32;
    std::vector<const ZVSample*> layers; // owned elsewhere, kept while the track plays
    std::vector<double> enter;           // one threshold per layer
    double bpm = 160.0;
};

class ZVMusicLayers {
public:
    static constexpr double LAYER_FADE = 0.25;
    static constexpr double LAYER_FLOOR = 0.0008; // about -62 dB
    static constexpr double START_DB = -60.0;

    // The linear gain of a layer with threshold `enter` at this intensity.
    static double layer_gain(double intensity, double enter);
    // 0 without a positive tempo, else (position modulo beat) / beat.
    static double beat_phase(double position_seconds, double bpm);
    // A flash at each beat that decays within it and grows with the intensity.
    static double beat_pulse(double phase, double intensity);

    // Mixing thread. A track without layers, or with fewer thresholds than
    // layers, plays nothing.
    void start(const ZVMusicTrack* track, double intensity);
    void stop() { _track = nullptr; }
    bool playing() const { return _track != nullptr; }
    const ZVMusicTrack* track() const { return _track; }
    void set_intensity(double intensity);
    // Adds count frames of every layer into out; the gains ramp across the block.
    void mix(float* out, int count);
    // Output frames since the track started.
    int64_t position() const { return _position; }
    float gain(int layer) const { return _gain[layer]; }

private:
    const ZVMusicTrack* _track = nullptr;
    int _layers = 0;
    int64_t _position = 0;
    float _gain[ZVMusicTrack::MAX_LAYERS] = {};
    float _target[ZVMusicTrack::MAX_LAYERS] = {};
};
