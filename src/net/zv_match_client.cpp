/*
 * Keeps a predicted match running ahead of the host and folds the host's snapshots back into it. A
 * HELLO builds the state; after that poll() steers the local tick, stores the target under it,
 * steps the state up to it and returns the INPUT packet. Snapshots handled between polls either
 * leave the prediction alone or rewind it and replay through the same _advance() that poll() uses.
 * Both paths share the maps of own targets and predicted summaries, keyed by tick.
 */
#include "net/zv_match_client.hpp"

#include <algorithm>
#include <cmath>

#include "sim/zv_sim.hpp"

namespace {
double length(double x, double y) { return std::sqrt(x * x + y * y); }

// Out of line on purpose: g++ 12 at -O2 vectorises two neighbouring
// double -> float -> double round trips and drops the conversions.
[[gnu::noinline]] double round_binary32(double v) { return static_cast<float>(v); }

ZVMatchClient::Summary summary_of(const ZVState& s) {
    return {s.puck_x, s.puck_y, s.puck_vx, s.puck_vy, s.score0, s.score1, s.phase, s.rally_hits};
}
} // namespace

ZVMatchClient::ZVMatchClient(std::shared_ptr<const ZVSuperTable> table)
    : supers(table ? std::move(table) : ZVSuperTable::empty()) {}

ZVInput ZVMatchClient::to_wire(const ZVInput& target) {
    return ZVInput::make(round_binary32(target.x), round_binary32(target.y));
}

// A nearly still mallet is taken to stay put, which also keeps the division below away from zero.
// Under 98% of top speed it is led by one tick of travel, otherwise by six at full speed: with a
// top speed of 10, a mallet at 9.7 is aimed one tick ahead, one at 9.9 six ticks.
ZVInput ZVMatchClient::predict_target(double px, double py, double vx, double vy, double max_speed) {
    const double speed = length(vx, vy);
    if (speed < 0.0001) return ZVInput::make(px, py);
    if (speed < 0.98 * max_speed) return ZVInput::make(px + vx * ZVConfig::DT, py + vy * ZVConfig::DT);
    return ZVInput::make(px + vx / speed * max_speed * ZVConfig::DT * FOE_LOOKAHEAD,
                         py + vy / speed * max_speed * ZVConfig::DT * FOE_LOOKAHEAD);
}

void ZVMatchClient::handle(std::span<const uint8_t> packet) {
    const int64_t kind = ZVProtocol::kind_of(packet);
    if (kind == static_cast<int64_t>(ZVProtocol::Kind::HELLO)) {
        if (const std::optional<ZVHelloPacket> hello = ZVProtocol::decode_hello(packet)) _welcome(*hello);
    } else if (kind == static_cast<int64_t>(ZVProtocol::Kind::SNAPSHOT)) {
        if (const std::optional<ZVSnapshotPacket> snapshot = ZVProtocol::decode_snapshot(packet))
            _absorb(*snapshot);
    }
}

// Starts over from the host's tick. Targets and summaries are keyed by tick, so entries of an
// earlier match must go, or they would be replayed and compared as if they belonged to this one.
void ZVMatchClient::_welcome(const ZVHelloPacket& hello) {
    player = hello.player;
    tuning = hello.tuning;
    side0 = hello.side0;
    side1 = hello.side1;
    state = ZVState::create(hello.seed, supers, &hello.tuning, static_cast<int64_t>(hello.sides.size()));
    const size_t sides = std::min(state->sides.size(), hello.sides.size());
    for (size_t i = 0; i < sides; ++i) *state->sides[i] = hello.sides[i];
    state->tick = hello.tick;
    previous = state->clone();

    _inputs.clear();
    _history.clear();
    _confirmations = 0;
    // With -1 a first snapshot at tick 0 still counts as new, and _absorb() skips comparing its
    // score and phase with the last one.
    _server_tick = -1;
    _last_score0 = _last_score1 = 0;
    _last_phase = static_cast<int64_t>(Phase::PLAY);
    _local_tick = hello.tick + LEAD_START;

    const int64_t seats = state->player_count();
    _foe_targets.clear();
    for (int64_t p = 0; p < seats; ++p)
        _foe_targets.push_back(ZVInput::make(state->home_x(p), state->home_y(p)));
    _step_inputs.assign(static_cast<size_t>(seats), ZVInput{});
    // The host starts every seat from its exact home; what is sent goes
    // through binary32.
    const int64_t own = std::clamp<int64_t>(player, 0, seats - 1);
    _last_applied = _foe_targets[static_cast<size_t>(own)];
    _target = to_wire(_last_applied);
    ready = true;
}

