// The host's figures: the exposition text, the tick histogram, the metered
// endpoint's traffic and peers, the host's refusals by reason and its drain.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/zv_fake_endpoint.hpp"
#include "host/zv_metrics.hpp"
#include "host/zv_metrics_endpoint.hpp"
#include "host/zv_net_host.hpp"

namespace {
using P = ZVProtocol;
using S = ZVMetricsSample;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool has_line(const std::string& text, const std::string& line) {
    for (const std::string& l : lines_of(text))
        if (l == line) return true;
    return false;
}

TEST(Metrics, EverySeriesIsWrittenWithItsValue) {
    S s;
    s.peers = {3, 2};
    s.tables = {1, 0, 2, 1, 0};
    s.queues = {4, 0, 1, 0, 2};
    s.draining = true;
    s.ticks = 7200;
    s.missed_ticks = 15;
    s.packets_in = {100, 40};
    s.bytes_in = {2500, 900};
    s.packets_out = {120, 60};
    s.bytes_out = {96000, 30000};
    s.forfeits = 2;
    s.resumes = 5;
    s.tables_started = 9;
    s.tables_finished = 6;
    s.rejected = {11, 1, 2, 3, 4};
    s.replays_written = 6;
    s.ladder_replays_written = 8;
    s.closed[S::NATIVE] = {1, 2, 3, 4};
    s.closed[S::WEB] = {5, 6, 7, 8};
    const std::string text = ZVMetrics::render(s);
    const char* const expected[] = {
        "zelvorant_peers{transport=\"native\"} 3",
        "zelvorant_peers{transport=\"web\"} 2",
        "zelvorant_tables{kind=\"duel\"} 1",
        "zelvorant_tables{kind=\"series\"} 2",
        "zelvorant_tables{kind=\"ranked\"} 1",
        "zelvorant_tables{kind=\"ranked_doubles\"} 0",
        "zelvorant_queue_length{queue=\"duel\"} 4",
        "zelvorant_queue_length{queue=\"ranked\"} 1",
        "zelvorant_queue_length{queue=\"rooms\"} 2",
        "zelvorant_draining 1",
        "zelvorant_ticks_total 7200",
        "zelvorant_missed_ticks_total 15",
        "zelvorant_received_packets_total{transport=\"native\"} 100",
        "zelvorant_received_bytes_total{transport=\"web\"} 900",
        "zelvorant_sent_packets_total{transport=\"web\"} 60",
        "zelvorant_sent_bytes_total{transport=\"native\"} 96000",
        "zelvorant_forfeits_total 2",
        "zelvorant_resumes_total 5",
        "zelvorant_tables_started_total 9",
        "zelvorant_tables_finished_total 6",
        "zelvorant_rejected_packets_total{reason=\"header\"} 11",
        "zelvorant_rejected_packets_total{reason=\"undecodable\"} 1",
        "zelvorant_rejected_packets_total{reason=\"outdated\"} 2",
        "zelvorant_rejected_packets_total{reason=\"refused\"} 3",
        "zelvorant_rejected_packets_total{reason=\"unseated\"} 4",
        "zelvorant_replays_written_total 6",
        "zelvorant_ladder_replays_written_total 8",
        "zelvorant_connections_closed_total{transport=\"native\",reason=\"refused\"} 1",
        "zelvorant_connections_closed_total{transport=\"native\",reason=\"backlog\"} 4",
        "zelvorant_connections_closed_total{transport=\"web\",reason=\"handshake\"} 6",
        "zelvorant_connections_closed_total{transport=\"web\",reason=\"unjoined\"} 7",
    };
    for (const char* line : expected) EXPECT_TRUE(has_line(text, line)) << line;
}

TEST(Metrics, EachFamilyHasOneHelpAndOneTypeBeforeItsSamples) {
    const std::string text = ZVMetrics::render(S{});
    std::vector<std::string> typed;
    std::string current;
    for (const std::string& line : lines_of(text)) {
        ASSERT_FALSE(line.empty());
        if (line.rfind("# HELP ", 0) == 0) continue;
        if (line.rfind("# TYPE ", 0) == 0) {
            current = line.substr(7, line.find(' ', 7) - 7);
            for (const std::string& t : typed) EXPECT_NE(t, current) << "typed twice";
            typed.push_back(current);
            continue;
        }
        // A sample: its name is the family's, or the family's with a histogram suffix.
        const std::string name = line.substr(0, line.find_first_of("{ "));
        EXPECT_EQ(name.rfind(current, 0), 0u) << line;
        EXPECT_EQ(name.rfind(ZVMetrics::PREFIX, 0), 0u) << line;
    }
    EXPECT_EQ(typed.size(), 19u);
    EXPECT_EQ(text.back(), '\n');
}

TEST(Metrics, TheTickHistogramIsCumulativeWithSumAndCount) {
    S s;
    // On a bound counts in that bucket; above the last bound only in +Inf.
    for (int64_t ns : {50'000, 100'000, 100'001, 3'000'000, 16'666'667, 400'000'000}) s.tick_times.record(ns);
    const std::string text = ZVMetrics::render(s);
    const char* const expected[] = {
        "zelvorant_tick_duration_seconds_bucket{le=\"0.0001\"} 2",
        "zelvorant_tick_duration_seconds_bucket{le=\"0.00025\"} 3",
        "zelvorant_tick_duration_seconds_bucket{le=\"0.002\"} 3",
        "zelvorant_tick_duration_seconds_bucket{le=\"0.004\"} 4",
        "zelvorant_tick_duration_seconds_bucket{le=\"0.016666667\"} 5",
        "zelvorant_tick_duration_seconds_bucket{le=\"0.25\"} 5",
        "zelvorant_tick_duration_seconds_bucket{le=\"+Inf\"} 6",
        "zelvorant_tick_duration_seconds_count 6",
        "zelvorant_tick_duration_seconds_sum 0.419916668",
    };
    for (const char* line : expected) EXPECT_TRUE(has_line(text, line)) << line;
}

TEST(MeteredEndpoint, CountsTrafficPerTransportAndKeepsTheConnectedPeers) {
    ZVFakeEndpoint inner;
    ZVMeteredEndpoint ep(inner);
    using T = ZVMeteredEndpoint::Transport;
    const ZVPeerId native = inner.connect(); // 1: odd, so a web id by the merged rule
    const ZVPeerId second = inner.connect(); // 2: native
    std::vector<ZVNetEvent> events;
    ep.poll(events);
    EXPECT_EQ(ep.connected(T::WEB), 1);
    EXPECT_EQ(ep.connected(T::NATIVE), 1);
    EXPECT_EQ(ep.peers(), (std::set<ZVPeerId>{native, second}));

    inner.receive(second, ZVBytes(10, 1));
    inner.receive(second, ZVBytes(4, 1));
    inner.receive(native, ZVBytes(7, 1));
    ep.poll(events);
    EXPECT_EQ(events.size(), 5u) << "everything is passed on";
    EXPECT_EQ(ep.traffic(T::NATIVE).packets_in, 2);
    EXPECT_EQ(ep.traffic(T::NATIVE).bytes_in, 14);
    EXPECT_EQ(ep.traffic(T::WEB).bytes_in, 7);

    EXPECT_TRUE(ep.send_fast(second, ZVBytes(20, 0)));
    EXPECT_TRUE(ep.send_sure(native, ZVBytes(3, 0)));
    inner.drop(native);
    EXPECT_FALSE(ep.send_fast(native, ZVBytes(9, 0))) << "a failed send counts nothing";
    EXPECT_EQ(ep.traffic(T::NATIVE).bytes_out, 20);
    EXPECT_EQ(ep.traffic(T::WEB).packets_out, 1);
    EXPECT_EQ(ep.traffic(T::WEB).bytes_out, 3);
    EXPECT_EQ(inner.take(second).size(), 1u);

    ep.poll(events);
    EXPECT_EQ(ep.connected(T::WEB), 0);
    EXPECT_EQ(ep.peers(), (std::set<ZVPeerId>{second}));
}

TEST(NetHostRejected, EachRefusalCountsUnderItsReason) {
    ZVHostBench b;
    ZVBytes outdated = P::encode_join();
    outdated[22] = 1;
    outdated[23] = 0;
    const ZVPeerId old_client = b.ep.connect();
    b.ep.receive(old_client, outdated);
    const ZVPeerId stranger = b.ep.connect();
    b.ep.receive(stranger, P::encode_ping());
    b.ep.receive(stranger, P::encode_pick(0, 0));
    const ZVPeerId watcher = b.join(P::Lobby::WATCH, 0.0, "NOSUCH");
    const ZVPeerId a = b.join();
    const ZVPeerId c = b.join();
    b.run_to(60);
    ASSERT_NE(b.host.table_of(a), nullptr);
    // From a seated peer: a PICK cut short, and a kind clients never send.
    ZVBytes pick = P::encode_pick(0, 0);
    pick.pop_back();
    b.ep.receive(a, pick);
    ZVBytes foreign = P::encode_ping();
    foreign[4] = 200;
    b.ep.receive(c, foreign);
    b.run();
    EXPECT_EQ(ZVHostBench::bye_of(b.ep.take(old_client)), static_cast<int64_t>(P::Bye::OUTDATED));
    EXPECT_EQ(ZVHostBench::bye_of(b.ep.take(watcher)), static_cast<int64_t>(P::Bye::REJECTED));
    const ZVHostStats& r = b.host.stats();
    EXPECT_EQ(r.outdated_joins, 1);
    EXPECT_EQ(r.refused_joins, 1);
    EXPECT_EQ(r.not_seated, 2);
    EXPECT_EQ(r.undecodable_picks + r.unexpected_kinds, 2);
}

TEST(NetHostDrain, WaitingPlayersAndNewcomersAreSentAwayWhileOpenTablesPlayOn) {
    ZVHostBench b(1);
    const ZVPeerId a = b.join();
    const ZVPeerId c = b.join();
    b.run_to(60);
    ASSERT_EQ(b.host.duels().size(), 1u);
    const ZVBytes token = ZVHostBench::token_of(b.ep.take(c));
    const ZVPeerId waiting = b.join();
    const ZVPeerId in_room = b.join(P::Lobby::DUEL, 0.0, "ABCDEF");
    b.run();
    ASSERT_EQ(b.host.duel_queue().size(), 1);
    ASSERT_EQ(b.host.room_waiting(), 1);

    b.host.begin_drain();
    EXPECT_TRUE(b.host.draining());
    EXPECT_EQ(b.host.duel_queue().size(), 0);
    EXPECT_EQ(b.host.room_count(), 0);
    EXPECT_EQ(ZVHostBench::bye_of(b.ep.take(waiting)), static_cast<int64_t>(P::Bye::REJECTED));
    EXPECT_EQ(ZVHostBench::bye_of(b.ep.take(in_room)), static_cast<int64_t>(P::Bye::REJECTED));
    EXPECT_TRUE(b.ep.was_disconnected(waiting));
    EXPECT_EQ(b.host.stats().refused_joins, 0) << "sent away, not refused";

    // Two newcomers would make a table: they are refused instead.
    const ZVPeerId late1 = b.join();
    const ZVPeerId late2 = b.join();
    b.run(60);
    EXPECT_EQ(ZVHostBench::bye_of(b.ep.take(late1)), static_cast<int64_t>(P::Bye::REJECTED));
    EXPECT_EQ(ZVHostBench::bye_of(b.ep.take(late2)), static_cast<int64_t>(P::Bye::REJECTED));
    EXPECT_EQ(b.host.duels().size(), 1u);
    EXPECT_EQ(b.host.duels_started(), 1);
    EXPECT_EQ(b.host.stats().refused_joins, 2);

    // A player of the open table who lost its link still takes its seat back.
    b.ep.drop(c);
    b.run(ZVNetHost::TIMEOUT_TICKS + 2);
    const ZVPeerId back = b.join(P::Lobby::DUEL, 0.0, "", 1, false, token);
    b.run();
    int64_t seat = -1;
    EXPECT_EQ(b.host.table_of(back, &seat), b.table());
    EXPECT_EQ(seat, 1);
    EXPECT_EQ(b.host.reconnections(), 1);
    (void)a;
}
} // namespace

// The meter sits between the host and the transports on every dedicated host:
// a player it did not pass on as admitted would be closed at the join
// deadline, and a silent link would look alive to the pairing.
TEST(MeteredEndpoint, PassesAdmissionSilenceAndTheTransportsCountersThrough) {
    ZVFakeEndpoint inner;
    ZVMeteredEndpoint ep(inner);
    const ZVPeerId peer = inner.connect();
    std::vector<ZVNetEvent> events;
    ep.poll(events);
    ep.admit(peer);
    EXPECT_EQ(inner.admitted, (std::set<ZVPeerId>{peer}));
    inner.set_silent(peer, 1500);
    EXPECT_EQ(ep.silent_ms(peer), 1500);
}
