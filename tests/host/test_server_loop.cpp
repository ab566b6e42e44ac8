// The dedicated host's loop with a driven clock and a stand-in host: tick
// scheduling, catching up, missed ticks, status and load lines, start-up
// texts, options and stopping.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_format.hpp"
#include "base/zv_log.hpp"
#include "base/zv_system.hpp"
#include "host/zv_server_loop.hpp"
#include "host/zv_tick_stats.hpp"
#include "net/zv_host_clock.hpp"
#include "net/zv_match_server.hpp"

namespace {
using Args = std::vector<std::string>;
// Frame lengths and the driven clock count in nanoseconds.
constexpr int64_t MS = 1'000'000;
constexpr int64_t SECOND = 1'000'000'000;
// 2026-12-30T08:00:00 UTC.
constexpr int64_t UTC = 1798617600;

class FakeHost : public ZVServedHost {
public:
    std::vector<std::string> calls;
    bool udp_ok = true;
    bool web_ok = true;
    int64_t polls = 0;
    std::function<void()> on_poll;

    void configure_replays(bool record, int64_t keep) override {
        calls.push_back("replays " + std::to_string(record) + " " + std::to_string(keep));
    }
    bool start(int64_t port) override {
        calls.push_back("start " + std::to_string(port));
        return udp_ok;
    }
    bool open_web(int64_t port) override {
        calls.push_back("web " + std::to_string(port));
        return web_ok;
    }
    void poll() override {
        // Counted before the hook runs, so inside `on_poll` the value is the number of the current
        // tick, starting at 1.
        ++polls;
        if (on_poll) on_poll();
    }
    std::string status() const override { return "2 tables · 1 en attente (0 classé) · 5 jouées"; }
    void finish_replays() override { calls.push_back("finish"); }
    void stop() override { calls.push_back("stop"); }
    void begin_drain() override { calls.push_back("drain"); }
    int64_t open_tables() const override { return tables; }

    // Open tables, as the drain sees them.
    int64_t tables = 0;
};

// Holds the clock, the host and the printed lines that a loop refers to. The loop itself is a
// local of the test, so it is destroyed first, and its shutdown still finds the host and the line
// sink alive.
class ServerLoopTest : public ::testing::Test {
protected:
    ZVDrivenClock clock;
    FakeHost host;
    std::vector<std::string> lines;

    void SetUp() override { clock.utc = UTC; }

