// The native transport: an ENet client and the host's endpoint on 127.0.0.1
// (ephemeral ports), exchanging protocol packets on both channels.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/zv_enet_host.hpp"
#include "net/zv_host_clock.hpp"
#include "net/zv_net_client.hpp"
#include "net/zv_protocol.hpp"
#include "zv_socket_pump.hpp"

namespace {
using Bytes = std::vector<uint8_t>;
using Type = ZVNetEvent::Type;

// Links a native client to an ENet host over loopback and checks delivery, filtering, size and
// backlog limits, disconnection and the join deadline. The fixture opens the host on a free port,
// pumps both ends until the connection is reported, keeps the peer id and empties the event list,
// so its tests start with a live peer. Nothing moves unless the ends are polled: both() gathers
// host events and client packets into two growing lists, which the two finders search by content.
// Tests about ports, deadlines and name lookup build their own hosts and clients.
class EnetTest : public ::testing::Test {
protected:
    ZVEnetHost host;
    ZVNetClient client;
    std::vector<ZVNetEvent> events;
    std::vector<Bytes> received;
    ZVPeerId peer = 0;

    void SetUp() override {
        ASSERT_TRUE(host.open(0, "127.0.0.1")) << host.error_text();
        ASSERT_GT(host.port(), 0);
        ASSERT_TRUE(client.connect_to("127.0.0.1", host.port()));
        // The client's flag and the host's event are two views of the handshake and need not turn
        // up in the same step. Waiting for both makes events[0] readable and the client ready to
        // send.
        ASSERT_TRUE(zv_pump([&] { both(); }, [&] { return client.connected && !events.empty(); }));
        ASSERT_EQ(events[0].type, Type::CONNECT);
        peer = events[0].peer;
        events.clear();
    }

    void both() {
        host.poll(events);
        for (auto& b : client.poll()) received.push_back(b);
    }

