#pragma once
// Private to the web gate and the native WebSocket client (the only two
// translation units that compile Beast): one WebSocket over TCP, or over TLS
// on TCP for the client, whose handlers run from the owner's
// io_context::poll(), never blocking. The TLS layer's headers stay in the
// client's translation unit: this file only names the layer as a parameter.
#include <utility> // before Asio: Boost 1.74 with g++ 12 in C++20 needs it

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>

#include "net/zv_protocol.hpp"

namespace zvws {
namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;

// Handlers run by one poll at most: a peer that keeps sending (or a flood of
// connections) must not hold the poll for ever; what is left runs next time.
inline constexpr int64_t MAX_HANDLERS_PER_POLL = 8192;

// Runs the ready handlers without waiting. Handlers do not throw; an
// exception (allocation) ends this poll only.
inline void poll_context(net::io_context& io) {
    try {
        if (io.stopped()) io.restart();
        for (int64_t n = 0; n < MAX_HANDLERS_PER_POLL && io.poll_one() > 0; ++n) {
        }
    } catch (...) {
    }
}

// Tag of the client-side constructor.
struct ClientSide {};

enum class ConnectionState : uint8_t { CONNECTING = 0, OPEN = 1, CLOSING = 2, CLOSED = 3 };

// Handlers hold a shared_ptr to their connection, so a connection the owner
// forgets lives on until its aborted handlers have run. NextLayer is the
// stream under the WebSocket: a TCP socket, or a TLS stream over one.
template <class NextLayer>
class BasicConnection : public std::enable_shared_from_this<BasicConnection<NextLayer>> {
public:
    using State = ConnectionState;

    State state = State::CONNECTING;
    // Complete binary messages in arrival order, for the owner to take.
    std::deque<ZVBytes> inbox;
    // Messages dropped on arrival: text, or (when filtering) not a protocol packet.
    int64_t dropped = 0;
    // The owner's clock reading when the connection was accepted.
    int64_t started_ns = 0;

    // Server side, on an accepted socket.
    BasicConnection(tcp::socket socket, std::size_t max_message, bool filter_protocol)
        : _ws(std::move(socket)), _filter(filter_protocol) {
        _ws.read_message_max(max_message);
        _ws.binary(true);
    }
    // Client side: the arguments of the layer under the WebSocket (the
    // io_context, and the TLS context for a TLS stream).
    template <class... Args>
    explicit BasicConnection(ClientSide, Args&&... layer_args) : _ws(std::forward<Args>(layer_args)...) {
        _ws.binary(true);
    }

    // The stream under the WebSocket, for settings made before connecting.
    NextLayer& next_layer() { return _ws.next_layer(); }

    void start_accept() {
        no_delay();
        auto self = this->shared_from_this();
        _ws.async_accept([self](error_code ec) {
            if (ec) return self->close_now();
            if (self->state != State::CONNECTING) return;
            self->state = State::OPEN;
            self->_read();
        });
    }

    // Connects, runs secure(next_layer, done) once TCP is up (the TLS
    // handshake; it calls done(error) when finished), then the WebSocket
    // handshake.
    template <class Secure>
    void start_client(const tcp::resolver::results_type& endpoints, std::string host_header,
                      std::string target, Secure secure) {
        auto self = this->shared_from_this();
        net::async_connect(beast::get_lowest_layer(_ws), endpoints,
                           [self, secure, host_header = std::move(host_header),
                            target = std::move(target)](error_code ec, const tcp::endpoint&) mutable {
                               if (ec || self->state != State::CONNECTING) return self->close_now();
                               self->no_delay();
                               secure(self->_ws.next_layer(), [self, host_header = std::move(host_header),
                                                               target = std::move(target)](error_code sec) {
                                   if (sec || self->state != State::CONNECTING) return self->close_now();
                                   self->_ws.async_handshake(host_header, target, [self](error_code hec) {
                                       if (hec) return self->close_now();
                                       if (self->state != State::CONNECTING) return;
                                       self->state = State::OPEN;
                                       self->_read();
                                   });
                               });
                           });
    }
    // Plain TCP: nothing between the connection and the WebSocket handshake.
    void start_client(const tcp::resolver::results_type& endpoints, std::string host_header,
                      std::string target) {
        start_client(endpoints, std::move(host_header), std::move(target),
                     [](NextLayer&, auto&& done) { done(error_code{}); });
    }

