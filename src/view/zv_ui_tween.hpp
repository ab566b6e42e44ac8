#pragma once
// Time-driven values for the interface: eased tweens and timers, advanced by
// the frame time. Plain values: no allocation, no clock of their own.

enum class ZVEase : int { LINEAR = 0, OUT_CUBIC = 1, IN_OUT_SINE = 2, OUT_BACK = 3, IN_CUBIC = 4 };

class ZVEasing {
public:
    // The eased share of t in [0, 1] (t is clamped); OUT_BACK overshoots past 1 on the way.
    static double apply(ZVEase ease, double t);
};

struct ZVTween {
    double from = 0.0;
    double to = 1.0;
    double duration = 0.0; // seconds; 0 or less jumps to the end
    double elapsed = 0.0;
    ZVEase ease = ZVEase::LINEAR;
    bool running = false;

    void start(double start_value, double end_value, double seconds, ZVEase how = ZVEase::LINEAR);
    // Advances by dt seconds; returns true on the frame the tween ends.
    bool update(double dt);
    double value() const;
    bool done() const { return !running; }
};

struct ZVTimer {
    double duration = 0.0;
    double elapsed = 0.0;
    bool repeat = false;
    bool running = false;

    void start(double seconds, bool repeating = false);
    void stop() { running = false; }
    // Advances by dt seconds; returns how many times it fired (a repeating
    // timer may fire several times in one long frame; at most 8).
    int update(double dt);
    double left() const { return running ? duration - elapsed : 0.0; }
};
