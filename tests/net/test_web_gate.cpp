// The web gate through real sockets on 127.0.0.1 (ephemeral ports), with a
// driven clock for its deadlines: nothing here waits for a timeout.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "net/zv_attack.hpp"
#include "net/zv_host_clock.hpp"
#include "net/zv_protocol.hpp"
#include "net/zv_web_client.hpp"
#include "net/zv_web_gate.hpp"
#include "zv_socket_pump.hpp"

namespace {
using Bytes = std::vector<uint8_t>;
using Type = ZVNetEvent::Type;

// A protocol packet (RUN kind) of exactly n bytes.
Bytes packet_of_size(size_t n) {
    Bytes b = ZVProtocol::encode_ping();
    b[4] = static_cast<uint8_t>(ZVProtocol::Kind::RUN);
    b.resize(n, 'x');
    return b;
}

// A hand-made WebSocket client over a plain TCP socket, for what a
// well-behaved client never does: stall its handshake, send text frames,
// ignore a closing handshake.
class RawSocket {
public:
    explicit RawSocket(int64_t port, const char* from = nullptr) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (from) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, from, &local.sin_addr);
            ::bind(_fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~RawSocket() {
        if (_fd >= 0) ::close(_fd);
    }
    bool connected = false;

    void write(const std::string& text) { write(Bytes(text.begin(), text.end())); }
    void write(const Bytes& bytes) {
        ASSERT_EQ(::send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }

    // Bytes waiting now (without blocking); sets `ended` on end of stream or reset.
    std::string read_available() {
        std::string out;
        char buf[4096];
        for (;;) {
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) break;
            ssize_t n = ::recv(_fd, buf, sizeof buf, 0);
            if (n <= 0) {
                ended = true;
                break;
            }
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }
    bool ended = false;

    void send_upgrade() {
        write("GET /duel HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    }

    // One masked client frame.
    void send_frame(uint8_t opcode, const Bytes& payload) {
        Bytes f{static_cast<uint8_t>(0x80 | opcode)};
        if (payload.size() < 126) {
            f.push_back(static_cast<uint8_t>(0x80 | payload.size()));
        } else {
            f.push_back(0x80 | 126);
            f.push_back(static_cast<uint8_t>(payload.size() >> 8));
            f.push_back(static_cast<uint8_t>(payload.size()));
        }
        const uint8_t mask[4] = {0x11, 0x22, 0x33, 0x44};
        f.insert(f.end(), mask, mask + 4);
        for (size_t i = 0; i < payload.size(); ++i) f.push_back(payload[i] ^ mask[i % 4]);
        write(f);
    }

private:
    int _fd = -1;
};

class WebGateTest : public ::testing::Test {
protected:
    ZVDrivenClock clock;
    std::unique_ptr<ZVWebGate> gate = std::make_unique<ZVWebGate>(clock);
    std::vector<ZVNetEvent> events;

    void SetUp() override { ASSERT_TRUE(gate->start(0, "127.0.0.1")); }

    void poll_gate() { gate->poll(events); }

    // Polls the gate and the clients until every client is open and the gate
    // has reported a CONNECT for each; returns the ids in that order.
    std::vector<ZVPeerId> open_clients(std::vector<std::unique_ptr<ZVWebClient>>& clients) {
        std::vector<ZVPeerId> ids;
        for (auto& c : clients) c->connect_to("127.0.0.1", gate->port());
        bool ok = zv_pump(
            [&] {
                poll_gate();
                for (auto& c : clients) c->poll();
            },
            [&] {
                size_t connects = 0;
                for (const auto& e : events) connects += e.type == Type::CONNECT;
                for (auto& c : clients)
                    if (!c->connected) return false;
                return connects == clients.size();
            });
        EXPECT_TRUE(ok);
        for (const auto& e : events)
            if (e.type == Type::CONNECT) ids.push_back(e.peer);
        events.clear();
        return ids;
    }

    ZVPeerId open_one(std::unique_ptr<ZVWebClient>& client) {
        std::vector<std::unique_ptr<ZVWebClient>> one;
        one.push_back(std::move(client));
        auto ids = open_clients(one);
        client = std::move(one[0]);
        return ids.empty() ? 0 : ids[0];
    }

    std::vector<ZVNetEvent> events_of(ZVPeerId peer) const {
        std::vector<ZVNetEvent> out;
        for (const auto& e : events)
            if (e.peer == peer) out.push_back(e);
        return out;
    }

    bool has_event(Type type, ZVPeerId peer) const {
        for (const auto& e : events)
            if (e.type == type && e.peer == peer) return true;
        return false;
    }
};

TEST_F(WebGateTest, BinaryMessagesRoundTripAndAClosedTabIsReportedOnce) {
    auto client = std::make_unique<ZVWebClient>();
    ZVPeerId id = open_one(client);
    ASSERT_NE(id, 0);
    EXPECT_TRUE(gate->alive(id));
    EXPECT_EQ(gate->latency_ms(id), 0.0);
    EXPECT_EQ(gate->peer_count(), 1);

    Bytes join = ZVProtocol::encode_join({}, 0, "ABCDEF", 3, true);
    Bytes pick = ZVProtocol::encode_pick(1, 2);
    client->send(join);
    client->send_sure(pick);
    ASSERT_TRUE(zv_pump(
        [&] {
            client->poll();
            poll_gate();
        },
        [&] { return events.size() >= 2; }));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, Type::RECEIVE);
    EXPECT_EQ(events[0].peer, id);
    EXPECT_EQ(events[0].channel, ZVHostEndpoint::CHANNEL_SURE);
    EXPECT_EQ(events[0].bytes, join);
    EXPECT_EQ(events[1].bytes, pick);
    events.clear();

    // The channel makes no difference on a WebSocket.
    Bytes bye = ZVProtocol::encode_bye(2);
    Bytes wait = ZVProtocol::encode_wait(0);
    EXPECT_TRUE(gate->send(id, ZVHostEndpoint::CHANNEL_SURE, bye));
    EXPECT_TRUE(gate->send(id, ZVHostEndpoint::CHANNEL_FAST, wait));
    std::vector<Bytes> got;
    ASSERT_TRUE(zv_pump(
        [&] {
            poll_gate();
            for (auto& b : client->poll()) got.push_back(b);
        },
        [&] { return got.size() >= 2; }));
    EXPECT_EQ(got, (std::vector<Bytes>{bye, wait}));

    client->disconnect_from();
    ASSERT_TRUE(zv_pump([&] { poll_gate(); }, [&] { return has_event(Type::DISCONNECT, id); }));
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FALSE(gate->alive(id));
    EXPECT_FALSE(gate->send(id, 1, bye));
    EXPECT_EQ(gate->peer_count(), 0);
    events.clear();
    for (int i = 0; i < 5; ++i) poll_gate();
    EXPECT_TRUE(events.empty());
}

TEST_F(WebGateTest, AnyRequestPathIsAccepted) {
    for (const char* path : {"/duel", "/", "/autre?x=1"}) {
        SCOPED_TRACE(path);
        auto client = std::make_unique<ZVWebClient>();
        std::string url = "ws://127.0.0.1:" + std::to_string(gate->port()) + path;
        ASSERT_TRUE(client->connect_to(url, 1));
        auto connects = [&] {
            size_t n = 0;
            for (const auto& e : events) n += e.type == Type::CONNECT;
            return n;
        };
        ASSERT_TRUE(zv_pump(
            [&] {
                poll_gate();
                client->poll();
            },
            [&] { return client->connected && connects() == 1; }));
        events.clear();
    }
}

TEST_F(WebGateTest, AMessageAbove64KiBClosesItsConnection) {
    struct Case {
        size_t size;
        bool kept;
    };
    for (Case c : {Case{ZVWebGate::MAX_MESSAGE_BYTES, true}, Case{ZVWebGate::MAX_MESSAGE_BYTES + 1, false}}) {
        SCOPED_TRACE(c.size);
        auto client = std::make_unique<ZVWebClient>();
        ZVPeerId id = open_one(client);
        client->send(packet_of_size(c.size));
        ASSERT_TRUE(zv_pump(
            [&] {
                poll_gate();
                client->poll();
            },
            [&] { return !events_of(id).empty(); }));
        auto mine = events_of(id);
        if (c.kept) {
            ASSERT_EQ(mine[0].type, Type::RECEIVE);
            EXPECT_EQ(mine[0].bytes.size(), c.size);
            EXPECT_TRUE(gate->alive(id));
            EXPECT_TRUE(client->connected);
        } else {
            EXPECT_EQ(mine[0].type, Type::DISCONNECT);
            EXPECT_EQ(mine.size(), 1u);
            EXPECT_FALSE(gate->alive(id));
            ASSERT_TRUE(zv_pump([&] { client->poll(); }, [&] { return client->closed(); }));
            EXPECT_FALSE(client->connected);
        }
        events.clear();
    }
}

TEST_F(WebGateTest, TextAndForeignMessagesAreDroppedWithoutAReply) {
    RawSocket raw(gate->port());
    ASSERT_TRUE(raw.connected);
    raw.send_upgrade();
    std::string reply;
    ASSERT_TRUE(zv_pump(
        [&] {
            poll_gate();
            reply += raw.read_available();
        },
        [&] { return reply.find("\r\n\r\n") != std::string::npos && !events.empty(); }));
    ASSERT_NE(reply.find("101"), std::string::npos);
    ZVPeerId id = events[0].peer;
    events.clear();

    Bytes ping = ZVProtocol::encode_ping();
    raw.send_frame(0x1, ping);                           // the right bytes, but as text
    raw.send_frame(0x2, Bytes{'h', 'e', 'l', 'l', 'o'}); // binary, not a protocol packet
    Bytes big_endian_magic{0x5A, 0x56, 0x4E, 0x31, 8};
    raw.send_frame(0x2, big_endian_magic);
    raw.send_frame(0x2, ping);
    ASSERT_TRUE(zv_pump([&] { poll_gate(); }, [&] { return !events.empty(); }));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].peer, id);
    EXPECT_EQ(events[0].bytes, ping);
    EXPECT_EQ(gate->dropped_packets(), 3);
    EXPECT_EQ(raw.read_available(), "");
    EXPECT_TRUE(gate->alive(id));
}

TEST_F(WebGateTest, AHandshakeNotCompletedWithinFiveSecondsIsDropped) {
    // A connection that sends part of its request and then stalls.
    RawSocket raw(gate->port());
    ASSERT_TRUE(raw.connected);
    raw.write("GET /duel HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    ASSERT_TRUE(zv_pump([&] { poll_gate(); }, [&] { return gate->pending_count() == 1; }));

    clock.advance_ns(ZVWebGate::HANDSHAKE_TIMEOUT_NS - 1);
    poll_gate();
    EXPECT_EQ(gate->pending_count(), 1);
    raw.read_available();
    EXPECT_FALSE(raw.ended);

    clock.advance_ns(1);
    poll_gate();
    EXPECT_EQ(gate->pending_count(), 0);
    EXPECT_EQ(gate->failed_handshakes(), 1);
    EXPECT_TRUE(zv_pump([&] { raw.read_available(); }, [&] { return raw.ended; }));
    EXPECT_TRUE(events.empty());

    // The deadline runs from each connection's own arrival.
    auto client = std::make_unique<ZVWebClient>();
    EXPECT_NE(open_one(client), 0);
}

TEST_F(WebGateTest, WithSixtyFourPlayersTheNextConnectionIsRefusedUntilASlotFrees) {
    std::vector<std::unique_ptr<ZVWebClient>> clients;
    std::vector<ZVPeerId> ids;
    // In batches, each player joining before the next batch dials.
    for (int64_t batch = 0; batch < ZVHostEndpoint::MAX_PEERS / 16; ++batch) {
        std::vector<std::unique_ptr<ZVWebClient>> some;
        for (int64_t i = 0; i < 16; ++i) some.push_back(std::make_unique<ZVWebClient>());
        for (ZVPeerId id : open_clients(some)) {
            gate->admit(id);
            ids.push_back(id);
        }
        for (auto& c : some) clients.push_back(std::move(c));
    }
    ASSERT_EQ(static_cast<int64_t>(ids.size()), ZVHostEndpoint::MAX_PEERS);
    EXPECT_EQ(gate->peer_count(), ZVHostEndpoint::MAX_PEERS);

    ZVWebClient extra;
    extra.connect_to("127.0.0.1", gate->port());
    ASSERT_TRUE(zv_pump(
        [&] {
            poll_gate();
            extra.poll();
        },
        [&] { return extra.closed(); }));
    EXPECT_FALSE(extra.connected);
    EXPECT_EQ(gate->refused_count(), 1);
    EXPECT_EQ(gate->peer_count(), ZVHostEndpoint::MAX_PEERS);
    EXPECT_TRUE(events.empty());

    clients[10]->disconnect_from();
    ASSERT_TRUE(zv_pump([&] { poll_gate(); }, [&] { return has_event(Type::DISCONNECT, ids[10]); }));
    events.clear();
    auto again = std::make_unique<ZVWebClient>();
    ZVPeerId id = open_one(again);
    EXPECT_NE(id, 0);
    // Ids are never given twice.
    for (ZVPeerId old : ids) EXPECT_NE(id, old);
}

TEST_F(WebGateTest, DisconnectLaterDeliversWhatWasQueuedFirst) {
    auto client = std::make_unique<ZVWebClient>();
    ZVPeerId id = open_one(client);
    Bytes bye = ZVProtocol::encode_bye(3);
    ASSERT_TRUE(gate->send_sure(id, bye));
    gate->disconnect_later(id);
    EXPECT_FALSE(gate->alive(id));
    EXPECT_FALSE(gate->send_sure(id, bye));

    std::vector<Bytes> got;
    ASSERT_TRUE(zv_pump(
        [&] {
            poll_gate();
            for (auto& b : client->poll()) got.push_back(b);
        },
        [&] { return client->closed() && has_event(Type::DISCONNECT, id); }));
    EXPECT_EQ(got, std::vector<Bytes>{bye});
}

TEST_F(WebGateTest, DisconnectClosesAtOnceAndIsReportedAtTheNextPoll) {
    auto client = std::make_unique<ZVWebClient>();
    ZVPeerId id = open_one(client);
    gate->disconnect(id);
    EXPECT_FALSE(gate->alive(id));
    poll_gate();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, Type::DISCONNECT);
    EXPECT_TRUE(zv_pump([&] { client->poll(); }, [&] { return client->closed(); }));
}

TEST_F(WebGateTest, AClosingHandshakeLeftUnansweredEndsAfterTheGrace) {
    RawSocket raw(gate->port());
    raw.send_upgrade();
    ASSERT_TRUE(zv_pump(
        [&] {
            poll_gate();
            raw.read_available();
        },
        [&] { return !events.empty(); }));
    ZVPeerId id = events[0].peer;
    events.clear();

    // The gate sends its close frame; the raw client never answers it.
    gate->disconnect_later(id);
    std::string frames;
    ASSERT_TRUE(zv_pump(
        [&] {
            poll_gate();
            frames += raw.read_available();
        },
        [&] { return !frames.empty(); }));
    EXPECT_EQ(static_cast<uint8_t>(frames[0]), 0x88); // close frame
    EXPECT_TRUE(events.empty());

    clock.advance_ns(ZVWebGate::CLOSE_GRACE_NS - 1);
    poll_gate();
    EXPECT_TRUE(events.empty());
    clock.advance_ns(1);
    poll_gate();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, Type::DISCONNECT);
    EXPECT_EQ(gate->peer_count(), 0);
}

