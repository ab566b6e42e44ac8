#include "net/zv_ws_connection.hpp" // first: Asio wants <utility> before anything else

#include "net/zv_web_client.hpp"

#include <charconv>

using zvws::Connection;
using zvws::error_code;
using zvws::net::ip::tcp;

namespace {
bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// "ws://host[:port][/path]" with an optional [bracketed] IPv6 host.
struct WsUrl {
    std::string host;
    std::string port = "80";
    std::string authority;
    std::string target = "/";
};

bool parse_ws_url(std::string_view url, WsUrl& out) {
    if (!starts_with(url, "ws://")) return false;
    std::string_view rest = url.substr(5);
    size_t slash = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, slash);
    if (slash != std::string_view::npos) {
        out.target = std::string(rest.substr(slash));
        if (out.target[0] == '?') out.target.insert(0, "/");
    }
    if (authority.empty()) return false;
    out.authority = std::string(authority);
    std::string_view host = authority;
    std::string_view port;
    if (authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return false;
            port = after.substr(1);
        }
    } else if (size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) return false;
    if (!port.empty()) {
        int value = -1;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (ec != std::errc() || end != port.data() + port.size() || value < 0 || value > 65535) return false;
        out.port = std::string(port);
    }
    out.host = std::string(host);
    return true;
}
} // namespace

struct ZVWebClient::Impl {
    zvws::net::io_context io;
    tcp::resolver resolver{io};
    std::shared_ptr<Connection> conn;

    void close() {
        resolver.cancel();
        if (conn) conn->close_now();
        conn.reset();
        zvws::poll_context(io);
    }
};

ZVWebClient::ZVWebClient() : _impl(std::make_unique<Impl>()) {}

ZVWebClient::~ZVWebClient() { disconnect_from(); }

std::string ZVWebClient::url_for(std::string_view address, int64_t port, bool secure_page) {
    if (starts_with(address, "ws://") || starts_with(address, "wss://")) return std::string(address);
    std::string url = secure_page ? "wss://" : "ws://";
    url += address;
    url += ':';
    url += std::to_string(port);
    url += PATH;
    return url;
}

bool ZVWebClient::connect_to(std::string_view address, int64_t port) {
    disconnect_from();
    failed = false;
    WsUrl url;
    if (!parse_ws_url(url_for(address, port), url)) {
        failed = true;
        return false;
    }
    try {
        auto conn = std::make_shared<Connection>(_impl->io);
        _impl->conn = conn;
        error_code ec;
        auto ip = zvws::net::ip::make_address(url.host, ec);
        if (!ec) {
            unsigned short number = static_cast<unsigned short>(std::stoi(url.port));
            auto endpoints =
                tcp::resolver::results_type::create(tcp::endpoint(ip, number), url.host, url.port);
            conn->start_client(endpoints, url.authority, url.target);
        } else {
            _impl->resolver.async_resolve(url.host, url.port,
                                          [conn, authority = url.authority, target = url.target](
                                              error_code rec, tcp::resolver::results_type found) {
                                              if (rec || conn->state != Connection::State::CONNECTING)
                                                  return conn->close_now();
                                              conn->start_client(found, authority, target);
                                          });
        }
    } catch (...) {
        _impl->conn.reset();
        failed = true;
        return false;
    }
    return true;
}

std::vector<ZVBytes> ZVWebClient::poll() {
    std::vector<ZVBytes> out;
    if (!_impl->conn) return out;
    zvws::poll_context(_impl->io);
    Connection& conn = *_impl->conn;
    for (auto& message : conn.inbox) out.push_back(std::move(message));
    conn.inbox.clear();
    connected = conn.state == Connection::State::OPEN && !conn.stream_closing();
    return out;
}

void ZVWebClient::send(std::span<const uint8_t> packet) {
    if (!_impl->conn || _impl->conn->stream_closing()) return;
    try {
        _impl->conn->write(packet);
    } catch (...) {
    }
}

void ZVWebClient::disconnect_from() {
    try {
        _impl->close();
    } catch (...) {
    }
    connected = false;
}

bool ZVWebClient::closed() const {
    return failed || (_impl->conn && _impl->conn->state == Connection::State::CLOSED);
}
