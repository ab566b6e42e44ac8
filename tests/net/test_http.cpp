// The polled HTTP client against a stub server on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/zv_http.hpp"
#include "net/zv_http_stub.hpp"

namespace {

// Polls until done() or two seconds of real time.
bool pump(ZVHttp& http, const std::function<bool()>& done) {
    // The steady clock isn't moved by changes to the system time, so the limit holds whatever
    // happens to the date.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        // Transfers advance and their handlers run only inside poll(), so the condition is checked
        // right after it and not before.
        http.poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Runs one request to its end.
std::optional<ZVHttpResponse> fetch(ZVHttp& http, ZVHttpRequest request) {
    std::optional<ZVHttpResponse> got;
    // This replaces any on_done the caller had set; callers can still use on_progress.
    request.on_done = [&](const ZVHttpResponse& r) { got = r; };
    // An id of 0 means that nothing was started and no handler will run, so waiting would only use
    // up the two seconds.
    if (http.start(std::move(request)) == 0) return std::nullopt;
    // The result of pump() isn't needed: if time runs out, got is still empty and the caller's
    // ASSERT_TRUE catches it.
    pump(http, [&] { return got.has_value(); });
    return got;
}

// The base for the other methods too: tests change method, body and headers on what it returns.
// The timeout is in seconds.
ZVHttpRequest get(const std::string& url, double timeout = 1.0) {
    ZVHttpRequest r;
    r.url = url;
    r.timeout_sec = timeout;
    return r;
}

TEST(Http, AnswersKeepTheirStatusBodyAndHeaders) {
    ZVHttpStub stub;
    const int statuses[] = {200, 204, 302, 404, 500};
    for (int status : statuses) {
        std::string path = "/s" + std::to_string(status);
        // A 204 answer carries no body by definition, so it is the one status expected to come
        // back empty.
        std::string body = status == 204 ? "" : "corps " + std::to_string(status);
        stub.route(path, {status, body, {"X-Zv-Mark: m" + std::to_string(status), "Location: /ailleurs"}});
    }
    ZVHttp http;
    for (int status : statuses) {
        SCOPED_TRACE(status);
        auto r = fetch(http, get(stub.url("/s" + std::to_string(status))));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->result, ZVHttpResult::OK);
        // ok() says that the exchange completed, not that the server was pleased: it holds for 404
        // and 500 as well, so callers must look at status themselves.
        EXPECT_TRUE(r->ok());
        EXPECT_EQ(r->status, status);
        EXPECT_EQ(r->body, status == 204 ? "" : "corps " + std::to_string(status));
        // The stub sends "X-Zv-Mark" and the lookup asks in lower case, so header names must be
        // compared without regard to case.
        EXPECT_EQ(r->header("x-zv-mark"), "m" + std::to_string(status));
        EXPECT_EQ(r->error, "");
    }
    // A redirect is an answer of its own: nothing followed it.
    for (const auto& s : stub.seen()) EXPECT_NE(s.path, "/ailleurs");
    EXPECT_EQ(http.active(), 0);
}

TEST(Http, GetSendsTheGivenHeaders) {
    ZVHttpStub stub;
    stub.route("/h", {200, "ok"});
    ZVHttp http;
    ZVHttpRequest r = get(stub.url("/h"));
    r.headers = {"X-Zv-Device: abc123", "Accept: application/json"};
    ASSERT_TRUE(fetch(http, std::move(r)));
    auto seen = stub.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    // The head is searched as raw text because the client may add headers of its own around the
    // given ones.
    EXPECT_NE(seen[0].head.find("X-Zv-Device: abc123"), std::string::npos);
    EXPECT_NE(seen[0].head.find("Accept: application/json"), std::string::npos);
}

TEST(Http, PutSendsTheBytesAndReportsUploadProgress) {
    ZVHttpStub stub;
    stub.route("/depot/f.bin", {201, ""});
    ZVHttp http;
    ZVHttpRequest r = get(stub.url("/depot/f.bin"));
    r.method = ZVHttpMethod::PUT;
    r.body.assign(200000, '\0');
    // Multiplying by 7 and cutting to one byte runs through all 256 values, zero included, so a
    // body treated as text and cut at the first zero byte would fail the comparison.
    for (size_t i = 0; i < r.body.size(); ++i) r.body[i] = static_cast<char>(i * 7);
    // Copied now, because the request is moved into fetch() and its body can't be relied on
    // afterwards.
    std::string sent_body = r.body;
    r.headers = {"Content-Type: application/octet-stream"};
    ZVHttpProgress last;
    r.on_progress = [&](const ZVHttpProgress& p) { last = p; };
    auto got = fetch(http, std::move(r));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 201);
    auto seen = stub.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "PUT");
    EXPECT_NE(seen[0].head.find("Content-Type: application/octet-stream"), std::string::npos);
    EXPECT_EQ(seen[0].body, sent_body);
    // Only the latest report is kept, so this checks that the last one reached the full size and
    // not just that some progress was made.
    EXPECT_EQ(last.sent, 200000);
    EXPECT_EQ(last.send_total, 200000);
}

