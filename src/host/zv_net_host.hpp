#pragma once
// The game host: takes JOINs from its endpoint's peers, gives a returning
// player its seat back by resume token, queues newcomers for a plain duel,
// plain doubles, a ranked ladder or a private room (or seats them among the
// watchers of a room's table), pairs waiting players by round-trip time and
// runs a table for each group: matches, private-room series with drafts,
// pauses, forfeits, online replays and the status line.
//
// It knows no transport and no clock: its owner calls tick() 60 times a
// second with the current time, and everything happens inside that call.
//
// Contents
//   constants ............. ports, silences, forfeits, pairing tolerance
//   set-up ................ content, tuning, replays, ladder factory, start
//   tick / status ......... one host tick; the status line
//   inspection ............ queues, tables, statistics (tests and the loop)
//   pairing ............... best_pair, best_four, tolerance_ms
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/zv_host_duel.hpp"
#include "host/zv_host_ladder.hpp"
#include "host/zv_host_queue.hpp"
#include "host/zv_pairing.hpp"
#include "net/zv_host_endpoint.hpp"
#include "net/zv_ports.hpp"
#include "net/zv_protocol.hpp"
#include "run/zv_content.hpp"
#include "run/zv_recorder.hpp"
#include "run/zv_run.hpp"
#include "sim/zv_rng.hpp"
#include "sim/zv_state.hpp"
#include "sim/zv_tuning.hpp"

// Packets the host set aside, by reason, and peers it let go: plain
// counters since the host was made, for the status and the metrics.
struct ZVHostStats {
    int64_t undecodable_joins = 0; // a JOIN too damaged to read
    int64_t outdated_joins = 0;    // another compatibility level
    int64_t repeated_joins = 0;    // from a peer already queued, seated or watching
    int64_t not_seated = 0;        // INPUT, PING or PICK from a peer without a seat
    int64_t undecodable_picks = 0;
    int64_t unexpected_kinds = 0;   // a kind no client sends
    int64_t resumes_taken_over = 0; // a token's JOIN replaced a link still held
    int64_t refused_joins = 0;      // a JOIN answered BYE REJECTED
};

class ZVNetHost {
public:
    using Queue = ZVHostQueue;
    using Duel = ZVHostDuel;
    using SeriesPhase = ZVHostDuel::SeriesPhase;

    // --- constants ---------------------------------------------------------
    static constexpr int64_t DEFAULT_PORT = ZVPorts::GAME_UDP;
    static constexpr int64_t MAX_PEERS = ZVHostEndpoint::MAX_PEERS;
    // A seat silent for more than this is absent (2 s).
    static constexpr int64_t TIMEOUT_TICKS = 120;
    // A queued peer the transport has heard nothing from (keepalives
    // included) for longer than this is not paired: its link may be dead.
    static constexpr int64_t PAIR_SILENCE_MS = 1000;
    // Ticks of absence after which a table is forfeited (45 s).
    static constexpr int64_t FORFEIT_TICKS = 45 * 60;
    // Period of WAIT packets and queue maintenance.
    static constexpr int64_t WAIT_EVERY = 30;
    static constexpr double LATENCY_TOLERANCE_MS = ZVPairing::LATENCY_TOLERANCE_MS;
    static constexpr double LATENCY_TOLERANCE_GROWTH = ZVPairing::LATENCY_TOLERANCE_GROWTH;
    static constexpr int64_t PATIENCE_TICKS = ZVPairing::PATIENCE_TICKS;
    static constexpr int64_t LATENCY_SETTLE_TICKS = ZVPairing::LATENCY_SETTLE_TICKS;
    // Time for one draft pick in a series (10 s).
    static constexpr int64_t DRAFT_TURN_TICKS = 10 * 60;
    static constexpr int64_t DRAFT_OPTIONS = 3;
    static constexpr const char* REPLAY_MODE_ONLINE = "en ligne";
    static constexpr const char* REPLAY_MODE_LAN = "réseau local";

    explicit ZVNetHost(ZVHostEndpoint& endpoint);
    ~ZVNetHost();
    ZVNetHost(const ZVNetHost&) = delete;
    ZVNetHost& operator=(const ZVNetHost&) = delete;