ZVBytes ZVMatchClient::poll(const ZVInput& target) {
    // Predict with the host's binary32 copy of the target, never with one the
    // host would refuse: a non-finite point (or one binary32 cannot hold)
    // keeps the previous target.
    const ZVInput wire = to_wire(target);
    if (std::isfinite(wire.x) && std::isfinite(wire.y)) {
        _target = wire;
    } else {
        ++replaced_targets;
    }

    // A reported lead of 2 makes this poll add two ticks, while a lead above 6 must last for 20
    // polls before one adds none. A poll with a lead of 6 or less restarts that count, so a short
    // spike changes nothing.
    int64_t add = 1;
    if (_reported_lead < LEAD_MIN) {
        add = 2;
        _high_lead = 0;
    } else if (_reported_lead > LEAD_MAX) {
        ++_high_lead;
        if (_high_lead >= LEAD_TRIM_AFTER) {
            _high_lead = 0;
            add = 0;
        }
    } else {
        _high_lead = 0;
    }
    for (int64_t i = 0; i < add; ++i) {
        ++_local_tick;
        _inputs[_local_tick] = _target;
    }
    // A tick of the window with no target of its own (after a HELLO or a
    // catch-up) goes out with the current target: predict with that too.
    for (int64_t tick = _local_tick - ZVProtocol::INPUT_WINDOW + 1; tick < _local_tick; ++tick)
        _inputs.try_emplace(tick, _target);

    if (state) {
        // Taken before the steps, so previous and state span this poll's movement; a snapshot
        // absorbed since the last poll is already in both.
        previous = state->clone();
        _offset[0] *= SMOOTHING;
        _offset[1] *= SMOOTHING;
        _run_to_local(MAX_REPLAY);
        _forget();
    }

    std::vector<double> window;
    window.reserve(2 * static_cast<size_t>(ZVProtocol::INPUT_WINDOW));
    // Oldest first, with the last pair belonging to _local_tick: the host numbers the targets
    // backwards from that tick.
    for (int64_t tick = _local_tick - ZVProtocol::INPUT_WINDOW + 1; tick <= _local_tick; ++tick) {
        const auto it = _inputs.find(tick);
        const ZVInput& t = it != _inputs.end() ? it->second : _target;
        window.push_back(t.x);
        window.push_back(t.y);
    }
    return ZVProtocol::encode_input(_local_tick, window);
}

std::array<double, 2> ZVMatchClient::puck_shown() const {
    if (!state) return {0.0, 0.0};
    return {state->puck_x + _offset[0], state->puck_y + _offset[1]};
}

// The limit bounds the cost of one call; a state still behind after it goes on from there at the
// next poll.
int64_t ZVMatchClient::_run_to_local(int64_t limit) {
    int64_t steps = 0;
    while (state->tick < _local_tick && steps < limit) {
        _advance();
        ++steps;
    }
    return steps;
}

// The step out of tick t uses the target stored under t, as the host does with its buffer; with
// none stored, the last applied one repeats, again like the host. The summary goes under the tick
// reached, so it can be compared with the snapshot of that tick.
void ZVMatchClient::_advance() {
    ZVState& s = *state;
    const auto it = _inputs.find(s.tick);
    if (it != _inputs.end()) _last_applied = it->second;
    for (size_t p = 0; p < _step_inputs.size(); ++p)
        _step_inputs[p] = static_cast<int64_t>(p) == player ? _last_applied : _foe_targets[p];
    ZVSim::step_all(s, _step_inputs);
    if (s.goal_event != -1) _offset = {0.0, 0.0};
    _history[s.tick] = summary_of(s);
}

void ZVMatchClient::_forget() {
    // Both maps are trimmed only once more than 240 targets are held. At local tick 500 this
    // leaves targets from 260 on and summaries from 380 on.
    if (static_cast<int64_t>(_inputs.size()) <= INPUT_MEMORY) return;
    _inputs.erase(_inputs.begin(), _inputs.lower_bound(_local_tick - INPUT_MEMORY));
    _history.erase(_history.begin(), _history.lower_bound(_local_tick - HISTORY));
}

bool ZVMatchClient::_agrees(const ZVSnapshotPacket& snapshot) const {
    const auto it = _history.find(snapshot.tick);
    // Without a summary for that tick nothing can be confirmed, so the snapshot gets applied.
    if (it == _history.end()) return false;
    const Summary& h = it->second;
    // The snapshot carries the rally count clamped to a byte.
    if (h.score0 != snapshot.score0 || h.score1 != snapshot.score1 ||
        static_cast<int64_t>(h.phase) != snapshot.phase ||
        std::clamp<int64_t>(h.rally_hits, 0, 255) != snapshot.rally_hits)
        return false;
    return length(h.puck_x - snapshot.puck[0], h.puck_y - snapshot.puck[1]) <= CONFIRM_DISTANCE &&
           length(h.puck_vx - snapshot.puck[2], h.puck_vy - snapshot.puck[3]) <= CONFIRM_SPEED;
}

