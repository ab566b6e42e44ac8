#pragma once
// A small asynchronous HTTP client over libcurl's multi interface. poll() is
// called once per frame by the thread that owns the client; it never waits,
// and completion and progress callbacks run inside it, on that thread. One
// client belongs to one thread (a worker thread makes its own).
//
// Redirects are not followed unless asked (a 302 is an answer of its own), only
// http and https are spoken (https alone when asked), and loopback addresses never go through a proxy.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class ZVHttpMethod : int32_t { GET = 0, PUT = 1, POST = 2 };

enum class ZVHttpResult : int32_t {
    OK = 0,        // an answer arrived, whatever its status
    TIMEOUT = 1,   // no complete answer within the timeout
    FAILED = 2,    // no answer: refused, unreachable, bad address, broken transfer
    TOO_LARGE = 3, // the body grew beyond max_body_bytes
};

struct ZVHttpProgress {
    int64_t received = 0;
    int64_t receive_total = 0; // 0 while unknown
    int64_t sent = 0;
    int64_t send_total = 0;
};

struct ZVHttpResponse {
    ZVHttpResult result = ZVHttpResult::FAILED;
    int64_t status = 0; // 0 without an answer
    std::string body;
    // Response headers in arrival order, names as sent.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string error; // why it failed, empty on OK
    double elapsed_sec = 0.0;

    bool ok() const { return result == ZVHttpResult::OK; }
    // The value of the last header of that name (case-insensitive), "" when absent.
    std::string header(std::string_view name) const;
};

struct ZVHttpRequest {
    using Done = std::function<void(const ZVHttpResponse&)>;
    using Progress = std::function<void(const ZVHttpProgress&)>;

    ZVHttpMethod method = ZVHttpMethod::GET;
    std::string url;
    std::vector<std::string> headers; // "Name: value"
    std::string body;                 // sent by PUT and POST
    double timeout_sec = 10.0;        // whole transfer; 0 or less: none
    int64_t max_body_bytes = 0;       // 0: no limit
    bool follow_redirects = false;
    // Redirects followed at most (with follow_redirects).
    int64_t max_redirects = 5;
    // Only https:// is spoken, for the address and every redirect.
    bool https_only = false;
    // PEM file of the authorities to trust instead of the system's ("": the system's).
    std::string ca_file;
    Done on_done;
    // Called from poll() when the counts changed since the last call.
    Progress on_progress;
};

class ZVHttp {
public:
    using Id = int64_t;

    ZVHttp();
    // Abandons every transfer still running; their callbacks are not called.
    ~ZVHttp();
    ZVHttp(const ZVHttp&) = delete;
    ZVHttp& operator=(const ZVHttp&) = delete;

    // Starts a transfer. 0 when it cannot start (empty address, library
    // failure); no callback is called then.
    Id start(ZVHttpRequest request);
    // Drives every transfer without waiting, then calls the callbacks of what
    // progressed or ended. Callbacks may start and cancel transfers, but must
    // not destroy the client.
    void poll();
    // Abandons a transfer; its completion callback is not called.
    void cancel(Id id);

    // Transfers started and not yet completed or cancelled.
    int64_t active() const;
    // Transfers ever started (tests check that nothing went out).
    int64_t started() const { return _started; }

private:
    struct Transfer;
    struct Multi;

    std::unique_ptr<Multi> _multi;
    std::map<Id, std::unique_ptr<Transfer>> _transfers;
    Id _next_id = 1;
    int64_t _started = 0;
};
