#pragma once
// The computer player. Once per tick it reads the match state and returns an
// input for its seat, as a human would: it sees the puck late, aims with a
// drifting error, predicts rail bounces (and is fooled by banks), plays one of
// eight styles at one of seven levels, and in doubles shares the work with its
// partner. Its only randomness is its own generator, so matches between
// computer players replay identically.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/zv_input.hpp"
#include "sim/zv_rng.hpp"

class ZVState;

// Runs and bosses store styles by these numbers: never renumber.
enum class ZVAiStyle : int64_t { BALANCED = 0, WALL, BUTCHER, GEOMETER, METRONOME, EEL, MIRROR, SLEEPER };

class ZVAi {
public:
    using Style = ZVAiStyle;

    static constexpr int64_t MAX_LEVEL = 6;
    static constexpr int64_t STYLE_COUNT = 8;
    static constexpr double AIM_DRIFT = 0.09;
    static constexpr double ROLE_MARGIN = 0.12;
    static constexpr int64_t ROLE_HOLD_TICKS = 30;

    // What it remembers of one tick: the puck and the nearest foe's x.
    struct Sight {
        double puck_x = 0.0, puck_y = 0.0;
        double puck_vx = 0.0, puck_vy = 0.0;
        double foe_x = 0.0;
    };

    // --- set at creation ---------------------------------------------------
    ZVRng rng{1};
    int64_t side = 0;     // its seat
    int64_t partner = -1; // team-mate's seat in four-seat matches, else -1
    Style style = Style::BALANCED;

    // --- behaviour (BALANCED defaults; the level and the style change them) --
    double guard_depth = 0.45;    // guard line, larger = nearer the centre
    double chase_depth = 0.55;    // depth up to which a puck in its half is attacked
    double patrol_amp = 0.0;      // sideways patrol while waiting
    int64_t patrol_period = 90;   // ticks
    double mirror = 0.0;          // share of the nearest foe's x copied while waiting
    double bank_bias = 0.0;       // sideways tilt of its strikes
    double burst = 1.0;           // speed factor while striking
    double predict_horizon = 0.6; // seconds
    double bank_blindness = 1.6;  // extra aim error per predicted rail reflection
    int64_t reaction_ticks = 8;   // perception delay
    double aim_error = 0.05;
    double speed_factor = 0.85; // share of the mallet's top speed
    double super_iq = 0.0;      // 0 ... 1

    // Generator seeded with seed, level parameters, BALANCED style.
    static ZVAi make(int64_t seed, int64_t seat, int64_t level);
    // make, then the style's changes.
    static ZVAi make_style(int64_t seed, int64_t seat, Style style, int64_t level);
    static constexpr std::array<Style, STYLE_COUNT> all_styles() {
        return {Style::BALANCED,  Style::WALL, Style::BUTCHER, Style::GEOMETER,
                Style::METRONOME, Style::EEL,  Style::MIRROR,  Style::SLEEPER};
    }
    // The text key of a style, "style.<name>"; an unknown number gives the
    // balanced one's.
    static std::string_view style_key(Style style);

    // Once per simulated tick, before the step, with the state from before it:
    // the reaction delay counts calls.
    ZVInput think(const ZVState& s);
    bool covering() const { return _covering; }
    int64_t team() const { return side & 1; }

    // --- running values, read-only -----------------------------------------
    Sight perceived() const; // the oldest remembered tick
    int64_t remembered() const { return _held; }
    int64_t tick_count() const { return _ticks; }
    double error_x() const { return _error_x; }
    double error_y() const { return _error_y; }
    double goal_x() const { return _goal_x; }
    double goal_y() const { return _goal_y; }
    int64_t resample_ticks() const { return _resample; }
    double bank_penalty() const { return _bank_penalty; }
    int64_t role_hold() const { return _role_hold; }

    // v reflected between the rails low and high; low when they cross.
    static double fold(double v, double low, double high);
    // How many rail reflections fold applies to v.
    static int64_t reflections(double v, double low, double high);
    // +1 at tick 0, -1 at half period, back to +1; 0 when period <= 1.
    static double triangle(int64_t tick, int64_t period);

private:
    static constexpr int64_t SIGHT_VALUES = 5;

    // Ring of remembered ticks, SIGHT_VALUES doubles each; sized to
    // reaction_ticks + 1 entries and refitted only if reaction_ticks changes.
    std::vector<double> _history;
    int64_t _oldest = 0;
    int64_t _held = 0;
    int64_t _ticks = 0;
    double _error_x = 0.0, _error_y = 0.0;
    double _goal_x = 0.0, _goal_y = 0.0;
    int64_t _resample = 0;
    double _bank_penalty = 0.0;
    bool _covering = false;
    int64_t _role_hold = 0;

    int64_t _capacity() const { return (reaction_ticks > 0 ? reaction_ticks : 0) + 1; }
    void _fit_history();
    void _remember(const Sight& sight);
    void _decide_role(const ZVState& s, double px, double py);
};
