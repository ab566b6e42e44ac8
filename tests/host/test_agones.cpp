// The fleet agent against a stand-in for the Agones SDK sidecar (the HTTP stub
// of the network tests, recording every call): the REST calls as the SDK's
// local REST interface documents them (method, path, JSON body and its
// content type) and their order, a sidecar that is not up yet, player
// tracking refused, and an agent left off.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/zv_agones.hpp"
#include "host/zv_fake_endpoint.hpp"
#include "host/zv_metrics_endpoint.hpp"
#include "host/zv_server_loop.hpp"
#include "net/zv_http_stub.hpp"

namespace {
// A recorded request cut down to what the tests compare. The defaulted equality lets a whole
// sequence be checked as one vector, order included.
struct Call {
    std::string method, path, body;
    bool operator==(const Call&) const = default;
};

// Lets a failed comparison print the calls as text rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const Call& c) {
    return out << c.method << " " << c.path << " " << c.body;
}

// Fills the host parameter that ZVServerLoop's constructor takes. The tests drive the agent
// through started(), ticked() and stopped() themselves, so the host has nothing to do.
class NoHost : public ZVServedHost {
public:
    void configure_replays(bool, int64_t) override {}
    bool start(int64_t) override { return true; }
    bool open_web(int64_t) override { return true; }
    void poll() override {}
    std::string status() const override { return ""; }
    void finish_replays() override {}
    void stop() override {}
};

// The tests connect and drop peers on the inner endpoint, and the agent is given the meter around
// it. Declaration order matters: inner is built before peers, and no_host before loop, since each
// is passed to the next one's constructor.
class AgonesTest : public ::testing::Test {
protected:
    ZVHttpStub sidecar;
    ZVFakeEndpoint inner;
    ZVMeteredEndpoint peers{inner};
    NoHost no_host;
    ZVServerLoop loop{no_host, 27070};
    ZVServerOptions options;

    // Gives the paths a sidecar that agrees to everything. A test that wants a refusal routes the
    // same path again with another reply, before or while the agent runs.
    void SetUp() override {
        for (const char* path : {"/ready", "/health", "/shutdown", "/alpha/player/capacity"})
            sidecar.route(path, ZVHttpStub::Reply{200, "{}", {"Content-Type: application/json"}});
        for (const char* path : {"/alpha/player/connect", "/alpha/player/disconnect"})
            sidecar.route(path,
                          ZVHttpStub::Reply{200, "{\"bool\":true}", {"Content-Type: application/json"}});
        options.agones = true;
    }

