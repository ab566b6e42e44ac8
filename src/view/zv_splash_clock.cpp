/*
 * Turns frame times and input into a fade in, one pulse and a single fade out. update advances one
 * elapsed time, from which the opacity, the start of the pulse and the timed exit follow; observe
 * can start the exit earlier through the same leave. Once the fade out has run its course, update
 * returns false and changes nothing more.
 */
#include "view/zv_splash_clock.hpp"

#include <algorithm>
#include <cmath>

double ZVSplashClock::ease_out_back(double t) {
    const double c1 = 1.70158, c3 = c1 + 1.0;
    double u = t - 1.0;
    return 1.0 + c3 * u * u * u + c1 * u * u;
}

double ZVSplashClock::ease_out_cubic(double t) {
    double u = 1.0 - t;
    return 1.0 - u * u * u;
}

bool ZVSplashClock::update(double dt) {
    if (_done) return false;
    dt = std::max(0.0, dt);
    bool faded_in_now = false;
    double before = _elapsed;
    _elapsed += dt;
    if (_leaving) {
        _leave_clock += dt;
        double k = _timing.fade_out > 0.0 ? std::min(1.0, _leave_clock / _timing.fade_out) : 1.0;
        _opacity = _leave_from * (1.0 - k);
        if (k >= 1.0) _done = true;
    } else {
        _opacity = _timing.fade_in > 0.0 ? std::min(1.0, _elapsed / _timing.fade_in) : 1.0;
    }
    // The pulse starts with the part of the frame past the fade in: with a fade in of 0.3, a step
    // from 0.29 to 0.31 starts it at 0.01.
    if (before < _timing.fade_in && _elapsed >= _timing.fade_in && _pulse_clock < 0.0) {
        faded_in_now = true;
        _pulse_clock = _elapsed - _timing.fade_in;
    } else if (_pulse_clock >= 0.0) {
        _pulse_clock += dt;
    }
    if (_pulse_clock >= 0.0) {
        double t = std::min(1.0, _pulse_clock / _timing.pulse_time);
        _pulse = static_cast<float>(_timing.overshoot ? ease_out_back(t) : ease_out_cubic(t));
    }
    if (!_prompt && !_leaving && _elapsed >= _timing.hold) leave();
    return faded_in_now;
}

void ZVSplashClock::observe(const ZVInputEvent& e) {
    if (_prompt && e.kind != ZVEventKind::MOUSE_MOTION && e.kind != ZVEventKind::TOUCH_DRAG) ++_counted;
    bool gesture = (e.kind == ZVEventKind::MOUSE_BUTTON && e.button == 1 && e.pressed) ||
                   e.kind == ZVEventKind::TOUCH_DOWN ||
                   (e.kind == ZVEventKind::KEY && e.pressed && !e.repeat) ||
                   (e.kind == ZVEventKind::PAD_BUTTON && e.pressed);
    if (gesture) leave();
}

void ZVSplashClock::leave() {
    if (_leaving) return;
    _leaving = true;
    _leave_clock = 0.0;
    // Fading from the opacity reached avoids a jump: leaving halfway through the fade in starts
    // from 0.5.
    _leave_from = _opacity;
}

double ZVSplashClock::prompt_opacity() const { return 0.55 + 0.45 * std::sin(3.0 * _elapsed); }