TEST_F(WebGateTest, APeerThatStopsReadingIsClosedOnceTooMuchWaitsForIt) {
    RawSocket raw(gate->port());
    raw.send_upgrade();
    ASSERT_TRUE(zv_pump(
        [&] {
            poll_gate();
            raw.read_available();
        },
        [&] { return !events.empty(); }));
    ZVPeerId id = events[0].peer;
    events.clear();

    // The raw client reads nothing from here on: the socket buffers fill,
    // then the gate's own queue.
    Bytes big = packet_of_size(ZVWebGate::MAX_MESSAGE_BYTES);
    int64_t sends = 0;
    while (gate->alive(id) && sends < 4000) {
        gate->send_sure(id, big);
        ++sends;
        poll_gate();
    }
    // Well past the 1 MiB of the gate's queue, whatever the system buffers.
    EXPECT_GT(sends * static_cast<int64_t>(big.size()), static_cast<int64_t>(ZVWebGate::MAX_BACKLOG_BYTES));
    EXPECT_FALSE(gate->alive(id));
    poll_gate();
    EXPECT_TRUE(has_event(Type::DISCONNECT, id));
}

TEST_F(WebGateTest, StopClosesEveryPeerAndTheListener) {
    auto client = std::make_unique<ZVWebClient>();
    open_one(client);
    gate->stop();
    EXPECT_FALSE(gate->is_open());
    EXPECT_EQ(gate->port(), 0);
    EXPECT_EQ(gate->peer_count(), 0);
    EXPECT_TRUE(zv_pump([&] { client->poll(); }, [&] { return client->closed(); }));
    poll_gate();
    EXPECT_TRUE(events.empty());
}