TEST(Http, PostSendsItsBodyAsIsEvenAnEmptyOne) {
    ZVHttpStub stub;
    stub.route("/ready", {200, "{}"});
    ZVHttp http;
    for (const std::string& body :
         {std::string("{\"playerID\":\"peer-2\"}"), std::string("{}"), std::string()}) {
        ZVHttpRequest r = get(stub.url("/ready"));
        r.method = ZVHttpMethod::POST;
        r.body = body;
        r.headers = {"Content-Type: application/json"};
        auto got = fetch(http, std::move(r));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->status, 200);
        EXPECT_EQ(got->body, "{}");
    }
    auto seen = stub.seen();
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& s : seen) {
        EXPECT_EQ(s.method, "POST");
        EXPECT_NE(s.head.find("Content-Type: application/json"), std::string::npos);
        // With that header a client holds its body back until the server gives an interim answer,
        // which would delay even these tiny requests.
        EXPECT_EQ(s.head.find("Expect:"), std::string::npos) << "no wait for 100 Continue";
    }
    EXPECT_EQ(seen[0].body, "{\"playerID\":\"peer-2\"}");
    EXPECT_EQ(seen[1].body, "{}");
    EXPECT_EQ(seen[2].body, "");
    // An empty POST still has to state its length, so the server knows that no body follows.
    EXPECT_NE(seen[2].head.find("Content-Length: 0"), std::string::npos);
}

TEST(Http, DownloadProgressReachesTheTotal) {
    ZVHttpStub stub;
    stub.route("/gros", {200, std::string(300000, 'z')});
    ZVHttp http;
    ZVHttpRequest r = get(stub.url("/gros"));
    std::vector<ZVHttpProgress> steps;
    r.on_progress = [&](const ZVHttpProgress& p) { steps.push_back(p); };
    auto got = fetch(http, std::move(r));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->body.size(), 300000u);
    // An ASSERT, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().received, 300000);
    EXPECT_EQ(steps.back().receive_total, 300000);
    // Equal neighbours are allowed, since a report may come without new bytes; going backwards is
    // not.
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_GE(steps[i].received, steps[i - 1].received);
}

