#pragma once
// Plays one whole online match in process: one match server and two or four
// predicting clients, each client joined to the server by simulated links
// (one for snapshots, one for inputs, and a lossless one standing for the
// reliable channel that carries the HELLO), with computer players as the
// players' hands. Every packet goes through the wire encoding, so the byte
// counts are real. The same configuration and seed play the same match.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "sim/zv_config.hpp"
#include "sim/zv_super_table.hpp"
#include "sim/zv_tuning.hpp"

struct ZVNetsimConfig {
    int64_t seats = 2;
    int64_t seed = 1;
    // Each direction of every client's link.
    int64_t latency_ticks = 0;
    int64_t jitter_ticks = 0;
    double loss = 0.0;
    int64_t ai_level = 4;
    ZVTuning tuning;
    std::shared_ptr<const ZVSuperTable> supers = ZVSuperTable::empty();
    // The match is cut here if it has not finished.
    int64_t max_ticks = 20 * 60 * ZVConfig::TICK_RATE;
};

// One client's figures over a match.
struct ZVNetsimClient {
    int64_t snapshots_received = 0;
    int64_t out_of_order = 0;
    int64_t confirmed = 0;
    int64_t agreed = 0;
    int64_t replay_steps = 0;
    int64_t corrections = 0;
    double worst_correction = 0.0;
    int64_t starved = 0;
    // Corrections absorbed from a snapshot at most DRIFT_WINDOW ticks after a
    // serve or a super launch on the host.
    int64_t drift_corrections = 0;
    // Snapshots in that window that did not agree with the prediction.
    int64_t drift_disagreements = 0;
    // Most consecutive compared snapshots that did not agree.
    int64_t longest_disagreement = 0;
    // Absorbed snapshots with the reset bit (at most one per serve: the bit
    // rides on the first snapshot sent after it).
    int64_t resets_seen = 0;
    // Host tick of the first snapshot that agreed, -1 for none.
    int64_t first_agreed_tick = -1;
    int64_t bytes_up = 0;   // INPUT packets sent
    int64_t bytes_down = 0; // HELLO and SNAPSHOT packets sent to it
    int64_t packets_up = 0, packets_down = 0;
    // Score and phase at the end equal the server's.
    bool same_end = false;
    // Its predicted generator ended in the host's state.
    bool same_generator = false;
    int64_t score0 = 0, score1 = 0;
    Phase phase = Phase::PLAY;
    // Between its predicted puck and the server's at the end.
    double final_puck_distance = 0.0;

    // Snapshots compared with the prediction (the others came out of order).
    int64_t absorbed() const { return snapshots_received - out_of_order; }
};

struct ZVNetsimResult {
    int64_t seats = 2;
    // Ticks until the server's match ended (or was cut), and in all.
    int64_t match_ticks = 0;
    int64_t ticks = 0;
    bool finished = false;
    int64_t score0 = 0, score1 = 0;
    int64_t serves = 0, launches = 0;
    // The server's: seat inputs found in its buffer, and ticks a seat's
    // previous input had to be played again.
    int64_t applied_from_buffer = 0, repeated_inputs = 0;
    std::vector<ZVNetsimClient> clients;
};

// Sums of matches, for the tables of the tool.
struct ZVNetsimTotals {
    int64_t matches = 0;
    int64_t unfinished = 0;
    int64_t clients = 0;
    int64_t clients_same_end = 0;
    int64_t clients_same_generator = 0;
    int64_t match_ticks = 0;  // summed over matches
    int64_t client_ticks = 0; // ticks summed over clients
    int64_t client_match_ticks = 0;
    int64_t serves = 0, launches = 0;
    int64_t applied_from_buffer = 0, repeated_inputs = 0;
    // Counters summed; the worst correction and the longest disagreement are
    // the largest.
    ZVNetsimClient sum;

    void add(const ZVNetsimResult& result);
    // Of the server's seat inputs, those played again for want of a target.
    double repeated_share() const;
    double confirmed_share() const;
    double agreed_share() const;
    double replay_per_snapshot() const;
    double corrections_per_minute() const;
    // Per client, each way.
    double bytes_up_per_second() const;
    double bytes_down_per_second() const;
};

// One link configuration of the grid.
struct ZVNetsimCell {
    int64_t latency_ticks = 0;
    int64_t jitter_ticks = 0;
    double loss = 0.0;
};

class ZVNetsim {
public:
    // Ticks after a serve or launch in which a correction counts as one the
    // generator may explain.
    static constexpr int64_t DRIFT_WINDOW = 6;
    // Ticks played on after the end, so the last snapshots can arrive.
    static constexpr int64_t DRAIN_TICKS = 60;

    static ZVNetsimResult play(const ZVNetsimConfig& config);

    // Latency 0/3/6/9 ticks x jitter 0/2/4 x loss 0/2/5/10 %.
    static std::vector<ZVNetsimCell> grid();
    // The cell the online core is held to: 6 ticks, jitter 2, 5 % loss; at
    // least BAR_AGREED of its snapshots agree and every client ends with the
    // server's score.
    static constexpr ZVNetsimCell BAR_CELL{6, 2, 0.05};
    static constexpr double BAR_AGREED = 0.90;

    // `netsim [--matches N] [--seats 2|4] [--cell L,J,P]... [--seed S]
    // [--level N] [--threads N]`: the matches of every cell (loss P in %) on
    // the packaged tuning with the super table installed, one row per cell.
    // 0, or 1 when the bar cell was played and missed; 2 for bad arguments.
    static int run(const std::vector<std::string>& args, std::ostream& out, int64_t workers = 0);
};
