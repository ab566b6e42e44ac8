// The metrics listener over loopback sockets, polled by hand with a driven
// time: what it answers to which request, and the limits that keep a slow,
// idle, greedy or crowding client from costing the loop anything.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "host/zv_metrics_listener.hpp"

namespace {

// A blocking client socket on the listener's port.
class Client {
public:
    explicit Client(int64_t port) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~Client() { ::close(_fd); }
    void send(const std::string& text) { ::send(_fd, text.data(), text.size(), MSG_NOSIGNAL); }
    // What has arrived, without waiting; closed once the other side closed.
    void pump() {
        char buffer[4096];
        for (;;) {
            ssize_t got = ::recv(_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0) {
                received.append(buffer, static_cast<size_t>(got));
                continue;
            }
            if (got == 0) closed = true;
            return;
        }
    }
    std::string status_line() const { return received.substr(0, received.find("\r\n")); }
    std::string body() const {
        const size_t end = received.find("\r\n\r\n");
        return end == std::string::npos ? std::string() : received.substr(end + 4);
    }

    bool connected = false;
    bool closed = false;
    std::string received;

private:
    int _fd = -1;
};

class MetricsListenerTest : public ::testing::Test {
protected:
    ZVMetricsListener listener;
    int64_t now = 0;
    int64_t renders = 0;
    ZVMetricsListener::Render render = [this] {
        ++renders;
        return std::string("zelvorant_up 1\n");
    };

    void SetUp() override { ASSERT_TRUE(listener.open("127.0.0.1", 0)) << listener.error_text(); }

