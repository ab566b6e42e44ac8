// Redirect limits and https-only requests of the HTTP client.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "net/zv_http.hpp"
#include "net/zv_http_stub.hpp"

namespace {

// Starts the request and pumps the client until the callback has copied the response out. A
// refused start or a passed deadline returns the default-constructed response instead, so a caller
// sees both as an untouched result.
ZVHttpResponse fetch(ZVHttp& http, ZVHttpRequest r) {
    ZVHttpResponse out;
    bool done = false;
    r.timeout_sec = 2.0;
    r.on_done = [&](const ZVHttpResponse& response) {
        out = response;
        done = true;
    };
    if (!http.start(std::move(r))) return out;
    // One second longer than the request's own 2.0 s timeout, so a stalled request can report its
    // timeout before this loop gives up.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return out;
}

TEST(HttpRedirects, FollowedUpToTheLimit) {
    ZVHttpStub stub;
    stub.route("/a", {302, "", {"Location: " + stub.url("/b")}, 0, false});
    stub.route("/b", {302, "", {"Location: " + stub.url("/c")}, 0, false});
    stub.route("/c", {200, "arrivé", {}, 0, false});
    ZVHttp http;
    struct Case {
        int64_t limit;
        bool arrives;
    };
    // Reaching /c takes two redirects: a limit of 2 is just enough, while 1 is used up at /b.
    for (const Case& c : {Case{5, true}, Case{2, true}, Case{1, false}}) {
        ZVHttpRequest r;
        r.url = stub.url("/a");
        r.follow_redirects = true;
        r.max_redirects = c.limit;
        const ZVHttpResponse got = fetch(http, r);
        EXPECT_EQ(got.ok() && got.status == 200 && got.body == "arrivé", c.arrives) << c.limit;
    }
    // Not followed unless asked.
    ZVHttpRequest plain;
    plain.url = stub.url("/a");
    EXPECT_EQ(fetch(http, plain).status, 302);
}

TEST(HttpRedirects, HttpsOnlyRefusesPlainAddresses) {
    ZVHttpStub stub;
    stub.route("/a", {200, "clair", {}, 0, false});
    ZVHttp http;
    ZVHttpRequest r;
    r.url = stub.url("/a");
    r.https_only = true;
    const ZVHttpResponse got = fetch(http, r);
    EXPECT_FALSE(got.ok());
    // Zero connections shows the refusal came before the stub was contacted, not after a failed
    // exchange.
    EXPECT_EQ(stub.connections(), 0);
}

} // namespace
