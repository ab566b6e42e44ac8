// The HTTP client in a web page: the browser's own requests through
// emscripten's fetch.h, with the native client's interface (zv_http.hpp). The
// requests' events arrive between frames, while the page has the hand; poll()
// hands over what they brought and calls the callbacks, on the main thread.
//
// What a page cannot do as libcurl does: it always follows redirects (the
// browser does), it reads a body whole before its size is checked against
// max_body_bytes (the answer is then TOO_LARGE), and it reports no upload
// progress before the end. A request the browser refuses outright (another
// origin without CORS, a bad address) fails as an unreachable server does.
//
// A fetch still in flight is never closed (this emscripten would write into
// its freed record when the answer comes): a cancelled transfer, or one its
// client outlives, keeps its record until then and frees itself.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/zv_clock.hpp"
#include "net/zv_http.hpp"

namespace {
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The status emscripten gives a fetch closed in flight.
constexpr unsigned short ABORTED = 0xFFFF;
} // namespace

std::string ZVHttpResponse::header(std::string_view name) const {
    for (auto it = headers.rbegin(); it != headers.rend(); ++it)
        if (same_name(it->first, name)) return it->second;
    return {};
}

struct ZVHttp::Multi {};

struct ZVHttp::Transfer {
    bool heard = true; // false once cancelled or its client is gone: it ends unheard and frees itself
    bool done = false;
    bool closing = false;
    Id id = 0;
    ZVHttpRequest request;
    ZVHttpResponse response;
    ZVHttpProgress progress;
    ZVHttpProgress reported;
    double started = 0.0;
    emscripten_fetch_t* fetch = nullptr;
    std::vector<std::string> header_text; // name, value, name, value...
    std::vector<const char*> header_list; // the same, then nullptr

    static Transfer* of(emscripten_fetch_t* f) { return static_cast<Transfer*>(f->userData); }

    static void on_success(emscripten_fetch_t* f) { of(f)->finish(f, true); }
    static void on_error(emscripten_fetch_t* f) { of(f)->finish(f, false); }
    static void on_progress(emscripten_fetch_t* f) {
        Transfer& t = *of(f);
        t.progress.received = static_cast<int64_t>(f->dataOffset + f->numBytes);
        t.progress.receive_total = static_cast<int64_t>(f->totalBytes);
    }

    void finish(emscripten_fetch_t* f, bool success) {
        if (closing) return; // the close below reports an abort of its own
        response.elapsed_sec = ZVClock::now() - started;
        const unsigned short status = f->status;
        if (success || (status > 0 && status != ABORTED)) {
            // An answer arrived, whatever its status.
            response.result = ZVHttpResult::OK;
            response.status = status;
            const uint64_t size = f->numBytes;
            if (request.max_body_bytes > 0 && size > static_cast<uint64_t>(request.max_body_bytes)) {
                response.result = ZVHttpResult::TOO_LARGE;
                response.error = "réponse trop grande";
            } else if (f->data) {
                response.body.assign(f->data, static_cast<size_t>(size));
            }
            read_headers(f);
            progress.received = progress.receive_total = static_cast<int64_t>(size);
        } else {
            const bool late = request.timeout_sec > 0 && response.elapsed_sec >= request.timeout_sec * 0.95;
            response.result = late ? ZVHttpResult::TIMEOUT : ZVHttpResult::FAILED;
            response.error = late ? "délai dépassé" : "pas de réponse";
        }
        progress.sent = progress.send_total = static_cast<int64_t>(request.body.size());
        closing = true;
        emscripten_fetch_close(f);
        fetch = nullptr;
        done = true;
        if (!heard) delete this;
    }

    void read_headers(emscripten_fetch_t* f) {
        const size_t length = emscripten_fetch_get_response_headers_length(f);
        if (length == 0) return;
        std::string all(length + 1, '\0');
        emscripten_fetch_get_response_headers(f, all.data(), all.size());
        std::string_view rest(all.c_str());
        while (!rest.empty()) {
            const size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            const size_t colon = line.find(':');
            if (colon == std::string_view::npos) continue;
            response.headers.emplace_back(std::string(trim(line.substr(0, colon))),
                                          std::string(trim(line.substr(colon + 1))));
        }
    }
};

ZVHttp::ZVHttp() : _multi(std::make_unique<Multi>()) {}

ZVHttp::~ZVHttp() {
    for (auto& [id, t] : _transfers) {
        if (t->done) continue;
        t->heard = false;
        t.release(); // freed by its own end
    }
    _transfers.clear();
}

ZVHttp::Id ZVHttp::start(ZVHttpRequest request) {
    if (request.url.empty()) return 0;
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->id = _next_id;
    const ZVHttpRequest& r = t->request;
    for (const std::string& h : r.headers) {
        const size_t colon = h.find(':');
        if (colon == std::string::npos) continue;
        t->header_text.emplace_back(trim(std::string_view(h).substr(0, colon)));
        t->header_text.emplace_back(trim(std::string_view(h).substr(colon + 1)));
    }
    for (const std::string& h : t->header_text) t->header_list.push_back(h.c_str());
    t->header_list.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, r.method == ZVHttpMethod::PUT ? "PUT" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.userData = t.get();
    attr.onsuccess = &Transfer::on_success;
    attr.onerror = &Transfer::on_error;
    attr.onprogress = &Transfer::on_progress;
    attr.timeoutMSecs = r.timeout_sec > 0 ? static_cast<unsigned long>(r.timeout_sec * 1000.0) : 0;
    attr.requestHeaders = t->header_list.data();
    if (r.method == ZVHttpMethod::PUT) {
        attr.requestData = r.body.data();
        attr.requestDataSize = r.body.size();
    }
    t->started = ZVClock::now();
    t->fetch = emscripten_fetch(&attr, r.url.c_str());
    if (!t->fetch) return 0;
    ++_next_id;
    ++_started;
    const Id id = t->id;
    _transfers.emplace(id, std::move(t));
    return id;
}

void ZVHttp::poll() {
    if (_transfers.empty()) return;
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
        const bool moved = p.received != q.received || p.receive_total != q.receive_total ||
                           p.sent != q.sent || p.send_total != q.send_total;
        if (!moved) continue;
        t.reported = p;
        if (t.request.on_progress) {
            ZVHttpRequest::Progress cb = t.request.on_progress;
            cb(t.reported);
        }
    }
    for (Id id : ids) {
        auto it = _transfers.find(id);
        if (it == _transfers.end() || !it->second->done) continue;
        std::unique_ptr<Transfer> t = std::move(it->second);
        _transfers.erase(it);
        if (t->request.on_done) t->request.on_done(t->response);
    }
}

void ZVHttp::cancel(Id id) {
    auto it = _transfers.find(id);
    if (it == _transfers.end()) return;
    if (!it->second->done) {
        it->second->heard = false;
        it->second.release(); // freed by its own end
    }
    _transfers.erase(it);
}

int64_t ZVHttp::active() const { return static_cast<int64_t>(_transfers.size()); }
