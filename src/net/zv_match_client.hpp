#pragma once
// The client's view of an online match. The host is authoritative; the client
// runs the same step some ticks ahead of it so that its own mallet answers at
// once: it keeps a predicted state in the future, sends the host a window of
// its recent targets every tick, compares each snapshot with what it predicted
// for that tick, and when they differ re-bases on the snapshot and replays its
// own stored targets up to its local tick. It steers how far ahead it runs
// from the lead the host reports, guesses where the other mallets are heading,
// and hides small puck corrections behind a decaying display offset.
//
// It owns no transport: the session hands it packets (handle) and sends what
// poll returns, once per client tick, on the unreliable channel.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "net/zv_protocol.hpp"
#include "sim/zv_config.hpp"
#include "sim/zv_input.hpp"
#include "sim/zv_side.hpp"
#include "sim/zv_state.hpp"
#include "sim/zv_tuning.hpp"

class ZVMatchClient {
public:
    // Below this reported lead, two local ticks are added per poll.
    static constexpr int64_t LEAD_MIN = 3;
    // Above this reported lead, the high-lead counter runs.
    static constexpr int64_t LEAD_MAX = 6;
    // Ticks of lead taken on a HELLO and after falling behind.
    static constexpr int64_t LEAD_START = 10;
    // Consecutive high-lead polls before one poll adds no tick.
    static constexpr int64_t LEAD_TRIM_AFTER = 20;
    static constexpr int64_t INPUT_MEMORY = 240;
    // Per-poll decay of the display offset.
    static constexpr double SMOOTHING = 0.82;
    // Ticks of full-speed travel assumed for a mallet at top speed.
    static constexpr double FOE_LOOKAHEAD = 6.0;
    // Display offset length above which the offset is dropped.
    static constexpr double SNAP_ABOVE = 1.8;
    // Most steps run in one advance or one replay.
    static constexpr int64_t MAX_REPLAY = 60;
    static constexpr double CONFIRM_DISTANCE = 0.02;
    static constexpr double CONFIRM_SPEED = 0.35;
    // Most consecutive confirmed snapshots before one is applied anyway.
    static constexpr int64_t RESYNC_EVERY = 2;
    // Predicted summaries kept (ticks).
    static constexpr int64_t HISTORY = 120;
    // A correction smaller than this is not counted.
    static constexpr double CORRECTION_ABOVE = 0.01;

    // What the prediction held right after one tick.
    struct Summary {
        double puck_x = 0.0, puck_y = 0.0, puck_vx = 0.0, puck_vy = 0.0;
        int64_t score0 = 0, score1 = 0;
        Phase phase = Phase::PLAY;
        int64_t rally_hits = 0;
    };

    // The super table the host plays with (the HELLO does not carry it): every
    // predicted state is created with it.
    explicit ZVMatchClient(std::shared_ptr<const ZVSuperTable> table);

    std::shared_ptr<const ZVSuperTable> supers;
    int64_t player = 0;
    ZVTuning tuning;
    ZVSide side0, side1;
    // False until a HELLO arrives; the match controller also clears it
    // between the matches of a series.
    bool ready = false;
    std::optional<ZVState> state;
    // A copy of state taken at the start of the last poll, for interpolation.
    std::optional<ZVState> previous;

    // --- statistics (kept across HELLOs) -------------------------------------
    int64_t snapshots_received = 0;
    int64_t confirmed = 0;
    // Snapshots that matched the history (score, phase, rally, puck within
    // the confirmation distances), whether or not they were then applied.
    int64_t agreed = 0;
    int64_t replay_steps = 0;
    int64_t out_of_order = 0;
    // Snapshots reporting a lead of 0.
    int64_t starved = 0;
    int64_t corrections = 0;
    double worst_correction = 0.0;
    // Targets with a NaN or infinite coordinate (also after the rounding to
    // binary32) that were replaced by the last finite one.
    int64_t replaced_targets = 0;

    // A HELLO welcomes, a SNAPSHOT is absorbed, anything else is ignored.
    void handle(std::span<const uint8_t> packet);
    // Once per client tick while ready: the INPUT to send.
    ZVBytes poll(const ZVInput& target);
    // The predicted puck plus the display offset; the origin without a state.
    std::array<double, 2> puck_shown() const;
    // The predicted phase; PLAY without a state.
    Phase phase() const { return state ? state->phase : Phase::PLAY; }

    // --- running values, read-only ---------------------------------------------
    int64_t local_tick() const { return _local_tick; }
    int64_t server_tick() const { return _server_tick; }
    int64_t reported_lead() const { return _reported_lead; }
    int64_t high_lead_polls() const { return _high_lead; }
    std::array<double, 2> display_offset() const { return _offset; }
    int64_t confirmations() const { return _confirmations; }
    const std::map<int64_t, ZVInput>& own_inputs() const { return _inputs; }
    const std::map<int64_t, Summary>& history() const { return _history; }
    ZVInput current_target() const { return _target; }
    ZVInput last_applied() const { return _last_applied; }
    // The other seats' guessed targets (the own seat's entry is unused).
    const std::vector<ZVInput>& predicted_targets() const { return _foe_targets; }

    // Where a mallet at p moving at v is assumed to be heading.
    static ZVInput predict_target(double px, double py, double vx, double vy, double max_speed);
    // The point as the host will read it off the wire (binary32).
    static ZVInput to_wire(const ZVInput& target);

private:
    int64_t _local_tick = 0;
    int64_t _server_tick = -1;
    // Of the newest snapshot taken in, to tell a serve whose reset bit was lost.
    int64_t _last_score0 = 0, _last_score1 = 0, _last_phase = 0;
    std::map<int64_t, ZVInput> _inputs;
    ZVInput _target;
    ZVInput _last_applied;
    std::vector<ZVInput> _foe_targets;
    std::vector<ZVInput> _step_inputs; // reused by every predicted step
    int64_t _reported_lead = LEAD_START;
    int64_t _high_lead = 0;
    std::array<double, 2> _offset{};
    std::map<int64_t, Summary> _history;
    int64_t _confirmations = 0;

    void _welcome(const ZVHelloPacket& hello);
    void _absorb(const ZVSnapshotPacket& snapshot);
    bool _agrees(const ZVSnapshotPacket& snapshot) const;
    void _apply(const ZVSnapshotPacket& snapshot);
    void _update_foe_targets(const ZVSnapshotPacket& snapshot);
    // Predicted steps while the state is behind the local tick; the count run.
    int64_t _run_to_local(int64_t limit);
    void _advance();
    void _forget();
};
