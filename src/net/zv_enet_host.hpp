#pragma once
// The host's native endpoint: one ENet host with two channels (0
// unsequenced, 1 reliable), serviced without waiting.
//
// Players keep their places whatever strangers do. Beyond the MAX_PEERS
// slots meant for players the endpoint keeps room for connections that have
// not joined, in two pools (see ZVAdmission): unfinished greetings (a CONNECT
// costs an attacker 52 bytes and no reply) and connected peers waiting for
// their JOIN. Each pool has a deadline, a cap per address and a capacity
// whose oldest entry makes room for a newcomer, and FREE_SLOTS stay free
// between polls so that the next tick's newcomers always find a slot. Players
// are MAX_PEERS at most, JOINED_PER_ADDRESS from one address (admit). A peer
// with more than MAX_BACKLOG_BYTES of reliable data waiting (a client that
// never acknowledges) is dropped. Packets above ZVProtocol::MAX_PACKET_BYTES
// are refused both ways.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "net/zv_admission.hpp"
#include "net/zv_host_clock.hpp"
#include "net/zv_host_endpoint.hpp"

struct _ENetHost;
struct _ENetPeer;

class ZVEnetHost final : public ZVHostEndpoint {
public:
    static constexpr int64_t CHANNELS = 2;
    static constexpr int64_t HANDSHAKE_CAPACITY = 256;
    static constexpr int64_t HANDSHAKES_PER_ADDRESS = 64;
    static constexpr int64_t HANDSHAKE_TIMEOUT_NS = 2'000'000'000;
    static constexpr int64_t UNJOINED_CAPACITY = 128;
    static constexpr int64_t UNJOINED_PER_ADDRESS = 32;
    static constexpr int64_t JOIN_TIMEOUT_NS = 5'000'000'000;
    static constexpr int64_t FREE_SLOTS = 128;
    // ENet peer slots in all.
    static constexpr int64_t SLOTS = MAX_PEERS + UNJOINED_CAPACITY + HANDSHAKE_CAPACITY + FREE_SLOTS;
    static constexpr std::size_t MAX_BACKLOG_BYTES = 1024 * 1024;
    // Events taken in one poll at most.
    static constexpr int64_t MAX_EVENTS_PER_POLL = 4096;
    // Received data one peer may keep waiting (fragments being put together).
    static constexpr std::size_t MAX_WAITING_BYTES = 1024 * 1024;

    explicit ZVEnetHost(ZVHostClock& clock = ZVHostClock::system()) : _clock(clock) {}
    ~ZVEnetHost() override { close(); }
    ZVEnetHost(const ZVEnetHost&) = delete;
    ZVEnetHost& operator=(const ZVEnetHost&) = delete;

    // Binds the UDP port (0 lets the system choose) on the given IPv4 address,
    // all interfaces when empty. On failure error_text() says why.
    bool open(int64_t port, std::string_view bind_address = "");
    // Tells every connected peer, then destroys the endpoint.
    void close();
    bool is_open() const { return _host != nullptr; }
    // The bound port (the system's choice for 0); 0 when closed.
    int64_t port() const { return _port; }
    const std::string& error_text() const { return _error; }
    // Packets dropped because their header is not the protocol's.
    int64_t dropped_packets() const { return _stats.dropped_packets; }
    // Greetings under way and connected peers that have not joined.
    int64_t handshake_count() const { return _handshakes.size(); }
    int64_t unjoined_count() const { return _unjoined.size(); }
    int64_t player_count() const { return _players.size(); }
    // Whether players from 127.0.0.1 and ::1 count per address (off by default: see
    // ZVPlayerTally); tests on 127.0.0.1 turn it on.
    void cap_loopback(bool on) { _players.limits().loopback_exempt = !on; }

    void poll(std::vector<ZVNetEvent>& out) override;
    bool send(ZVPeerId peer, uint8_t channel, std::span<const uint8_t> packet) override;
    void flush() override;
    void disconnect(ZVPeerId peer) override;
    void disconnect_later(ZVPeerId peer) override;
    bool alive(ZVPeerId peer) const override;
    double latency_ms(ZVPeerId peer) const override;
    int64_t peer_count() const override { return static_cast<int64_t>(_peers.size()); }
    bool admit(ZVPeerId peer) override;
    int64_t silent_ms(ZVPeerId peer) const override;
    ZVEndpointStats stats() const override { return _stats; }

    // The library's one-time global set-up; false when it failed.
    static bool initialise();

private:
    // What the endpoint knows of one slot's greeting.
    struct Greeting {
        int64_t id = 0; // 0: none under way
        uint32_t connect_id = 0;
    };

    _ENetPeer* _find(ZVPeerId peer) const;
    // Closes a connected peer at once; its DISCONNECT comes with the next poll.
    void _kick(ZVPeerId id);
    // Watches the greetings under way and the peers that have not joined.
    void _admission();
    std::size_t _reliable_backlog(const _ENetPeer* peer) const;

    ZVHostClock& _clock;
    _ENetHost* _host = nullptr;
    int64_t _port = 0;
    std::string _error;
    std::map<ZVPeerId, _ENetPeer*> _peers;
    ZVPeerId _next_id = 1;
    ZVAdmission _handshakes{{HANDSHAKE_CAPACITY, HANDSHAKES_PER_ADDRESS, HANDSHAKE_TIMEOUT_NS}};
    ZVAdmission _unjoined{{UNJOINED_CAPACITY, UNJOINED_PER_ADDRESS, JOIN_TIMEOUT_NS}};
    ZVPlayerTally _players{{MAX_PEERS, JOINED_PER_ADDRESS}};
    std::vector<Greeting> _greetings; // per slot
    std::map<int64_t, std::size_t> _greeting_slot;
    int64_t _next_greeting = 1;
    std::vector<ZVPeerId> _kicked;
    std::vector<int64_t> _evict;
    ZVEndpointStats _stats;
};
