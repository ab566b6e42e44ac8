#pragma once
// The match controller's loop rules, apart from any drawing: the match state
// and its previous clone, the fixed-step accumulator, the countdown, who steers
// each seat (seat 0 from the player, the others from the computer players, the
// second local player or the lesson's still opponent), the hand-off of every
// tick's inputs to the replay recorder, and the computer players themselves.
//
// Once a match runs, a frame allocates nothing here (the replay's own buffer
// aside, which grows by doubling).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "run/zv_recorder.hpp"
#include "sim/zv_ai.hpp"
#include "sim/zv_input.hpp"
#include "sim/zv_power.hpp"
#include "sim/zv_state.hpp"
#include "sim/zv_tuning.hpp"
#include "view_core/zv_frame_clock.hpp"

// Who the loop asks for the player-driven inputs, and who hears of each step.
class ZVSeatReader {
public:
    virtual ~ZVSeatReader() = default;
    // Seat 0's target, read once per frame while the window has focus.
    virtual ZVInput seat0(const ZVState& state, double delta) = 0;
    // Seat 1's target in versus, read at every step.
    virtual ZVInput seat1(const ZVState& state, double delta) {
        (void)state;
        (void)delta;
        return ZVInput::make(0.0, 0.75);
    }
    // Seat 0's input for one step, asked before each step: a computer player
    // in the player's seat thinks once per tick. Nothing keeps the frame's target.
    virtual std::optional<ZVInput> seat0_step(const ZVState& state) {
        (void)state;
        return std::nullopt;
    }
    // After every step: previous() and state() hold the tick before and after it.
    virtual void stepped() {}
};

class ZVMatchFlow {
public:
    static constexpr int64_t BOT_SEED_MIX = 24378; // 0x5F3A
    static constexpr int64_t BOT_SEED_STEP = 40503;
    static constexpr int64_t MAX_AI_LEVEL = 4;
    static constexpr int64_t DEFAULT_AI_LEVEL = 2;
    static constexpr double START_TARGET_Y = -0.75;

    // What one frame did.
    struct Frame {
        enum class Kind : int { IDLE = 0, COUNTDOWN = 1, PLAY = 2 };
        Kind kind = Kind::IDLE;
        int announced = ZVCountdown::NONE; // countdown second announced this frame (0 is "go")
        int steps = 0;
        double alpha = 0.0; // interpolation factor for drawing
    };

    // --- set-up (between matches) -----------------------------------------------
    int64_t seats = 2;
    bool versus = false;
    // A lesson is under way: seat 1 stands still, and a new match gets the
    // lesson's table (ZVTrainingSetup) before its recording starts.
    bool training = false;
    int64_t ai_level = DEFAULT_AI_LEVEL;
    ZVAiStyle foe_style = ZVAiStyle::BALANCED;
    ZVAiStyle ally_style = ZVAiStyle::BALANCED;
    // A doubles run's ally level for friendly seats; none outside such a run.
    std::optional<int64_t> ally_level;
    std::vector<ZVPower> loadout, foe_loadout;

    // The seed of a new match from the Unix time in seconds.
    static int64_t seed_from_time(int64_t unix_seconds) { return unix_seconds & 0x7FFFFFFF; }

    // A new match with that super table on a copy of tuning, the loadouts
    // applied per team, its bots made, its recording started and the
    // accumulator emptied. No countdown.
    void new_match(int64_t seed, const ZVTuning& tuning, std::shared_ptr<const ZVSuperTable> supers);
    // Computer players for every seat but 0, from seed.
    void make_bots(int64_t seed);
    // The level clamped to 0..MAX_AI_LEVEL; with a match, the bots are made
    // again from the state's generator. Returns the level now set.
    int64_t set_level(int64_t level);
    void start_countdown() { _countdown.start(); }
    // Forgets the match (the home page).
    void clear();
    // Online: a state shown but never stepped here (the session's view is
    // copied into it each frame); previous() starts as its copy.
    void adopt(ZVState state) {
        _previous = state.clone();
        _state = std::move(state);
    }
    // Shows a match played elsewhere (a TV tape): copies of its last two
    // states and its seed; nothing is recorded or stepped here.
    void show(const ZVState& previous, const ZVState& state, int64_t seed);

    // One displayed frame of the loop. blocked: the menu or the overlay is
    // open, nothing advances and the accumulator keeps its value.
    Frame update(double delta, bool focused, bool blocked, ZVSeatReader& reader);

    // --- reading ----------------------------------------------------------------
    bool has_match() const { return _state.has_value(); }
    const ZVState& state() const { return *_state; }
    ZVState& state() { return *_state; }
    const ZVState& previous() const { return _previous; }
    ZVState& previous() { return _previous; }
    bool finished() const { return _state && _state->phase == Phase::FINISHED; }
    int64_t match_seed() const { return _match_seed; }
    const ZVFrameClock& clock() const { return _clock; }
    const ZVCountdown& countdown() const { return _countdown; }
    const ZVInput& target() const { return _target; }
    void set_target(const ZVInput& target) { _target = target; }
    // One entry per seat; entry 0 is always empty.
    const std::vector<std::optional<ZVAi>>& bots() const { return _bots; }
    // The opponent in two-seat matches (seat 1's bot), or null.
    const ZVAi* ai() const;
    ZVRecorder& recorder() { return _recorder; }
    const ZVRecorder& recorder() const { return _recorder; }

private:
    void _step(ZVSeatReader& reader, double delta);
    // _previous becomes a clone of the state, reusing its storage.
    void _keep_previous();

    std::optional<ZVState> _state;
    ZVState _previous;
    ZVFrameClock _clock;
    ZVCountdown _countdown;
    std::vector<std::optional<ZVAi>> _bots;
    std::vector<ZVInput> _inputs;
    ZVInput _target = ZVInput::make(0.0, START_TARGET_Y);
    ZVRecorder _recorder;
    int64_t _match_seed = 0;
};
