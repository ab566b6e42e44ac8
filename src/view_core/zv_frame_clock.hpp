#pragma once
// The match controller's timekeeping, apart from any drawing so it can be
// driven by a fake clock: the fixed-step accumulator, the countdown before
// play and the flash banner's life.
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/zv_config.hpp"

// Frame time owed to the simulation, paid in steps of DT.
struct ZVFrameClock {
    static constexpr double DT = ZVConfig::DT;
    static constexpr double MAX_FRAME = 0.25; // seconds taken into the accumulator per frame
    static constexpr int MAX_STEPS = 8;       // steps per displayed frame

    double accumulator = 0.0;
    int steps_this_frame = 0;

    // Adds min(delta, MAX_FRAME); a negative frame time adds nothing.
    void begin_frame(double delta);
    // True (and DT taken) while a step is owed and the frame has room for it.
    bool next_step();
    // Interpolation factor between the last two states, clamped to [0, 1]: a
    // remainder above one step is worked off in later frames.
    double alpha() const;
    void reset();
};

// The three-second count before play: announces 3, 2, 1, then 0 ("go").
struct ZVCountdown {
    static constexpr double STEP = 1.0;
    static constexpr int STEPS = 3;
    static constexpr double FADE_RATE = 1.5; // label opacity lost per second after "go"
    static constexpr int NONE = -1;

    double left = 0.0;
    int said = -1;
    double label_opacity = 0.0;
    bool label_visible = false;

    void start();
    bool running() const { return left > 0.0; }
    // Advances by dt (not below 0). Returns the whole seconds left when that
    // number changed since the last announcement (0 is "go"), else NONE.
    // Keeps the label's opacity: each digit starts bright and dims.
    int advance(double dt);
    int seconds_left() const;
    // After the countdown: the label fades out and is hidden at 0.
    void fade(double dt);
};

// The banner's short message.
struct ZVFlashBanner {
    static constexpr double HOLD = 1.4;
    static constexpr double LONG_HOLD = 6.0;

    std::string text;
    double time_left = 0.0;
    double opacity = 0.0;

    void show(std::string_view message, double seconds = HOLD);
    // Keeps the current text on screen for the given time (F1).
    void stretch(double seconds = LONG_HOLD);
    // Ages the banner by a rendered frame; the text is cleared once the time is out.
    void age(double dt);
};
