#pragma once
// The game host as the dedicated server runs it: the host logic on the UDP
// endpoint and, when opened, the web gate, with the wall clock giving each
// tick its time.
#include <cstdint>
#include <string>

#include "host/zv_metrics_endpoint.hpp"
#include "host/zv_net_host.hpp"
#include "host/zv_server_loop.hpp"
#include "net/zv_host_clock.hpp"
#include "net/zv_merged_endpoint.hpp"

class ZVHostService final : public ZVServedHost {
public:
    // bind_address: the IPv4 address both listeners bind, all interfaces
    // when empty.
    explicit ZVHostService(ZVHostClock& clock = ZVHostClock::system(), std::string bind_address = "");
    ~ZVHostService() override { stop(); }
    ZVHostService(const ZVHostService&) = delete;
    ZVHostService& operator=(const ZVHostService&) = delete;

    ZVNetHost& host() { return _host; }
    ZVMergedEndpoint& endpoint() { return _endpoint; }
    // The host's traffic and connected peers.
    const ZVMeteredEndpoint& metered() const { return _metered; }
    const ZVNetHost& host() const { return _host; }

    void configure_replays(bool record, int64_t keep) override { _host.configure_replays(record, keep); }
    // Opens the UDP endpoint, then starts the host (defaults loaded, tables
    // seeded from the time). On failure logs "Impossible d'ouvrir le port %d
    // : %s" and returns false.
    bool start(int64_t udp_port) override;
    bool open_web(int64_t web_port) override;
    void poll() override { _host.tick(_clock.utc_seconds()); }
    std::string status() const override { return _host.status(); }
    void finish_replays() override { _host.finish_replays(); }
    void stop() override { _endpoint.close(); }
    void begin_drain() override { _host.begin_drain(); }
    int64_t open_tables() const override { return static_cast<int64_t>(_host.duels().size()); }

private:
    ZVHostClock& _clock;
    std::string _bind_address;
    ZVMergedEndpoint _endpoint;
    ZVMeteredEndpoint _metered{_endpoint};
    ZVNetHost _host{_metered};
};
