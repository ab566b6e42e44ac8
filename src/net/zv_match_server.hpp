#pragma once
// One match run with authority on the game host: it owns the state, collects
// each seat's targets by tick from INPUT packets, steps the simulation once
// per host tick while every seat is present, and writes the per-player HELLO
// and SNAPSHOT packets. It knows no transport and no peer: its owner feeds it
// packets, tells it who is present, calls step() once per host tick and sends
// what it returns.
//
// Per host tick on a table: set_present() for every seat, then step(), then,
// when it returned true, snapshot_for() for every seated player.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "net/zv_protocol.hpp"
#include "run/zv_recorder.hpp"
#include "sim/zv_input.hpp"
#include "sim/zv_power.hpp"
#include "sim/zv_state.hpp"
#include "sim/zv_tuning.hpp"

class ZVMatchServer {
public:
    // A snapshot after every tick: 60 per second.
    static constexpr int64_t SNAPSHOT_EVERY = 1;
    // The furthest ahead of the current tick, in ticks, a target is accepted.
    static constexpr int64_t MAX_INPUT_LEAD = 120;

    // The state from ZVState::create with that super table (defaults when
    // tuning is null); the power lists, one per team, are applied only when
    // either is non-empty.
    ZVMatchServer(int64_t seed, std::shared_ptr<const ZVSuperTable> supers, const ZVTuning* tuning = nullptr,
                  const std::vector<ZVPower>& powers0 = {}, const std::vector<ZVPower>& powers1 = {},
                  int64_t seats = 2);

    int64_t seats() const { return _state.player_count(); }
    const ZVState& state() const { return _state; }
    int64_t seed_value() const { return _seed; }

    // A HELLO seating that player, with every seat's side and the current tick.
    ZVBytes hello_for(int64_t player, std::span<const uint8_t> token = {}) const;

    // Takes an INPUT packet from that seat; anything else is ignored.
    void receive(int64_t player, std::span<const uint8_t> packet);

    void set_present(int64_t player, bool present);
    bool is_present(int64_t player) const;
    bool paused() const;

    // One tick when nobody is absent; true when a snapshot is due.
    bool step();

    // Encodes the state with the player's lead and reset flag, then clears the
    // flag. Anyone else (a watcher) gets lead 0 and no reset.
    ZVBytes snapshot_for(int64_t player);
    // The same packet in the server's own buffer, without allocating: valid
    // until the next call.
    std::span<const uint8_t> snapshot_view(int64_t player);
    // That seat's buffered targets for the current tick or later.
    int64_t lead_of(int64_t player) const;

    void forfeit(int64_t player);
    bool is_over() const { return _state.phase == Phase::FINISHED; }
    int64_t forfeited_by() const { return _forfeited_by; }

    // Set by the owner (started on this state and seed); records every tick.
    std::optional<ZVRecorder>& recorder() { return _recorder; }

    // --- statistics --------------------------------------------------------
    // Host ticks spent paused since every seat was last present.
    int64_t away_ticks() const { return _away_ticks; }
    int64_t applied_from_buffer() const { return _applied_from_buffer; }
    // Ticks where a seat had nothing buffered and played its last input again.
    int64_t repeated_inputs() const { return _repeated_inputs; }
    // Targets more than MAX_INPUT_LEAD ticks ahead.
    int64_t refused_inputs() const { return _refused_inputs; }
    // Targets with a NaN or infinite coordinate, dropped before anything else.
    int64_t refused_non_finite() const { return _refused_non_finite; }

private:
    // Accepted ticks lie in [tick, tick + MAX_INPUT_LEAD], so one slot per
    // tick of that window never holds two live ticks: a slot whose tick is
    // behind the state's is simply stale.
    static constexpr size_t SLOTS = static_cast<size_t>(MAX_INPUT_LEAD) + 1;
    struct Slot {
        int64_t tick = -1; // -1: empty
        ZVInput target;
    };
    struct Seat {
        std::array<Slot, SLOTS> buffer{};
        ZVInput last;
        bool present = true;
        bool reset = false;
    };

    ZVState _state;
    int64_t _seed = 0;
    std::vector<Seat> _seats;
    std::vector<ZVInput> _inputs; // the current tick's, reused every step
    ZVBytes _snapshot;            // the last snapshot_view, reused
    std::optional<ZVRecorder> _recorder;
    int64_t _away_ticks = 0;
    int64_t _forfeited_by = -1;
    int64_t _applied_from_buffer = 0;
    int64_t _repeated_inputs = 0;
    int64_t _refused_inputs = 0;
    int64_t _refused_non_finite = 0;

    bool _seated(int64_t player) const { return player >= 0 && player < static_cast<int64_t>(_seats.size()); }
    static size_t _slot_of(int64_t tick) { return static_cast<size_t>(tick % static_cast<int64_t>(SLOTS)); }
};
