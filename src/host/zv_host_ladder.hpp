#pragma once
// Where a ranked ladder plugs into the game host. The host pairs the ranked
// queues, opens a table per group, and asks the factory for the ladder that
// plays it; on every host tick, while every seat is here, it steps the ladder
// and sends each player the HELLO, RUN and SNAPSHOT packets the ladder
// produces. Players are numbered like the table's seats: 0 to seats - 1.
//
// Without a factory the host refuses ranked JOINs (BYE REJECTED).
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "net/zv_protocol.hpp"

struct ZVContent;
struct ZVTuning;

// What a ranked table is built from. The pointers are valid only during the
// factory call: a ladder copies what it keeps.
struct ZVLadderSetup {
    int64_t seed = 0;
    const ZVContent* content = nullptr;
    int64_t ascension = 0;
    int64_t per_team = 1; // the table's seats / 2
    const ZVTuning* tuning = nullptr;
    bool record_replays = false;
};

class ZVHostLadder {
public:
    virtual ~ZVHostLadder() = default;

    // One host tick; never called while a seat is away.
    virtual void step() = 0;
    virtual bool is_over() const = 0;
    // The host ends the ladder by forfeit: is_over() is true from now on.
    virtual void end() = 0;

    // An INPUT packet from that player, for its current match.
    virtual void input(int64_t player, std::span<const uint8_t> packet) = 0;
    // A decision from a PICK packet.
    virtual void pick(int64_t player, int64_t what, int64_t index) = 0;

    // Names the player's current match (server_for): 0 while it has none, and
    // a number never used before for each match opened, so the host can tell
    // a new match from the one it introduced last.
    virtual int64_t match_serial(int64_t player) const = 0;
    // The player's seat in that match.
    virtual int64_t side_of(int64_t player) const = 0;
    // The player's RUN view changed since run_packet was last called for it.
    virtual bool view_changed(int64_t player) const = 0;

    // Clears view_changed for that player; the token (empty for none) goes
    // into the greeting RUN only.
    virtual ZVBytes run_packet(int64_t player, std::span<const uint8_t> token) = 0;
    // The current match's HELLO for the player's seat, without a token; empty
    // when the player has no match.
    virtual ZVBytes hello_for(int64_t player) = 0;
    // Empty when the player has no match. The view lives in the ladder's
    // buffers until its next call.
    virtual std::span<const uint8_t> snapshot_view(int64_t player) = 0;
    ZVBytes snapshot_for(int64_t player) {
        const std::span<const uint8_t> view = snapshot_view(player);
        return ZVBytes(view.begin(), view.end());
    }

    // The host is shutting down: write what is still being recorded.
    virtual void finish_replays() {}
    // Replay files this ladder wrote so far.
    virtual int64_t replays_written() const { return 0; }
};

// Null means the ladder cannot be played; the chosen players are then
// refused.
using ZVLadderFactory = std::function<std::unique_ptr<ZVHostLadder>(const ZVLadderSetup&)>;
