#pragma once
// One playing sound: a sample read at pitch × its rate / 48000 with linear
// interpolation, at a volume, added into a bus's buffer. Used on the mixing
// thread only.
#include <cstdint>

#include "audio/zv_sample.hpp"

class ZVSamplePlayer {
public:
    void start(const ZVSample* sample, double volume_db, double pitch, uint32_t id = 0);
    void stop() { _sample = nullptr; }
    bool playing() const { return _sample != nullptr; }
    // Adds up to count frames into out; stops at the end of the sample.
    void mix(float* out, int count);

    const ZVSample* sample() const { return _sample; }
    uint32_t id() const { return _id; }
    // Output frames since start: how far into its playback the sound is.
    int64_t elapsed() const { return _elapsed; }
    double pitch() const { return _pitch; }
    double volume() const { return _volume; }

private:
    const ZVSample* _sample = nullptr;
    double _position = 0.0; // in frames of the sample
    double _step = 1.0;
    double _pitch = 1.0;
    float _volume = 1.0f;
    int64_t _elapsed = 0;
    uint32_t _id = 0;
};

// The pool of effect channels: a new sound takes the first idle channel, else
// the one furthest into its playback (the oldest sound is cut), so playing
// never fails for lack of channels.
class ZVChannelPool {
public:
    static constexpr int CHANNELS = 12;

    // The channel the next sound takes.
    int take() const;
    ZVSamplePlayer& channel(int i) { return _channels[i]; }
    const ZVSamplePlayer& channel(int i) const { return _channels[i]; }
    int playing() const;
    void mix(float* out, int count);
    void stop_all();

private:
    ZVSamplePlayer _channels[CHANNELS];
};
