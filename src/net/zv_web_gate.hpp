#pragma once
// The web gate: a TCP listener that completes server-side WebSocket
// handshakes and presents each browser client to the host as a peer, with
// the same operations as a native one. Polled once per host tick, never
// waiting. Any request path is accepted (browsers dial "/duel").
//
// Limits: players keep their places whatever strangers do. A connection
// that has not joined (handshake under way, or open without a valid JOIN) is
// closed JOIN_TIMEOUT_NS after it was accepted; at most UNJOINED_CAPACITY of
// them are kept, the oldest of the busiest address making room for a
// newcomer (see ZVAdmission); one more from an address that holds
// UNJOINED_PER_ADDRESS of them (127.0.0.1 and ::1, where a TLS front on the
// machine relays from, excepted), or any beyond MAX_PEERS players, is closed as
// soon as it is accepted; a JOIN beyond JOINED_PER_ADDRESS players from one
// address is refused (admit). A handshake that has not
// completed HANDSHAKE_TIMEOUT_NS after its connection was accepted is
// dropped. Open connections are kept alive by TCP keepalive and WebSocket
// pings: one from which nothing (not even a pong) arrives for IDLE_TIMEOUT_NS
// is closed. A message above MAX_MESSAGE_BYTES closes its connection; text
// messages and binary ones whose header is not the protocol's are dropped
// without a reply.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "net/zv_admission.hpp"
#include "net/zv_host_clock.hpp"
#include "net/zv_host_endpoint.hpp"
#include "net/zv_ports.hpp"

class ZVWebGate final : public ZVHostEndpoint {
public:
    static constexpr int64_t DEFAULT_PORT = ZVPorts::WEB_TCP;
    static constexpr std::size_t MAX_MESSAGE_BYTES = 64 * 1024;
    static constexpr int64_t HANDSHAKE_TIMEOUT_NS = 5'000'000'000;
    static constexpr int64_t JOIN_TIMEOUT_NS = 5'000'000'000;
    static constexpr int64_t UNJOINED_CAPACITY = 128;
    // Connections taken from the system's backlog in one poll at most.
    static constexpr int64_t MAX_ACCEPTS_PER_POLL = 64;
    static constexpr int64_t UNJOINED_PER_ADDRESS = 32;
    // Silence after which an open connection is pinged is half of it.
    static constexpr int64_t IDLE_TIMEOUT_NS = 20'000'000'000;
    // A closing handshake the other side leaves unanswered ends this much later.
    static constexpr int64_t CLOSE_GRACE_NS = 2'000'000'000;
    // Bytes waiting to be written to one peer beyond which it is closed: a
    // client that stops reading must not grow the host's memory.
    static constexpr std::size_t MAX_BACKLOG_BYTES = 1024 * 1024;

    using Event = ZVNetEvent::Type;

    // Handshake and closing deadlines are read from the clock.
    explicit ZVWebGate(ZVHostClock& clock = ZVHostClock::system());
    ~ZVWebGate() override;
    ZVWebGate(const ZVWebGate&) = delete;
    ZVWebGate& operator=(const ZVWebGate&) = delete;

    // Listens on the port (0 lets the system choose) of the given IPv4
    // address, all interfaces when empty. On failure logs "Point d'accès
    // web : port %d indisponible (%s)" and returns false.
    bool start(int64_t port = DEFAULT_PORT, std::string_view bind_address = "");
    // Closes every peer, forgets pending and open sockets, stops listening.
    // No event is reported for them.
    void stop();
    bool is_open() const;
    // The bound port (the system's choice for 0); 0 when stopped.
    int64_t port() const;

    // The events of one poll: CONNECT when a handshake completes, RECEIVE per
    // binary message in arrival order, DISCONNECT once a connection is closed.
    std::vector<ZVNetEvent> poll();
    void poll(std::vector<ZVNetEvent>& out) override;

    // The channel is ignored: every packet is one binary message, written
    // while the socket is open; otherwise it is lost.
    bool send(ZVPeerId peer, uint8_t channel, std::span<const uint8_t> packet) override;
    void flush() override;
    void disconnect(ZVPeerId peer) override;
    void disconnect_later(ZVPeerId peer) override;
    bool alive(ZVPeerId peer) const override;
    double latency_ms(ZVPeerId) const override { return 0.0; }
    int64_t peer_count() const override;
    bool admit(ZVPeerId peer) override;
    // Whether players from 127.0.0.1 and ::1 count per address (off by default: a TLS
    // front on the machine relays every browser; see ZVPlayerTally); tests
    // on 127.0.0.1 turn it on.
    void cap_loopback(bool on);
    // IDLE_TIMEOUT_NS unless changed (a test's shorter wait); for the
    // connections accepted from now on. Counted in real time, whatever the
    // gate's clock.
    void set_idle_timeout_ns(int64_t ns);
    ZVEndpointStats stats() const override;

    // Connections still in their handshake.
    int64_t pending_count() const;
    // Connections, handshakes included, that have not joined.
    int64_t unjoined_count() const;
    // Connections closed on arrival because the gate was full.
    int64_t refused_count() const;
    // Connections whose handshake failed or timed out.
    int64_t failed_handshakes() const;
    // Messages dropped on arrival (text, or not a protocol packet).
    int64_t dropped_packets() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};
