/*
 * Builds a list of regions, times one HTTP request to each and keeps the region that sorts first
 * by response time. A resolution runs in stages: the list request, its parsing or the built-in
 * substitute, the parallel probes, then the sort and the handler call. Each stage starts the next
 * from a completion callback, or directly when there is nothing to wait for. The stages share the
 * region list, the ids of running requests and a count of unanswered probes, which is why a new
 * resolution must cancel the old requests first.
 */
#include "net/zv_region.hpp"
#include "net/zv_ports.hpp"
#include "net/zv_protocol.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string_view>

#include "base/zv_json.hpp"
#include "base/zv_log.hpp"

namespace {

struct BuiltIn {
    const char* id;
    const char* name;
    const char* status;
};

// Order matters: the first entry is the default selection. It is also the only one whose empty
// status counts as online, so the others drop out when this table replaces the service's list.
constexpr BuiltIn BUILT_IN[] = {
    {"eu-master", "Europe (Allemagne)", ""},
    {"am-latam", "Amériques (Mexique)", "provisioning"},
    {"ap-asia", "Asie (Tokyo)", "provisioning"},
    {"af-south", "Afrique (Le Cap)", "provisioning"},
};
constexpr int64_t BUILT_IN_WS_PORT = ZVPorts::WEB_TCP;
constexpr const char* BUILT_IN_WS_PATH = "/duel";
constexpr const char* REGIONS_PATH = "/api/regions";
constexpr const char* PING_PATH = "/api/ping";

// The result points into the caller's text, which must outlive it. The cast is needed because
// isspace is undefined for negative char values, such as UTF-8 bytes where char is signed.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The service address with the path appended, "" when none is configured.
std::string service_path(const std::string& base, const char* path) {
    std::string_view b = trim(base);
    while (!b.empty() && b.back() == '/') b.remove_suffix(1);
    if (b.empty()) return {};
    return std::string(b) + path;
}

std::optional<int64_t> port_of(const ZVJson& entry, std::string_view key) {
    const ZVJson* v = zvjson::find(entry, key);
    if (!v || !v->is_number()) return std::nullopt;
    int64_t port = zvjson::integer(entry, key, 0);
    // 0 or 70000 counts as no port, like a missing or non-numeric value.
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

int64_t now_us() {
    using namespace std::chrono;
    // The steady clock ignores wall-clock changes; only differences between two readings mean
    // anything.
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

ZVRegion::ZVRegion(ZVHttp& http) : ZVRegion(http, Settings{}) {}

ZVRegion::ZVRegion(ZVHttp& http, Settings settings) : _http(http), _settings(std::move(settings)) {}

ZVRegion::~ZVRegion() { _cancel_all(); }

// Pending callbacks capture this and a region index, so they must not outlive the object or the
// list they were started for.
void ZVRegion::_cancel_all() {
    for (ZVHttp::Id id : _requests) _http.cancel(id);
    _requests.clear();
    _pending = 0;
}

bool ZVRegion::available() const {
    if (!service_path(_settings.service_url, "").empty()) return true;
    for (const auto* addresses : {&_settings.fallback_hosts, &_settings.fallback_ping_urls}) {
        for (const auto& [id, address] : *addresses) {
            if (!trim(address).empty()) return true;
        }
    }
    return false;
}

std::vector<ZVRegion::Region> ZVRegion::fallback_regions(const Settings& settings) {
    std::vector<Region> out;
    for (const BuiltIn& b : BUILT_IN) {
        Region r;
        r.id = b.id;
        r.name = b.name;
        r.status = b.status;
        auto it = settings.fallback_hosts.find(r.id);
        if (it != settings.fallback_hosts.end()) r.host = std::string(trim(it->second));
        // The dedicated host's port at this compatibility level (27070); the
        // local-network port 27060 would mislead an operator reading it.
        r.udp_port = ZVProtocol::udp_port();
        r.ws_port = BUILT_IN_WS_PORT;
        r.ws_path = BUILT_IN_WS_PATH;
        // Unless a setting says otherwise, the main region is measured against
        // the distribution service itself and the others against their hosts.
        auto ping = settings.fallback_ping_urls.find(r.id);
        // A blank setting counts as absent and falls through to the default address.
        if (ping != settings.fallback_ping_urls.end() && !trim(ping->second).empty()) {
            r.ping_url = std::string(trim(ping->second));
        } else if (r.id == "eu-master") {
            // Stays "" without a service address; _measure() then tries the region's host if it
            // has one.
            r.ping_url = service_path(settings.service_url, PING_PATH);
        } else if (!r.host.empty()) {
            r.ping_url = "https://" + r.host + PING_PATH;
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<ZVRegion::Region> ZVRegion::parse_list(const ZVHttpResponse& response) {
    std::vector<Region> out;
    if (!response.ok() || response.status != 200) return out;
    std::string_view text = trim(response.body);
    if (text.empty() || text.front() != '{') return out;
    std::optional<ZVJson> doc = ZVJsonIO::parse(text);
    if (!doc || !doc->is_object()) return out;
    const ZVJson* list = zvjson::find(*doc, "regions");
    if (!list || !list->is_array()) return out;
    for (const ZVJson& entry : *list) {
        if (!entry.is_object()) continue;
        // A missing status counts as online. Other values, "provisioning" included, are kept here,
        // unlike in the built-in substitute.
        if (zvjson::string(entry, "status", "online") == "offline") continue;
        Region r;
        r.id = zvjson::string(entry, "id", "");
        r.name = zvjson::string(entry, "name", "");
        r.status = zvjson::string(entry, "status", "");
        r.host = zvjson::string(entry, "host", "");
        r.udp_port = port_of(entry, "udp_port");
        r.ws_port = port_of(entry, "ws_port");
        r.ws_path = zvjson::string(entry, "ws_path", "");
        r.ping_url = zvjson::string(entry, "ping_url", "");
        r.ping_ms = UNMEASURED_MS;
        out.push_back(std::move(r));
    }
    return out;
}

void ZVRegion::resolve_best_region() {
    _cancel_all();
    _regions.clear();
    _resolving = true;
    if (!available()) {
        ZVLog::warn("Choix de la région indisponible : aucune adresse de service configurée");
        _on_list(ZVHttpResponse{});
        return;
    }
    ZVHttpRequest request;
    request.url = service_path(_settings.service_url, REGIONS_PATH);
    request.timeout_sec = _settings.list_timeout_sec;
    request.ca_file = _settings.ca_file;
    request.on_done = [this](const ZVHttpResponse& response) {
        // The list request is over; its id must go before _on_list() stores those of the probes.
        _requests.clear();
        _on_list(response);
    };
    ZVHttp::Id id = _http.start(std::move(request));
    if (id == 0) {
        _on_list(ZVHttpResponse{});
        return;
    }
    _requests.push_back(id);
}

void ZVRegion::_on_list(const ZVHttpResponse& response) {
    _regions = parse_list(response);
    if (_regions.empty()) {
        if (!service_path(_settings.service_url, "").empty()) {
            // A 200 answer with an unusable body also lands here and is logged as "statut 200".
            std::string why = response.ok() ? "statut " + std::to_string(response.status) : response.error;
            ZVLog::warnf("Liste des régions indisponible (%s) : régions intégrées", why);
        }
        for (Region& r : fallback_regions(_settings)) {
            if (r.effective_status() == "online") _regions.push_back(std::move(r));
        }
    }
    _measure();
}

void ZVRegion::_measure() {
    _pending = 0;
    for (size_t i = 0; i < _regions.size(); ++i) {
        Region& r = _regions[i];
        r.ping_ms = UNMEASURED_MS;
        std::string url = r.ping_url;
        if (url.empty() && !r.host.empty()) url = "https://" + r.host + PING_PATH;
        if (url.empty()) continue;
        ZVHttpRequest request;
        request.url = std::move(url);
        request.timeout_sec = _settings.ping_timeout_sec;
        request.ca_file = _settings.ca_file;
        int64_t started_us = now_us();
        // Capturing the index works because the list is not reordered until _finish(), after the
        // last probe has reported.
        request.on_done = [this, i, started_us](const ZVHttpResponse& response) {
            int64_t s = response.status;
            // Only the delay matters, so a redirect counts as an answer: 45300 µs becomes 45.3 ms.
            // Any other outcome gives UNMEASURED_MS.
            bool answered = response.ok() && (s == 200 || s == 204 || s == 302);
            _measured(i, answered ? static_cast<double>(now_us() - started_us) / 1000.0 : UNMEASURED_MS);
        };
        ZVHttp::Id id = _http.start(std::move(request));
        // A request that did not start is not counted; waiting for it would keep the resolution
        // from ending.
        if (id == 0) continue;
        _requests.push_back(id);
        ++_pending;
    }
    // With no probe running, no callback will come to end the resolution.
    if (_pending == 0) _finish();
}

void ZVRegion::_measured(size_t index, double ping_ms) {
    if (index < _regions.size()) _regions[index].ping_ms = ping_ms;
    // The last probe to report ends the resolution; the test for zero keeps the unsigned count
    // from wrapping.
    if (_pending > 0 && --_pending == 0) _finish();
}

void ZVRegion::_finish() {
    _requests.clear();
    // Cleared before the handler runs, so that it sees the resolution as ended and can start
    // another.
    _resolving = false;
    // Equal times keep their list order, so when no probe succeeds the first listed region wins.
    std::stable_sort(_regions.begin(), _regions.end(),
                     [](const Region& a, const Region& b) { return a.ping_ms < b.ping_ms; });
    _selected = _regions.empty() ? fallback_regions(_settings).front() : _regions.front();
    if (!on_regions_resolved) return;
    // Copies: the handler may start another resolution.
    Region best = *_selected;
    std::vector<Region> all = _regions;
    on_regions_resolved(best, all);
}

ZVRegion::Region ZVRegion::get_selected_region() const {
    // A running resolution leaves the previous choice in place until _finish() replaces it.
    if (_selected) return *_selected;
    return fallback_regions(_settings).front();
}