TEST_F(WebGateTest, ABusyPortFailsWithTheLoggedReason) {
    ZVLog::set_stderr(false);
    ZVWebGate second(clock);
    EXPECT_FALSE(second.start(gate->port(), "127.0.0.1"));
    ZVLog::set_stderr(true);
    EXPECT_FALSE(second.is_open());
    std::string log = ZVFiles::read_text(ZVLog::current_path()).value_or("");
    std::string line = "Point d'accès web : port " + std::to_string(gate->port()) + " indisponible (";
    EXPECT_NE(log.find(line), std::string::npos) << log;
}
} // namespace

TEST_F(WebGateTest, AnOpenConnectionThatNeverJoinsIsClosedAtItsDeadlineAPlayerStays) {
    auto stranger = std::make_unique<ZVWebClient>();
    auto player = std::make_unique<ZVWebClient>();
    const ZVPeerId s = open_one(stranger);
    const ZVPeerId p = open_one(player);
    ASSERT_NE(s, 0);
    ASSERT_NE(p, 0);
    gate->admit(p);
    EXPECT_EQ(gate->unjoined_count(), 1);

    clock.advance_ns(ZVWebGate::JOIN_TIMEOUT_NS - 1);
    poll_gate();
    EXPECT_TRUE(gate->alive(s));
    clock.advance_ns(1);
    poll_gate();
    EXPECT_FALSE(gate->alive(s));
    EXPECT_TRUE(has_event(Type::DISCONNECT, s));
    EXPECT_EQ(gate->stats().kicked_unjoined, 1);
    EXPECT_TRUE(zv_pump([&] { stranger->poll(); }, [&] { return stranger->closed(); }));

    clock.advance_ns(100 * ZVWebGate::JOIN_TIMEOUT_NS);
    poll_gate();
    EXPECT_TRUE(gate->alive(p));
    EXPECT_FALSE(has_event(Type::DISCONNECT, p));
}

