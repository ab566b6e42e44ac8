#pragma once
// A small HTTP listener for the metrics scraper, polled from the host's loop
// and never waiting: each poll accepts what is waiting, reads and writes what
// the sockets take without blocking, and closes what is done or late. Only
// "GET /metrics" is answered (200 with the text the caller renders); any
// other request gets 404. One request per connection, then it is closed.
//
// Limits: at most MAX_CONNECTIONS at once (the next ones are closed as soon
// as they are accepted); a request head above MAX_REQUEST_BYTES gets 431 and
// is closed; a connection that has not been answered and written out within
// DEADLINE_NS of its acceptance is closed. A slow or idle scraper costs the
// loop a few system calls per poll and nothing more.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ZVMetricsListener {
public:
    static constexpr int64_t MAX_CONNECTIONS = 8;
    static constexpr int64_t MAX_REQUEST_BYTES = 4096;
    static constexpr int64_t DEADLINE_NS = 2'000'000'000;
    static constexpr const char* PATH = "/metrics";
    static constexpr const char* CONTENT_TYPE = "text/plain; version=0.0.4; charset=utf-8";

    // The body of a 200 answer, rendered when a request for it is complete.
    using Render = std::function<std::string()>;

    ZVMetricsListener() = default;
    ~ZVMetricsListener() { close(); }
    ZVMetricsListener(const ZVMetricsListener&) = delete;
    ZVMetricsListener& operator=(const ZVMetricsListener&) = delete;

    // Listens on the IPv4 address (127.0.0.1 when empty) and port (0 lets the
    // system choose). On failure error_text() says why.
    bool open(std::string_view address, int64_t port);
    void close();
    bool is_open() const { return _fd >= 0; }
    // The bound port; 0 when closed.
    int64_t port() const { return _port; }
    const std::string& error_text() const { return _error; }

    // One round of work at monotonic time now_ns.
    void poll(int64_t now_ns, const Render& render);

    int64_t open_connections() const { return static_cast<int64_t>(_connections.size()); }
    // Answers given, by kind, and connections closed by the limits.
    int64_t served() const { return _served; }
    int64_t not_found() const { return _not_found; }
    int64_t refused() const { return _refused; }
    int64_t timed_out() const { return _timed_out; }
    int64_t too_large() const { return _too_large; }

    // The answer to one request head ("GET /metrics HTTP/1.1\r\n..."):
    // status code; the body is rendered only for 200.
    static int64_t status_for(std::string_view head);

private:
    struct Connection {
        int fd = -1;
        int64_t deadline_ns = 0;
        std::string in;
        std::string out;
        size_t written = 0;
        bool answered = false;
    };

    void _accept(int64_t now_ns);
    // False once the connection is finished (closed or to be closed).
    bool _advance(Connection& c, const Render& render);
    void _answer(Connection& c, int64_t status, const Render& render);

    int _fd = -1;
    int64_t _port = 0;
    std::string _error;
    std::vector<Connection> _connections;
    int64_t _served = 0;
    int64_t _not_found = 0;
    int64_t _refused = 0;
    int64_t _timed_out = 0;
    int64_t _too_large = 0;
};
