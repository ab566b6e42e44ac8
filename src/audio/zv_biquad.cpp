/*
 * Filters stereo blocks with one set of coefficients and a separate state per channel. Both the
 * constructor and set() clamp their parameters before computing coefficients, and process()
 * carries its state from block to block, so a retune in mid-sound does not restart the filter.
 */
#include "audio/zv_biquad.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

ZVBiquad::ZVBiquad(ZVFilterKind kind, double cutoff_hz, double q, double rate)
    : _kind(kind), _cutoff(cutoff_hz), _q(q), _rate(rate) {
    // Clamped here because _rate is initialised after _cutoff.
    _cutoff = std::clamp(cutoff_hz, 10.0, 0.49 * _rate);
    _q = std::clamp(q, 0.1, 20.0);
    _compute();
}

void ZVBiquad::set(ZVFilterKind kind, double cutoff_hz, double q) {
    const double cutoff = std::clamp(cutoff_hz, 10.0, 0.49 * _rate);
    const double qq = std::clamp(q, 0.1, 20.0);
    // The clamped values are compared: at 48 kHz, 30000 and then 40000 both give 23520, so the
    // second call computes nothing.
    if (kind == _kind && cutoff == _cutoff && qq == _q) return;
    _kind = kind;
    _cutoff = cutoff;
    _q = qq;
    _compute();
}

void ZVBiquad::_compute() {
    // A cutoff under half the rate keeps the sine positive, hence a0 above 1 and safe to divide
    // by.
    const double w0 = 2.0 * std::numbers::pi * _cutoff / _rate;
    const double cos_w0 = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * _q);
    const double a0 = 1.0 + alpha;
    double b0, b1, b2;
    if (_kind == ZVFilterKind::LOW_PASS) {
        b1 = 1.0 - cos_w0;
        b0 = b2 = b1 / 2.0;
    } else {
        b1 = -(1.0 + cos_w0);
        b0 = b2 = (1.0 + cos_w0) / 2.0;
    }
    _b0 = b0 / a0;
    _b1 = b1 / a0;
    _b2 = b2 / a0;
    _a1 = -2.0 * cos_w0 / a0;
    _a2 = (1.0 - alpha) / a0;
    ++_recomputations;
}

void ZVBiquad::process(float* frames, int count) {
    for (int c = 0; c < 2; ++c) {
        double z1 = _z1[c], z2 = _z2[c];
        float* p = frames + c;
        for (int i = 0; i < count; ++i, p += 2) {
            const double x = *p;
            const double y = _b0 * x + z1;
            // z1 needs the old z2, so it is updated first.
            z1 = _b1 * x - _a1 * y + z2;
            z2 = _b2 * x - _a2 * y;
            *p = static_cast<float>(y);
        }
        // Denormals and a blown-up state (a NaN fed in) are flushed.
        if (!std::isfinite(z1) || !std::isfinite(z2) || std::abs(z1) < 1e-25) z1 = z2 = 0.0;
        _z1[c] = z1;
        _z2[c] = z2;
    }
}

void ZVBiquad::reset() { _z1[0] = _z1[1] = _z2[0] = _z2[1] = 0.0; }