    // --- set-up ------------------------------------------------------------
    // The content tables are drawn from; it must outlive the host.
    void set_content(const ZVContent& content) { _content = &content; }
    void set_tuning(const ZVTuning& tuning);
    // record: record plain tables' matches; keep: online replays kept after
    // each pruning (0 keeps everything).
    void configure_replays(bool record, int64_t keep = ZVRecorder::KEPT_PER_KIND);
    // The "mode" of replay metadata: REPLAY_MODE_ONLINE, or REPLAY_MODE_LAN on
    // a local-network host.
    void set_replay_mode(std::string_view mode) { _replay_mode = mode; }
    // Ranked queues are served only once a ladder factory is set.
    void set_ladder_factory(ZVLadderFactory factory) { _ladders = std::move(factory); }
    // Call once the endpoint is open: loads the packaged content and tuning
    // unless they were set, and reseeds the table generator from the time.
    void start(int64_t unix_seconds);
    // The seed of tables and draft draws (1 until start).
    void reseed(int64_t seed) { _rng.set_seed(seed); }
    // The owner's line when the endpoint cannot open.
    static void log_open_failure(int64_t port, std::string_view error);

    // --- tick / status -----------------------------------------------------
    // One host tick: every pending event, then the tables, then every
    // WAIT_EVERY ticks the queues; the endpoint is flushed, and only then are
    // the replays of the matches that ended stored (named by unix_seconds).
    void tick(int64_t unix_seconds);
    // Open tables, the plain duel and ranked queues, and the counts of
    // finished tables, ladders, reconnections and forfeits, on one line.
    std::string status() const;
    // Draining before a stop: no table is paired any more, waiting players
    // are sent BYE REJECTED (so their clients look elsewhere) and so is every
    // newcomer; resumes and watchers are still served, so that the tables
    // already open can finish.
    void begin_drain();
    bool draining() const { return _draining; }
    // Writes the replays of the matches still being recorded (shutting down).
    void finish_replays();

    // --- inspection --------------------------------------------------------
    int64_t current_tick() const { return _tick; }
    const Queue& duel_queue() const { return _duel_queue; }
    const Queue& ranked_queue() const { return _ranked_queue; }
    const Queue& ranked_doubles_queue() const { return _ranked_doubles_queue; }
    const Queue& doubles_queue() const { return _doubles_queue; }
    // The room's queue, or null when no such room waits.
    const Queue* room_queue(std::string_view code) const;
    int64_t room_count() const { return static_cast<int64_t>(_rooms.size()); }
    // Players waiting in every room.
    int64_t room_waiting() const;
    const std::vector<std::unique_ptr<Duel>>& duels() const { return _duels; }
    // The table and seat of a seated peer.
    const Duel* table_of(ZVPeerId peer, int64_t* seat = nullptr) const;
    bool watching(ZVPeerId peer) const;
    int64_t duels_started() const { return _duels_started; }
    int64_t ladders_started() const { return _ladders_started; }
    int64_t duels_finished() const { return _duels_finished; }
    int64_t reconnections() const { return _reconnections; }
    int64_t forfeits() const { return _forfeits; }
    const ZVHostStats& stats() const { return _stats; }
    // Replays of plain tables and series stored.
    // Replays of plain tables and series; of ranked matches (the ladders'
    // own, closed and open).
    int64_t replays_written() const { return _replays_written; }
    int64_t ladder_replays_written() const;
    bool record_replays() const { return _record_replays; }
    int64_t keep_replays() const { return _keep_replays; }

    // --- pairing -----------------------------------------------------------
    static double tolerance_ms(int64_t wait) { return ZVPairing::tolerance_ms(wait); }
    static std::optional<ZVPairing::Pair> best_pair(std::span<const double> rtt_ms,
                                                    std::span<const int64_t> waits) {
        return ZVPairing::best_pair(rtt_ms, waits);
    }
    static std::optional<ZVPairing::Four> best_four(std::span<const double> rtt_ms,
                                                    std::span<const int64_t> waits) {
        return ZVPairing::best_four(rtt_ms, waits);
    }
    // No peer (id 0) is not alive.
    static bool peer_alive(const ZVHostEndpoint& endpoint, ZVPeerId peer);
    static double latency_ms(const ZVHostEndpoint& endpoint, ZVPeerId peer);

    // 16 lowercase hexadecimal characters ("" for no token).
    static std::string token_text(std::span<const uint8_t> token);

private:
    struct SeatRef {
        Duel* duel = nullptr;
        int64_t seat = 0;
    };
    // A finished match waiting for the end of the tick to be stored.
    struct PendingReplay {
        ZVRecorder recorder;
        ZVState state;
        ZVJson context;
    };
    struct Room {
        Queue queue;
        int64_t target_wins = 1;
        bool draft_bonus = false;
    };

