#pragma once
// The game host's network as one endpoint: the UDP endpoint for native
// clients and, when opened, the web gate for browsers. Events come native
// first, then web, each in arrival order; peer ids of both live in one space
// (even ids native, odd ids web), so the host never asks which is which.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "net/zv_enet_host.hpp"
#include "net/zv_host_clock.hpp"
#include "net/zv_host_endpoint.hpp"
#include "net/zv_web_gate.hpp"

class ZVMergedEndpoint final : public ZVHostEndpoint {
public:
    explicit ZVMergedEndpoint(ZVHostClock& clock = ZVHostClock::system()) : _clock(clock) {}
    ~ZVMergedEndpoint() override { close(); }

    // The UDP endpoint; on failure error_text() says why.
    bool open(int64_t port, std::string_view bind_address = "") { return _native.open(port, bind_address); }
    const std::string& error_text() const { return _native.error_text(); }
    // Starts a web gate (which logs why it could not); on failure none is kept.
    bool open_web(int64_t port = ZVWebGate::DEFAULT_PORT, std::string_view bind_address = "");
    // Destroys the UDP endpoint and stops the gate.
    void close();

    ZVEnetHost& native() { return _native; }
    // Null while no gate is open.
    ZVWebGate* web() { return _web.get(); }
    int64_t port() const { return _native.port(); }
    int64_t web_port() const { return _web ? _web->port() : 0; }

    static bool is_web(ZVPeerId peer) { return (peer & 1) != 0; }

    void poll(std::vector<ZVNetEvent>& out) override;
    bool send(ZVPeerId peer, uint8_t channel, std::span<const uint8_t> packet) override;
    void flush() override;
    void disconnect(ZVPeerId peer) override;
    void disconnect_later(ZVPeerId peer) override;
    bool alive(ZVPeerId peer) const override;
    double latency_ms(ZVPeerId peer) const override;
    int64_t peer_count() const override;
    bool admit(ZVPeerId peer) override;
    int64_t silent_ms(ZVPeerId peer) const override;
    // Both endpoints' counters added.
    ZVEndpointStats stats() const override;

private:
    // The endpoint owning that id, and its own id there; null for 0, for a
    // negative id, or for a web id without a gate.
    ZVHostEndpoint* _route(ZVPeerId peer, ZVPeerId& local);
    const ZVHostEndpoint* _route(ZVPeerId peer, ZVPeerId& local) const;

    ZVHostClock& _clock;
    ZVEnetHost _native{_clock};
    std::unique_ptr<ZVWebGate> _web;
};
