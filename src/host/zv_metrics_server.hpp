#pragma once
// The metrics endpoint of the dedicated host ("--metrics [ADDR:]PORT"): a
// companion of the loop that times every tick into the histogram and serves
// the host's figures to the scraper from the loop itself, between ticks.
#include <cstdint>
#include <string>

#include "host/zv_host_service.hpp"
#include "host/zv_metrics.hpp"
#include "host/zv_metrics_listener.hpp"
#include "host/zv_server_loop.hpp"
#include "net/zv_host_clock.hpp"

class ZVMetricsServer final : public ZVLoopCompanion {
public:
    explicit ZVMetricsServer(ZVHostService& service, ZVHostClock& clock = ZVHostClock::system())
        : _service(service), _clock(clock) {}

    // Opens the listener when the options ask for one; a port that cannot be
    // opened is logged ("Métriques : %s:%d indisponible (%s)") and the host
    // runs without it.
    void started(ZVServerLoop& loop, const ZVServerOptions& options) override;
    void ticked(int64_t took_ns) override;
    void stopped() override { _listener.close(); }

    // The figures as they stand.
    ZVMetricsSample sample() const;
    const ZVMetricsListener& listener() const { return _listener; }

private:
    ZVHostService& _service;
    ZVHostClock& _clock;
    const ZVServerLoop* _loop = nullptr;
    ZVTickTimes _times;
    ZVMetricsListener _listener;
};
