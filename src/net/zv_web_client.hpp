#pragma once
// The WebSocket client transport, native form: the same behaviour as the
// browser's socket (one binary message per packet, ordered and reliable),
// polled once per frame and never waiting. "wss://" runs over TLS (OpenSSL,
// 1.2 at least): the host's certificate must chain to the system's
// authorities or to those of `ca_file`, and name the host dialled (its DNS
// name, or its IP address for an address given as one).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/zv_ports.hpp"
#include "net/zv_protocol.hpp"

class ZVWebClient {
public:
    static constexpr std::string_view PATH = "/duel";
    static constexpr int64_t DEFAULT_PORT = ZVPorts::WEB_TCP;

    bool connected = false;
    // Set when the connection could not be started.
    bool failed = false;
    // PEM file of authorities trusted for "wss://" besides the system's; ""
    // for none. Read from the CA_SETTING environment variable at
    // construction (native builds; a page trusts what its browser trusts).
    std::string ca_file;

    static constexpr const char* CA_SETTING = "ZV_GAME_CA";

    ZVWebClient();
    ~ZVWebClient();
    ZVWebClient(const ZVWebClient&) = delete;
    ZVWebClient& operator=(const ZVWebClient&) = delete;

    // An address beginning with "ws://" or "wss://" is the whole URL; any
    // other is dialled as url_for(address, port).
    bool connect_to(std::string_view address, int64_t port);
    // Advances the socket. Returns every message received since the last
    // call (those that arrived just before a close included); `connected`
    // says whether the socket is open.
    std::vector<ZVBytes> poll();
    // Both write one binary message while the socket is open; otherwise the
    // packet is dropped. The stream itself orders and delivers.
    void send(std::span<const uint8_t> packet);
    void send_sure(std::span<const uint8_t> packet) { send(packet); }
    void disconnect_from();
    double round_trip_ms() const { return 0.0; }
    // The socket has closed, or never opened and gave up; false while
    // connecting or open, before any connect_to() and after disconnect_from().
    bool closed() const;

    // Scheme ("wss://" for a page loaded over HTTPS, else "ws://"), address,
    // ":", port, PATH; an address already holding a scheme is returned as is.
    static std::string url_for(std::string_view address, int64_t port, bool secure_page = false);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};
