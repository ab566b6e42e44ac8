// The host's two endpoints merged into one stream of events, through real
// sockets on 127.0.0.1 (ephemeral ports).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "net/zv_merged_endpoint.hpp"
#include "net/zv_net_client.hpp"
#include "net/zv_web_client.hpp"
#include "zv_socket_pump.hpp"

namespace {
using Bytes = std::vector<uint8_t>;
using Type = ZVNetEvent::Type;

// Runs a merged endpoint against real native and web clients, and checks that connects, packets
// and disconnects from both transports come out of one event list keyed by peer id. The socket
// tests put the endpoint's and the clients' polls in one step lambda, which zv_pump repeats until
// a condition holds, so both ends of each link move forward together. The event list grows across
// polls, so a test empties it between phases before it counts or indexes again. The parameterized
// suite plays one admission scenario on either transport and fills just one of its two client
// vectors.
TEST(MergedEndpoint, NativeAndWebPeersShareOneStreamAndOneIdSpace) {
    ZVDrivenClock clock;
    ZVMergedEndpoint endpoint(clock);
    ASSERT_TRUE(endpoint.open(0, "127.0.0.1"));
    ASSERT_TRUE(endpoint.open_web(0, "127.0.0.1"));
    ASSERT_NE(endpoint.web(), nullptr);

    ZVNetClient native;
    ZVWebClient web;
    ASSERT_TRUE(native.connect_to("127.0.0.1", endpoint.port()));
    ASSERT_TRUE(web.connect_to("127.0.0.1", endpoint.web_port()));
    std::vector<ZVNetEvent> events;
    std::vector<Bytes> to_native, to_web;
    auto step = [&] {
        endpoint.poll(events);
        for (auto& b : native.poll()) to_native.push_back(b);
        for (auto& b : web.poll()) to_web.push_back(b);
    };
    ASSERT_TRUE(zv_pump(step, [&] { return events.size() == 2 && native.connected && web.connected; }));
    ZVPeerId native_id = 0, web_id = 0;
    for (const auto& e : events) {
        // The id alone tells the transport, so the two connects may arrive in either order. Two
        // connects from the same transport would leave the other id at 0 and fail the checks
        // below.
        ASSERT_EQ(e.type, Type::CONNECT);
        (ZVMergedEndpoint::is_web(e.peer) ? web_id : native_id) = e.peer;
    }
    ASSERT_NE(native_id, 0);
    ASSERT_NE(web_id, 0);
    EXPECT_EQ(endpoint.peer_count(), 2);
    EXPECT_EQ(endpoint.latency_ms(web_id), 0.0);
    events.clear();

    Bytes a = ZVProtocol::encode_pick(1, 0), b = ZVProtocol::encode_pick(1, 1);
    native.send_sure(a);
    web.send(b);
    ASSERT_TRUE(zv_pump(step, [&] { return events.size() == 2; }));
    // Arrival order between the two sockets is not fixed, so the expected payload is chosen by
    // sender: pick(1, 0) from the native peer, pick(1, 1) from the web one.
    for (const auto& e : events) EXPECT_EQ(e.bytes, e.peer == native_id ? a : b);
    events.clear();

    Bytes to_a = ZVProtocol::encode_bye(0), to_b = ZVProtocol::encode_bye(2);
    EXPECT_TRUE(endpoint.send_sure(native_id, to_a));
    EXPECT_TRUE(endpoint.send_sure(web_id, to_b));
    EXPECT_FALSE(endpoint.send_sure(0, to_a));
    EXPECT_FALSE(endpoint.send_sure(-1, to_a));
    endpoint.flush();
    ASSERT_TRUE(zv_pump(step, [&] { return to_native.size() == 1 && to_web.size() == 1; }));
    EXPECT_EQ(to_native[0], to_a);
    EXPECT_EQ(to_web[0], to_b);

    endpoint.disconnect(web_id);
    EXPECT_FALSE(endpoint.alive(web_id));
    EXPECT_TRUE(endpoint.alive(native_id));
    // An id closed from this side is dead at once, yet its DISCONNECT still arrives through the
    // stream, so a reader of events needs no separate path for peers it closed itself.
    ASSERT_TRUE(zv_pump(step, [&] { return !events.empty(); }));
    EXPECT_EQ(events[0].type, Type::DISCONNECT);
    EXPECT_EQ(events[0].peer, web_id);

    endpoint.close();
    EXPECT_EQ(endpoint.web(), nullptr);
    EXPECT_EQ(endpoint.peer_count(), 0);
    EXPECT_FALSE(endpoint.alive(native_id));
    // Told by the closing endpoint, not by a timeout.
    EXPECT_TRUE(zv_pump(step, [&] { return !native.connected; }));
}

TEST(MergedEndpoint, WebIdsWithoutAGateGoNowhere) {
    ZVMergedEndpoint endpoint;
    EXPECT_FALSE(endpoint.alive(3));
    EXPECT_FALSE(endpoint.send_sure(3, ZVProtocol::encode_ping()));
    // Nothing is returned here, so the effect is checked through the poll below: an id that never
    // connected must not produce a DISCONNECT.
    endpoint.disconnect_later(3);
    EXPECT_EQ(endpoint.web_port(), 0);
    std::vector<ZVNetEvent> events;
    endpoint.poll(events);
    EXPECT_TRUE(events.empty());
}
// Players from one address: JOINED_PER_ADDRESS at most, on either transport,
// once loopback counts like any address; a place freed by a player who
// leaves is taken by the next. Loopback itself is not capped by default.
class PlayersPerAddress : public ::testing::TestWithParam<bool> {};

TEST_P(PlayersPerAddress, BeyondTheCapAJoinIsNotAdmittedUntilAPlayerLeaves) {
    const bool web = GetParam();
    ZVDrivenClock clock;
    ZVMergedEndpoint endpoint(clock);
    ASSERT_TRUE(endpoint.open(0, "127.0.0.1"));
    ASSERT_TRUE(endpoint.open_web(0, "127.0.0.1"));
    const int64_t cap = ZVHostEndpoint::JOINED_PER_ADDRESS;
    // Two clients more than the cap: ids[cap] is refused first and later takes the freed place,
    // while ids[cap + 1] shows that only one place was freed.
    const size_t clients = static_cast<size_t>(cap) + 2;
    std::vector<std::unique_ptr<ZVNetClient>> natives;
    std::vector<std::unique_ptr<ZVWebClient>> webs;
    for (size_t i = 0; i < clients; ++i) {
        if (web) {
            webs.push_back(std::make_unique<ZVWebClient>());
            ASSERT_TRUE(webs.back()->connect_to("127.0.0.1", endpoint.web_port()));
        } else {
            natives.push_back(std::make_unique<ZVNetClient>());
            ASSERT_TRUE(natives.back()->connect_to("127.0.0.1", endpoint.port()));
        }
    }
    std::vector<ZVNetEvent> events;
    auto step = [&] {
        endpoint.poll(events);
        for (auto& c : natives)
            if (c) c->poll();
        for (auto& c : webs)
            if (c) c->poll();
    };
    std::vector<ZVPeerId> ids;
    // The condition itself moves the connects into ids and empties events, so a connect is counted
    // once however many polls the whole crowd needs.
    ASSERT_TRUE(zv_pump(step, [&] {
        for (const ZVNetEvent& e : events)
            if (e.type == Type::CONNECT) ids.push_back(e.peer);
        events.clear();
        return ids.size() == clients;
    }));

    if (web)
        endpoint.web()->cap_loopback(true);
    else
        endpoint.native().cap_loopback(true);
    for (int64_t i = 0; i < cap; ++i) EXPECT_TRUE(endpoint.admit(ids[static_cast<size_t>(i)])) << i;
    // All the places are taken at this point, so counting ids[0] a second time would make this
    // call fail.
    EXPECT_TRUE(endpoint.admit(ids[0])) << "a player admitted again stays one";
    EXPECT_FALSE(endpoint.admit(ids[static_cast<size_t>(cap)]));
    EXPECT_TRUE(endpoint.alive(ids[static_cast<size_t>(cap)])) << "refused, yet left to the host";

    // One player leaves: its place goes to the next.
    if (web)
        webs[0]->disconnect_from();
    else
        natives[0]->disconnect_from();
    ASSERT_TRUE(zv_pump(step, [&] {
        for (const ZVNetEvent& e : events)
            if (e.type == Type::DISCONNECT && e.peer == ids[0]) return true;
        return false;
    }));
    // The refused peer kept its link, so the same id can be tried again without reconnecting. Its
    // admission fills the cap once more, which is why the next one is refused.
    EXPECT_TRUE(endpoint.admit(ids[static_cast<size_t>(cap)]));
    EXPECT_FALSE(endpoint.admit(ids[static_cast<size_t>(cap) + 1]));

    // Uncapped loopback (the default): only the whole counts.
    if (web)
        endpoint.web()->cap_loopback(false);
    else
        endpoint.native().cap_loopback(false);
    // The peer refused a moment ago gets in although nobody else has left, so the address cap
    // alone had kept it out.
    EXPECT_TRUE(endpoint.admit(ids[static_cast<size_t>(cap) + 1]));
}

INSTANTIATE_TEST_SUITE_P(Transports, PlayersPerAddress, ::testing::Bool(),
                         [](const auto& c) { return c.param ? "web" : "enet"; });
} // namespace