    // The loop isn't started, so a test can still change its settings. By default it uses the
    // usual port and no web access, which keeps the port warning and the web call out of the way.
    std::unique_ptr<ZVServerLoop> make(int64_t udp = 27070, int64_t web = 0) {
        auto loop = std::make_unique<ZVServerLoop>(host, udp, web, clock);
        loop->set_print([this](const std::string& line) { lines.push_back(line); });
        return loop;
    }
};

TEST(ServerOptions, FromTheCommandLine) {
    struct Case {
        Args args;
        int64_t udp, web, keep;
    };
    // Words count with or without dashes, except `garder`, which needs them. A missing or
    // unreadable number keeps the default, and a negative count to keep becomes 0. `--web` without
    // a number means 27061 and doesn't swallow the option after it. When an option is repeated,
    // the first one wins.
    const Case cases[] = {
        {{"--serve"}, 27070, 0, 200},
        {{"--serve", "--port", "27060"}, 27060, 0, 200},
        {{"serve", "port", "27080"}, 27080, 0, 200},
        {{"--port", "x"}, 27070, 0, 200},
        {{"--port"}, 27070, 0, 200},
        {{"--serve", "--web"}, 27070, 27061, 200},
        {{"--web", "8080"}, 27070, 8080, 200},
        {{"web", "--port", "9"}, 9, 27061, 200},
        {{"--web", "0"}, 27070, 0, 200},
        {{"--garder", "0"}, 27070, 0, 0},
        {{"--garder", "-4"}, 27070, 0, 0},
        {{"--garder", "35"}, 27070, 0, 35},
        {{"--garder", "beaucoup"}, 27070, 0, 200},
        {{"garder", "35"}, 27070, 0, 200},
        {{"--port", "1", "--port", "2"}, 1, 0, 200},
    };
    for (const Case& c : cases) {
        ZVServerOptions o = ZVServerOptions::parse(c.args);
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        EXPECT_EQ(o.udp_port, c.udp) << shown;
        EXPECT_EQ(o.web_port, c.web) << shown;
        EXPECT_EQ(o.keep_replays, c.keep) << shown;
    }
}

TEST_F(ServerLoopTest, StartPrintsItsLinesInOrder) {
    struct Case {
        int64_t web;
        bool web_ok;
        bool gate_line;
    };
    for (Case c : {Case{0, true, false}, Case{8080, true, true}, Case{27061, false, false}}) {
        SCOPED_TRACE(c.web);
        // The loop of the previous case left its finish and stop calls here when it was destroyed.
        host.calls.clear();
        host.web_ok = c.web_ok;
        lines.clear();
        auto loop = make(27070, c.web);
        loop->set_keep_replays(0);
        ASSERT_TRUE(loop->start());
        std::vector<std::string> expected;
        // A web port that fails to open costs its line and nothing else: the loop still starts and
        // serves over UDP.
        if (c.gate_line) expected.push_back("Point d'accès web sur le port " + std::to_string(c.web));
        expected.push_back("Zelvorant — serveur dédié sur le port 27070");
        expected.push_back(ZVSystem::runtime_text() + " · pas fixe 60 Hz · instantanés " +
                           std::to_string(60 / ZVMatchServer::SNAPSHOT_EVERY) + " Hz");
        EXPECT_EQ(lines, expected);
        // Replays are configured before the UDP port opens, and the web port comes last. The
        // printed order differs, as the web line precedes the server line. Keeping 0 replays
        // doesn't switch recording off, hence "replays 1 0".
        std::vector<std::string> calls{"replays 1 0", "start 27070"};
        if (c.web > 0) calls.push_back("web " + std::to_string(c.web));
        EXPECT_EQ(host.calls, calls);
    }
}

TEST_F(ServerLoopTest, AnUnopenablePortPrintsTheFailureAndServeExitsWithOne) {
    host.udp_ok = false;
    auto loop = make(27070, 27061);
    EXPECT_FALSE(loop->start());
    EXPECT_EQ(lines, std::vector<std::string>{"Zelvorant : démarrage impossible sur le port 27070"});
    // A loop that failed to start ignores elapsed time: a whole second runs no tick.
    EXPECT_EQ(loop->frame(SECOND), 0);
    loop.reset();
    // Never started: nothing to finish or stop.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"replays 1 200", "start 27070"}));

    FakeHost failing;
    failing.udp_ok = false;
    ZVLog::set_stderr(false);
    EXPECT_EQ(ZVServerLoop::serve(Args{"--serve", "--port", "27071"}, failing), 1);
    ZVLog::set_stderr(true);
}

TEST_F(ServerLoopTest, AnUnusualPortIsServedWithAWarning) {
    ZVLog::set_stderr(false);
    // 27060 differs from the port the apps expect, so the start succeeds and the mismatch shows up
    // in the log alone.
    auto loop = make(27060);
    ASSERT_TRUE(loop->start());
    ZVLog::set_stderr(true);
    std::string log = ZVFiles::read_text(ZVLog::current_path()).value_or("");
    EXPECT_NE(log.find("compatibilité 2 servie sur le port 27060, les applis l'attendent sur 27070"),
              std::string::npos);
}

TEST_F(ServerLoopTest, ExactlySixtyTicksPerSecondWhateverTheFrames) {
    struct Case {
        std::vector<int64_t> frames; // repeated until `seconds` of frames
        int64_t repeat;
        int64_t ticks;
    };
    // The tick length, 16,666,666.67 ns, isn't a whole number, so the loop must carry the exact
    // remainder. Rounding it to 16,666,667 ns would give 215,999 ticks in the hour-long case
    // instead of 216,000. The longest frame, 40 ms, covers at most three ticks and stays far below
    // the catch-up cap, so nothing is missed.
    const Case cases[] = {
        // Irregular frames summing to exactly 10 s.
        {{3 * MS, 11 * MS, 17 * MS, 40 * MS, 1 * MS, 28 * MS}, 100, 600},
        // Frames a hair longer and shorter than a tick: the first 600 add up
        // to 10 s plus 200 ns, the second to 10 s minus 400 ns.
        {{16'666'667}, 600, 600},
        {{16'666'666}, 600, 599},
        // Nothing drifts over an hour of 1 ms frames.
        {{MS}, 3'600'000, 216'000},
    };
    for (const Case& c : cases) {
        // A new host and loop per case start the poll and tick counts from zero.
        FakeHost fresh;
        ZVServerLoop loop(fresh, 27070, 0, clock);
        loop.set_print([](const std::string&) {});
        ASSERT_TRUE(loop.start());
        for (int64_t r = 0; r < c.repeat; ++r)
            for (int64_t f : c.frames) loop.frame(f);
        EXPECT_EQ(loop.ticks(), c.ticks);
        EXPECT_EQ(fresh.polls, c.ticks);
        EXPECT_EQ(loop.missed_total(), 0);
    }
}

TEST_F(ServerLoopTest, TicksThatStartLateOrAreCaughtUpAreCounted) {
    struct Case {
        const char* name;
        int64_t frame_ns;
        int64_t ticks;
        int64_t late;
    };
    // The first tick of a frame is judged by its delay: 16 ms behind still counts as on time,
    // about 18.7 ms doesn't. Further ticks in the same frame count as caught up, even when they
    // fell due just 2 ms ago. In the last case the frame spans nine ticks plus 100 ns, so ten are
    // due and all ten count.
    const Case cases[] = {
        {"on time", 100, 1, 0},
        {"16 ms after it fell due", 16 * MS, 1, 0},
        {"two due: the first late, the second caught up", SECOND / 60 + 2 * MS, 2, 2},
        {"ten due at once", 9 * SECOND / 60 + 100, 10, 10},
    };
    for (const Case& c : cases) {
        FakeHost fresh;
        ZVServerLoop loop(fresh, 27070, 0, clock);
        loop.set_print([](const std::string&) {});
        ASSERT_TRUE(loop.start());
        loop.frame(SECOND / 60 - 1); // nothing due yet: the next tick falls due 1 ns later
        loop.frame(c.frame_ns);
        EXPECT_EQ(loop.ticks(), c.ticks) << c.name;
        EXPECT_EQ(loop.late_total(), c.late) << c.name;
        EXPECT_EQ(loop.stats().late, c.late) << c.name;
    }
}

TEST_F(ServerLoopTest, LongFramesCatchUpToTheCapAndCountTheRestAsMissed) {
    auto loop = make();
    ASSERT_TRUE(loop->start());
    EXPECT_EQ(loop->frame(200 * MS), 12); // caught up in one frame
    EXPECT_EQ(loop->missed_total(), 0);
    // 2 s hold 120 ticks. The cap lets 15 of them run and the other 105 are given up.
    EXPECT_EQ(loop->frame(2 * SECOND), 15); // capped at 0.25 s
    EXPECT_EQ(loop->missed_total(), 105);
    EXPECT_EQ(loop->stats().missed, 105);
    // Fractions of a missed tick add up across frames.
    EXPECT_EQ(loop->frame(250 * MS + SECOND / 120 + 1), 15);
    EXPECT_EQ(loop->missed_total(), 105);
    EXPECT_EQ(loop->frame(250 * MS + SECOND / 120 + 1), 15);
    EXPECT_EQ(loop->missed_total(), 106);
    // A negative frame counts as no time and takes nothing back. The total stays 12 + 15 + 15 + 15
    // = 57.
    EXPECT_EQ(loop->frame(-5 * SECOND), 0);
    EXPECT_EQ(loop->ticks(), 57);
}

TEST_F(ServerLoopTest, StatusAndLoadLinesEveryThirtySeconds) {
    auto loop = make();
    ASSERT_TRUE(loop->start());
    // Drops the start-up lines so that the indexes below count from the first status line.
    lines.clear();
    // These frames are a third of a nanosecond longer than a tick, so each runs exactly one. The
    // surplus, about 600 ns by the end, covers the slightly short frame that follows and triggers
    // tick 1800, which is 30 s at 60 Hz.
    for (int i = 0; i < 1799; ++i) loop->frame(SECOND / 60 + 1);
    EXPECT_TRUE(lines.empty());
    loop->frame(SECOND / 60);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[2026-12-30T08:00:00] 2 tables · 1 en attente (0 classé) · 5 jouées");
    // Searching from position 0 for the prefix is a starts-with test. The timings after it are
    // left open.
    EXPECT_EQ(lines[1].rfind("[charge] 1800 ticks · ", 0), 0u) << lines[1];
    // The load figures start afresh for the next thirty seconds.
    EXPECT_EQ(loop->stats().ticks, 0);
    // Frames passed by hand don't move the calendar time, so the test moves it for the second
    // stamp.
    clock.utc += 30;
    for (int i = 0; i < 1800; ++i) loop->frame(SECOND / 60 + 1);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2].substr(0, 22), "[2026-12-30T08:00:30] ");
}