    // The result points into events, so it holds only until the next poll or clear changes that
    // vector. Null means that no received packet has exactly these bytes.
    const ZVNetEvent* receive_of(const Bytes& bytes) const {
        for (const auto& e : events)
            if (e.type == Type::RECEIVE && e.bytes == bytes) return &e;
        return nullptr;
    }
    bool got(const Bytes& bytes) const {
        for (const auto& b : received)
            if (b == bytes) return true;
        return false;
    }
};

TEST_F(EnetTest, PacketsTravelBothWaysOnBothChannels) {
    EXPECT_TRUE(host.alive(peer));
    EXPECT_EQ(host.peer_count(), 1);

    // Unsequenced packets may be lost, even on loopback: sent again until one arrives.
    Bytes join = ZVProtocol::encode_join({}, 0, "", 1, false);
    // Repeating the send can leave several copies in events. They do not disturb the later steps,
    // because receive_of matches by content and not by position.
    ASSERT_TRUE(zv_pump(
        [&] {
            client.send(join);
            both();
        },
        [&] { return receive_of(join) != nullptr; }));
    EXPECT_EQ(receive_of(join)->channel, ZVHostEndpoint::CHANNEL_FAST);
    EXPECT_EQ(receive_of(join)->peer, peer);

    Bytes pick = ZVProtocol::encode_pick(1, 2);
    client.send_sure(pick);
    ASSERT_TRUE(zv_pump([&] { both(); }, [&] { return receive_of(pick) != nullptr; }));
    EXPECT_EQ(receive_of(pick)->channel, ZVHostEndpoint::CHANNEL_SURE);

    Bytes bye = ZVProtocol::encode_bye(0);
    ASSERT_TRUE(host.send_sure(peer, bye));
    host.flush();
    ASSERT_TRUE(zv_pump([&] { both(); }, [&] { return got(bye); }));

    Bytes wait = ZVProtocol::encode_wait(1, 1800);
    // send_fast is as lossy as the client's plain send, so the packet goes out again at each step
    // until one copy is seen.
    ASSERT_TRUE(zv_pump(
        [&] {
            host.send_fast(peer, wait);
            both();
        },
        [&] { return got(wait); }));

    EXPECT_FALSE(host.send(peer, 2, wait)); // two channels only
    // No peer with this id has connected in this test. An unknown id has to give false or 0.0, and
    // must not be mapped onto the slot of the live peer.
    EXPECT_FALSE(host.send(peer + 100, 1, wait));
    EXPECT_EQ(host.latency_ms(peer + 100), 0.0);
    EXPECT_FALSE(host.alive(peer + 100));
}

TEST_F(EnetTest, APacketWithoutTheProtocolHeaderIsDropped) {
    Bytes ping = ZVProtocol::encode_ping();
    client.send_sure(Bytes{'h', 'e', 'l', 'l', 'o', '!'});
    client.send_sure(Bytes{0x5A, 0x56, 0x4E, 0x31, 8}); // the magic in big-endian order
    client.send_sure(ping);
    // The reliable channel keeps order: once the ping is in, the others were seen.
    ASSERT_TRUE(zv_pump([&] { both(); }, [&] { return receive_of(ping) != nullptr; }));
    // The single event is the ping's RECEIVE. Bad packets are therefore counted but not reported,
    // and they do not cost the sender its connection, which would have added a DISCONNECT.
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(host.dropped_packets(), 2);
    EXPECT_TRUE(received.empty());
}

TEST_F(EnetTest, DisconnectLaterSendsWhatWasQueuedThenCloses) {
    Bytes bye = ZVProtocol::encode_bye(3);
    ASSERT_TRUE(host.send_sure(peer, bye));
    host.disconnect_later(peer);
    // The id is closed to the host's callers at once, although the link itself lasts until the
    // queued packet has gone out. Nothing more can be queued behind the farewell.
    EXPECT_FALSE(host.alive(peer));
    EXPECT_FALSE(host.send_sure(peer, bye));
    ASSERT_TRUE(zv_pump(
        [&] { both(); },
        [&] { return !client.connected && !events.empty() && events.back().type == Type::DISCONNECT; }));
    EXPECT_TRUE(got(bye));
    EXPECT_EQ(events.back().peer, peer);
    EXPECT_EQ(host.peer_count(), 0);
}

// The last snapshot of a table goes out unreliably just before the table
// closes its players' links. A client that reads the notice of disconnection
// in the same poll as that packet loses the packet (ENet empties a peer's
// queues on a disconnection): whatever the client's pace, the notice must
// come later than the packet.
TEST_F(EnetTest, APacketSentJustBeforeADisconnectIsReadByAClientThatPollsLate) {
    const Bytes last = ZVProtocol::encode_ping();
    ASSERT_TRUE(host.send_fast(peer, last));
    host.disconnect_later(peer);
    EXPECT_FALSE(host.alive(peer));
    // Host ticks back to back while the client does not poll (a late frame).
    for (int i = 0; i < 3; ++i) {
        // The host ticks three times, about 5 ms apart, while the client reads nothing. A notice
        // sent during these ticks would wait next to the packet and be read in the same client
        // poll.
        host.flush();
        host.poll(events);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The 20 ms pause keeps the client slow for the rest of the exchange too, so the packet has to
    // survive more than one late poll.
    ASSERT_TRUE(zv_pump(
        [&] {
            both();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        },
        [&] { return !events.empty() && events.back().type == Type::DISCONNECT; }));
    EXPECT_TRUE(got(last));
    EXPECT_FALSE(client.connected);
}

TEST_F(EnetTest, AClientThatLeavesIsReportedAtOnceAndANewOneGetsAFreshId) {
    client.disconnect_from();
    EXPECT_FALSE(client.connected);
    EXPECT_EQ(client.round_trip_ms(), 0.0);
    // Well before ENet's own timeout: the client said it was leaving.
    ASSERT_TRUE(zv_pump([&] { host.poll(events); }, [&] { return !events.empty(); }));
    EXPECT_EQ(events[0].type, Type::DISCONNECT);
    EXPECT_EQ(events[0].peer, peer);
    EXPECT_FALSE(host.alive(peer));
    events.clear();

    // The same ENet slot, another connection: another id.
    ASSERT_TRUE(client.connect_to("127.0.0.1", host.port()));
    ASSERT_TRUE(zv_pump([&] { both(); }, [&] { return client.connected && !events.empty(); }));
    EXPECT_EQ(events[0].type, Type::CONNECT);
    EXPECT_NE(events[0].peer, peer);
    // The old id must stay dead even when the new connection reuses its slot. Otherwise a late
    // send meant for the player who left would reach the newcomer.
    EXPECT_FALSE(host.alive(peer));
}

TEST(EnetEndpoint, PortsThatCannotBeOpenedFail) {
    ZVEnetHost first;
    ASSERT_TRUE(first.open(0, "127.0.0.1"));
    ZVEnetHost second;
    // The first host still holds this port, so the second cannot bind it. The failure must leave a
    // message and a closed host that can be tried again, as the calls below do.
    EXPECT_FALSE(second.open(first.port(), "127.0.0.1"));
    EXPECT_FALSE(second.error_text().empty());
    EXPECT_FALSE(second.is_open());
    // These values do not fit in 16 bits. Narrowed without a check, 65536 would become 0, which
    // asks for any free port, -1 would become 65535 and 70000 would become 4464, so the open could
    // succeed on a port nobody asked for.
    for (int64_t port : {int64_t{-1}, int64_t{65536}, int64_t{70000}}) {
        EXPECT_FALSE(second.open(port, "127.0.0.1")) << port;
    }
    EXPECT_FALSE(second.open(0, "not an address"));

    ZVNetClient client;
    for (int64_t port : {int64_t{-1}, int64_t{65536}}) {
        EXPECT_FALSE(client.connect_to("127.0.0.1", port)) << port;
        EXPECT_TRUE(client.failed);
    }
    EXPECT_FALSE(client.connect_to("", 27070));
    EXPECT_TRUE(client.failed);
    EXPECT_TRUE(client.poll().empty());

    first.close();
    EXPECT_EQ(first.port(), 0);
    std::vector<ZVNetEvent> events;
    // Polling after close must simply add nothing to the list.
    first.poll(events);
    EXPECT_TRUE(events.empty());
}
} // namespace

TEST_F(EnetTest, APeerThatNeverAcknowledgesIsDroppedOnceItsReliableBacklogIsFull) {
    // The client stops servicing its endpoint: nothing it receives is acknowledged.
    const Bytes big(4096, 0x31);
    Bytes packet = ZVProtocol::encode_ping();
    packet.insert(packet.end(), big.begin(), big.end());
    int64_t accepted = 0;
    // The loop ends when send_sure refuses a packet. The bound of 10000 only keeps the test from
    // running forever if no refusal comes.
    while (host.send_sure(peer, packet) && accepted < 10000) {
        ++accepted;
        host.flush();
    }
    // The refused packet is the one that would cross the limit, so the accepted bytes may fall
    // short of it by at most one packet. With a limit of 10 and packets of 4, two are accepted and
    // 8 is at least 10 - 4.
    EXPECT_GE(accepted * static_cast<int64_t>(packet.size()),
              static_cast<int64_t>(ZVEnetHost::MAX_BACKLOG_BYTES) - static_cast<int64_t>(packet.size()));
    EXPECT_LT(accepted, 10000);
    EXPECT_EQ(host.stats().kicked_backlog, 1);
    EXPECT_FALSE(host.alive(peer));
    // The host closes the peer on its own decision, so the event must come out of the next poll
    // without any answer from the silent client.
    host.poll(events);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].type, Type::DISCONNECT);
    EXPECT_EQ(events[0].peer, peer);
}

