#pragma once
// A second-order filter on interleaved stereo frames: the low-pass and
// high-pass shapes of the audio equaliser cookbook (R. Bristow-Johnson), with
// a cutoff and a Q. Coefficients are recomputed only when a parameter changes,
// so setting the same cutoff every frame costs nothing.
#include "audio/zv_audio_format.hpp"

enum class ZVFilterKind { LOW_PASS = 0, HIGH_PASS = 1 };

class ZVBiquad {
public:
    static constexpr double DEFAULT_Q = 0.7071067811865476; // Butterworth

    ZVBiquad() : ZVBiquad(ZVFilterKind::LOW_PASS, 1000.0) {}
    explicit ZVBiquad(ZVFilterKind kind, double cutoff_hz, double q = DEFAULT_Q,
                      double rate = ZVAudioFormat::MIX_RATE);

    // The cutoff is kept within [10 Hz, 0.49 of the rate], the Q within [0.1, 20].
    void set(ZVFilterKind kind, double cutoff_hz, double q = DEFAULT_Q);
    void set_cutoff(double cutoff_hz) { set(_kind, cutoff_hz, _q); }
    // Filters count frames in place.
    void process(float* frames, int count);
    // Forgets the past samples (after a cut in the signal).
    void reset();

    ZVFilterKind kind() const { return _kind; }
    double cutoff() const { return _cutoff; }
    double q() const { return _q; }
    // How many times the coefficients were computed.
    int recomputations() const { return _recomputations; }

private:
    void _compute();

    ZVFilterKind _kind;
    double _cutoff;
    double _q;
    double _rate;
    int _recomputations = 0;
    double _b0 = 1, _b1 = 0, _b2 = 0, _a1 = 0, _a2 = 0;
    // Transposed direct form II, one pair of states per channel.
    double _z1[2] = {0, 0};
    double _z2[2] = {0, 0};
};
