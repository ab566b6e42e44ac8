#pragma once
// What the game host sees of its network: peers named by id, packets that
// arrive on a channel, connections that open and close, and sends to a peer
// on a channel. The UDP endpoint, the web gate and both merged implement it;
// the host logic knows nothing else of transports, so tests can feed it from
// a fake endpoint.
#include <cstdint>
#include <span>
#include <vector>

#include "net/zv_protocol.hpp"

// Never 0 for a real peer; never reused for another connection during an
// endpoint's life, so a stale id can never reach a newcomer.
using ZVPeerId = int64_t;

struct ZVNetEvent {
    enum class Type : uint8_t { CONNECT = 0, RECEIVE = 1, DISCONNECT = 2 };
    Type type = Type::RECEIVE;
    ZVPeerId peer = 0;
    uint8_t channel = 0; // RECEIVE only; a web message reports CHANNEL_SURE
    ZVBytes bytes;       // RECEIVE only
};

// What an endpoint turned away or closed on its own, for the status and the
// metrics. Plain counters since the endpoint opened.
struct ZVEndpointStats {
    int64_t dropped_packets = 0;    // not a protocol packet (header, text message)
    int64_t refused = 0;            // closed on arrival: too many connections at once
    int64_t evicted_handshakes = 0; // unfinished greetings closed to make room or timed out
    int64_t kicked_unjoined = 0;    // no valid JOIN in time, or closed to make room
    int64_t kicked_backlog = 0;     // too much data queued for a peer that does not read
};

class ZVHostEndpoint {
public:
    // Peers an endpoint accepts at once.
    static constexpr int64_t MAX_PEERS = 64;
    // Players from one address at most: a quarter of the host.
    static constexpr int64_t JOINED_PER_ADDRESS = 16;
    // Unsequenced: may arrive out of order or not at all.
    static constexpr uint8_t CHANNEL_FAST = 0;
    // Reliable and ordered.
    static constexpr uint8_t CHANNEL_SURE = 1;

    virtual ~ZVHostEndpoint() = default;

    // Appends every pending event, in arrival order. A packet whose header is
    // not the protocol's is dropped here without a reply. Every CONNECT is
    // followed, sooner or later, by exactly one DISCONNECT for the same id,
    // unless the endpoint itself is closed first.
    virtual void poll(std::vector<ZVNetEvent>& out) = 0;
    // False when the peer is gone or the packet could not be queued.
    virtual bool send(ZVPeerId peer, uint8_t channel, std::span<const uint8_t> packet) = 0;
    // Pushes queued packets out now rather than at the next poll.
    virtual void flush() = 0;
    // Closes at once: the peer stops being alive, queued packets may be lost.
    virtual void disconnect(ZVPeerId peer) = 0;
    // Stops being alive at once; closes once the packets already queued are out.
    virtual void disconnect_later(ZVPeerId peer) = 0;
    // Connected and not being disconnected; false for an unknown id.
    virtual bool alive(ZVPeerId peer) const = 0;
    // The transport's round-trip measurement; 0 for web peers and unknown ids.
    virtual double latency_ms(ZVPeerId peer) const = 0;
    // Peers between their CONNECT and their DISCONNECT.
    virtual int64_t peer_count() const = 0;
    // The peer sent a valid JOIN: from now on it is a player, bound by no
    // deadline and never closed to make room for a connection that has not
    // joined. Until then an endpoint may close it on its own (reporting its
    // DISCONNECT as usual). False, and the peer stays what it was, when the
    // endpoint already holds MAX_PEERS players or JOINED_PER_ADDRESS from the
    // peer's address (127.0.0.1 and ::1 excepted, see ZVPlayerTally): the host turns
    // it away.
    virtual bool admit(ZVPeerId) { return true; }
    // Milliseconds since anything arrived from the peer, transport keepalives
    // included; 0 when the transport cannot tell.
    virtual int64_t silent_ms(ZVPeerId) const { return 0; }
    virtual ZVEndpointStats stats() const { return {}; }

    bool send_fast(ZVPeerId peer, std::span<const uint8_t> packet) {
        return send(peer, CHANNEL_FAST, packet);
    }
    bool send_sure(ZVPeerId peer, std::span<const uint8_t> packet) {
        return send(peer, CHANNEL_SURE, packet);
    }
};
