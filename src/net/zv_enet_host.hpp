#pragma once
// The host's native endpoint: one ENet host with MAX_PEERS peer slots and two
// channels (0 unsequenced, 1 reliable), serviced without waiting.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "net/zv_host_endpoint.hpp"

struct _ENetHost;
struct _ENetPeer;

class ZVEnetHost final : public ZVHostEndpoint {
public:
    static constexpr int64_t CHANNELS = 2;

    ZVEnetHost() = default;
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
    int64_t dropped_packets() const { return _dropped; }

    void poll(std::vector<ZVNetEvent>& out) override;
    bool send(ZVPeerId peer, uint8_t channel, std::span<const uint8_t> packet) override;
    void flush() override;
    void disconnect(ZVPeerId peer) override;
    void disconnect_later(ZVPeerId peer) override;
    bool alive(ZVPeerId peer) const override;
    double latency_ms(ZVPeerId peer) const override;
    int64_t peer_count() const override { return static_cast<int64_t>(_peers.size()); }

    // The library's one-time global set-up; false when it failed.
    static bool initialise();

private:
    _ENetPeer* _find(ZVPeerId peer) const;

    _ENetHost* _host = nullptr;
    int64_t _port = 0;
    std::string _error;
    std::map<ZVPeerId, _ENetPeer*> _peers;
    ZVPeerId _next_id = 1;
    int64_t _dropped = 0;
};