void ZVMatchClient::_absorb(const ZVSnapshotPacket& snapshot) {
    if (!state) return;
    ++snapshots_received;
    // A duplicate or late snapshot would pull the state back to an older tick.
    if (snapshot.tick <= _server_tick) {
        ++out_of_order;
        return;
    }
    // The reset bit rides on one snapshot only, which the link may lose or
    // deliver late: a score change or a new pause since the last snapshot
    // taken in tells of a serve as well.
    const bool served =
        snapshot.reset ||
        (_server_tick >= 0 && (snapshot.score0 != _last_score0 || snapshot.score1 != _last_score1 ||
                               (snapshot.phase == static_cast<int64_t>(Phase::GOAL_PAUSE) &&
                                _last_phase == static_cast<int64_t>(Phase::PLAY))));
    _last_score0 = snapshot.score0;
    _last_score1 = snapshot.score1;
    _last_phase = snapshot.phase;
    _server_tick = snapshot.tick;
    _reported_lead = snapshot.lead;
    if (snapshot.lead == 0) ++starved;
    // The host has caught up, and it drops targets for ticks it has passed; a snapshot of tick 205
    // moves the local tick to 215.
    if (snapshot.tick >= _local_tick) _local_tick = snapshot.tick + LEAD_START;

    const bool agrees = _agrees(snapshot);
    if (agrees) ++agreed;
    // Agreement alone does not skip the re-base: after two confirmations in a row the next
    // matching snapshot is applied anyway, and so is one with a serve, a goal or a different super
    // phase.
    if (agrees && _confirmations < RESYNC_EVERY && !served && snapshot.goal_event == -1 &&
        snapshot.super_phase == static_cast<int64_t>(state->super_phase)) {
        ++confirmed;
        ++_confirmations;
        _update_foe_targets(snapshot);
        return;
    }

    _confirmations = 0;
    const double noted_x = state->puck_x, noted_y = state->puck_y;
    _apply(snapshot);
    replay_steps += _run_to_local(MAX_REPLAY);
    const double moved = length(state->puck_x - noted_x, state->puck_y - noted_y);
    if (moved > CORRECTION_ABOVE) {
        ++corrections;
        worst_correction = std::max(worst_correction, moved);
    }
    if (served) {
        _offset = {0.0, 0.0};
        return;
    }
    // Adds back what the puck jumped, so that puck_shown() stays put unless the replay passed a
    // goal: a move from 5.0 to 4.6 adds 0.4, which the next poll decays to 0.328.
    _offset[0] += noted_x - state->puck_x;
    _offset[1] += noted_y - state->puck_y;
    if (length(_offset[0], _offset[1]) > SNAP_ABOVE) _offset = {0.0, 0.0};
}

// Sets the tick too, which rewinds the state for the replay that must follow. Lists are copied up
// to the shorter length.
void ZVMatchClient::_apply(const ZVSnapshotPacket& snapshot) {
    ZVState& s = *state;
    s.tick = snapshot.tick;
    s.puck_x = snapshot.puck[0];
    s.puck_y = snapshot.puck[1];
    s.puck_vx = snapshot.puck[2];
    s.puck_vy = snapshot.puck[3];
    s.puck_spin = snapshot.puck_spin;
    const size_t mallets = std::min(s.mallets.size(), snapshot.mallets.size());
    std::copy_n(snapshot.mallets.begin(), mallets, s.mallets.begin());
    s.score0 = snapshot.score0;
    s.score1 = snapshot.score1;
    s.phase = static_cast<Phase>(snapshot.phase);
    s.phase_timer = snapshot.phase_timer;
    s.rally_hits = snapshot.rally_hits;
    s.goal_event = snapshot.goal_event;
    s.super_phase = static_cast<Super>(snapshot.super_phase);
    s.super_owner = snapshot.super_owner;
    s.super_timer = snapshot.super_timer;
    s.super_fast = snapshot.super_fast;
    s.super_kind = snapshot.super_kind;
    s.super_span = snapshot.super_span;
    s.super_next = snapshot.super_next;
    s.super_after = snapshot.super_after;
    s.super_third = snapshot.super_third;
    s.super_used = snapshot.super_used;
    s.super_vx = snapshot.super[0];
    s.super_vy = snapshot.super[1];
    const size_t charges = std::min(s.charges.size(), snapshot.charges.size());
    std::copy_n(snapshot.charges.begin(), charges, s.charges.begin());
    _update_foe_targets(snapshot);
}

void ZVMatchClient::_update_foe_targets(const ZVSnapshotPacket& snapshot) {
    // Four values per mallet: position, then velocity. The own seat gets an entry too, which
    // _advance() does not read.
    const size_t seats = std::min(_foe_targets.size(), snapshot.mallets.size() / 4);
    for (size_t p = 0; p < seats; ++p) {
        const double* m = &snapshot.mallets[4 * p];
        _foe_targets[p] =
            predict_target(m[0], m[1], m[2], m[3], state->side(static_cast<int64_t>(p)).mallet_max_speed);
    }
}