// Liveness over an open WebSocket: the gate pings a quiet peer; one that
// answers (its client reads) stays however long it sends nothing, one that
// does not is closed once the idle timeout has passed. Real time: the
// WebSocket's own timer, with a short timeout set for the test.
TEST_F(WebGateTest, APeerThatAnswersNoPingIsClosedAfterTheIdleTimeoutAQuietOneThatDoesStays) {
    constexpr int64_t IDLE_MS = 600;
    gate->set_idle_timeout_ns(IDLE_MS * 1'000'000);
    auto quiet = std::make_unique<ZVWebClient>();
    auto gone = std::make_unique<ZVWebClient>();
    const ZVPeerId q = open_one(quiet);
    const ZVPeerId g = open_one(gone);
    ASSERT_NE(q, 0);
    ASSERT_NE(g, 0);
    gate->admit(q);
    gate->admit(g);
    // From here `gone` is never polled again: it reads nothing, answers nothing.
    const auto start = std::chrono::steady_clock::now();
    int64_t closed_after_ms = -1;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(3 * IDLE_MS)) {
        poll_gate();
        quiet->poll();
        if (closed_after_ms < 0 && has_event(Type::DISCONNECT, g))
            closed_after_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - start)
                                  .count();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("[ inactivité ] pair muet fermé après %lld ms (délai %lld ms)\n",
                static_cast<long long>(closed_after_ms), static_cast<long long>(IDLE_MS));
    EXPECT_GE(closed_after_ms, IDLE_MS / 2);
    EXPECT_LE(closed_after_ms, 3 * IDLE_MS);
    EXPECT_FALSE(gate->alive(g));
    EXPECT_TRUE(gate->alive(q));
    EXPECT_TRUE(quiet->connected);
    EXPECT_FALSE(has_event(Type::DISCONNECT, q));
}

