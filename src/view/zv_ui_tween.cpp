/*
 * Turns time steps given by the caller into eased values and timer firings. A tween's update only
 * moves elapsed; value derives the result from it, so it can be read at any moment.
 */
#include "view/zv_ui_tween.hpp"

#include <algorithm>
#include <cmath>

double ZVEasing::apply(ZVEase ease, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (ease) {
    case ZVEase::OUT_CUBIC: {
        double u = 1.0 - t;
        return 1.0 - u * u * u;
    }
    case ZVEase::IN_CUBIC:
        return t * t * t;
    case ZVEase::IN_OUT_SINE:
        return 0.5 - 0.5 * std::cos(3.14159265358979323846 * t);
    case ZVEase::OUT_BACK: {
        constexpr double C1 = 1.70158, C3 = C1 + 1.0;
        double u = t - 1.0;
        // Starts at 0 and ends at 1, but is already about 1.088 at t = 0.5.
        return 1.0 + C3 * u * u * u + C1 * u * u;
    }
    case ZVEase::LINEAR:
    default:
        return t;
    }
}

void ZVTween::start(double start_value, double end_value, double seconds, ZVEase how) {
    from = start_value;
    to = end_value;
    duration = seconds;
    elapsed = 0.0;
    ease = how;
    // With no time to run, value gives the end at once and update does not report an ending.
    running = seconds > 0.0;
    if (!running) elapsed = 0.0;
}

bool ZVTween::update(double dt) {
    if (!running) return false;
    elapsed += std::max(dt, 0.0);
    if (elapsed >= duration) {
        elapsed = duration;
        running = false;
        return true;
    }
    return false;
}

double ZVTween::value() const {
    if (duration <= 0.0) return to;
    double k = ZVEasing::apply(ease, elapsed / duration);
    return from + (to - from) * k;
}

void ZVTimer::start(double seconds, bool repeating) {
    duration = std::max(seconds, 0.0);
    elapsed = 0.0;
    repeat = repeating;
    running = true;
}

int ZVTimer::update(double dt) {
    if (!running) return 0;
    elapsed += std::max(dt, 0.0);
    int fired = 0;
    while (running && elapsed >= duration && fired < 8) {
        ++fired;
        // A repeating timer of length 0 would never use up its elapsed time, so it fires once and
        // stops.
        if (!repeat || duration <= 0.0) {
            running = false;
            elapsed = duration;
        } else {
            elapsed -= duration;
        }
    }
    // Only whole periods are dropped: with a period of 1 and 10.5 elapsed, 8 firings leave 2.5,
    // and 0.5 is kept.
    if (running && elapsed >= duration) elapsed = std::fmod(elapsed, duration); // beyond 8: dropped
    return fired;
}