    // Polls (the time standing still) until the client's answer is complete
    // and the connection closed, or a bounded number of rounds has passed.
    void serve(Client& c) {
        for (int i = 0; i < 2000 && !c.closed; ++i) {
            listener.poll(now, render);
            c.pump();
            if (!c.closed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Polls a few rounds so that what was sent has arrived.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            listener.poll(now, render);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST(MetricsListenerStatus, OnlyGetOfTheMetricsPathIsAnswered) {
    struct Case {
        const char* head;
        int64_t status;
    };
    const Case cases[] = {
        {"GET /metrics HTTP/1.1\r\nHost: x\r\n", 200},
        {"GET /metrics HTTP/1.0\r\n", 200},
        {"GET /metrics?format=text HTTP/1.1\r\n", 200},
        {"GET / HTTP/1.1\r\n", 404},
        {"GET /metricsx HTTP/1.1\r\n", 404},
        {"GET /metrics/ HTTP/1.1\r\n", 404},
        {"POST /metrics HTTP/1.1\r\n", 404},
        {"HEAD /metrics HTTP/1.1\r\n", 404},
        {"get /metrics HTTP/1.1\r\n", 404},
        {"GET /metrics\r\n", 400},
        {"GET /metrics SSH-2.0\r\n", 400},
        {"\r\n", 400},
    };
    for (const Case& c : cases) EXPECT_EQ(ZVMetricsListener::status_for(c.head), c.status) << c.head;
}

TEST_F(MetricsListenerTest, AScrapeGetsTheRenderedTextThenTheConnectionCloses) {
    Client c(listener.port());
    ASSERT_TRUE(c.connected);
    c.send("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/plain\r\n\r\n");
    serve(c);
    EXPECT_TRUE(c.closed);
    EXPECT_EQ(c.status_line(), "HTTP/1.1 200 OK");
    EXPECT_NE(c.received.find("Content-Type: text/plain; version=0.0.4; charset=utf-8\r\n"),
              std::string::npos);
    EXPECT_NE(c.received.find("Content-Length: 15\r\n"), std::string::npos);
    EXPECT_EQ(c.body(), "zelvorant_up 1\n");
    EXPECT_EQ(listener.served(), 1);
    EXPECT_EQ(listener.open_connections(), 0);
}

TEST_F(MetricsListenerTest, AnyOtherRequestGets404WithoutRenderingAnything) {
    Client c(listener.port());
    c.send("GET /debug/pprof HTTP/1.1\r\n\r\n");
    serve(c);
    EXPECT_EQ(c.status_line(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(renders, 0);
    EXPECT_EQ(listener.not_found(), 1);
}

TEST_F(MetricsListenerTest, ARequestHeadArrivingInPiecesIsAnsweredOnceWhole) {
    Client c(listener.port());
    c.send("GET /met");
    settle();
    c.pump();
    EXPECT_TRUE(c.received.empty());
    c.send("rics HTTP/1.1\r\nHost: x\r\n");
    settle();
    c.send("\r\n");
    serve(c);
    EXPECT_EQ(c.status_line(), "HTTP/1.1 200 OK");
    EXPECT_EQ(renders, 1);
}

TEST_F(MetricsListenerTest, AnOversizedRequestHeadGets431AndIsClosed) {
    Client c(listener.port());
    c.send("GET /metrics HTTP/1.1\r\nX-Padding: " + std::string(ZVMetricsListener::MAX_REQUEST_BYTES, 'a'));
    serve(c);
    EXPECT_TRUE(c.closed);
    EXPECT_EQ(c.status_line(), "HTTP/1.1 431 Request Header Fields Too Large");
    EXPECT_EQ(renders, 0);
    EXPECT_EQ(listener.too_large(), 1);
}

TEST_F(MetricsListenerTest, ASlowScraperIsClosedAtItsDeadlineAndOthersAreServedMeanwhile) {
    Client slow(listener.port());
    slow.send("GET /metrics HTTP/1.1\r\n");
    settle();
    ASSERT_EQ(listener.open_connections(), 1);

    now += ZVMetricsListener::DEADLINE_NS / 2;
    Client quick(listener.port());
    quick.send("GET /metrics HTTP/1.1\r\n\r\n");
    serve(quick);
    EXPECT_EQ(quick.status_line(), "HTTP/1.1 200 OK");
    EXPECT_EQ(listener.open_connections(), 1) << "the slow one still waits";

    now += ZVMetricsListener::DEADLINE_NS / 2;
    serve(slow);
    EXPECT_TRUE(slow.closed);
    EXPECT_TRUE(slow.received.empty());
    EXPECT_EQ(listener.timed_out(), 1);
    EXPECT_EQ(listener.open_connections(), 0);
}

TEST_F(MetricsListenerTest, ConnectionsBeyondTheLimitAreClosedOnArrival) {
    std::vector<std::unique_ptr<Client>> idle;
    for (int64_t i = 0; i < ZVMetricsListener::MAX_CONNECTIONS; ++i)
        idle.push_back(std::make_unique<Client>(listener.port()));
    settle();
    EXPECT_EQ(listener.open_connections(), ZVMetricsListener::MAX_CONNECTIONS);
    Client extra(listener.port());
    extra.send("GET /metrics HTTP/1.1\r\n\r\n");
    serve(extra);
    EXPECT_TRUE(extra.closed);
    EXPECT_TRUE(extra.received.empty());
    EXPECT_EQ(listener.refused(), 1);
    // Once the idle ones have timed out there is room again.
    now += ZVMetricsListener::DEADLINE_NS;
    settle();
    EXPECT_EQ(listener.open_connections(), 0);
    Client next(listener.port());
    next.send("GET /metrics HTTP/1.1\r\n\r\n");
    serve(next);
    EXPECT_EQ(next.status_line(), "HTTP/1.1 200 OK");
}

TEST(MetricsListenerOpen, AnAddressThatIsNotIpv4OrABusyPortIsRefused) {
    ZVMetricsListener a;
    EXPECT_FALSE(a.open("localhost", 0));
    EXPECT_FALSE(a.error_text().empty());
    ZVMetricsListener b;
    ASSERT_TRUE(b.open("", 0));
    ZVMetricsListener c;
    EXPECT_FALSE(c.open("127.0.0.1", b.port()));
    EXPECT_FALSE(c.is_open());
    b.close();
    EXPECT_EQ(b.port(), 0);
}
} // namespace