TEST(Http, FailuresEndWithTheirKind) {
    ZVHttpStub stub;
    // The final flag keeps the stub from answering at all, so only the client's own timeout of
    // 0.15 seconds can end that request.
    stub.route("/muet", {200, "", {}, 0, true});
    stub.route("/gros", {200, std::string(5000, 'z')});
    struct Case {
        const char* what;
        std::string url;
        double timeout;
        int64_t max_body;
        ZVHttpResult result;
    };
    // Each case ends in a different way: silence gives TIMEOUT, a closed port FAILED, and 5000
    // bytes against a limit of 1000 TOO_LARGE. The file address fails for its scheme, whether or
    // not the file exists.
    const Case cases[] = {
        {"no answer in time", stub.url("/muet"), 0.15, 0, ZVHttpResult::TIMEOUT},
        {"nothing listens", "http://127.0.0.1:" + std::to_string(ZVHttpStub::closed_port()) + "/api/ping",
         1.0, 0, ZVHttpResult::FAILED},
        {"body beyond the limit", stub.url("/gros"), 1.0, 1000, ZVHttpResult::TOO_LARGE},
        {"not http", "file:///etc/hostname", 1.0, 0, ZVHttpResult::FAILED},
    };
    ZVHttp http;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVHttpRequest r = get(c.url, c.timeout);
        r.max_body_bytes = c.max_body;
        auto t0 = std::chrono::steady_clock::now();
        auto got = fetch(http, std::move(r));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->result, c.result);
        EXPECT_FALSE(got->ok());
        EXPECT_NE(got->error, "");
        // The bound sits above the longest timeout used, 1 second, and below the two seconds of
        // pump(), so a request that ends late shows up as late and not as missing.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));
    }
    EXPECT_EQ(http.active(), 0);
}

TEST(Http, NothingStartsWithoutAnAddress) {
    ZVHttp http;
    bool called = false;
    ZVHttpRequest r;
    r.on_done = [&](const ZVHttpResponse&) { called = true; };
    // A request with no address is turned down at once with id 0. Its on_done isn't called, then
    // or at the next poll, so callers must check the id instead of waiting for the handler.
    EXPECT_EQ(http.start(std::move(r)), 0);
    http.poll();
    EXPECT_FALSE(called);
    EXPECT_EQ(http.started(), 0);
    EXPECT_EQ(http.active(), 0);
}

TEST(Http, CancelledTransfersNeverComplete) {
    ZVHttpStub stub;
    stub.route("/lent", {200, "tard", {}, 30});
    ZVHttp http;
    int done = 0;
    ZVHttpRequest r = get(stub.url("/lent"));
    r.on_done = [&](const ZVHttpResponse&) { ++done; };
    ZVHttp::Id id = http.start(std::move(r));
    ASSERT_NE(id, 0);
    // One poll gets the transfer going, so the cancel hits a running request and not one still
    // untouched.
    http.poll();
    http.cancel(id);
    EXPECT_EQ(http.active(), 0);
    // The stub answers after 30 ms. Waiting 50 and polling again gives a late answer every chance
    // to reach the handler, which must still not run.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    http.poll();
    EXPECT_EQ(done, 0);
}

// Completions run inside poll(), where a handler may chain the next request
// and cancel another one still running.
TEST(Http, HandlersMayStartAndCancelTransfers) {
    ZVHttpStub stub;
    stub.route("/un", {200, "1"});
    stub.route("/deux", {200, "2"});
    stub.route("/lent", {200, "tard", {}, 150});
    ZVHttp http;
    std::vector<std::string> bodies;
    // Captured by reference and filled in only after the first request has started. That is early
    // enough, because the handler that reads it can't run before pump() polls.
    ZVHttp::Id other = 0;
    ZVHttpRequest first = get(stub.url("/un"));
    first.on_done = [&](const ZVHttpResponse& r) {
        bodies.push_back(r.body);
        // "/lent" takes 150 ms while "/un" answers at once, so the second transfer should still be
        // running when it is cancelled from inside the other's handler.
        http.cancel(other);
        ZVHttpRequest next = get(stub.url("/deux"));
        next.on_done = [&](const ZVHttpResponse& r2) { bodies.push_back(r2.body); };
        EXPECT_NE(http.start(std::move(next)), 0);
    };
    ZVHttpRequest second = get(stub.url("/lent"));
    second.on_done = [&](const ZVHttpResponse&) { bodies.push_back("annulé"); };
    ASSERT_NE(http.start(std::move(first)), 0);
    other = http.start(std::move(second));
    // Waiting for active() to reach 0 as well as for two bodies makes sure that the cancelled
    // transfer is really gone and can't add a third entry after the comparison.
    ASSERT_TRUE(pump(http, [&] { return bodies.size() >= 2 && http.active() == 0; }));
    EXPECT_EQ(bodies, (std::vector<std::string>{"1", "2"}));
}

} // namespace
