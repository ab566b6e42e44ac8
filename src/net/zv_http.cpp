/*
 * Runs HTTP transfers side by side on one thread by wrapping libcurl's multi interface. start()
 * configures an easy handle whose callbacks point back at a heap-allocated transfer record and
 * files it under an id; poll() lets libcurl move data, marks finished transfers, then reports
 * progress and completion from that record. Nothing advances between polls. A transfer leaves the
 * multi handle before its easy handle is freed, and the multi handle goes last.
 */
#include "net/zv_http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The environment's exclusions plus the loopback names: a test stub or a local
// host must never be reached through a proxy.
const std::string& no_proxy_list() {
    static const std::string list = [] {
        std::string out;
        for (const char* name : {"no_proxy", "NO_PROXY"}) {
            const char* v = std::getenv(name);
            if (v && *v) {
                out = v;
                break;
            }
        }
        // A lone "*" already bypasses the proxy for every host; with names appended it would lose
        // that meaning.
        if (out == "*") return out;
        if (!out.empty()) out += ",";
        out += "localhost,127.0.0.1,::1";
        return out;
    }();
    return list;
}

// Zero means no limit to libcurl, so a tiny positive timeout is raised to 1 ms: 0.0004 s gives
// 0.4, truncated to 0, then 1. Written as !(seconds > 0.0), the test also turns NaN into no limit.
long timeout_ms(double seconds) {
    if (!(seconds > 0.0)) return 0;
    double ms = seconds * 1000.0;
    if (ms >= static_cast<double>(LONG_MAX)) return LONG_MAX;
    return std::max(1L, static_cast<long>(ms));
}

} // namespace

std::string ZVHttpResponse::header(std::string_view name) const {
    for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
        if (same_name(it->first, name)) return it->second;
    }
    return {};
}

struct ZVHttp::Multi {
    CURLM* handle = nullptr;
    Multi() : handle(curl_multi_init()) {}
    ~Multi() {
        if (handle) curl_multi_cleanup(handle);
    }
};

struct ZVHttp::Transfer {
    Id id = 0;
    CURL* easy = nullptr;
    curl_slist* header_list = nullptr;
    ZVHttpRequest request;
    ZVHttpResponse response;
    size_t sent = 0;
    bool too_large = false;
    bool done = false;
    ZVHttpProgress progress;
    ZVHttpProgress reported;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (header_list) curl_slist_free_all(header_list);
    }

    // A returned count that differs from n makes libcurl abort with CURLE_WRITE_ERROR, hence 1
    // when n is 0. The check comes before the append, so the stored body stays within the limit:
    // with limit 10 and 8 bytes held, a 3-byte chunk is refused whole.
    static size_t on_body(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        size_t n = size * count;
        int64_t limit = t->request.max_body_bytes;
        if (limit > 0 && static_cast<int64_t>(t->response.body.size() + n) > limit) {
            t->too_large = true;
            return n == 0 ? 1 : 0;
        }
        t->response.body.append(data, n);
        return n;
    }

    static size_t on_header(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        size_t n = size * count;
        std::string_view line(data, n);
        // A new status line (after an interim answer or a redirect) starts a new set.
        if (line.rfind("HTTP/", 0) == 0) {
            t->response.headers.clear();
            return n;
        }
        // Lines arrive with their CRLF, which trim() removes: "ETag: abc\r\n" is stored as ETag
        // and abc. Splitting at the first colon keeps later ones in the value, and the blank
        // closing line has none.
        size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            t->response.headers.emplace_back(std::string(trim(line.substr(0, colon))),
                                             std::string(trim(line.substr(colon + 1))));
        }
        return n;
    }

    static size_t on_upload(char* buffer, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const std::string& body = t->request.body;
        // With a 100000-byte body and a 65536-byte buffer the calls return 65536, 34464, then 0,
        // which tells libcurl the body has ended.
        size_t n = std::min(size * count, body.size() - t->sent);
        std::memcpy(buffer, body.data() + t->sent, n);
        t->sent += n;
        return n;
    }

    static int on_progress(void* self, curl_off_t down_total, curl_off_t down, curl_off_t up_total,
                           curl_off_t up) {
        auto* t = static_cast<Transfer*>(self);
        t->progress = {static_cast<int64_t>(down), static_cast<int64_t>(down_total), static_cast<int64_t>(up),
                       static_cast<int64_t>(up_total)};
        return 0;
    }

    // Status and time are filled in before the outcome is judged, so a failed transfer keeps the
    // status of an answer that had begun: a 200 cut off by the size limit gives TOO_LARGE with
    // status 200.
    void finish(CURLcode code) {
        done = true;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = status;
        curl_off_t total_us = 0;
        if (curl_easy_getinfo(easy, CURLINFO_TOTAL_TIME_T, &total_us) == CURLE_OK)
            response.elapsed_sec = static_cast<double>(total_us) / 1e6;
        if (code == CURLE_OK) {
            response.result = ZVHttpResult::OK;
            return;
        }
        if (code == CURLE_OPERATION_TIMEDOUT) {
            response.result = ZVHttpResult::TIMEOUT;
        } else if (code == CURLE_WRITE_ERROR && too_large) {
            response.result = ZVHttpResult::TOO_LARGE;
        } else {
            response.result = ZVHttpResult::FAILED;
        }
        response.error = error[0] ? std::string(error) : std::string(curl_easy_strerror(code));
    }
};

