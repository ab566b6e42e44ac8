/*
 * Dials one WebSocket server at a time, in clear or over TLS, and exchanges binary messages with
 * it without blocking the caller. connect_to() parses the URL, creates the connection type its
 * scheme calls for and leaves name resolution and handshakes to handlers on a private io_context.
 * poll() drives that context, so a connection makes no headway for a caller that stops polling.
 * Reading, sending and closing go through with(), which runs the same code on either connection
 * type.
 */
#include "net/zv_ws_connection.hpp" // first: Asio wants <utility> before anything else

#include "net/zv_web_client.hpp"

#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cctype>
#include <charconv>
#include <cstdlib>

#include "base/zv_log.hpp"

using zvws::Connection;
using zvws::error_code;
using zvws::net::ip::tcp;
namespace ssl = zvws::net::ssl;
using TlsConnection = zvws::BasicConnection<zvws::beast::ssl_stream<tcp::socket>>;

namespace {
// substr() clamps its length, so a text shorter than the prefix compares unequal instead of
// throwing.
bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// "ws://host[:port][/path]" or "wss://...", with an optional [bracketed]
// IPv6 host.
struct WsUrl {
    std::string host;
    std::string port = "80";
    // Host and port as the URL writes them, brackets included; `host` is the bare form used for
    // the lookup and the certificate.
    std::string authority;
    std::string target = "/";
    bool secure = false;
};

// False on another scheme, an empty host, an unclosed bracket or a bad port; `out` may then be
// partly filled and must be dropped. After a secure scheme, "hote:8443?x=1" gives host "hote",
// port "8443", authority "hote:8443" and target "/?x=1".
bool parse_ws_url(std::string_view url, WsUrl& out) {
    if (starts_with(url, "wss://")) {
        out.secure = true;
        out.port = "443";
        url.remove_prefix(1);
    } else if (!starts_with(url, "ws://")) {
        return false;
    }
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
        // Only a colon and a port may follow the bracket: "[::1]:9000" gives host "::1" and port
        // "9000".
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
    // An empty port, absent or after a bare colon, keeps the scheme's default.
    if (!port.empty()) {
        int value = -1;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        // Comparing `end` refuses trailing text: "80x" stops at the x. "70000" parses whole but is
        // out of range.
        if (ec != std::errc() || end != port.data() + port.size() || value < 0 || value > 65535) return false;
        out.port = std::string(port);
    }
    out.host = std::string(host);
    return true;
}

// The verifying TLS client context: TLS 1.2 at least, the system's
// authorities and those of the extra file. The system's are taken from its
// hashed folder (OPENSSLDIR/certs, or SSL_CERT_DIR), which is read lazily,
// one certificate when a chain needs it: loading the whole bundle file would
// hold the frame some 40 ms at every dial. A bundle named by SSL_CERT_FILE
// is loaded as well.
std::unique_ptr<ssl::context> make_tls_context(const std::string& ca_file) {
    auto context = std::make_unique<ssl::context>(ssl::context::tls_client);
    SSL_CTX* handle = context->native_handle();
    SSL_CTX_set_min_proto_version(handle, TLS1_2_VERSION);
    if (SSL_CTX_set_default_verify_dir(handle) != 1) ZVLog::warn("Autorités du système illisibles");
    error_code ec;
    if (const char* bundle = std::getenv("SSL_CERT_FILE"); bundle && *bundle) {
        context->load_verify_file(bundle, ec);
        if (ec) ZVLog::warnf("Autorités de certification illisibles : %s (%s)", bundle, ec.message());
    }
    if (!ca_file.empty()) {
        context->load_verify_file(ca_file, ec);
        if (ec) ZVLog::warnf("Autorités de certification illisibles : %s (%s)", ca_file, ec.message());
    }
    // Without this mode an OpenSSL client completes the handshake whatever the certificate check
    // finds.
    context->set_verify_mode(ssl::verify_peer);
    return context;
}

// The certificate must name the host dialled: its IP address for an address
// given as one, else its DNS name (also sent as the server name).
bool bind_host(zvws::beast::ssl_stream<tcp::socket>& stream, const std::string& host, bool is_ip) {
    // Set on this stream and not on the shared context, so that each dial checks its own host. It
    // has to be done before the handshake starts.
    SSL* handle = stream.native_handle();
    X509_VERIFY_PARAM* param = SSL_get0_param(handle);
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // The server name extension carries DNS names only, so an address returns before it is set.
    if (is_ip) return X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1;
    return X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) == 1 &&
           SSL_set_tlsext_host_name(handle, host.c_str()) == 1;
}
} // namespace

// `io` is declared first so that it is destroyed last, after the resolver and the connections that
// use it.
struct ZVWebClient::Impl {
    zvws::net::io_context io;
    tcp::resolver resolver{io};
    // One of the two, by scheme.
    std::shared_ptr<Connection> conn;
    std::shared_ptr<TlsConnection> tls;
    // Made at the first "wss://" dial and kept.
    std::unique_ptr<ssl::context> tls_context;

    // Runs `f` on the connection in use, or not at all when there is none. `f` must be generic,
    // since the two types differ.
    template <class F>
    void with(F&& f) {
        if (conn) f(*conn);
        if (tls) f(*tls);
    }
    bool any() const { return conn || tls; }

