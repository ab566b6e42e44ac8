// The web gate's sockets: accepting, handshakes, admission of connections
// that have not joined, open peers.
// Contents: connections · gate.
#include "net/zv_ws_connection.hpp" // first: Asio wants <utility> before anything else

#include "net/zv_web_gate.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <map>
#include <string>

#include "base/zv_log.hpp"

using zvws::Connection;
using zvws::error_code;
using zvws::net::ip::tcp;

// --- connections ---------------------------------------------------------------------------------

struct ZVWebGate::Impl {
    explicit Impl(ZVHostClock& c) : clock(c) {}

    // A connection whose handshake is done and whose CONNECT has been reported. Once closed, it
    // stays in the map until poll() reports its DISCONNECT.
    struct Peer {
        std::shared_ptr<Connection> conn;
        std::string address;
        // Cleared when the gate decides to end the peer, so that send() refuses packets from then
        // on.
        bool alive = true;
        int64_t closing_since = -1; // first poll that saw it closing
    };
    // A socket still in its handshake. poll() makes it a Peer or drops it without any event.
    struct Pending {
        ZVPeerId id = 0; // the id its CONNECT will carry
        std::shared_ptr<Connection> conn;
        std::string address;
    };

    ZVHostClock& clock;
    zvws::net::io_context io;
    tcp::acceptor acceptor{io};
    int64_t port = 0;
    std::vector<Pending> pending;
    std::map<ZVPeerId, Peer> peers;
    // Holds handshakes and open peers alike, until admit() moves them to `players`, they close or
    // their time runs out.
    ZVAdmission unjoined{{UNJOINED_CAPACITY, UNJOINED_PER_ADDRESS, JOIN_TIMEOUT_NS, true, true}};
    ZVPlayerTally players{{MAX_PEERS, JOINED_PER_ADDRESS}};
    // Scratch list: arrive() and expire() fill it, close_unjoined() closes what it names and
    // empties it.
    std::vector<int64_t> evict;
    // Not reset by stop(), so an id kept from before a restart cannot name a new peer.
    ZVPeerId next_id = 1;
    int64_t refused = 0;
    int64_t failed = 0;
    int64_t kicked_unjoined = 0;
    int64_t kicked_backlog = 0;
    int64_t dropped_closed = 0; // counted by connections already forgotten
    // The listener is open but no accept is pending; poll() has to start one.
    bool accept_stalled = false;
    int64_t accepted_this_poll = 0;
    int64_t idle_timeout_ns = IDLE_TIMEOUT_NS;

    // Keeps one accept pending at a time: the handler either calls this again or sets
    // accept_stalled and leaves that to poll().
    void accept_next() {
        acceptor.async_accept([this](error_code ec, tcp::socket socket) {
            if (ec) {
                // Closed listener: stop. Anything else (a connection reset
                // before it was taken, no file descriptor left): try again at
                // the next poll, not at once, which could spin within one.
                if (acceptor.is_open() && ec != zvws::net::error::operation_aborted) accept_stalled = true;
                return;
            }
            // Counts joined players only. When their places are all taken, a newcomer is closed
            // before it enters the admission pool.
            if (players.size() >= MAX_PEERS) {
                ++refused;
                error_code ignored;
                socket.shutdown(tcp::socket::shutdown_both, ignored);
                socket.close(ignored);
            } else {
                admit_socket(std::move(socket));
            }
            // A flood of connections would keep one poll accepting for ever:
            // the rest waits in the system's backlog for the next polls.
            if (++accepted_this_poll >= MAX_ACCEPTS_PER_POLL) {
                accept_stalled = true;
                return;
            }
            accept_next();
        });
    }