ZVHttp::ZVHttp() {
    global_init();
    _multi = std::make_unique<Multi>();
}

ZVHttp::~ZVHttp() {
    for (auto& [id, t] : _transfers) {
        if (_multi->handle && t->easy) curl_multi_remove_handle(_multi->handle, t->easy);
    }
    _transfers.clear();
}

ZVHttp::Id ZVHttp::start(ZVHttpRequest request) {
    if (request.url.empty() || !_multi->handle) return 0;
    // The callbacks and the error buffer below keep raw pointers into this object, so it lives on
    // the heap: moving the unique_ptr into the map leaves its address unchanged.
    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    if (!t->easy) return 0;
    t->request = std::move(request);
    t->id = _next_id;
    CURL* e = t->easy;
    const ZVHttpRequest& r = t->request;

    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    const char* protocols = r.https_only ? "https" : "http,https";
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, r.follow_redirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::clamp<int64_t>(r.max_redirects, 0, 50)));
    if (!r.ca_file.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, r.ca_file.c_str());
    curl_easy_setopt(e, CURLOPT_NOPROXY, no_proxy_list().c_str());
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeout_ms(r.timeout_sec));
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::on_progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);

    for (const std::string& h : r.headers) t->header_list = curl_slist_append(t->header_list, h.c_str());
    if (r.method == ZVHttpMethod::PUT) {
        curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(e, CURLOPT_READFUNCTION, &Transfer::on_upload);
        curl_easy_setopt(e, CURLOPT_READDATA, t.get());
        curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        // Without this libcurl waits up to a second for "100 Continue" on large bodies.
        t->header_list = curl_slist_append(t->header_list, "Expect:");
    } else if (r.method == ZVHttpMethod::POST) {
        // The size goes first because COPYPOSTFIELDS copies at once and would otherwise stop at
        // the first zero byte of the body.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, r.body.c_str());
        t->header_list = curl_slist_append(t->header_list, "Expect:");
    }
    if (t->header_list) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->header_list);

    if (curl_multi_add_handle(_multi->handle, e) != CURLM_OK) return 0;
    ++_next_id;
    ++_started;
    Id id = t->id;
    _transfers.emplace(id, std::move(t));
    return id;
}

void ZVHttp::poll() {
    if (_transfers.empty()) return;
    int running = 0;
    curl_multi_perform(_multi->handle, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(_multi->handle, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        for (auto& [id, t] : _transfers) {
            if (t->easy != msg->easy_handle) continue;
            // The result is read out first: msg is no longer valid once its handle is removed from
            // the multi handle.
            CURLcode code = msg->data.result;
            t->finish(code);
            curl_multi_remove_handle(_multi->handle, t->easy);
            break;
        }
    }

    // Callbacks may start or cancel transfers: walk a copy of the ids and look
    // each one up again before calling it.
    std::vector<Id> ids;
    ids.reserve(_transfers.size());
    for (auto& [id, t] : _transfers) ids.push_back(id);
    for (Id id : ids) {
        auto it = _transfers.find(id);
        if (it == _transfers.end()) continue;
        Transfer& t = *it->second;
        const ZVHttpProgress& p = t.progress;
        const ZVHttpProgress& q = t.reported;
        // Compares with the last reported counts, so an idle transfer stays silent and several
        // libcurl updates in one poll yield a single callback with the newest.
        bool moved = p.received != q.received || p.receive_total != q.receive_total || p.sent != q.sent ||
                     p.send_total != q.send_total;
        if (!moved) continue;
        t.reported = p;
        if (t.request.on_progress) {
            ZVHttpRequest::Progress cb = t.request.on_progress;
            cb(t.reported);
        }
    }
    // Completion comes after the progress calls, so a transfer that ended in this poll reports its
    // last counts first. Ids started inside a callback are not in this copy and wait for the next
    // poll.
    for (Id id : ids) {
        auto it = _transfers.find(id);
        if (it == _transfers.end() || !it->second->done) continue;
        // Taken out of the map before the callback, so active() no longer counts it and a cancel()
        // of its own id does nothing, while t keeps the response alive during the call.
        std::unique_ptr<Transfer> t = std::move(it->second);
        _transfers.erase(it);
        if (t->request.on_done) t->request.on_done(t->response);
    }
}

void ZVHttp::cancel(Id id) {
    auto it = _transfers.find(id);
    if (it == _transfers.end()) return;
    // A finished transfer was already detached in poll() but may still await its callback;
    // cancelling it then only discards the record.
    if (!it->second->done) curl_multi_remove_handle(_multi->handle, it->second->easy);
    _transfers.erase(it);
}

int64_t ZVHttp::active() const { return static_cast<int64_t>(_transfers.size()); }
