#pragma once
// The timing of a splash screen: fade in, hold (or wait for a gesture in a
// browser, where audio may only start after one), an icon pulse, and a fade
// out that happens once. The two splashes differ only by their constants.
#include <cstdint>

#include "platform/zv_input_events.hpp"

struct ZVSplashTiming {
    double hold = 1.3;
    double fade_in = 0.3;
    double fade_out = 0.28;
    double pulse_time = 0.55;
    bool overshoot = true; // the pulse eases out past 1 and back; else a cubic ease-out

    static constexpr ZVSplashTiming studio() { return {1.3, 0.3, 0.28, 0.55, true}; }
    static constexpr ZVSplashTiming game() { return {2.2, 0.35, 0.3, 0.7, false}; }
};

class ZVSplashClock {
public:
    explicit ZVSplashClock(ZVSplashTiming timing, bool prompt = false) : _timing(timing), _prompt(prompt) {}

    // Advances by a frame. Returns true on the frame the fade-in ends (the game
    // splash's voice line starts then).
    bool update(double dt);
    // Feeds an event; a left press, a touch, a key press or a pad button press
    // starts the leaving. With a prompt, every event but pointer motion and
    // finger drags is counted.
    void observe(const ZVInputEvent& event);
    void leave();

    double opacity() const { return _opacity; }
    // -1 until the fade-in ends, then the eased pulse (may pass 1 while overshooting).
    float pulse() const { return _pulse; }
    double prompt_opacity() const;
    int counted() const { return _counted; }
    bool has_prompt() const { return _prompt; }
    bool leaving() const { return _leaving; }
    // The fade-out is over: the splash is removed and the next one begins.
    bool done() const { return _done; }

    static double ease_out_back(double t);
    static double ease_out_cubic(double t);

private:
    ZVSplashTiming _timing;
    bool _prompt = false;
    double _elapsed = 0.0;
    double _opacity = 0.0;
    float _pulse = -1.0f;
    double _pulse_clock = -1.0;
    bool _leaving = false;
    double _leave_clock = 0.0;
    double _leave_from = 1.0;
    bool _done = false;
    int _counted = 0;
};
