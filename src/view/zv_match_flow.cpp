/*
 * Sets up a match and advances it in fixed steps from displayed frames. update() runs either the
 * countdown or as many steps as the clock grants, and _step() gathers one input per seat, records
 * them and then advances the state. The recording only matches the match if the recorder starts
 * from the fully prepared state and receives exactly the inputs given to the simulation.
 */
#include "view/zv_match_flow.hpp"

#include <algorithm>

#include "sim/zv_sim.hpp"
#include "view_core/zv_local_modes.hpp"

void ZVMatchFlow::new_match(int64_t seed, const ZVTuning& tuning,
                            std::shared_ptr<const ZVSuperTable> supers) {
    _state = ZVState::create(seed, std::move(supers), &tuning, seats);
    if (!loadout.empty() || !foe_loadout.empty()) _state->apply_powers_teams({loadout, foe_loadout});
    // The lesson's table is part of the match the replay must reproduce.
    if (training) ZVTrainingSetup::apply(*_state);
    _match_seed = seed;
    // Cloned once powers and the lesson's table are in place, so drawing between the two states
    // starts with no jump.
    _previous = _state->clone();
    make_bots(seed ^ BOT_SEED_MIX);
    _recorder.start(*_state, seed);
    _clock.reset();
    _countdown = ZVCountdown{};
    _inputs.assign(static_cast<size_t>(seats), ZVInput{});
}

// Even seats play on the player's side and may take ally_level; odd seats are opponents. Slot 0
// stays empty so that a seat number is also its index.
void ZVMatchFlow::make_bots(int64_t seed) {
    _bots.clear();
    _bots.resize(static_cast<size_t>(std::max<int64_t>(seats, 1)));
    for (int64_t i = 1; i < seats; ++i) {
        bool friendly = i % 2 == 0;
        int64_t level = friendly && ally_level ? *ally_level : ai_level;
        ZVAi bot = ZVAi::make_style(seed + i * BOT_SEED_STEP, i, friendly ? ally_style : foe_style, level);
        // With four seats, 1 pairs with 3, and 2 with the player's seat 0.
        if (seats > 2) bot.partner = (i + 2) % seats;
        _bots[static_cast<size_t>(i)] = std::move(bot);
    }
}

int64_t ZVMatchFlow::set_level(int64_t level) {
    ai_level = std::clamp<int64_t>(level, 0, MAX_AI_LEVEL);
    if (_state) make_bots(_state->rng.state ^ BOT_SEED_MIX);
    return ai_level;
}

void ZVMatchFlow::clear() {
    _state.reset();
    _bots.clear();
    _clock.reset();
    _countdown = ZVCountdown{};
}

void ZVMatchFlow::show(const ZVState& previous, const ZVState& state, int64_t seed) {
    // Assignment into the kept states reuses their storage.
    if (_state)
        *_state = state;
    else
        _state = state;
    _previous = previous;
    _match_seed = seed;
    seats = state.player_count();
    _bots.clear();
    _countdown = ZVCountdown{};
}

const ZVAi* ZVMatchFlow::ai() const {
    if (_bots.size() < 2 || !_bots[1]) return nullptr;
    return &*_bots[1];
}

void ZVMatchFlow::_keep_previous() {
    // Copy-assignment keeps the vectors' storage: no allocation per step.
    _previous = *_state;
    _previous.rng = _state->rng.clone();
    std::fill(_previous.hit_drives.begin(), _previous.hit_drives.end(), 0.0);
}

ZVMatchFlow::Frame ZVMatchFlow::update(double delta, bool focused, bool blocked, ZVSeatReader& reader) {
    Frame frame;
    if (!_state || blocked) return frame;

    if (_countdown.running()) {
        frame.kind = Frame::Kind::COUNTDOWN;
        frame.announced = _countdown.advance(delta);
        // The target keeps following the player during the countdown; without focus the last one
        // stays.
        if (focused) _target = reader.seat0(*_state, delta);
        frame.alpha = 0.0;
        return frame;
    }
    _countdown.fade(delta);

    frame.kind = Frame::Kind::PLAY;
    if (focused) _target = reader.seat0(*_state, delta);
    _clock.begin_frame(delta);
    // A frame may run no step or several, and they share the target read above unless seat0_step()
    // replaces it.
    while (_clock.next_step()) {
        _step(reader, delta);
        ++frame.steps;
    }
    frame.alpha = _clock.alpha();
    return frame;
}

void ZVMatchFlow::_step(ZVSeatReader& reader, double delta) {
    _keep_previous();
    ZVState& s = *_state;
    // The answer is kept in _target, so it stays in force until something replaces it.
    if (std::optional<ZVInput> own = reader.seat0_step(s)) _target = *own;
    if (seats > 2) {
        _inputs.resize(static_cast<size_t>(seats));
        _inputs[0] = _target;
        for (int64_t i = 1; i < seats; ++i) {
            auto& bot = _bots[static_cast<size_t>(i)];
            _inputs[static_cast<size_t>(i)] = bot ? bot->think(s) : ZVInput::make(s.home_x(i), s.home_y(i));
        }
        _recorder.record_all(_inputs);
        ZVSim::step_all(s, _inputs);
    } else {
        ZVInput in1;
        if (versus) {
            in1 = reader.seat1(s, delta);
        } else if (_bots.size() > 1 && _bots[1]) {
            in1 = _bots[1]->think(s);
        } else {
            in1 = ZVInput::make(s.home_x(1), s.home_y(1));
        }
        // Placed after the choice above so that it overrides a second player or a bot, and before
        // recording so that the replay holds the still input.
        if (training) in1 = ZVInput::make(s.home_x(1), s.home_y(1));
        _recorder.record(_target, in1);
        ZVSim::step(s, _target, in1);
    }
    // Called last, when both the previous and the new state are ready to be compared.
    reader.stepped();
}