    // The context is run once more at the end so that the cancelled handlers, which hold shared
    // pointers to the connection, finish and release it now.
    void close() {
        resolver.cancel();
        with([](auto& c) { c.close_now(); });
        conn.reset();
        tls.reset();
        zvws::poll_context(io);
    }

    // Starts connecting (at once to an IP address, else after a resolution
    // that does not wait).
    template <class C, class Secure>
    void dial(const std::shared_ptr<C>& c, const WsUrl& url, Secure secure) {
        error_code ec;
        auto ip = zvws::net::ip::make_address(url.host, ec);
        if (!ec) {
            // stoi() cannot throw here: parse_ws_url() has already held the port to 0-65535.
            unsigned short number = static_cast<unsigned short>(std::stoi(url.port));
            auto endpoints =
                tcp::resolver::results_type::create(tcp::endpoint(ip, number), url.host, url.port);
            c->start_client(endpoints, url.authority, url.target, secure);
            return;
        }
        // The handler shares ownership of the connection and copies the strings, because `url` is
        // a local of connect_to() and is gone by the time it runs.
        resolver.async_resolve(url.host, url.port,
                               [c, secure, authority = url.authority,
                                target = url.target](error_code rec, tcp::resolver::results_type found) {
                                   // A connection closed during the lookup is no longer CONNECTING
                                   // and must not be started.
                                   if (rec || c->state != Connection::State::CONNECTING)
                                       return c->close_now();
                                   c->start_client(found, authority, target, secure);
                               });
    }
};

namespace {
// The `secure` step of a dial in clear: with nothing to negotiate, it reports success at once.
struct Plain {
    template <class Done>
    void operator()(tcp::socket&, Done&& done) const {
        done(error_code{});
    }
};
// The same step over TLS; `done` receives the handshake's result, a refused certificate included.
struct Handshake {
    template <class Done>
    void operator()(zvws::beast::ssl_stream<tcp::socket>& stream, Done&& done) const {
        stream.async_handshake(ssl::stream_base::client, std::forward<Done>(done));
    }
};
} // namespace

ZVWebClient::ZVWebClient() : _impl(std::make_unique<Impl>()) {
    if (const char* value = std::getenv(CA_SETTING)) {
        std::string_view v = value;
        while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
        while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
        ca_file = std::string(v);
    }
}

ZVWebClient::~ZVWebClient() { disconnect_from(); }

// Address "hote" with port 7000 gives "hote:7000/duel" after the scheme.
std::string ZVWebClient::url_for(std::string_view address, int64_t port, bool secure_page) {
    if (starts_with(address, "ws://") || starts_with(address, "wss://")) return std::string(address);
    std::string url = secure_page ? "wss://" : "ws://";
    url += address;
    url += ':';
    url += std::to_string(port);
    url += PATH;
    return url;
}

// True means the attempt is under way, not that the socket is open: poll() sets `connected` later,
// and closed() tells of a failure after this point.
bool ZVWebClient::connect_to(std::string_view address, int64_t port) {
    disconnect_from();
    failed = false;
    WsUrl url;
    if (!parse_ws_url(url_for(address, port), url)) {
        failed = true;
        return false;
    }
    try {
        Impl& impl = *_impl;
        if (!url.secure) {
            impl.conn = std::make_shared<Connection>(zvws::ClientSide{}, impl.io);
            impl.dial(impl.conn, url, Plain{});
            return true;
        }
        // Built with the ca_file of the first secure dial; a later change to ca_file is not read.
        if (!impl.tls_context) impl.tls_context = make_tls_context(ca_file);
        impl.tls = std::make_shared<TlsConnection>(zvws::ClientSide{}, impl.io, *impl.tls_context);
        error_code ec;
        // The parsed address is discarded: only `ec` matters, clear for an address and set for a
        // name.
        zvws::net::ip::make_address(url.host, ec);
        if (!bind_host(impl.tls->next_layer(), url.host, !ec)) {
            impl.tls.reset();
            failed = true;
            return false;
        }
        impl.dial(impl.tls, url, Handshake{});
    } catch (...) {
        // The pointers were set before dial(), so a throw must clear them or a half-started
        // connection would be polled.
        _impl->conn.reset();
        _impl->tls.reset();
        failed = true;
        return false;
    }
    return true;
}

std::vector<ZVBytes> ZVWebClient::poll() {
    std::vector<ZVBytes> out;
    if (!_impl->any()) return out;
    zvws::poll_context(_impl->io);
    _impl->with([&](auto& conn) {
        // Messages are taken whatever the state, so those that came just before a close are still
        // delivered. The closed connection stays in place for closed() to read.
        for (auto& message : conn.inbox) out.push_back(std::move(message));
        conn.inbox.clear();
        connected = conn.state == Connection::State::OPEN && !conn.stream_closing();
    });
    return out;
}

void ZVWebClient::send(std::span<const uint8_t> packet) {
    _impl->with([&](auto& conn) {
        if (conn.stream_closing()) return;
        try {
            conn.write(packet);
        } catch (...) {
        }
    });
}

void ZVWebClient::disconnect_from() {
    // The destructor comes through here too, so nothing thrown while closing may get out.
    try {
        _impl->close();
    } catch (...) {
    }
    connected = false;
}

bool ZVWebClient::closed() const {
    const auto shut = [](const auto& conn) { return conn && conn->state == Connection::State::CLOSED; };
    return failed || shut(_impl->conn) || shut(_impl->tls);
}
