/*
 * Answers HTTP requests for the metrics text from inside the caller's loop, without blocking.
 * After open(), each poll() takes in waiting clients, then moves every connection on: bytes are
 * gathered until the blank line that ends the request head, one answer is built, and it is sent
 * over as many polls as the client needs. A connection carries a single answer and is then closed;
 * the deadline set when it was accepted covers both reading and sending.
 */
#include "host/zv_metrics_listener.hpp"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/zv_format.hpp"

namespace {
void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

const char* reason_of(int64_t status) {
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Bad Request";
    }
}
} // namespace

// An earlier socket and its connections are closed first, so a failed open() leaves the listener
// closed with _error set.
bool ZVMetricsListener::open(std::string_view address, int64_t port) {
    close();
    _error.clear();
    const std::string host = address.empty() ? std::string("127.0.0.1") : std::string(address);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<uint16_t>(port));
    // Tests the port as given, since the cast above would turn 65536 into 0. inet_pton takes
    // numeric IPv4 only, so a host name fails here.
    if (port < 0 || port > 65535 || ::inet_pton(AF_INET, host.c_str(), &where.sin_addr) != 1) {
        _error = ZVFormat::sprintf("adresse invalide %s:%d", host, port);
        return false;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        _error = std::strerror(errno);
        return false;
    }
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(fd, 16) != 0) {
        _error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    set_nonblocking(fd);
    // Port 0 lets the system pick one; reading the socket's name back gives the real number.
    socklen_t length = sizeof where;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length);
    _fd = fd;
    _port = ntohs(where.sin_port);
    return true;
}

void ZVMetricsListener::close() {
    for (Connection& c : _connections) ::close(c.fd);
    _connections.clear();
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
    _port = 0;
}

// Needs the request line's two spaces and an HTTP/1.x version, else 400; another method or path
// gives 404.
int64_t ZVMetricsListener::status_for(std::string_view head) {
    const size_t line_end = head.find("\r\n");
    const std::string_view line = head.substr(0, line_end);
    const size_t first = line.find(' ');
    if (first == std::string_view::npos) return 400;
    const size_t second = line.find(' ', first + 1);
    if (second == std::string_view::npos) return 400;
    const std::string_view method = line.substr(0, first);
    std::string_view target = line.substr(first + 1, second - first - 1);
    if (line.substr(second + 1).rfind("HTTP/1.", 0) != 0) return 400;
    // The scraper may add parameters; the path alone decides.
    target = target.substr(0, target.find('?'));
    return method == "GET" && target == PATH ? 200 : 404;
}

void ZVMetricsListener::_accept(int64_t now_ns) {
    for (;;) {
        int fd = ::accept4(_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return; // nothing waiting (or a transient error): next poll
        // Clients over the cap are accepted and closed at once, so they do not stay waiting in the
        // listen queue.
        if (static_cast<int64_t>(_connections.size()) >= MAX_CONNECTIONS) {
            ::close(fd);
            ++_refused;
            continue;
        }
        Connection c;
        c.fd = fd;
        c.deadline_ns = now_ns + DEADLINE_NS;
        _connections.push_back(std::move(c));
    }
}

void ZVMetricsListener::_answer(Connection& c, int64_t status, const Render& render) {
    std::string body;
    if (status == 200) {
        body = render ? render() : std::string();
        ++_served;
    } else if (status == 404) {
        body = "404 page not found\n";
        ++_not_found;
    } else if (status == 431) {
        ++_too_large;
    }
    c.out = ZVFormat::sprintf(
        "HTTP/1.1 %d %s\r\nContent-Type: %s\r\nContent-Length: %d\r\nConnection: close\r\n\r\n", status,
        reason_of(status), status == 200 ? CONTENT_TYPE : "text/plain; charset=utf-8",
        static_cast<int64_t>(body.size()));
    c.out += body;
    c.answered = true;
    // Nothing more is read from it.
    c.in.clear();
    c.in.shrink_to_fit();
}

bool ZVMetricsListener::_advance(Connection& c, const Render& render) {
    if (!c.answered) {
        char buffer[1024];
        for (;;) {
            ssize_t got = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (got > 0) {
                c.in.append(buffer, static_cast<size_t>(got));
                // Stops a client that keeps sending from growing the buffer; it can pass the limit
                // by at most one 1024-byte read.
                if (static_cast<int64_t>(c.in.size()) > MAX_REQUEST_BYTES) break;
                continue;
            }
            if (got == 0) return false; // closed before asking anything complete
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
            return false;
        }
        // A head that fits is answered even when extra bytes behind it pass the limit. Two of the
        // four end bytes stay with the head so that the request line keeps its CRLF: for GET /x
        // HTTP/1.1 alone, end is 15 and 17 bytes are handed on.
        const size_t end = c.in.find("\r\n\r\n");
        if (end != std::string::npos && static_cast<int64_t>(end) + 4 <= MAX_REQUEST_BYTES)
            _answer(c, status_for(std::string_view(c.in).substr(0, end + 2)), render);
        else if (static_cast<int64_t>(c.in.size()) > MAX_REQUEST_BYTES)
            _answer(c, 431, render);
        else
            return true;
    }
    while (c.written < c.out.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE, which by default ends the process.
        ssize_t put = ::send(c.fd, c.out.data() + c.written, c.out.size() - c.written, MSG_NOSIGNAL);
        if (put > 0) {
            c.written += static_cast<size_t>(put);
            continue;
        }
        // A full send buffer keeps the connection; c.written marks where the next poll resumes.
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
        return false;
    }
    return false;
}

void ZVMetricsListener::poll(int64_t now_ns, const Render& render) {
    if (_fd < 0) return;
    _accept(now_ns);
    for (size_t i = 0; i < _connections.size();) {
        Connection& c = _connections[i];
        bool keep = _advance(c, render);
        // Checked after advancing, so a connection that finished in this poll is not counted as
        // timed out.
        if (keep && now_ns >= c.deadline_ns) {
            keep = false;
            ++_timed_out;
        }
        if (keep) {
            ++i;
            continue;
        }
        // What the client sent beyond its request would turn the close into a
        // reset that can overtake the answer: read a little of it away first.
        char sink[1024];
        for (int k = 0; k < 8 && ::recv(c.fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++k) {
        }
        ::close(c.fd);
        // The last connection takes the freed slot, and i stays put so that it gets its turn.
        _connections[i] = std::move(_connections.back());
        _connections.pop_back();
    }
}
