/*
 * Ties the game host to its endpoint and clock; start() opens the UDP port before it starts the
 * host, so a failed open leaves the host unstarted.
 */
#include "host/zv_host_service.hpp"

ZVHostService::ZVHostService(ZVHostClock& clock, std::string bind_address)
    : _clock(clock), _bind_address(std::move(bind_address)), _endpoint(clock) {}

bool ZVHostService::start(int64_t udp_port) {
    if (!_endpoint.open(udp_port, _bind_address)) {
        ZVNetHost::log_open_failure(udp_port, _endpoint.error_text());
        return false;
    }
    _host.start(_clock.utc_seconds());
    return true;
}

bool ZVHostService::open_web(int64_t web_port) { return _endpoint.open_web(web_port, _bind_address); }