    void admit_socket(tcp::socket socket) {
        error_code ec;
        // Fails when the remote has already gone; the socket is then dropped before it takes an
        // id.
        const tcp::endpoint remote = socket.remote_endpoint(ec);
        if (ec) {
            socket.close(ec);
            return;
        }
        const ZVPeerId id = next_id++;
        const int64_t now = clock.now_ns();
        evict.clear();
        std::string address = remote.address().to_string();
        if (!unjoined.arrive(id, address, now, evict)) {
            // Refused before any handshake: closing costs next to nothing.
            ++refused;
            socket.shutdown(tcp::socket::shutdown_both, ec);
            socket.close(ec);
            return;
        }
        // Connections that the pool gave up for this newcomer are closed before it is queued.
        close_unjoined();
        socket.set_option(tcp::no_delay(true), ec);
        // A peer that vanishes without a word (cable, power) is found out by
        // the system: after 10 s of silence, three probes 5 s apart.
        socket.set_option(zvws::net::socket_base::keep_alive(true), ec);
        const int fd = socket.native_handle();
        // A silent peer is given up about 25 s after its last word: 10 + 3 x 5.
        const int idle = 10, interval = 5, count = 3;
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
        auto conn = std::make_shared<Connection>(std::move(socket), MAX_MESSAGE_BYTES, true);
        // The same instant as given to the pool; poll() measures HANDSHAKE_TIMEOUT_NS from it.
        conn->started_ns = now;
        conn->keep_alive(std::chrono::nanoseconds(idle_timeout_ns));
        pending.push_back(Pending{id, conn, std::move(address)});
        conn->start_accept();
    }

    // Closes the connections the admission pool let go: a handshake quietly,
    // an open peer with its DISCONNECT at the next poll.
    void close_unjoined() {
        for (int64_t id : evict) {
            ++kicked_unjoined;
            if (Peer* p = find(id)) {
                p->alive = false;
                p->conn->close_now();
                continue;
            }
            for (auto& entry : pending) {
                // Only closed here: poll() erases the entry in its own pass over `pending`.
                if (entry.id == id) entry.conn->close_now();
            }
        }
        evict.clear();
    }

    // The pointer stays good until that peer is erased, as a std::map does not move its elements
    // when others are added.
    Peer* find(ZVPeerId id) {
        auto it = peers.find(id);
        return it == peers.end() ? nullptr : &it->second;
    }
    const Peer* find(ZVPeerId id) const {
        auto it = peers.find(id);
        return it == peers.end() ? nullptr : &it->second;
    }

    // To be called before an entry is erased by poll(), so that its drops stay in the total of
    // dropped_packets().
    void forget(const std::shared_ptr<Connection>& conn) { dropped_closed += conn->dropped; }