    // Closes the connection when nothing (data, ping or pong) has arrived
    // for that long, pinging the other side after half of it.
    void keep_alive(std::chrono::nanoseconds idle) {
        websocket::stream_base::timeout timeout;
        timeout.handshake_timeout = websocket::stream_base::none();
        timeout.idle_timeout = std::chrono::duration_cast<std::chrono::steady_clock::duration>(idle);
        timeout.keep_alive_pings = true;
        _ws.set_option(timeout);
    }

    // Small messages leave at once: with Nagle's algorithm a message waits
    // for the peer's delayed acknowledgement (up to 40 ms) whenever the other
    // side has nothing to send back.
    void no_delay() {
        error_code ignored;
        beast::get_lowest_layer(_ws).set_option(tcp::no_delay(true), ignored);
    }

    // Queues one binary message; false when the connection is not open.
    bool write(std::span<const uint8_t> bytes) {
        if (state != State::OPEN || _close_requested) return false;
        _outbox.emplace_back(bytes.begin(), bytes.end());
        _backlog += bytes.size();
        if (!_writing) _write_next();
        return true;
    }
    std::size_t backlog_bytes() const { return _backlog; }

    // The WebSocket close handshake once every queued message is out.
    void close_when_flushed() {
        if (state == State::CLOSED || _close_requested) return;
        _close_requested = true;
        if (state == State::CONNECTING) return close_now();
        if (!_writing) _close();
    }
    bool close_requested() const { return _close_requested; }

    // Drops the TCP connection at once; pending handlers complete as aborted.
    void close_now() {
        state = State::CLOSED;
        error_code ignored;
        beast::get_lowest_layer(_ws).shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(_ws).close(ignored);
    }

    // Open for the owner's state, yet the stream has begun its closing
    // handshake (the other side's close frame, or a failure being reported).
    bool stream_closing() const { return state == State::OPEN && !_ws.is_open(); }

private:
    void _read() {
        auto self = this->shared_from_this();
        _ws.async_read(_buffer, [self](error_code ec, std::size_t) {
            if (ec) return self->close_now();
            auto data = self->_buffer.cdata();
            std::span<const uint8_t> bytes(static_cast<const uint8_t*>(data.data()), data.size());
            if (!self->_ws.got_binary() || (self->_filter && ZVProtocol::kind_of(bytes) < 0)) {
                ++self->dropped;
            } else {
                self->inbox.emplace_back(bytes.begin(), bytes.end());
            }
            self->_buffer.consume(self->_buffer.size());
            if (self->state == State::OPEN || self->state == State::CLOSING) self->_read();
        });
    }

    void _write_next() {
        if (_outbox.empty()) {
            _writing = false;
            if (_close_requested) _close();
            return;
        }
        _writing = true;
        auto self = this->shared_from_this();
        _ws.async_write(net::buffer(_outbox.front()), [self](error_code ec, std::size_t) {
            if (ec) {
                self->_writing = false;
                return self->close_now();
            }
            self->_backlog -= self->_outbox.front().size();
            self->_outbox.pop_front();
            self->_write_next();
        });
    }

    void _close() {
        if (state != State::OPEN) return;
        state = State::CLOSING;
        auto self = this->shared_from_this();
        _ws.async_close(websocket::close_code::normal, [self](error_code) { self->close_now(); });
    }

    websocket::stream<NextLayer> _ws;
    beast::flat_buffer _buffer;
    std::deque<ZVBytes> _outbox;
    std::size_t _backlog = 0;
    bool _writing = false;
    bool _close_requested = false;
    bool _filter = false;
};

using Connection = BasicConnection<tcp::socket>;
} // namespace zvws
