#pragma once
// The host's figures in the Prometheus text exposition format (version
// 0.0.4): a plain record of every figure, filled from the host, its endpoint
// and its loop, and the text it renders. Counters count since start; gauges
// say how things stand now.
//
// Series (all prefixed "zelvorant_"):
//   peers{transport}                    gauge    connected peers, native or web
//   tables{kind}                        gauge    open tables: duel, doubles, series, ranked, ranked_doubles
//   queue_length{queue}                 gauge    waiting players: duel, doubles, ranked, ranked_doubles,
//   rooms draining                            gauge    1 while the host drains before stopping
//   tick_duration_seconds               histogram the time one host tick took
//   ticks_total, missed_ticks_total     counter  ticks run; ticks dropped by the frame-time cap
//   received_packets_total{transport}   counter  and received_bytes_total, sent_packets_total,
//   sent_bytes_total forfeits_total, resumes_total       counter tables_started_total, tables_finished_total
//   counter rejected_packets_total{reason}      counter  header, undecodable, outdated, refused, unseated
//   connections_closed_total{transport,reason} counter by the endpoint itself: refused (full),
//                                       handshake (greeting timed out or made room), unjoined (no
//                                       JOIN in time, or made room), backlog (did not read)
//   replays_written_total               counter  plain tables and series
//   ladder_replays_written_total        counter  ranked matches (duels and crossings)
#include <array>
#include <cstdint>
#include <string>

// How long ticks take, as a cumulative histogram over fixed bounds.
class ZVTickTimes {
public:
    static constexpr size_t BOUNDS = 12;
    // Upper bounds of the buckets in nanoseconds; +Inf follows.
    static constexpr std::array<int64_t, BOUNDS> BOUNDS_NS = {
        100'000,   250'000,    500'000,    1'000'000,  2'000'000,   4'000'000,
        8'000'000, 16'666'667, 33'333'333, 66'666'667, 125'000'000, 250'000'000};

    void record(int64_t duration_ns);
    // Ticks no longer than BOUNDS_NS[i]; i == BOUNDS: every tick.
    int64_t at_most(size_t i) const;
    int64_t count() const { return _count; }
    int64_t sum_ns() const { return _sum_ns; }

private:
    std::array<int64_t, BOUNDS + 1> _buckets{};
    int64_t _count = 0;
    int64_t _sum_ns = 0;
};

struct ZVMetricsSample {
    enum Transport : size_t { NATIVE = 0, WEB = 1, TRANSPORTS = 2 };
    enum TableKind : size_t {
        DUEL = 0,
        DOUBLES = 1,
        SERIES = 2,
        RANKED = 3,
        RANKED_DOUBLES = 4,
        TABLE_KINDS = 5
    };
    enum QueueKind : size_t {
        QUEUE_DUEL = 0,
        QUEUE_DOUBLES = 1,
        QUEUE_RANKED = 2,
        QUEUE_RANKED_DOUBLES = 3,
        QUEUE_ROOMS = 4,
        QUEUE_KINDS = 5
    };
    enum Closing : size_t {
        CLOSED_REFUSED = 0,
        CLOSED_HANDSHAKE = 1,
        CLOSED_UNJOINED = 2,
        CLOSED_BACKLOG = 3,
        CLOSINGS = 4
    };
    enum Reason : size_t {
        HEADER = 0,
        UNDECODABLE = 1,
        OUTDATED = 2,
        REFUSED = 3,
        UNSEATED = 4,
        REASONS = 5
    };

    std::array<int64_t, TRANSPORTS> peers{};
    std::array<int64_t, TABLE_KINDS> tables{};
    std::array<int64_t, QUEUE_KINDS> queues{};
    bool draining = false;
    ZVTickTimes tick_times;
    int64_t ticks = 0;
    int64_t missed_ticks = 0;
    std::array<int64_t, TRANSPORTS> packets_in{}, bytes_in{}, packets_out{}, bytes_out{};
    int64_t forfeits = 0;
    int64_t resumes = 0;
    int64_t tables_started = 0;
    int64_t tables_finished = 0;
    std::array<int64_t, REASONS> rejected{};
    int64_t replays_written = 0;
    int64_t ladder_replays_written = 0;
    std::array<std::array<int64_t, CLOSINGS>, TRANSPORTS> closed{};
};

class ZVMetrics {
public:
    static constexpr const char* PREFIX = "zelvorant_";
    static constexpr std::array<const char*, ZVMetricsSample::TRANSPORTS> TRANSPORT_NAMES = {"native", "web"};
    static constexpr std::array<const char*, ZVMetricsSample::TABLE_KINDS> TABLE_NAMES = {
        "duel", "doubles", "series", "ranked", "ranked_doubles"};
    static constexpr std::array<const char*, ZVMetricsSample::QUEUE_KINDS> QUEUE_NAMES = {
        "duel", "doubles", "ranked", "ranked_doubles", "rooms"};
    static constexpr std::array<const char*, ZVMetricsSample::CLOSINGS> CLOSING_NAMES = {
        "refused", "handshake", "unjoined", "backlog"};
    static constexpr std::array<const char*, ZVMetricsSample::REASONS> REASON_NAMES = {
        "header", "undecodable", "outdated", "refused", "unseated"};

    // The whole exposition text, every series present (zeros included).
    static std::string render(const ZVMetricsSample& sample);
};