    // --- connections, queues, rooms (zv_net_host.cpp) -----------------------
    void _deliver(ZVPeerId peer, std::span<const uint8_t> packet);
    void _join(ZVPeerId peer, const ZVJoinPacket& join);
    bool _resume(ZVPeerId peer, const ZVBytes& token);
    void _watch(ZVPeerId peer, const std::string& room);
    // The first open table of a room code (none for no code).
    Duel* _room_table(const std::string& room) const;
    // The table a watcher follows, or null.
    Duel* _watched_by(ZVPeerId peer) const;
    void _reject(ZVPeerId peer, ZVProtocol::Bye reason);
    void _drop(ZVPeerId peer);
    bool _waiting(ZVPeerId peer) const;
    void _maintain_queues();
    void _try_pair();
    void _pair_queue(Queue& queue, int64_t seats, bool ranked);
    // Alive, and heard from within PAIR_SILENCE_MS.
    bool _link_alive(ZVPeerId peer) const;
    void _open_table(std::span<const ZVPeerId> chosen, int64_t seats, bool ranked, int64_t target_wins,
                     bool draft_bonus, const std::string& room);
    SeatRef* _seat_ref(ZVPeerId peer);
    bool _send(ZVPeerId peer, std::span<const uint8_t> packet);
    bool _send_sure(ZVPeerId peer, std::span<const uint8_t> packet);
    void _send_wait(const Duel& duel, int64_t remaining);

    // --- tables (zv_host_tables.cpp) ---------------------------------------
    static bool _here(const Duel& duel, int64_t seat);
    static bool _all_here(const Duel& duel);
    void _advance_tables();
    void _advance_plain(Duel& duel);
    void _advance_draft(Duel& duel);
    void _advance_ranked(Duel& duel);
    void _greet(Duel& duel, int64_t seat);
    void _greet_watcher(Duel& duel, ZVPeerId watcher);
    void _end_series_match(Duel& duel);
    void _start_draft(Duel& duel, int64_t last_winner);
    void _draft_pick(Duel& duel, int64_t seat, int64_t index);
    void _end_draft_turn(Duel& duel);
    void _start_next_match(Duel& duel);
    void _forfeit_plain(Duel& duel);
    void _forfeit_here(Duel& duel);
    void _close(Duel& duel);
    void _write_replay(Duel& duel);
    void _store_replays();
    ZVBytes _series_run(const Duel& duel, int64_t seat, ZVRun::Phase phase, bool with_token) const;
    void _send_draft_runs(const Duel& duel, bool sure);

    ZVHostEndpoint& _endpoint;
    const ZVContent& _content_now();

    // Either given by set_content or, without one, loaded by start into _loaded.
    const ZVContent* _content = nullptr;
    std::optional<ZVContent> _loaded;
    std::optional<ZVTuning> _tuning;
    ZVLadderFactory _ladders;
    ZVRng _rng{1};
    bool _record_replays = false;
    std::string _replay_mode = REPLAY_MODE_ONLINE;
    int64_t _keep_replays = ZVRecorder::KEPT_PER_KIND;
    int64_t _tick = 0;
    int64_t _now_unix = 0;

    Queue _duel_queue, _ranked_queue, _ranked_doubles_queue, _doubles_queue;
    std::map<std::string, Room, std::less<>> _rooms;
    std::vector<std::unique_ptr<Duel>> _duels;
    std::unordered_map<ZVPeerId, SeatRef> _seat_map;
    std::unordered_map<std::string, SeatRef> _token_map;

    std::vector<PendingReplay> _pending_replays;

    int64_t _duels_started = 0;
    int64_t _ladders_started = 0;
    int64_t _duels_finished = 0;
    int64_t _reconnections = 0;
    int64_t _forfeits = 0;
    ZVHostStats _stats;
    int64_t _replays_written = 0;
    int64_t _closed_ladder_replays = 0;
    bool _draining = false;

    // Reused every tick.
    std::vector<ZVNetEvent> _events;
    std::vector<double> _rtts;
    std::vector<int64_t> _waits;
    std::vector<size_t> _live; // queue positions of the peers pairing may choose
    const ZVBytes _wait_queued;
    const ZVBytes _wait_menus;
};