TEST_F(EnetTest, PacketsAreLimitedToTheLargestTheProtocolHolds) {
    Bytes largest = ZVProtocol::encode_ping();
    // resize keeps the ping's header in front and pads with sevens, so the packet differs from a
    // real one only in its length.
    largest.resize(ZVProtocol::MAX_HELLO_SIZE, 7);
    Bytes too_big = ZVProtocol::encode_ping();
    too_big.resize(ZVProtocol::MAX_PACKET_SIZE + 1, 7);
    // Size alone causes this refusal and the peer stays alive. With a full backlog, the same false
    // comes with a dropped peer, so a caller has to ask alive to tell the two apart.
    EXPECT_FALSE(host.send_sure(peer, too_big));
    EXPECT_TRUE(host.alive(peer));
    ASSERT_TRUE(host.send_sure(peer, largest));
    EXPECT_TRUE(zv_pump([&] { both(); }, [&] { return got(largest); }));
}

// Connected peers that have not joined, on a driven clock.
TEST(EnetAdmission, APeerWithoutAJoinIsClosedAtItsDeadlineAPlayerStays) {
    ZVDrivenClock clock;
    ZVEnetHost host(clock);
    ASSERT_TRUE(host.open(0, "127.0.0.1"));
    ZVNetClient stranger, player;
    std::vector<ZVNetEvent> events;
    ASSERT_TRUE(stranger.connect_to("127.0.0.1", host.port()));
    ASSERT_TRUE(player.connect_to("127.0.0.1", host.port()));
    ASSERT_TRUE(zv_pump(
        [&] {
            host.poll(events);
            stranger.poll();
            player.poll();
        },
        [&] { return events.size() == 2; }));
    const ZVPeerId first = events[0].peer, second = events[1].peer;
    // Which client is which does not matter: the second one joins.
    host.admit(second);
    events.clear();
    EXPECT_EQ(host.unjoined_count(), 1);

    // One nanosecond before the deadline the peer is kept, and the next nanosecond closes it: the
    // limit counts as reached when the elapsed time equals JOIN_TIMEOUT_NS.
    clock.advance_ns(ZVEnetHost::JOIN_TIMEOUT_NS - 1);
    host.poll(events);
    EXPECT_TRUE(host.alive(first));
    clock.advance_ns(1);
    host.poll(events);
    EXPECT_FALSE(host.alive(first));
    EXPECT_EQ(host.stats().kicked_unjoined, 1);
    host.poll(events);
    // Several polls have run since the deadline, and exactly one event must have come out of them.
    // A second DISCONNECT for the same peer would make the host remove it twice.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, Type::DISCONNECT);
    EXPECT_EQ(events[0].peer, first);

    // A hundred more timeouts pass without effect, so admission lifts the deadline for good and
    // does not merely start it again.
    clock.advance_ns(100 * ZVEnetHost::JOIN_TIMEOUT_NS);
    host.poll(events);
    EXPECT_TRUE(host.alive(second));
    EXPECT_EQ(host.unjoined_count(), 0);
}

TEST(EnetClient, AHostNameIsResolvedWithoutHoldingTheCaller) {
    ZVEnetHost host;
    ASSERT_TRUE(host.open(0, "127.0.0.1"));
    ZVNetClient client;
    ASSERT_TRUE(client.connect_to("localhost", host.port()));
    // True from connect_to means only that the attempt has started. The lookup is still pending
    // here, and the client has to be polled until connected is set.
    EXPECT_TRUE(client.resolving());
    std::vector<ZVNetEvent> events;
    ASSERT_TRUE(zv_pump(
        [&] {
            host.poll(events);
            client.poll();
        },
        [&] { return client.connected; }));
    EXPECT_FALSE(client.resolving());
    EXPECT_FALSE(client.failed);
}