TEST_F(ServerLoopTest, TickTimesGiveMedianNinetyNinthPercentileAndMaximum) {
    // 1000 ticks: 980 of 1 ms, 15 of 5 ms, 5 of 20 ms (too long for 60 Hz).
    std::vector<int64_t> durations(980, MS);
    durations.insert(durations.begin() + 300, 15, 5 * MS);
    durations.insert(durations.begin() + 100, 5, 20 * MS);
    size_t next = 0;
    // The clock moves during the poll, so the loop measures exactly this duration for the tick.
    host.on_poll = [&] { clock.advance_ns(durations[next++]); };
    auto loop = make();
    ASSERT_TRUE(loop->start());
    // 1000 ticks stay below the 1800 after which the load figures start afresh.
    for (int i = 0; i < 1000; ++i) loop->frame(SECOND / 60 + 1);
    ZVTickStats s = loop->stats();
    EXPECT_EQ(s.ticks, 1000);
    // Rank 500 of 1000 falls among the 1 ms ticks and rank 990 among the 5 ms ones, which hold
    // ranks 981 to 995. Quantiles report the upper edge of a 10 µs bucket, so 1.010 and 5.010 ms
    // are expected, hence the tolerance of 0.011. The maximum is kept exactly.
    EXPECT_NEAR(s.p50_ms, 1.0, 0.011);
    EXPECT_NEAR(s.p99_ms, 5.0, 0.011);
    EXPECT_DOUBLE_EQ(s.max_ms, 20.0);
    // 5 ms fits within a tick of 16.67 ms, so just the five ticks of 20 ms count as too long.
    EXPECT_EQ(s.slow, 5);
    EXPECT_EQ(
        ZVServerLoop::load_line(s),
        "[charge] 1000 ticks · p50 1.010 ms · p99 5.010 ms · max 20.000 ms · 5 trop longs · 0 en retard ou "
        "rattrapés (0 au total) · 0 manqués (0 au total)");
}