    // The peers' CONNECT and DISCONNECT events reach the meter.
    void pump_events() {
        // The events themselves are dropped; polling through the meter is what counts. Without
        // this step after a connect or drop on inner, the agent would have no change to report.
        std::vector<ZVNetEvent> events;
        peers.poll(events);
    }
    // Ticks (a millisecond apart) until done() holds, at most `limit` ticks.
    void tick_until(ZVAgones& agones, const std::function<bool()>& done, int64_t limit = 3000) {
        // done() is checked before each tick, so a condition that already holds costs no tick.
        // Reaching the limit is not reported, hence the callers assert on the state afterwards.
        // The default limit means at least three seconds of sleep.
        for (int64_t i = 0; i < limit && !done(); ++i) {
            agones.ticked(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Until the sidecar has seen `count` calls.
    void tick_until(ZVAgones& agones, size_t count) {
        // At least, not exactly: more than one call may arrive between two checks.
        tick_until(agones, [&] { return sidecar.seen().size() >= count; });
    }
    void ticks(ZVAgones& agones, int64_t n) {
        for (int64_t i = 0; i < n; ++i) {
            agones.ticked(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Headers are left out here; the first test looks at them in the recorded head.
    std::vector<Call> calls() const {
        std::vector<Call> out;
        for (const ZVHttpStub::Seen& s : sidecar.seen()) out.push_back(Call{s.method, s.path, s.body});
        return out;
    }
};

TEST_F(AgonesTest, ReadyHealthPlayersAndShutdownInTheDocumentedFormAndOrder) {
    // The two peers are connected and pumped before the agent exists, so it must report players
    // who were there before Ready as well as later arrivals.
    const ZVPeerId first = inner.connect();
    const ZVPeerId second = inner.connect();
    pump_events();
    ZVAgones agones(peers, sidecar.base());
    agones.started(loop, options);
    // Both players being reported implies that Ready and the capacity call came first, which the
    // expected list below confirms.
    tick_until(agones, [&] { return agones.reported().size() == 2; });
    EXPECT_TRUE(agones.ready());
    EXPECT_EQ(agones.reported(), (std::set<ZVPeerId>{first, second}));
    // Health comes every HEALTH_EVERY_TICKS from Ready on.
    ticks(agones, ZVAgones::HEALTH_EVERY_TICKS + 5);
    // Dropped only after one health period has passed, which puts the health call between the
    // connects and the disconnect. The five extra ticks above stay far from a second period, so a
    // single health call is expected.
    inner.drop(first);
    pump_events();
    tick_until(agones, [&] { return agones.reported().size() == 1; });
    agones.stopped();

    // An exact list: a second health call, a repeated connect or a swapped pair fails the test.
    // The bodies also fix the player names, "peer-" followed by the number of the peer.
    const std::vector<Call> expected = {
        {"POST", "/ready", "{}"},
        {"PUT", "/alpha/player/capacity", "{\"count\":64}"},
        {"POST", "/alpha/player/connect", "{\"playerID\":\"peer-1\"}"},
        {"POST", "/alpha/player/connect", "{\"playerID\":\"peer-2\"}"},
        {"POST", "/health", "{}"},
        {"POST", "/alpha/player/disconnect", "{\"playerID\":\"peer-1\"}"},
        {"POST", "/shutdown", "{}"},
    };
    EXPECT_EQ(calls(), expected);
    // The head is checked for each request, including those whose body is just an empty object.
    for (const ZVHttpStub::Seen& s : sidecar.seen()) {
        EXPECT_NE(s.head.find("Content-Type: application/json"), std::string::npos) << s.path;
        EXPECT_NE(s.head.find("Host: 127.0.0.1:"), std::string::npos) << s.path;
    }
    // The second player stays in the reported set after the stop: the shutdown call is not
    // preceded by a disconnect for those still connected.
    EXPECT_EQ(agones.reported(), (std::set<ZVPeerId>{second}));
}

TEST_F(AgonesTest, ReadyIsRetriedUntilTheSidecarAnswersAndNothingElseGoesBeforeIt) {
    // Replaces the fixture's good answer, so the first Ready is refused while a player already
    // waits to be reported.
    sidecar.route("/ready", ZVHttpStub::Reply{503, "starting", {}});
    inner.connect();
    pump_events();
    ZVAgones agones(peers, sidecar.base());
    agones.started(loop, options);
    tick_until(agones, 1);
    // Half the retry delay is long enough to show an immediate retry and too short for the proper
    // one, so the count must still be 1.
    ticks(agones, ZVAgones::RETRY_TICKS / 2);
    EXPECT_EQ(sidecar.seen().size(), 1u) << "a retry waits RETRY_TICKS";
    EXPECT_FALSE(agones.ready());
    // From here the next attempt succeeds. The two waits below cover the second Ready first, then
    // capacity and the player's connect, which were held back until then.
    sidecar.route("/ready", ZVHttpStub::Reply{200, "{}", {}});
    tick_until(agones, 2);
    tick_until(agones, 4);
    const std::vector<Call> got = calls();
    // Guards the indexing below. More than four calls are accepted, as later ones do not matter
    // here.
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[0].path, "/ready");
    EXPECT_EQ(got[1].path, "/ready");
    EXPECT_EQ(got[2].path, "/alpha/player/capacity");
    EXPECT_EQ(got[3].path, "/alpha/player/connect");
    EXPECT_TRUE(agones.ready());
}

TEST_F(AgonesTest, ASidecarThatRefusesPlayerTrackingLeavesTheLifecycleGoing) {
    // The refusal comes on the capacity call, which switches tracking off as a whole. Compare the
    // next test, where a single player is refused and tracking stays on.
    sidecar.route("/alpha/player/capacity", ZVHttpStub::Reply{404, "Not Found", {}});
    inner.connect();
    pump_events();
    ZVAgones agones(peers, sidecar.base());
    agones.started(loop, options);
    tick_until(agones, 2);
    ticks(agones, ZVAgones::HEALTH_EVERY_TICKS + 5);
    // The health request may still be under way when the ticks above end, so wait for the sidecar
    // to record it before stopping.
    tick_until(agones, 3);
    agones.stopped();
    const std::vector<Call> got = calls();
    // Exactly four: the connected peer must not appear as a connect call between capacity and
    // health.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].path, "/ready");
    EXPECT_EQ(got[1].path, "/alpha/player/capacity");
    EXPECT_EQ(got[2].path, "/health");
    EXPECT_EQ(got[3].path, "/shutdown");
    EXPECT_FALSE(agones.tracking_players());
    EXPECT_TRUE(agones.reported().empty());
}

TEST_F(AgonesTest, APlayerBeyondTheSidecarsCapacityIsOfferedOnceAndTrackingGoesOn) {
    sidecar.route("/alpha/player/connect", ZVHttpStub::Reply{500, "{\"message\":\"at capacity\"}", {}});
    inner.connect();
    inner.connect();
    pump_events();
    ZVAgones agones(peers, sidecar.base());
    agones.started(loop, options);
    // Four calls are Ready, capacity and one connect for each of the two peers.
    tick_until(agones, 4);
    // Time for a wrong repeat of the refused connects to show up; the count at the end of the test
    // would include it.
    ticks(agones, 50);
    std::vector<Call> got = calls();
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[2].body, "{\"playerID\":\"peer-1\"}");
    EXPECT_EQ(got[3].body, "{\"playerID\":\"peer-2\"}");
    EXPECT_TRUE(agones.tracking_players());
    // A refused player is not counted as reported, although it is not offered again either.
    EXPECT_TRUE(agones.reported().empty());
    // Once there is room, a newcomer is reported.
    sidecar.route("/alpha/player/connect", ZVHttpStub::Reply{200, "{\"bool\":true}", {}});
    const ZVPeerId third = inner.connect();
    pump_events();
    tick_until(agones, [&] { return agones.reported().size() == 1; });
    EXPECT_EQ(agones.reported(), (std::set<ZVPeerId>{third}));
    // More ticks after the newcomer is accepted, in case success made the agent go back to the two
    // refused earlier.
    ticks(agones, 20);
    // Two refused offers plus the accepted third peer make 3; any repeat would give 4 or more.
    int64_t connects = 0;
    for (const Call& c : calls()) connects += c.path == "/alpha/player/connect" ? 1 : 0;
    EXPECT_EQ(connects, 3) << "the two refused are not offered again";
}

TEST_F(AgonesTest, NoSidecarListeningNeverBlocksTheTicksNorTheEnd) {
    // A port nobody listens on, so connecting fails instead of being answered with an error
    // status.
    ZVAgones agones(peers, "http://127.0.0.1:" + std::to_string(ZVHttpStub::closed_port()));
    agones.started(loop, options);
    ticks(agones, 100);
    EXPECT_FALSE(agones.ready());
    // stopped() may wait for its last call, but for a bounded time. The extra second below is
    // slack for a loaded machine.
    const auto before = std::chrono::steady_clock::now();
    agones.stopped();
    EXPECT_LT(std::chrono::steady_clock::now() - before,
              std::chrono::nanoseconds(ZVAgones::SHUTDOWN_WAIT_NS) + std::chrono::seconds(1));
}

TEST_F(AgonesTest, WithoutTheOptionNothingIsSent) {
    // The fixture turns the option on, so this test has to turn it off before started() reads the
    // options.
    options.agones = false;
    ZVAgones agones(peers, sidecar.base());
    agones.started(loop, options);
    ticks(agones, 200);
    agones.stopped();
    EXPECT_TRUE(sidecar.seen().empty());
    EXPECT_FALSE(agones.enabled());
}

// A number that fits a port is used; unset, text, 0 and 70000 (above 65535) fall back to the
// default port. The environment belongs to the whole process, so the variable is removed at the
// end.
TEST(AgonesUrl, TheSidecarPortComesFromTheEnvironment) {
    struct Case {
        const char* value; // null: unset
        const char* url;
    };
    const Case cases[] = {
        {nullptr, "http://127.0.0.1:9358"}, {"59358", "http://127.0.0.1:59358"},
        {"x", "http://127.0.0.1:9358"},     {"0", "http://127.0.0.1:9358"},
        {"70000", "http://127.0.0.1:9358"},
    };
    for (const Case& c : cases) {
        if (c.value)
            ::setenv("AGONES_SDK_HTTP_PORT", c.value, 1);
        else
            ::unsetenv("AGONES_SDK_HTTP_PORT");
        EXPECT_EQ(ZVAgones::sdk_url_from_env(), c.url) << (c.value ? c.value : "unset");
    }
    ::unsetenv("AGONES_SDK_HTTP_PORT");
}
} // namespace
