/*
 * Turns rendered frame times into simulation steps, countdown announcements and banner opacity.
 * For the clock, begin_frame() comes first, then next_step() until it is false, then alpha() on
 * what remains.
 */
#include "view_core/zv_frame_clock.hpp"

#include <algorithm>
#include <cmath>

void ZVFrameClock::begin_frame(double delta) {
    steps_this_frame = 0;
    // Written as a negation so that a NaN delta is refused too.
    if (!(delta > 0.0)) return;
    accumulator += std::min(delta, MAX_FRAME);
}

bool ZVFrameClock::next_step() {
    if (accumulator < DT || steps_this_frame >= MAX_STEPS) return false;
    accumulator -= DT;
    ++steps_this_frame;
    return true;
}

double ZVFrameClock::alpha() const { return std::clamp(accumulator / DT, 0.0, 1.0); }

void ZVFrameClock::reset() {
    accumulator = 0.0;
    steps_this_frame = 0;
}

void ZVCountdown::start() {
    left = STEPS * STEP;
    said = NONE;
    label_opacity = 1.0;
    label_visible = true;
}

int ZVCountdown::seconds_left() const { return static_cast<int>(std::ceil(left / STEP)); }

int ZVCountdown::advance(double dt) {
    left = std::max(0.0, left - std::max(0.0, dt));
    int seconds = seconds_left();
    int announced = NONE;
    // After start(), said is NONE, so a short first step announces 3. A dt that crosses two
    // seconds announces just the later number.
    if (seconds != said) {
        said = seconds;
        announced = seconds;
    }
    if (seconds > 0) {
        // Falls from 1 to 0 within each second: at left = 2.5, seconds is 3, fraction 0.5 and
        // opacity 0.9.
        double fraction = (left - (seconds - 1) * STEP) / STEP;
        label_opacity = std::clamp(0.5 + 0.8 * fraction, 0.0, 1.0);
    } else {
        label_opacity = 1.0;
    }
    label_visible = true;
    return announced;
}

void ZVCountdown::fade(double dt) {
    if (!label_visible) return;
    label_opacity -= FADE_RATE * std::max(0.0, dt);
    if (label_opacity <= 0.0) {
        label_opacity = 0.0;
        label_visible = false;
    }
}

void ZVFlashBanner::show(std::string_view message, double seconds) {
    text = std::string(message);
    time_left = seconds;
    opacity = 1.0;
}

void ZVFlashBanner::stretch(double seconds) {
    if (!text.empty()) time_left = seconds;
}

void ZVFlashBanner::age(double dt) {
    if (text.empty()) return;
    time_left -= std::max(0.0, dt);
    if (time_left <= 0.0) {
        time_left = 0.0;
        opacity = 0.0;
        text.clear();
        return;
    }
    // Full until 0.625 s are left (1 / 1.6), then a linear fade.
    opacity = std::min(1.0, time_left * 1.6);
}
