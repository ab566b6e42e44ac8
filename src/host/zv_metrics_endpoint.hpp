#pragma once
// The host's endpoint seen through a meter: every call goes through to the
// real endpoint, and on the way the packets and bytes received and sent are
// counted per transport, and the peers between their CONNECT and DISCONNECT
// are kept (the fleet's player list reads them).
#include <array>
#include <cstdint>
#include <set>

#include "net/zv_host_endpoint.hpp"

class ZVMeteredEndpoint final : public ZVHostEndpoint {
public:
    enum class Transport : uint8_t { NATIVE = 0, WEB = 1 };
    static constexpr size_t TRANSPORTS = 2;

    struct Traffic {
        int64_t packets_in = 0;
        int64_t bytes_in = 0;
        int64_t packets_out = 0;
        int64_t bytes_out = 0;
    };

    explicit ZVMeteredEndpoint(ZVHostEndpoint& inner) : _inner(inner) {}

    // The merged endpoint's rule: odd ids are web peers.
    static Transport transport_of(ZVPeerId peer) {
        return (peer & 1) != 0 ? Transport::WEB : Transport::NATIVE;
    }

    const Traffic& traffic(Transport t) const { return _traffic[static_cast<size_t>(t)]; }
    int64_t connected(Transport t) const { return _connected[static_cast<size_t>(t)]; }
    const std::set<ZVPeerId>& peers() const { return _peers; }

    void poll(std::vector<ZVNetEvent>& out) override;
    bool send(ZVPeerId peer, uint8_t channel, std::span<const uint8_t> packet) override;
    void flush() override { _inner.flush(); }
    void disconnect(ZVPeerId peer) override { _inner.disconnect(peer); }
    void disconnect_later(ZVPeerId peer) override { _inner.disconnect_later(peer); }
    bool alive(ZVPeerId peer) const override { return _inner.alive(peer); }
    double latency_ms(ZVPeerId peer) const override { return _inner.latency_ms(peer); }
    int64_t peer_count() const override { return _inner.peer_count(); }
    bool admit(ZVPeerId peer) override { return _inner.admit(peer); }
    int64_t silent_ms(ZVPeerId peer) const override { return _inner.silent_ms(peer); }
    ZVEndpointStats stats() const override { return _inner.stats(); }

private:
    ZVHostEndpoint& _inner;
    std::array<Traffic, TRANSPORTS> _traffic{};
    std::array<int64_t, TRANSPORTS> _connected{};
    std::set<ZVPeerId> _peers;
};