TEST_F(WebGateTest, ConnectionsFromOneAddressBeyondItsCapAreRefused) {
    // Half-open connections from 127.0.0.2 (no handshake ever), then a
    // client from 127.0.0.1, which they never push out.
    std::vector<std::unique_ptr<RawSocket>> raws;
    for (int64_t i = 0; i < ZVWebGate::UNJOINED_PER_ADDRESS + 3; ++i)
        raws.push_back(std::make_unique<RawSocket>(gate->port(), "127.0.0.2"));
    ASSERT_TRUE(zv_pump([&] { poll_gate(); },
                        [&] { return gate->pending_count() == ZVWebGate::UNJOINED_PER_ADDRESS; }));
    EXPECT_TRUE(zv_pump([&] { raws.back()->read_available(); }, [&] { return raws.back()->ended; }));
    raws[0]->read_available();
    EXPECT_FALSE(raws[0]->ended) << "the first ones wait for their deadline";
    EXPECT_EQ(gate->refused_count(), 3);
    auto client = std::make_unique<ZVWebClient>();
    EXPECT_NE(open_one(client), 0);
}

// Behind a TLS front on the same machine every browser comes from
// 127.0.0.1: those connections are never refused for their address, and the
// pool's capacity, its oldest making room, still bounds them.
TEST_F(WebGateTest, ConnectionsFromAFrontOnTheMachineAreBoundedByTheCapacityOnly) {
    std::vector<std::unique_ptr<RawSocket>> raws;
    const int64_t n = ZVWebGate::UNJOINED_CAPACITY + 4;
    for (int64_t i = 0; i < n; ++i) raws.push_back(std::make_unique<RawSocket>(gate->port(), "127.0.0.1"));
    ASSERT_TRUE(zv_pump([&] { poll_gate(); }, [&] { return gate->stats().evicted_handshakes >= 4; }));
    EXPECT_EQ(gate->refused_count(), 0);
    EXPECT_EQ(gate->pending_count(), ZVWebGate::UNJOINED_CAPACITY);
    EXPECT_TRUE(zv_pump([&] { raws.front()->read_available(); }, [&] { return raws.front()->ended; }))
        << "the oldest made room";
    auto client = std::make_unique<ZVWebClient>();
    EXPECT_NE(open_one(client), 0);
}

TEST_F(WebGateTest, AConnectionFloodFromAnotherThreadNeverHoldsOnePoll) {
    // Connections opened again as soon as they are closed, as fast as a
    // thread can: every poll still returns promptly.
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        ZVAttack::Options o;
        o.kind = ZVAttack::Kind::HALF_OPEN;
        o.web_port = gate->port();
        o.count = 400;
        o.sources = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
        ZVAttack attack(o);
        while (!stop.load()) attack.step(0);
    });
    double longest_ms = 0.0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < until) {
        const auto before = std::chrono::steady_clock::now();
        poll_gate();
        longest_ms = std::max(
            longest_ms,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
        events.clear();
    }
    stop = true;
    flood.join();
    std::printf("[ porte web ] sondage le plus long sous l'afflux : %.1f ms\n", longest_ms);
    EXPECT_LT(longest_ms, 250.0);
    EXPECT_GT(gate->refused_count(), 0);
}
