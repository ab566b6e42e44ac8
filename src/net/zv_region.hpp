#pragma once
// Choosing the online region at start-up: the region list comes from the
// distribution web service (a built-in list when it does not answer), every
// region's response time is measured over HTTP at once, and the fastest is
// selected. Requests go through the caller's ZVHttp, whose poll() delivers
// their completions; it must outlive the resolver.
//
// Addresses are settings, empty by default: with no service address and no
// host, no request is made, available() is false and the first built-in
// region (without a host) is selected at once.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/zv_http.hpp"

class ZVRegion {
public:
    static constexpr double DEFAULT_TIMEOUT_SEC = 3.0;
    static constexpr double PING_TIMEOUT_SEC = 2.0;
    static constexpr double UNMEASURED_MS = 999.0;

    struct Region {
        std::string id;
        std::string name;
        std::string status; // "" when absent, which counts as "online"
        std::string host;   // the region's game host, "" when unknown
        std::optional<int64_t> udp_port;
        std::optional<int64_t> ws_port;
        std::string ws_path;
        std::string ping_url; // "" when absent
        double ping_ms = UNMEASURED_MS;

        std::string effective_status() const { return status.empty() ? "online" : status; }
    };

    struct Settings {
        // Base address of the distribution web service, e.g. "https://dist.example.org".
        std::string service_url;
        // PEM file of the authorities to trust for the service and the
        // probes ("": the system's).
        std::string ca_file;
        // Game host of each built-in region, by id.
        std::map<std::string, std::string> fallback_hosts;
        // Measurement address of a built-in region, by id, instead of the
        // service's "/api/ping" (main region) or its host's (the others).
        std::map<std::string, std::string> fallback_ping_urls;
        double list_timeout_sec = DEFAULT_TIMEOUT_SEC;
        double ping_timeout_sec = PING_TIMEOUT_SEC;
    };

    using Resolved = std::function<void(const Region& best, const std::vector<Region>& regions)>;

    explicit ZVRegion(ZVHttp& http);
    ZVRegion(ZVHttp& http, Settings settings);
    // Abandons the requests still running.
    ~ZVRegion();
    ZVRegion(const ZVRegion&) = delete;
    ZVRegion& operator=(const ZVRegion&) = delete;

    // Raised when a resolution ends, with the selected region and every region
    // sorted by ping_ms.
    Resolved on_regions_resolved;

    // Starts a resolution, abandoning one still running. Without any address
    // configured it ends before returning.
    void resolve_best_region();
    // The region selected by the last resolution, else the first built-in one.
    Region get_selected_region() const;
    bool is_resolving() const { return _resolving; }
    // False when no address at all is configured.
    bool available() const;
    // The regions of the last resolution, sorted by ping_ms once it ended.
    const std::vector<Region>& regions() const { return _regions; }

    // The built-in regions, in order, with the hosts and ping addresses of the settings.
    static std::vector<Region> fallback_regions(const Settings& settings);
    // The regions an answer of the service lists: empty unless the request
    // succeeded with status 200 and the trimmed body is a JSON object with a
    // regions list; entries whose status is "offline" are left out.
    static std::vector<Region> parse_list(const ZVHttpResponse& response);

private:
    void _on_list(const ZVHttpResponse& response);
    void _measure();
    void _measured(size_t index, double ping_ms);
    void _finish();
    void _cancel_all();

    ZVHttp& _http;
    Settings _settings;
    bool _resolving = false;
    std::vector<Region> _regions;
    std::optional<Region> _selected;
    std::vector<ZVHttp::Id> _requests;
    size_t _pending = 0;
};
