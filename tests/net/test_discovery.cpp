// Local-network discovery over real UDP sockets on 127.0.0.1: the hosting side
// listens on an ephemeral port and the searching side probes it there.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/zv_log.hpp"
#include "net/zv_discovery.hpp"

namespace {

using Host = ZVDiscovery::Host;

// A plain UDP socket on 127.0.0.1 standing in for the other side.
class Peer {
public:
    // Binding to port 0 lets the system choose a free port, which getsockname then reads back, so
    // tests running side by side don't collide. The socket is non-blocking so that receive() can
    // report that nothing came instead of hanging.
    Peer() {
        _fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in at = address(0);
        ::bind(_fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
        socklen_t len = sizeof at;
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&at), &len);
        port = ntohs(at.sin_port);
    }
    ~Peer() { ::close(_fd); }
    // The destructor closes the descriptor, so a copy would close it twice.
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Port and address go into the structure in network byte order, hence htons and htonl; the
    // port is converted back with ntohs when read.
    static sockaddr_in address(int64_t p) {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<uint16_t>(p));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return at;
    }
    void send(int64_t to_port, const std::string& text) const {
        sockaddr_in to = address(to_port);
        ::sendto(_fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // The next datagram waiting, if any (loopback delivers at once).
    std::optional<std::string> receive() const {
        char buf[256];
        ssize_t n = ::recv(_fd, buf, sizeof buf, 0);
        // An empty datagram gives n == 0 and comes back as an empty string, so only "nothing
        // waiting" or an error gives nullopt.
        if (n < 0) return std::nullopt;
        return std::string(buf, static_cast<size_t>(n));
    }

    int64_t port = 0;

private:
    int _fd = -1;
};

// Each test gets a fresh searcher, with no hosts and no polls counted. Time is measured in calls
// to poll(), not on a clock, so the tests can step to the exact poll where something changes.
class DiscoveryCase : public ::testing::Test {
protected:
    // A searcher whose probes go to the given port on 127.0.0.1.
    void search_towards(int64_t port) {
        searcher.probe_address = "127.0.0.1";
        searcher.discovery_port = port;
        // A failed ASSERT leaves only this helper: the test is marked as failed but goes on after
        // the call.
        ASSERT_TRUE(searcher.search());
    }
    void poll_searcher(int64_t times) {
        for (int64_t i = 0; i < times; ++i) searcher.poll();
    }

    ZVDiscovery searcher;
};

TEST_F(DiscoveryCase, HostAndSearcherFindEachOther) {
    ZVDiscovery host;
    // Port 0 again means any free port, so the searcher has to be pointed at bound_port(). The
    // 27123 given to serve() is only the number announced in replies.
    host.discovery_port = 0;
    ASSERT_TRUE(host.serve(27123));
    EXPECT_TRUE(host.is_serving());
    ASSERT_GT(host.bound_port(), 0);
    search_towards(host.bound_port());
    EXPECT_FALSE(searcher.is_serving());

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (searcher.hosts().empty() && std::chrono::steady_clock::now() < deadline) {
        host.poll();
        searcher.poll();
        // The first rounds run without a pause, since no probe leaves before PROBE_EVERY polls.
        // After that each round sleeps a little to give the answer time to arrive, within the one
        // second allowed.
        if (searcher.polls() > ZVDiscovery::PROBE_EVERY + 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(searcher.hosts(), (std::vector<Host>{{"127.0.0.1", 27123}}));

    // A host that keeps answering stays listed well past the forgetting delay.
    for (int i = 0; i < 3 * ZVDiscovery::FORGET_AFTER; ++i) {
        // The host polls first, so it answers a probe from an earlier round and the searcher can
        // read that answer in the same round.
        host.poll();
        searcher.poll();
    }
    EXPECT_EQ(searcher.hosts().size(), 1u);

    // Stopping closes the socket and also empties the list, so no stale host stays on show.
    searcher.stop();
    EXPECT_FALSE(searcher.is_open());
    EXPECT_TRUE(searcher.hosts().empty());
}

TEST_F(DiscoveryCase, ProbesGoOutEveryThirtyPolls) {
    Peer target;
    search_towards(target.port);
    // Starting a search sends nothing by itself: the first probe leaves on poll number
    // PROBE_EVERY, and the next one a full interval later.
    poll_searcher(ZVDiscovery::PROBE_EVERY - 1);
    EXPECT_FALSE(target.receive());
    searcher.poll();
    EXPECT_EQ(target.receive(), "ZELVORANT?");
    EXPECT_FALSE(target.receive());
    poll_searcher(ZVDiscovery::PROBE_EVERY);
    EXPECT_EQ(target.receive(), "ZELVORANT?");
}

TEST_F(DiscoveryCase, HostAnswersExactProbesOnly) {
    ZVDiscovery host;
    host.discovery_port = 0;
    ASSERT_TRUE(host.serve(27060));
    Peer asker;
    // The probe must match byte for byte: a reply, a trailing space, a missing question mark,
    // another case and an empty datagram all get silence.
    const char* ignored[] = {"ZELVORANT!27060", "ZELVORANT? ", "ZELVORANT", "zelvorant?", ""};
    for (const char* text : ignored) {
        SCOPED_TRACE(text);
        asker.send(host.bound_port(), text);
        host.poll();
        EXPECT_FALSE(asker.receive());
    }
    // The same host then answers a proper probe, which shows that the silence above came from the
    // text and not from a dead socket.
    asker.send(host.bound_port(), "ZELVORANT?");
    host.poll();
    EXPECT_EQ(asker.receive(), "ZELVORANT!27060");
}

TEST_F(DiscoveryCase, OnePollReadsAtMostItsShareOfAFlood) {
    ZVDiscovery host;
    host.discovery_port = 0;
    ASSERT_TRUE(host.serve(27060));
    Peer asker;
    // Three times the share, all queued before the host polls once, so exactly three polls are
    // needed to answer everything.
    const int64_t sent = 3 * ZVDiscovery::MAX_DATAGRAMS_PER_POLL;
    for (int64_t i = 0; i < sent; ++i) asker.send(host.bound_port(), "ZELVORANT?");
    // Drains the asker's socket and counts, so each call sees only the answers that came since the
    // last one.
    auto answers = [&] {
        int64_t n = 0;
        while (asker.receive()) ++n;
        return n;
    };
    host.poll();
    EXPECT_EQ(answers(), ZVDiscovery::MAX_DATAGRAMS_PER_POLL);
    host.poll();
    host.poll();
    // What one poll leaves unread stays in the socket and is not lost: the two later polls answer
    // the remaining two shares.
    EXPECT_EQ(answers(), sent - ZVDiscovery::MAX_DATAGRAMS_PER_POLL);
}

TEST_F(DiscoveryCase, SearcherListsRepliesOnly) {
    Peer other;
    search_towards(other.port);
    const char* ignored[] = {"ZELVORANT?", "ZELVORANT", "zelvorant!27060", " ZELVORANT!27060", ""};
    for (const char* text : ignored) {
        SCOPED_TRACE(text);
        other.send(searcher.bound_port(), text);
        searcher.poll();
        EXPECT_TRUE(searcher.hosts().empty());
        EXPECT_FALSE(other.receive()); // a searcher answers nobody
    }
    // The prefix alone makes it a reply. "abc" is no port, so the host is still listed, under the
    // default 27060.
    other.send(searcher.bound_port(), "ZELVORANT!abc");
    searcher.poll();
    EXPECT_EQ(searcher.hosts(), (std::vector<Host>{{"127.0.0.1", 27060}}));
    other.send(searcher.bound_port(), "ZELVORANT!27555");
    searcher.poll();
    // The second reply comes from the same sender and replaces its entry, so a host that changes
    // port isn't listed twice.
    EXPECT_EQ(searcher.hosts(), (std::vector<Host>{{"127.0.0.1", 27555}}));
}

TEST_F(DiscoveryCase, SilentHostIsForgottenAfter181Polls) {
    Peer host;
    search_towards(host.port);
    // Seven polls go by first so that the host is heard on poll 8. The delay must run from that
    // poll, not from the start of the search: the host is still listed on poll 188 and gone on
    // 189.
    poll_searcher(7);
    host.send(searcher.bound_port(), "ZELVORANT!27060");
    searcher.poll(); // heard on this poll
    poll_searcher(ZVDiscovery::FORGET_AFTER - 1);
    EXPECT_EQ(searcher.hosts().size(), 1u);
    searcher.poll(); // 180 polls after
    EXPECT_EQ(searcher.hosts().size(), 1u);
    searcher.poll(); // 181
    EXPECT_TRUE(searcher.hosts().empty());
}

TEST(Discovery, AnnouncedPort) {
    struct Case {
        const char* rest;
        int64_t port;
    };
    // The whole text must be a number from 1 to 65535, with a leading plus allowed. Anything else,
    // such as spaces, trailing letters, a fraction, 0, 65536 or a number too long to hold, falls
    // back to 27060.
    const Case cases[] = {
        {"27060", 27060}, {"4000", 4000},
        {"+4001", 4001},  {"abc", 27060},
        {"", 27060},      {"12ab", 27060},
        {" 4000", 27060}, {"4000 ", 27060},
        {"0", 27060},     {"-5", 27060},
        {"65535", 65535}, {"65536", 27060},
        {"4.5", 27060},   {"99999999999999999999", 27060},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        EXPECT_EQ(ZVDiscovery::announced_port(c.rest), c.port);
    }
}

TEST(Discovery, ServingATakenPortFails) {
    // The log setting is shared by the whole process, so it is put back at the end. The checks
    // between are EXPECT and not ASSERT, which would return early and leave later tests without
    // output.
    ZVLog::set_stderr(false);
    Peer taken;
    ZVDiscovery host;
    host.discovery_port = taken.port;
    EXPECT_FALSE(host.serve(27060));
    EXPECT_FALSE(host.is_open());
    host.poll();
    // Without an open socket poll() does nothing, not even count itself.
    EXPECT_EQ(host.polls(), 0);
    ZVLog::set_stderr(true);
}

TEST(Discovery, PickAddress) {
    using Ifaces = std::vector<ZVDiscovery::Interface>;
    struct Case {
        const char* what;
        Ifaces interfaces;
        std::string expected;
    };
    const Case cases[] = {
        {"virtual loses to 10/8", {{"docker0", {"172.17.0.1"}}, {"eth0", {"10.1.2.3"}}}, "10.1.2.3"},
        {"192.168 wins",
         {{"docker0", {"172.17.0.1"}}, {"eth0", {"10.1.2.3"}}, {"wlan0", {"192.168.1.20"}}},
         "192.168.1.20"},
        {"192.168 on a virtual interface scores 0",
         {{"virbr0", {"192.168.122.1"}}, {"eth0", {"10.0.0.5"}}},
         "10.0.0.5"},
        {"name case ignored", {{"Tailscale0", {"100.64.0.1"}}, {"en0", {"172.20.0.4"}}}, "172.20.0.4"},
        {"first of equal scores", {{"eth0", {"10.0.0.1", "10.0.0.2"}}, {"eth1", {"172.16.0.1"}}}, "10.0.0.1"},
        {"loopback and IPv6 skipped", {{"lo", {"127.0.0.1"}}, {"eth0", {"fe80::1", "2001:db8::5"}}}, ""},
        {"only a virtual address", {{"lo", {"127.0.0.1"}}, {"wg0", {"10.8.0.2"}}}, "10.8.0.2"},
        {"nothing", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZVDiscovery::pick_address(c.interfaces), c.expected);
    }
}

TEST(Discovery, LocalAddressIsNeverLoopbackNorIPv6) {
    std::string address = ZVDiscovery::local_address();
    // rfind with position 0 looks only at the start of the text. An empty address passes both
    // checks, so the test doesn't need a machine with a network.
    EXPECT_NE(address.rfind("127.", 0), 0u);
    EXPECT_EQ(address.find(':'), std::string::npos);
}

} // namespace
