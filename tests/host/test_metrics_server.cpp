// The metrics companion on a real host service: a metrics port in use is
// logged and the host goes on without it; a scrape between ticks reads the
// host's own figures.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "host/zv_host_service.hpp"
#include "host/zv_metrics_listener.hpp"
#include "host/zv_metrics_server.hpp"
#include "host/zv_server_loop.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_temp_dir.hpp"

namespace {

// One whole scrape over loopback, the companion ticked while it waits.
std::string scrape(ZVMetricsServer& metrics, int64_t port) {
    // The listener is served from this same thread, inside ticked(), so a blocking recv would wait
    // for an answer that nobody could write. MSG_DONTWAIT lets each round tick first and then look
    // for bytes.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string got;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        const std::string request = "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n";
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        // The bound keeps a server that does not answer from hanging the test: an empty round
        // sleeps 1 ms, so 2000 rounds last about two seconds or a little more, and whatever
        // arrived by then is returned.
        for (int i = 0; i < 2000; ++i) {
            metrics.ticked(1000);
            ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) got.append(buffer, static_cast<size_t>(n));
            // Zero bytes means the server closed its side, which marks the end of the answer. A
            // failed connect returns an empty string instead, which the caller's status line check
            // rejects.
            if (n == 0) break;
            if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ::close(fd);
    return got;
}

TEST(MetricsServer, ABusyPortIsLoggedAndTheHostGoesOnWithoutIt) {
    ZVTempDir user;
    ZVEnvGuard env("ZV_USER_DIR", user.path.c_str());
    ZVLog::close();
    ZVLog::set_stderr(false);
    // This listener holds its system-chosen port until the test ends, so the server's attempt to
    // open the same address and port must fail.
    ZVMetricsListener taken;
    ASSERT_TRUE(taken.open("127.0.0.1", 0));
    ZVDrivenClock clock;
    ZVHostService service(clock, "127.0.0.1");
    ZVServerLoop loop(service, 0, 0, clock);
    ZVServerOptions options;
    options.metrics_port = taken.port();
    ZVMetricsServer metrics(service, clock);
    metrics.started(loop, options);
    // A tick after the failed opening has to pass without a listener, as it would in a running
    // host.
    metrics.ticked(1000);
    const std::string log = ZVFiles::read_text(ZVLog::current_path()).value_or("");
    ZVLog::close();
    ZVLog::set_stderr(true);
    EXPECT_FALSE(metrics.listener().is_open());
    EXPECT_NE(log.find("Métriques : 127.0.0.1:" + std::to_string(taken.port()) + " indisponible ("),
              std::string::npos)
        << log;
}

TEST(MetricsServer, AScrapeReadsTheHostsFiguresAndTheTicksTimed) {
    ZVTempDir user;
    ZVEnvGuard env("ZV_USER_DIR", user.path.c_str());
    ZVDrivenClock clock;
    ZVHostService service(clock, "127.0.0.1");
    ASSERT_TRUE(service.start(0));
    ZVServerLoop loop(service, 0, 0, clock);
    ZVServerOptions options;
    options.metrics_address = "127.0.0.1";
    // A port of the system's choice: opened here, then handed over.
    {
        // The inner scope closes the probe before the metrics server opens the port it had.
        ZVMetricsListener probe;
        ASSERT_TRUE(probe.open("127.0.0.1", 0));
        options.metrics_port = probe.port();
    }
    ZVMetricsServer metrics(service, clock);
    metrics.started(loop, options);
    ASSERT_TRUE(metrics.listener().is_open());
    // Draining is switched on before the scrape so that the gauge must read 1, which shows live
    // host state.
    service.begin_drain();
    const std::string text = scrape(metrics, metrics.listener().port());
    EXPECT_EQ(text.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << text;
    // The leading newline ties the match to the start of a line, so a mention of the name
    // elsewhere in the text does not count.
    EXPECT_NE(text.find("\nzelvorant_draining 1\n"), std::string::npos);
    EXPECT_NE(text.find("\nzelvorant_peers{transport=\"native\"} 0\n"), std::string::npos);
    // Every tick the scrape waited was timed (1 µs each, in the first bucket).
    const ZVMetricsSample s = metrics.sample();
    EXPECT_GT(s.tick_times.count(), 0);
    EXPECT_EQ(s.tick_times.at_most(0), s.tick_times.count());
    EXPECT_TRUE(s.draining);
    metrics.stopped();
    EXPECT_FALSE(metrics.listener().is_open());
    service.stop();
}
} // namespace
