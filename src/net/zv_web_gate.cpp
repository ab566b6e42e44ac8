#include "net/zv_ws_connection.hpp" // first: Asio wants <utility> before anything else

#include "net/zv_web_gate.hpp"

#include <map>
#include <string>

#include "base/zv_log.hpp"

using zvws::Connection;
using zvws::error_code;
using zvws::net::ip::tcp;

struct ZVWebGate::Impl {
    explicit Impl(ZVHostClock& c) : clock(c) {}

    struct Peer {
        std::shared_ptr<Connection> conn;
        bool alive = true;
        int64_t closing_since = -1; // first poll that saw it closing
    };

    ZVHostClock& clock;
    zvws::net::io_context io;
    tcp::acceptor acceptor{io};
    int64_t port = 0;
    std::vector<std::shared_ptr<Connection>> pending;
    std::map<ZVPeerId, Peer> peers;
    ZVPeerId next_id = 1;
    int64_t refused = 0;
    int64_t failed = 0;
    int64_t dropped_closed = 0; // counted by connections already forgotten
    bool accept_stalled = false;

    void accept_next() {
        acceptor.async_accept([this](error_code ec, tcp::socket socket) {
            if (ec) {
                // Closed listener: stop. Anything else (a connection reset
                // before it was taken, no file descriptor left): try again at
                // the next poll, not at once, which could spin within one.
                if (acceptor.is_open() && ec != zvws::net::error::operation_aborted) accept_stalled = true;
                return;
            }
            if (static_cast<int64_t>(pending.size() + peers.size()) >= MAX_PEERS) {
                ++refused;
                error_code ignored;
                socket.shutdown(tcp::socket::shutdown_both, ignored);
                socket.close(ignored);
            } else {
                error_code ignored;
                socket.set_option(tcp::no_delay(true), ignored);
                auto conn = std::make_shared<Connection>(std::move(socket), MAX_MESSAGE_BYTES, true);
                conn->started_ns = clock.now_ns();
                pending.push_back(conn);
                conn->start_accept();
            }
            accept_next();
        });
    }

    Peer* find(ZVPeerId id) {
        auto it = peers.find(id);
        return it == peers.end() ? nullptr : &it->second;
    }
    const Peer* find(ZVPeerId id) const {
        auto it = peers.find(id);
        return it == peers.end() ? nullptr : &it->second;
    }

    void forget(const std::shared_ptr<Connection>& conn) { dropped_closed += conn->dropped; }

    void poll(std::vector<ZVNetEvent>& out) {
        zvws::poll_context(io);
        if (accept_stalled && acceptor.is_open()) {
            accept_stalled = false;
            accept_next();
        }
        int64_t now = clock.now_ns();

        for (size_t i = 0; i < pending.size();) {
            auto& conn = pending[i];
            bool keep = false;
            if (conn->state == Connection::State::OPEN) {
                ZVPeerId id = next_id++;
                peers[id] = Peer{conn, true};
                out.push_back({ZVNetEvent::Type::CONNECT, id, 0, {}});
            } else if (conn->state == Connection::State::CONNECTING &&
                       now - conn->started_ns < HANDSHAKE_TIMEOUT_NS) {
                keep = true;
            } else {
                conn->close_now();
                forget(conn);
                ++failed;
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
            for (auto& message : conn.inbox) {
                out.push_back({ZVNetEvent::Type::RECEIVE, it->first, CHANNEL_SURE, std::move(message)});
            }
            conn.inbox.clear();
            bool closing =
                conn.state == Connection::State::CLOSING || conn.close_requested() || conn.stream_closing();
            if (conn.state != Connection::State::CLOSED && closing) {
                if (peer.closing_since < 0) {
                    peer.closing_since = now;
                } else if (now - peer.closing_since >= CLOSE_GRACE_NS) {
                    conn.close_now();
                }
            }
            if (conn.state == Connection::State::CLOSED) {
                it->second.alive = false;
                out.push_back({ZVNetEvent::Type::DISCONNECT, it->first, 0, {}});
                forget(it->second.conn);
                it = peers.erase(it);
            } else {
                ++it;
            }
        }
    }

    void stop() {
        error_code ignored;
        acceptor.close(ignored);
        for (auto& conn : pending) conn->close_now();
        for (auto& [id, peer] : peers) {
            (void)id;
            peer.alive = false;
            peer.conn->close_now();
        }
        pending.clear();
        peers.clear();
        port = 0;
        accept_stalled = false;
        // Let the aborted handlers run now, so that no connection outlives
        // the gate inside a handler the context would destroy later.
        zvws::poll_context(io);
    }
};

ZVWebGate::ZVWebGate(ZVHostClock& clock) : _impl(std::make_unique<Impl>(clock)) {}

ZVWebGate::~ZVWebGate() { stop(); }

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
    if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(zvws::net::socket_base::max_listen_connections, ec);
    if (ec) return fail(ec.message());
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

void ZVWebGate::poll(std::vector<ZVNetEvent>& out) {
    try {
        _impl->poll(out);
    } catch (...) {
    }
}

bool ZVWebGate::send(ZVPeerId peer, uint8_t, std::span<const uint8_t> packet) {
    Impl::Peer* p = _impl->find(peer);
    if (!p || !p->alive) return false;
    try {
        if (!p->conn->write(packet)) return false;
    } catch (...) {
        return false;
    }
    if (p->conn->backlog_bytes() > MAX_BACKLOG_BYTES) {
        p->alive = false;
        p->conn->close_now();
        return false;
    }
    return true;
}

void ZVWebGate::flush() { zvws::poll_context(_impl->io); }

void ZVWebGate::disconnect(ZVPeerId peer) {
    if (Impl::Peer* p = _impl->find(peer)) {
        p->alive = false;
        p->conn->close_now();
    }
}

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
    return p && p->alive && p->conn->state == Connection::State::OPEN && !p->conn->stream_closing();
}

int64_t ZVWebGate::peer_count() const { return static_cast<int64_t>(_impl->peers.size()); }
int64_t ZVWebGate::pending_count() const { return static_cast<int64_t>(_impl->pending.size()); }
int64_t ZVWebGate::refused_count() const { return _impl->refused; }
int64_t ZVWebGate::failed_handshakes() const { return _impl->failed; }

int64_t ZVWebGate::dropped_packets() const {
    int64_t total = _impl->dropped_closed;
    for (const auto& conn : _impl->pending) total += conn->dropped;
    for (const auto& [id, peer] : _impl->peers) {
        (void)id;
        total += peer.conn->dropped;
    }
    return total;
}
