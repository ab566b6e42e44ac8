// The transports of a build that runs in a web page. A page can neither open a
// UDP socket nor listen on a port, so the ENet endpoints and the web gate fail
// to open, once and quietly, and the host's network features say they are
// unavailable. The WebSocket client is the page's socket
// (zv_page_web_client.cpp), the HTTP client its fetch (zv_page_http.cpp).
// Contents: ENet endpoints · web gate.
#include "base/zv_log.hpp"
#include "net/zv_enet_host.hpp"
#include "net/zv_net_client.hpp"
#include "net/zv_web_gate.hpp"

// --- ENet endpoints ------------------------------------------------------------------------------

bool ZVEnetHost::initialise() { return false; }

bool ZVEnetHost::open(int64_t, std::string_view) {
    _error = "pas de réseau UDP dans une page web";
    return false;
}

void ZVEnetHost::close() {
    _peers.clear();
    _next_id = 1;
}
void ZVEnetHost::poll(std::vector<ZVNetEvent>&) {}
bool ZVEnetHost::send(ZVPeerId, uint8_t, std::span<const uint8_t>) { return false; }
void ZVEnetHost::flush() {}
void ZVEnetHost::disconnect(ZVPeerId) {}
void ZVEnetHost::disconnect_later(ZVPeerId) {}
bool ZVEnetHost::alive(ZVPeerId) const { return false; }
double ZVEnetHost::latency_ms(ZVPeerId) const { return 0.0; }
int64_t ZVEnetHost::silent_ms(ZVPeerId) const { return 0; }
bool ZVEnetHost::admit(ZVPeerId) { return false; }
_ENetPeer* ZVEnetHost::_find(ZVPeerId) const { return nullptr; }

bool ZVNetClient::connect_to(std::string_view, int64_t) {
    connected = false;
    failed = true;
    return false;
}

std::vector<ZVBytes> ZVNetClient::poll() { return {}; }
void ZVNetClient::disconnect_from() {
    _host = nullptr;
    _peer = nullptr;
    connected = false;
}
double ZVNetClient::round_trip_ms() const { return 0.0; }
void ZVNetClient::_send(std::span<const uint8_t>, uint8_t) {}

// --- web gate ------------------------------------------------------------------------------------

struct ZVWebGate::Impl {};

ZVWebGate::ZVWebGate(ZVHostClock&) : _impl(std::make_unique<Impl>()) {}
ZVWebGate::~ZVWebGate() = default;

bool ZVWebGate::start(int64_t port, std::string_view) {
    ZVLog::warnf("Point d'accès web : port %d indisponible (%s)", port, "page web");
    return false;
}

void ZVWebGate::stop() {}
bool ZVWebGate::is_open() const { return false; }
int64_t ZVWebGate::port() const { return 0; }
std::vector<ZVNetEvent> ZVWebGate::poll() { return {}; }
void ZVWebGate::poll(std::vector<ZVNetEvent>&) {}
bool ZVWebGate::send(ZVPeerId, uint8_t, std::span<const uint8_t>) { return false; }
void ZVWebGate::flush() {}
void ZVWebGate::disconnect(ZVPeerId) {}
void ZVWebGate::disconnect_later(ZVPeerId) {}
bool ZVWebGate::alive(ZVPeerId) const { return false; }
int64_t ZVWebGate::peer_count() const { return 0; }
bool ZVWebGate::admit(ZVPeerId) { return true; }
ZVEndpointStats ZVWebGate::stats() const { return {}; }
int64_t ZVWebGate::unjoined_count() const { return 0; }
int64_t ZVWebGate::pending_count() const { return 0; }
int64_t ZVWebGate::refused_count() const { return 0; }
int64_t ZVWebGate::failed_handshakes() const { return 0; }
int64_t ZVWebGate::dropped_packets() const { return 0; }
