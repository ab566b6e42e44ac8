#pragma once
// A hard limiter on interleaved stereo frames: no sample leaves above the
// ceiling. The gain drops at once to hold a peak under it and recovers over
// about 60 ms, so a loud burst is held down rather than clipped square.
#include "audio/zv_audio_format.hpp"

class ZVLimiter {
public:
    static constexpr double RELEASE_SECONDS = 0.06;

    ZVLimiter() : ZVLimiter(0.0) {}
    explicit ZVLimiter(double ceiling_db);
    void set_ceiling_db(double db);
    double ceiling_db() const { return _ceiling_db; }
    void process(float* frames, int count);
    // The gain applied to the last frame, 1 when nothing was held down.
    double gain() const { return _gain; }

private:
    double _ceiling_db;
    float _ceiling;
    double _gain = 1.0;
    double _release;
};
