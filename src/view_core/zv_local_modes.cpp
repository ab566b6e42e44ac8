/*
 * Plays stored replays one after another on the TV, times the frame bench, and sets up the
 * training table and local seats. ZVTvPlayback::update either counts down a wait or spends the
 * frame's time in fixed steps, and calls next() when the wait or the tape runs out. The tape and
 * the state live apart: after a failed load the tape is gone but the last match can still be
 * drawn.
 */
#include "view_core/zv_local_modes.hpp"

#include <algorithm>
#include <cstdlib>

#include "base/zv_format.hpp"
#include "sim/zv_sim.hpp"

// --- tables and tapes ----------------------------------------------------------------------------

ZVTvTable ZVTvTable::of(const ZVState& s) {
    // A missing tuning or side gives an empty array, and a null side still takes its place in the
    // list, so tables compare side by side.
    ZVTvTable t;
    if (s.tuning) t.tuning = s.tuning->to_array();
    for (const auto& side : s.sides) t.sides.push_back(side ? side->to_array() : std::vector<double>{});
    return t;
}

ZVTvPlayback::ZVTvPlayback(Source source, Reader reader, std::shared_ptr<const ZVSuperTable> supers)
    : _source(std::move(source)), _reader(std::move(reader)), _supers(std::move(supers)) {}

ZVTvPlayback::Loaded ZVTvPlayback::next(Frame* frame) {
    std::string path = _source ? _source() : std::string();
    if (path.empty()) {
        // _state is kept, so the last match stays on screen while the wait runs.
        _tape.reset();
        _wait = EMPTY_WAIT;
        if (frame) frame->empty = true;
        return Loaded::EMPTY;
    }
    // Taken before _state is replaced below; the rebuild flag compares this old table with the new
    // one.
    std::optional<ZVTvTable> before;
    if (_state) before = ZVTvTable::of(*_state);
    std::optional<std::vector<uint8_t>> bytes = _reader ? _reader(path) : std::nullopt;
    std::optional<ZVReplay> tape = bytes ? ZVReplay::from_bytes(*bytes) : std::nullopt;
    if (!tape || tape->tick_count() <= 0) {
        _tape.reset();
        _wait = BAD_WAIT;
        return Loaded::BAD;
    }
    _tape = std::move(tape);
    _tick = 0;
    _state = _tape->start_state(_supers);
    // Both ends of the interpolation are the same state until the first step has run.
    _previous = _state->clone();
    _accumulator = 0.0;
    _wait = 0.0;
    if (frame) {
        frame->loaded = true;
        frame->rebuild = !before || !(*before == ZVTvTable::of(*_state));
    }
    return Loaded::TAPE;
}

void ZVTvPlayback::clear_match() {
    _tape.reset();
    _state.reset();
    _accumulator = 0.0;
    _wait = 0.0;
}

// --- playback ------------------------------------------------------------------------------------

ZVTvPlayback::Frame ZVTvPlayback::update(double frame_time, const std::function<void()>& stepped) {
    Frame f;
    if (!_tape) {
        // _wait starts at 0, so the first update loads a tape at once.
        _wait -= frame_time;
        if (_wait <= 0.0) next(&f);
        f.alpha = 0.0;
        f.render = _state.has_value();
        return f;
    }
    _accumulator += std::min(frame_time, MAX_FRAME);
    constexpr double STEP = 1.0 / 60.0;
    while (_accumulator >= STEP && f.steps < MAX_STEPS) {
        // Tested before stepping, so inputs are never asked for past the last tick. The frame that
        // finds the end loads the next tape and draws nothing.
        if (_tick >= _tape->tick_count()) {
            next(&f);
            f.render = false;
            return f;
        }
        // Copied before the step changes _state, since alpha blends from this state to the new
        // one.
        _previous = _state->clone();
        _tape->inputs_at(_tick, _inputs);
        ZVSim::step_all(*_state, _inputs);
        ++_tick;
        // The time left below one step carries over to the next frame: 0.020 s runs one step and
        // keeps about 0.0033 s, an alpha of 0.2.
        _accumulator -= STEP;
        ++f.steps;
        if (stepped) stepped();
    }
    f.alpha = _accumulator / STEP;
    return f;
}

// --- the bench -----------------------------------------------------------------------------------

double ZVTvBench::duration_from(const std::vector<std::string>& args) {
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        std::string_view a = args[i];
        if (a != "--tv-bench" && a != "tv-bench") continue;
        const std::string& v = args[i + 1];
        char* end = nullptr;
        double seconds = std::strtod(v.c_str(), &end);
        // The whole argument must be a number, so "30" is taken and "30s" is not. The first flag
        // found decides; later ones are not looked at.
        if (end && end != v.c_str() && *end == '\0' && seconds >= MIN_SECONDS && seconds < 1e9)
            return seconds;
        return DEFAULT_SECONDS;
    }
    return DEFAULT_SECONDS;
}

bool ZVTvBench::frame(double frame_time, bool tape_loaded) {
    // Time spent without a tape does not use up the duration, and frames after the end change no
    // count.
    if (done() || !tape_loaded) return done();
    ++_frames;
    _worst = std::max(_worst, frame_time);
    if (frame_time > LATE) ++_late;
    _left -= frame_time;
    return done();
}

std::string ZVTvBench::report() const {
    // Divides by the duration asked for, not the time measured: 1200 frames on a 20 s bench read
    // as 60 images/s.
    const double fps = static_cast<double>(_frames) / std::max(_seconds, MIN_SECONDS);
    return ZVFormat::sprintf(
        "%d images en %.0f s — %.1f images/s en moyenne, %d au-delà de 33 ms, pire %.0f ms", _frames,
        _seconds, fps, _late, _worst * 1000.0);
}

// --- training and seats --------------------------------------------------------------------------

void ZVTrainingSetup::apply(ZVState& s) {
    // The state needs its tuning and side 0 before this call, as neither is tested here.
    s.tuning->goals_to_win = GOALS_TO_WIN;
    s.side(0).goal_half_w = OWN_GOAL_HALF_W;
    s.forget_derived();
}

ZVSeatPlan ZVSeatPlan::versus() {
    ZVSeatPlan p;
    Seat lower{Driver::PLAYER, ZVAi::Style::BALANCED, 0, 0, false, false};
    Seat upper{Driver::SECOND_PLAYER, ZVAi::Style::BALANCED, 0, 1, true, true};
    p.seats = {lower, upper};
    return p;
}

ZVSeatPlan ZVSeatPlan::doubles(ZVAi::Style foe_style, int64_t level) {
    ZVSeatPlan p;
    // The player's team takes the even seats and the foes the odd ones. The input fields left out
    // keep their defaults: whole screen, no stick, offset not turned.
    p.seats = {Seat{Driver::PLAYER, foe_style, level}, Seat{Driver::FOE, foe_style, level},
               Seat{Driver::ALLY, foe_style, level}, Seat{Driver::FOE, foe_style, level}};
    return p;
}
