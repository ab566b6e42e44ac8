/*
 * Runs the host's side of a match: targets from INPUT packets wait in a ring of slots per seat
 * until step() reaches their tick. step() gathers one input per seat, records them if a recorder
 * is set and advances the state. The snapshot calls then encode that state with the seat's lead,
 * which the client uses to decide how far ahead to run.
 */
#include "net/zv_match_server.hpp"

#include <cmath>

#include "sim/zv_sim.hpp"

ZVMatchServer::ZVMatchServer(int64_t seed, std::shared_ptr<const ZVSuperTable> supers, const ZVTuning* tuning,
                             const std::vector<ZVPower>& powers0, const std::vector<ZVPower>& powers1,
                             int64_t seats)
    : _state(ZVState::create(seed, std::move(supers), tuning, seats)), _seed(seed) {
    if (!powers0.empty() || !powers1.empty()) _state.apply_powers_teams({powers0, powers1});
    const int64_t n = _state.player_count();
    _seats.resize(static_cast<size_t>(n));
    _inputs.resize(static_cast<size_t>(n));
    _snapshot.resize(ZVProtocol::snapshot_size(n));
    // Until its first target arrives, a seat plays its home position.
    for (int64_t p = 0; p < n; ++p)
        _seats[static_cast<size_t>(p)].last = ZVInput::make(_state.home_x(p), _state.home_y(p));
}

ZVBytes ZVMatchServer::hello_for(int64_t player, std::span<const uint8_t> token) const {
    std::vector<ZVSide> sides;
    sides.reserve(_state.sides.size());
    for (int64_t p = 0; p < seats(); ++p) sides.push_back(_state.side(p));
    return ZVProtocol::encode_hello_all(player, _seed, *_state.tuning, sides, _state.tick, token);
}

void ZVMatchServer::receive(int64_t player, std::span<const uint8_t> packet) {
    if (!_seated(player)) return;
    ZVInputTargets input;
    if (!ZVProtocol::decode_input_into(packet, input)) return;
    Seat& seat = _seats[static_cast<size_t>(player)];
    const int64_t count = static_cast<int64_t>(input.count);
    for (int64_t i = 0; i < count; ++i) {
        const double x = input.xy[static_cast<size_t>(2 * i)];
        const double y = input.xy[static_cast<size_t>(2 * i + 1)];
        // Binary32 off the wire can be NaN or infinite; one such value in
        // the step would spread through the whole match.
        if (!std::isfinite(x) || !std::isfinite(y)) {
            ++_refused_non_finite;
            continue;
        }
        // last_tick is at most 2^32 - 1 and count at most 64: no overflow.
        const int64_t tick = input.last_tick - (count - 1 - i);
        // Late targets are dropped uncounted. This test comes before _slot_of(), so a negative
        // tick, possible when a window reaches back past 0, never becomes an index.
        if (tick < _state.tick) continue;
        // At state tick 1000, a target for 1120 is kept and one for 1121 refused. The count is per
        // target, so one sent in several packets can count several times.
        if (tick - _state.tick > MAX_INPUT_LEAD) {
            ++_refused_inputs;
            continue;
        }
        // Each target comes in several packets of the window; the latest wins.
        Slot& slot = seat.buffer[_slot_of(tick)];
        slot.tick = tick;
        slot.target = ZVInput::make(x, y);
    }
}

void ZVMatchServer::set_present(int64_t player, bool present) {
    if (!_seated(player)) return;
    Seat& seat = _seats[static_cast<size_t>(player)];
    // Repeating the same value must change nothing: a present seat would otherwise lose its buffer
    // at every call.
    if (seat.present == present) return;
    seat.present = present;
    if (!present) return;
    // Targets sent before the absence are stale.
    for (Slot& slot : seat.buffer) slot.tick = -1;
    // The count goes on while another seat is still missing.
    if (!paused()) _away_ticks = 0;
}

bool ZVMatchServer::is_present(int64_t player) const {
    return _seated(player) && _seats[static_cast<size_t>(player)].present;
}

bool ZVMatchServer::paused() const {
    for (const Seat& seat : _seats)
        if (!seat.present) return true;
    return false;
}

bool ZVMatchServer::step() {
    if (paused()) {
        ++_away_ticks;
        return false;
    }
    const int64_t tick = _state.tick;
    for (size_t p = 0; p < _seats.size(); ++p) {
        Seat& seat = _seats[p];
        Slot& slot = seat.buffer[_slot_of(tick)];
        // The slot may still hold an older tick, so the tick itself is compared; on a mismatch the
        // seat's last target is played again.
        if (slot.tick == tick) {
            seat.last = slot.target;
            ++_applied_from_buffer;
            // Entries behind the current tick are stale by construction;
            // clearing them keeps the buffer to what lead_of counts.
            for (Slot& other : seat.buffer)
                if (other.tick < tick) other.tick = -1;
        } else {
            ++_repeated_inputs;
        }
        _inputs[p] = seat.last;
    }
    if (_recorder) _recorder->record_all(_inputs);
    ZVSim::step_all(_state, _inputs);
    // Each seat has its own flag, so one player's snapshot does not use up the reset of another.
    if (_state.serve_event)
        for (Seat& seat : _seats) seat.reset = true;
    return _state.tick % SNAPSHOT_EVERY == 0;
}

ZVBytes ZVMatchServer::snapshot_for(int64_t player) {
    const std::span<const uint8_t> view = snapshot_view(player);
    return ZVBytes(view.begin(), view.end());
}

// The reset flag is cleared on encoding, whether or not the packet arrives, so encode once per
// snapshot sent. A watcher's call leaves the seats' flags alone.
std::span<const uint8_t> ZVMatchServer::snapshot_view(int64_t player) {
    int64_t lead = 0;
    bool reset = false;
    if (_seated(player)) {
        Seat& seat = _seats[static_cast<size_t>(player)];
        lead = lead_of(player);
        reset = seat.reset;
        seat.reset = false;
    }
    // Sized for the table's seats at construction; the count never changes.
    _snapshot.resize(ZVProtocol::snapshot_size(_state.player_count()));
    const size_t size = ZVProtocol::encode_snapshot_into(_snapshot, _state, lead, reset);
    return std::span<const uint8_t>(_snapshot).first(size);
}

// Counts targets, not distance: at tick 100, targets for 100, 101 and 103 give 3.
int64_t ZVMatchServer::lead_of(int64_t player) const {
    if (!_seated(player)) return 0;
    int64_t lead = 0;
    for (const Slot& slot : _seats[static_cast<size_t>(player)].buffer)
        if (slot.tick >= _state.tick) ++lead;
    return lead;
}

// Ends the match without a step: the state keeps its tick and score, and the next snapshot carries
// the finished phase.
void ZVMatchServer::forfeit(int64_t player) {
    if (!_seated(player)) return;
    _forfeited_by = player;
    _state.phase = Phase::FINISHED;
}
