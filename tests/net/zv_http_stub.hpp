/*
 * Lets a test hold real HTTP exchanges with canned replies on the loopback interface. The
 * constructor opens the listening socket and starts an accepting thread, which gives each
 * connection to a worker that reads one request, records it and answers from the route table. One
 * mutex guards the routes, the recorded requests and the worker list; the stop flag and the
 * connection count are atomics. Waiting for input and for delays goes in short steps, so the
 * workers soon notice the destructor's stop flag. A route must be set before its request is fully
 * read, since that is when the path is looked up.
 */
#pragma once
// A tiny HTTP server on 127.0.0.1 (ephemeral port) answering canned replies by
// path, one thread per connection, every connection closed after its answer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class ZVHttpStub {
public:
    struct Reply {
        int status = 200;
        std::string body;
        // _serve adds the CRLF to each, and its own Content-Length and Connection lines, so naming
        // those two here would send them twice.
        std::vector<std::string> headers; // "Name: value"
        // If the stub ends during the delay, the connection closes without an answer.
        int delay_ms = 0;
        bool hang = false; // never answers; the connection stays open until the stub ends
    };
    struct Seen {
        std::string method;
        std::string path;
        std::string head; // request line and headers
        std::string body;
    };

    ZVHttpStub() {
        _listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // sin_port stays 0, which makes the kernel choose a free port; getsockname then reads it
        // back for url().
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_listen, reinterpret_cast<sockaddr*>(&at), sizeof at);
        ::listen(_listen, 16);
        socklen_t len = sizeof at;
        ::getsockname(_listen, reinterpret_cast<sockaddr*>(&at), &len);
        _port = ntohs(at.sin_port);
        // Started in the body, once the socket is listening and the members declared after
        // _accepter, which the loop uses, are built.
        _accepter = std::thread([this] { _accept_loop(); });
    }
    ~ZVHttpStub() {
        _stop = true;
        // The accepter ends first, so that no worker can be added once the list is taken.
        _accepter.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            workers.swap(_workers);
        }
        // Joined without the mutex, because a worker still needs it to record its request; holding
        // it here could deadlock.
        for (std::thread& w : workers) w.join();
        ::close(_listen);
    }
    ZVHttpStub(const ZVHttpStub&) = delete;
    ZVHttpStub& operator=(const ZVHttpStub&) = delete;

    void route(const std::string& path, Reply reply) {
        std::lock_guard<std::mutex> lock(_mutex);
        _routes[path] = std::move(reply);
    }
    int64_t port() const { return _port; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(_port); }
    std::string url(std::string_view path) const { return base() + std::string(path); }
    // Counts accepted connections, even those that close before a full request head and so never
    // appear in seen().
    int64_t connections() const { return _connections; }
    std::vector<Seen> seen() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _seen;
    }

    // A port on 127.0.0.1 where nothing listens.
    static int64_t closed_port() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
        socklen_t len = sizeof at;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len);
        ::close(fd);
        return ntohs(at.sin_port);
    }

private:
    void _accept_loop() {
        while (!_stop) {
            pollfd p{_listen, POLLIN, 0};
            // The 5 ms limit lets the loop look at _stop again; a plain accept would block the
            // destructor's join.
            if (::poll(&p, 1, 5) <= 0) continue;
            int fd = ::accept(_listen, nullptr, nullptr);
            if (fd < 0) continue;
            ++_connections;
            std::lock_guard<std::mutex> lock(_mutex);
            _workers.emplace_back([this, fd] { _serve(fd); });
        }
    }

    // Waits up to ms for the stub to end; true when it ended.
    bool _wait(int ms) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            if (_stop) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return _stop;
    }

    void _serve(int fd) {
        std::string data;
        size_t head_end = std::string::npos;
        size_t want = 0;
        char buf[4096];
        while (!_stop) {
            // The 4 is the blank line's CRLF CRLF: a head of 50 bytes with Content-Length 10 is
            // complete at 64 bytes.
            if (head_end != std::string::npos && data.size() >= head_end + 4 + want) break;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5) <= 0) continue;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            data.append(buf, static_cast<size_t>(n));
            if (head_end == std::string::npos) {
                head_end = data.find("\r\n\r\n");
                if (head_end != std::string::npos) want = _content_length(data.substr(0, head_end));
            }
        }
        if (head_end == std::string::npos) {
            ::close(fd);
            return;
        }
        Seen s;
        s.head = data.substr(0, head_end);
        s.body = data.substr(head_end + 4);
        // In "GET /a HTTP/1.1" the spaces are at 3 and 6, giving "GET" and the two characters from
        // 4, "/a". A query string stays in the path, so a route must include it.
        size_t sp1 = s.head.find(' ');
        size_t sp2 = s.head.find(' ', sp1 + 1);
        s.method = s.head.substr(0, sp1);
        s.path = s.head.substr(sp1 + 1, sp2 - sp1 - 1);
        Reply reply{404, "absent", {}, 0, false};
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Recorded before the answer, so a client that has its reply, or hangs waiting for
            // one, already shows in seen().
            _seen.push_back(s);
            auto it = _routes.find(s.path);
            // Copied, so the lock is not held while waiting or sending.
            if (it != _routes.end()) reply = it->second;
        }
        if (reply.hang) {
            while (!_wait(50)) {
            }
        } else if (reply.delay_ms == 0 || !_wait(reply.delay_ms)) {
            std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Stub\r\n";
            for (const std::string& h : reply.headers) out += h + "\r\n";
            out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
            out += reply.body;
            size_t at = 0;
            while (at < out.size()) {
                // send may take only part of the data, hence the loop; MSG_NOSIGNAL turns a
                // departed client into an error instead of a SIGPIPE that would end the test
                // process.
                ssize_t n = ::send(fd, out.data() + at, out.size() - at, MSG_NOSIGNAL);
                if (n <= 0) break;
                at += static_cast<size_t>(n);
            }
        }
        ::close(fd);
    }

    static size_t _content_length(const std::string& head) {
        std::string lower;
        for (char c : head) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        // The leading CRLF keeps a name such as X-Content-Length from matching; the whole pattern
        // is 17 characters, which the substr below skips.
        size_t at = lower.find("\r\ncontent-length:");
        if (at == std::string::npos) return 0;
        return static_cast<size_t>(std::stoul(lower.substr(at + 17)));
    }

    int _listen = -1;
    int64_t _port = 0;
    std::atomic<bool> _stop{false};
    std::atomic<int64_t> _connections{0};
    std::thread _accepter;
    mutable std::mutex _mutex;
    std::map<std::string, Reply> _routes;
    std::vector<Seen> _seen;
    std::vector<std::thread> _workers;
};
