#pragma once
// The native client transport: an ENet endpoint with one peer slot and two
// channels towards the game host, serviced without waiting.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "net/zv_protocol.hpp"

struct _ENetHost;
struct _ENetPeer;

class ZVNetClient {
public:
    bool connected = false;
    // Set when the endpoint or the connection could not be created; the
    // transport then stays silent.
    bool failed = false;

    ZVNetClient() = default;
    ~ZVNetClient() { disconnect_from(); }
    ZVNetClient(const ZVNetClient&) = delete;
    ZVNetClient& operator=(const ZVNetClient&) = delete;

    // An IPv4 address, or a host name resolved on a worker thread so that
    // the frame loop never waits on the resolver: the connection starts at
    // the first poll after the answer (a name that does not resolve sets
    // `failed` then). A port outside 0..65535 fails instead of wrapping.
    bool connect_to(std::string_view address, int64_t port);
    // A host name is still being resolved.
    bool resolving() const { return _resolution != nullptr; }
    // Every packet received since the last call, in arrival order; updates
    // `connected`.
    std::vector<ZVBytes> poll();
    // Channel 0, unsequenced.
    void send(std::span<const uint8_t> packet) { _send(packet, 0); }
    // Channel 1, reliable and ordered.
    void send_sure(std::span<const uint8_t> packet) { _send(packet, 1); }
    // Tells the host at once, then destroys the endpoint.
    void disconnect_from();
    // ENet's mean round-trip time of the peer; 0 without a peer.
    double round_trip_ms() const;

private:
    struct Resolution;

    void _send(std::span<const uint8_t> packet, uint8_t channel);
    // Creates the endpoint and starts connecting; false when it cannot.
    bool _dial(uint32_t host, int64_t port);

    _ENetHost* _host = nullptr;
    _ENetPeer* _peer = nullptr;
    std::shared_ptr<Resolution> _resolution;
    int64_t _port = 0;
};