TEST(TickHistogram, BucketsAndQuantiles) {
    struct Edge {
        int64_t ns;
        int64_t bucket;
        int64_t upper_ns;
    };
    // Buckets widen with the duration: 1 µs each up to 1 ms, 10 µs up to 20 ms, 1 ms up to 250 ms,
    // then one for the rest. That is 1000 + 1900 + 230 + 1 = 3131. A lower bound belongs to its
    // bucket, so 999,999 ns falls in 999 and 1,000,000 ns in 1000. A negative duration goes to
    // bucket 0.
    const Edge edges[] = {
        {0, 0, 1000},
        {999, 0, 1000},
        {1000, 1, 2000},
        {999'999, 999, 1'000'000},
        {1'000'000, 1000, 1'010'000},
        {19'999'999, 2899, 20'000'000},
        {20'000'000, 2900, 21'000'000},
        {249'999'999, 3129, 250'000'000},
        {250'000'000, 3130, INT64_MAX},
        {-5, 0, 1000},
    };
    for (const Edge& e : edges) {
        EXPECT_EQ(ZVTickHistogram::bucket_of(e.ns), e.bucket) << e.ns;
        EXPECT_EQ(ZVTickHistogram::upper_edge_ns(e.bucket), e.upper_ns) << e.ns;
    }
    EXPECT_EQ(ZVTickHistogram::BUCKETS, 3131);

    ZVTickHistogram h;
    // With nothing recorded, a quantile is 0.
    EXPECT_EQ(h.quantile_ns(0.5), 0);
    h.record(3 * SECOND); // beyond the last bucket: the maximum stands for it
    EXPECT_EQ(h.quantile_ns(0.5), 3 * SECOND);
    // Clearing must also forget the 3 s maximum, or the last check below would give the bucket
    // edge 101,000 instead of 100,500.
    h.clear();
    for (int i = 1; i <= 100; ++i) h.record(i * 1000 + 500);
    // The samples are 1,500, 2,500 ... 100,500 ns, one per bucket. Rank 50 is 50,500, reported as
    // its upper edge 51,000; rank 99 is 99,500, reported as 100,000.
    EXPECT_EQ(h.quantile_ns(0.5), 51'000);
    EXPECT_EQ(h.quantile_ns(0.99), 100'000);
    EXPECT_EQ(h.quantile_ns(1.0), 100'500); // the exact maximum caps its bucket
}

TEST_F(ServerLoopTest, RunKeepsTimeBySleepingAndShutsDownOnceWhenAsked) {
    auto loop = make();
    ASSERT_TRUE(loop->start());
    int64_t begin = clock.now;
    host.on_poll = [&] {
        if (host.polls == 600) loop->request_stop();
    };
    loop->run();
    EXPECT_EQ(loop->ticks(), 600);
    // 600 ticks end exactly 10 s after the start: every sleep woke on time.
    EXPECT_EQ(clock.now - begin, 10 * SECOND);
    // The polls take no time on this clock, so it moves through sleeping alone: one sleep per
    // tick, with no extra wake-ups.
    EXPECT_EQ(clock.sleeps, 600);
    EXPECT_EQ(host.calls.back(), "stop");
    EXPECT_EQ(host.calls[host.calls.size() - 2], "finish");
    // `run` has already finished the replays and stopped the host, so the destructor must add no
    // second shutdown.
    size_t before = host.calls.size();
    loop.reset();
    EXPECT_EQ(host.calls.size(), before);
}

TEST_F(ServerLoopTest, DestroyingAStartedLoopFinishesReplaysThenStopsTheHost) {
    auto loop = make();
    ASSERT_TRUE(loop->start());
    // Ticks are driven by hand here and `run` isn't called, so the shutdown is left to the
    // destructor. Replays are finished before the host stops.
    loop->frame(SECOND);
    loop.reset();
    ASSERT_GE(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[host.calls.size() - 2], "finish");
    EXPECT_EQ(host.calls.back(), "stop");
}

TEST_F(ServerLoopTest, SigtermAndSigintStopTheLoop) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        // The signal state outlives a single loop, so it is cleared before and after each round.
        // The handler must be installed before raising, as the default action would end the test
        // process.
        ZVStopSignal::clear();
        ZVStopSignal::install();
        std::raise(sig);
        EXPECT_TRUE(ZVStopSignal::requested());
        host.calls.clear();
        auto loop = make();
        ASSERT_TRUE(loop->start());
        loop->run();
        // The signal came before the first tick and the host has no open table, so `run` returns
        // without polling.
        EXPECT_EQ(loop->ticks(), 0);
        EXPECT_EQ(host.calls.back(), "stop");
        ZVStopSignal::uninstall();
        ZVStopSignal::clear();
    }
}
// A drain over running tables and the bound: each table ends at its own tick
// (counted from the SIGTERM), and the loop stops once none is left or the
// bound has passed, whichever comes first.
struct DrainCase {
    std::vector<int64_t> table_ends; // ticks after the signal at which each table closes
    int64_t bound_seconds;
    int64_t ticks_run;  // ticks stepped after the signal
    int64_t cut_tables; // tables still open when the loop stopped
};

// Adds the parameter to the fixture, so the drain cases share its clock, host, captured lines and
// `make`.
class ServerLoopDrain : public ServerLoopTest, public ::testing::WithParamInterface<DrainCase> {};

TEST_P(ServerLoopDrain, RunningTablesFinishUpToTheBound) {
    const DrainCase& c = GetParam();
    auto loop = make();
    loop->set_drain_seconds(c.bound_seconds);
    ASSERT_TRUE(loop->start());
    host.tables = static_cast<int64_t>(c.table_ends.size());
    // Plays the tables closing at their given ticks. The drain is requested before the first tick,
    // so the poll count is also the number of ticks since the request.
    host.on_poll = [&] {
        for (int64_t end : c.table_ends)
            if (host.polls == end) --host.tables;
    };
    loop->request_drain();
    loop->run();
    EXPECT_EQ(loop->ticks(), c.ticks_run);
    EXPECT_EQ(host.tables, c.cut_tables);
    // The last three calls are the drain, then the replays, then the stop. Replays come after the
    // drain so that they include what the remaining tables played meanwhile.
    ASSERT_GE(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[host.calls.size() - 3], "drain");
    EXPECT_EQ(host.calls[host.calls.size() - 2], "finish") << "what was being recorded is written";
    EXPECT_EQ(host.calls.back(), "stop");
    const std::string announced =
        ZVFormat::sprintf("Arrêt demandé : plus de nouvelle table, %d en cours (%d s au plus)",
                          static_cast<int64_t>(c.table_ends.size()), c.bound_seconds);
    EXPECT_NE(std::find(lines.begin(), lines.end(), announced), lines.end());
    // The verdict depends on the tables left, not on the bound: with no table and a bound of 0,
    // the loop still reports that the tables are finished.
    const std::string verdict =
        c.cut_tables == 0 ? std::string("Tables terminées : arrêt")
                          : ZVFormat::sprintf("Délai d'arrêt écoulé : %d tables interrompues", c.cut_tables);
    EXPECT_EQ(lines.back(), verdict);
}

// The bound converts at 60 ticks a second, so 5 s cut at tick 300. With tables ending at 120, 900
// and 1200, one has closed by then and two are cut. A table ending on the very tick of the bound
// counts as finished, so an empty host takes precedence over the elapsed time.
INSTANTIATE_TEST_SUITE_P(TablesTimesBound, ServerLoopDrain,
                         ::testing::Values(
                             // No table: the loop stops before any tick.
                             DrainCase{{}, 600, 0, 0}, DrainCase{{}, 0, 0, 0},
                             // One table that ends well within the bound.
                             DrainCase{{300}, 10, 300, 0},
                             // Two tables: the later one decides.
                             DrainCase{{300, 900}, 20, 900, 0},
                             // Ends exactly at the bound (10 s = 600 ticks): finished, not cut.
                             DrainCase{{600}, 10, 600, 0},
                             // Longer than the bound: cut at 5 s.
                             DrainCase{{900}, 5, 300, 1}, DrainCase{{120, 900, 1200}, 5, 300, 2},
                             // A bound of 0 cuts everything at once.
                             DrainCase{{300, 900}, 0, 0, 2}));

TEST_F(ServerLoopTest, ASecondSigtermDuringTheDrainStopsAtOnce) {
    ZVStopSignal::clear();
    ZVStopSignal::install();
    auto loop = make();
    ASSERT_TRUE(loop->start());
    // One table that doesn't close by itself keeps the drain going until the second signal.
    host.tables = 1;
    host.on_poll = [&] {
        // Raised from inside tick 120, 2 s into the drain. That tick still completes, and the loop
        // leaves before the next.
        if (host.polls == 120) std::raise(SIGTERM);
    };
    std::raise(SIGTERM);
    EXPECT_TRUE(ZVStopSignal::drain_requested());
    EXPECT_FALSE(ZVStopSignal::immediate());
    loop->run();
    EXPECT_TRUE(ZVStopSignal::immediate());
    EXPECT_EQ(loop->ticks(), 120);
    // The table is still open: an immediate stop interrupts it, yet the replays are finished
    // before the host stops.
    EXPECT_EQ(host.tables, 1);
    EXPECT_EQ(lines.back(), "Arrêt immédiat : 1 tables interrompues");
    EXPECT_EQ(host.calls[host.calls.size() - 2], "finish");
    EXPECT_EQ(host.calls.back(), "stop");
    ZVStopSignal::uninstall();
    ZVStopSignal::clear();
}

TEST(ServerOptions, MetricsAgonesAndDrain) {
    struct Case {
        Args args;
        std::string address;
        int64_t metrics;
        bool agones;
        int64_t drain;
    };
    // Named through the constant, so a new default doesn't break the cases that merely leave the
    // drain alone.
    const int64_t D = ZVServerOptions::DEFAULT_DRAIN_SECONDS;
    // `--metrics` takes a port or host:port, and without a host it listens on loopback. A port of
    // 0, above the valid range or unreadable leaves metrics off, and the given host is then
    // dropped too. The drain is held between 0 and one week, 604,800 s: -5 becomes 0 and
    // 99999999999 becomes the week. Text that isn't a number keeps the default.
    const Case cases[] = {
        {{"--serve"}, "127.0.0.1", 0, false, D},
        {{"--metrics", "9100"}, "127.0.0.1", 9100, false, D},
        {{"--metrics", "0.0.0.0:9100"}, "0.0.0.0", 9100, false, D},
        {{"--metrics", "10.1.2.3:0"}, "127.0.0.1", 0, false, D},
        {{"--metrics", "70000"}, "127.0.0.1", 0, false, D},
        {{"--metrics", "x"}, "127.0.0.1", 0, false, D},
        {{"--metrics"}, "127.0.0.1", 0, false, D},
        {{"--metrics", ":9100"}, "127.0.0.1", 9100, false, D},
        {{"--agones"}, "127.0.0.1", 0, true, D},
        {{"--drain", "30"}, "127.0.0.1", 0, false, 30},
        {{"--drain", "-5"}, "127.0.0.1", 0, false, 0},
        {{"--drain", "x"}, "127.0.0.1", 0, false, D},
        {{"--drain", "99999999999"}, "127.0.0.1", 0, false, 7 * 24 * 3600},
        {{"--port", "27070", "--metrics", "127.0.0.1:9101", "--agones", "--drain", "0"},
         "127.0.0.1",
         9101,
         true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        const ZVServerOptions o = ZVServerOptions::parse(c.args);
        EXPECT_EQ(o.metrics_address, c.address);
        EXPECT_EQ(o.metrics_port, c.metrics);
        EXPECT_EQ(o.agones, c.agones);
        EXPECT_EQ(o.drain_seconds, c.drain);
    }
}
} // namespace