    // Runs the socket handlers, expires those who did not join in time, promotes finished
    // handshakes, then drains the peers. In this order a peer's CONNECT comes before its first
    // RECEIVE, even within one call, and its DISCONNECT comes last.
    void poll(std::vector<ZVNetEvent>& out) {
        accepted_this_poll = 0;
        zvws::poll_context(io);
        // Done after the context has run, so a listener that keeps failing is tried once per poll.
        if (accept_stalled && acceptor.is_open()) {
            accept_stalled = false;
            accept_next();
        }
        int64_t now = clock.now_ns();
        unjoined.expire(now, evict);
        close_unjoined();

        // The index advances only past a kept entry, since erase() shifts the next one into the
        // freed place.
        for (size_t i = 0; i < pending.size();) {
            auto& conn = pending[i].conn;
            bool keep = false;
            if (conn->state == Connection::State::OPEN) {
                const ZVPeerId id = pending[i].id;
                // The peer keeps its place in `unjoined` under the same id: an open socket has not
                // joined, and can still be expired.
                peers[id] = Peer{conn, std::move(pending[i].address), true, -1};
                out.push_back({ZVNetEvent::Type::CONNECT, id, 0, {}});
            } else if (conn->state == Connection::State::CONNECTING &&
                       now - conn->started_ns < HANDSHAKE_TIMEOUT_NS) {
                keep = true;
            } else {
                conn->close_now();
                ++failed;
                unjoined.leave(pending[i].id);
                forget(conn);
            }
            if (keep) {
                ++i;
            } else {
                pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }

        for (auto it = peers.begin(); it != peers.end();) {
            Peer& peer = it->second;
            Connection& conn = *peer.conn;
            // Emptied before the state is judged, so that a closing peer's last messages come out
            // ahead of its DISCONNECT.
            for (auto& message : conn.inbox) {
                out.push_back({ZVNetEvent::Type::RECEIVE, it->first, CHANNEL_SURE, std::move(message)});
            }
            conn.inbox.clear();
            bool closing =
                conn.state == Connection::State::CLOSING || conn.close_requested() || conn.stream_closing();
            if (conn.state != Connection::State::CLOSED && closing) {
                // The first poll that finds the peer closing notes the time, and later ones
                // measure from it. Noted at 1000, the peer is cut at the first poll where `now`
                // reaches 1000 + CLOSE_GRACE_NS, so a remote that never finishes the close cannot
                // hold its entry.
                if (peer.closing_since < 0) {
                    peer.closing_since = now;
                } else if (now - peer.closing_since >= CLOSE_GRACE_NS) {
                    conn.close_now();
                }
            }
            if (conn.state == Connection::State::CLOSED) {
                it->second.alive = false;
                // The id is in one pool or the other depending on admit(); both are told, so its
                // place is freed either way.
                unjoined.leave(it->first);
                players.leave(it->first);
                out.push_back({ZVNetEvent::Type::DISCONNECT, it->first, 0, {}});
                forget(it->second.conn);
                it = peers.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Peers are cleared without events: the caller gets no DISCONNECT for them. The refusal and
    // kick counters carry on.
    void stop() {
        error_code ignored;
        acceptor.close(ignored);
        for (auto& entry : pending) entry.conn->close_now();
        for (auto& [id, peer] : peers) {
            (void)id;
            peer.alive = false;
            peer.conn->close_now();
        }
        pending.clear();
        peers.clear();
        // Rebuilding the pool from its own limits empties it and keeps its settings.
        unjoined = ZVAdmission(unjoined.limits());
        players.clear();
        port = 0;
        accept_stalled = false;
        // Let the aborted handlers run now, so that no connection outlives
        // the gate inside a handler the context would destroy later.
        zvws::poll_context(io);
    }
};

// --- gate ----------------------------------------------------------------------------------------

ZVWebGate::ZVWebGate(ZVHostClock& clock) : _impl(std::make_unique<Impl>(clock)) {}

ZVWebGate::~ZVWebGate() { stop(); }

// Closes the current listener and its peers first, even if the new port then proves unusable. An
// empty bind_address listens on all IPv4 interfaces.
bool ZVWebGate::start(int64_t port, std::string_view bind_address) {
    stop();
    auto fail = [&](const std::string& why) {
        error_code ignored;
        _impl->acceptor.close(ignored);
        ZVLog::warnf("Point d'accès web : port %d indisponible (%s)", port, why);
        return false;
    };
    if (port < 0 || port > 65535) return fail("port hors limites");
    error_code ec;
    auto address = bind_address.empty() ? zvws::net::ip::address(zvws::net::ip::address_v4::any())
                                        : zvws::net::ip::make_address(std::string(bind_address), ec);
    if (ec) return fail(ec.message());
    tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    tcp::acceptor& acceptor = _impl->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    // Lets a restart bind a port whose former connections still linger in the system. Each step
    // runs only if the one before succeeded, so `ec` keeps the first failure for the log.
    if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(zvws::net::socket_base::max_listen_connections, ec);
    if (ec) return fail(ec.message());
    // Read back from the socket, because port 0 lets the system choose.
    _impl->port = acceptor.local_endpoint(ec).port();
    try {
        _impl->accept_next();
    } catch (...) {
        return fail("erreur interne");
    }
    return true;
}

void ZVWebGate::stop() {
    try {
        _impl->stop();
    } catch (...) {
    }
}

bool ZVWebGate::is_open() const { return _impl->acceptor.is_open(); }
int64_t ZVWebGate::port() const { return _impl->port; }

std::vector<ZVNetEvent> ZVWebGate::poll() {
    std::vector<ZVNetEvent> out;
    poll(out);
    return out;
}

// Events are appended; `out` is not cleared first.
void ZVWebGate::poll(std::vector<ZVNetEvent>& out) {
    try {
        _impl->poll(out);
    } catch (...) {
    }
}

// The channel is ignored, since a WebSocket is a single ordered stream. False means that the
// packet was not taken, or that it put the peer over the backlog limit and got it closed.
bool ZVWebGate::send(ZVPeerId peer, uint8_t, std::span<const uint8_t> packet) {
    Impl::Peer* p = _impl->find(peer);
    if (!p || !p->alive) return false;
    try {
        if (!p->conn->write(packet)) return false;
    } catch (...) {
        return false;
    }
    if (p->conn->backlog_bytes() > MAX_BACKLOG_BYTES) {
        ++_impl->kicked_backlog;
        p->alive = false;
        p->conn->close_now();
        return false;
    }
    return true;
}

// Lets queued writes progress without waiting for poll(). Other ready handlers run too, accepts
// included, and those count towards the limit that poll() resets.
void ZVWebGate::flush() { zvws::poll_context(_impl->io); }

// The entry remains until the next poll(), which reports the DISCONNECT and erases it.
void ZVWebGate::disconnect(ZVPeerId peer) {
    if (Impl::Peer* p = _impl->find(peer)) {
        p->alive = false;
        p->conn->close_now();
    }
}

// For a parting message: what is already queued goes out, while new packets are refused because
// `alive` is cleared at once.
void ZVWebGate::disconnect_later(ZVPeerId peer) {
    Impl::Peer* p = _impl->find(peer);
    if (!p || !p->alive) return;
    p->alive = false;
    try {
        p->conn->close_when_flushed();
    } catch (...) {
        p->conn->close_now();
    }
}

bool ZVWebGate::alive(ZVPeerId peer) const {
    const Impl::Peer* p = _impl->find(peer);
    // The state is read as well as the flag, because the remote may have begun closing without the
    // gate having cleared `alive`.
    return p && p->alive && p->conn->state == Connection::State::OPEN && !p->conn->stream_closing();
}

int64_t ZVWebGate::peer_count() const { return static_cast<int64_t>(_impl->peers.size()); }
int64_t ZVWebGate::pending_count() const { return static_cast<int64_t>(_impl->pending.size()); }
int64_t ZVWebGate::unjoined_count() const { return _impl->unjoined.size(); }

// join() comes first: if it refuses, the peer keeps its place in `unjoined` and can still be
// expired.
bool ZVWebGate::admit(ZVPeerId peer) {
    Impl::Peer* p = _impl->find(peer);
    if (!p || !_impl->players.join(peer, p->address)) return false;
    _impl->unjoined.leave(peer);
    return true;
}

// Applies to sockets accepted from now on; zero or a negative value restores the default.
void ZVWebGate::set_idle_timeout_ns(int64_t ns) { _impl->idle_timeout_ns = ns > 0 ? ns : IDLE_TIMEOUT_NS; }

// Capping loopback means withdrawing its exemption, hence the negation.
void ZVWebGate::cap_loopback(bool on) { _impl->players.limits().loopback_exempt = !on; }

ZVEndpointStats ZVWebGate::stats() const {
    ZVEndpointStats s;
    s.dropped_packets = dropped_packets();
    s.refused = _impl->refused;
    s.evicted_handshakes = _impl->failed;
    s.kicked_unjoined = _impl->kicked_unjoined;
    s.kicked_backlog = _impl->kicked_backlog;
    return s;
}
int64_t ZVWebGate::refused_count() const { return _impl->refused; }
int64_t ZVWebGate::failed_handshakes() const { return _impl->failed; }

// Adds the drops of connections still held to those that forget() saved from erased ones.
int64_t ZVWebGate::dropped_packets() const {
    int64_t total = _impl->dropped_closed;
    for (const auto& entry : _impl->pending) total += entry.conn->dropped;
    for (const auto& [id, peer] : _impl->peers) {
        (void)id;
        total += peer.conn->dropped;
    }
    return total;
}
