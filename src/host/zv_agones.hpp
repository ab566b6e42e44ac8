#pragma once
// The fleet lifecycle ("--agones"): the host speaks to the Agones SDK
// sidecar's local REST interface, at http://127.0.0.1:$AGONES_SDK_HTTP_PORT
// (9358 when unset), through the polled HTTP client, from the loop, one call
// at a time and never waiting:
//   POST /ready {}                        once the ports are open (retried
//                                         every second until the sidecar answers 2xx)
//   POST /health {}                       every HEALTH_EVERY_TICKS
//   PUT  /alpha/player/capacity {"count":64}        then, per connected peer,
//   POST /alpha/player/connect {"playerID":"peer-N"} and
//   POST /alpha/player/disconnect {"playerID":"peer-N"} when it leaves
//   POST /shutdown {}                     once the loop has ended (after a drain)
// Player tracking is an alpha feature of the SDK: a sidecar without it (404 or
// 501, or a capacity it will not set) turns it off for the process, with one
// log line, and the lifecycle goes on without it. A peer the sidecar will not
// take (beyond its capacity) is not offered again while it stays.
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "host/zv_metrics_endpoint.hpp"
#include "host/zv_server_loop.hpp"
#include "net/zv_http.hpp"

class ZVAgones final : public ZVLoopCompanion {
public:
    static constexpr int64_t DEFAULT_SDK_PORT = 9358;
    static constexpr int64_t HEALTH_EVERY_TICKS = 2 * 60;
    static constexpr int64_t RETRY_TICKS = 60;
    static constexpr int64_t PLAYER_CAPACITY = 64;
    static constexpr double REQUEST_TIMEOUT_SEC = 2.0;
    // How long the end of the process waits for the Shutdown call.
    static constexpr int64_t SHUTDOWN_WAIT_NS = 3'000'000'000;

    // peers: the connected peers reported as players. base_url: the sidecar,
    // from the environment unless given.
    explicit ZVAgones(const ZVMeteredEndpoint& peers, std::string base_url = sdk_url_from_env());

    // http://127.0.0.1:$AGONES_SDK_HTTP_PORT, the port 9358 when unset or unreadable.
    static std::string sdk_url_from_env();

    // Turns the agent on when the options say "--agones" (or enable() did).
    void started(ZVServerLoop& loop, const ZVServerOptions& options) override;
    void ticked(int64_t took_ns) override;
    // Asks for Shutdown and waits for its answer, at most SHUTDOWN_WAIT_NS.
    void stopped() override;

    void enable() { _enabled = true; }
    bool enabled() const { return _enabled; }
    bool ready() const { return _ready; }
    bool tracking_players() const { return _players_on; }
    const std::set<ZVPeerId>& reported() const { return _reported; }
    static std::string player_id(ZVPeerId peer);

private:
    // What the answer to the call in flight changes.
    using Then = std::function<void(const ZVHttpResponse&)>;

    void _call(ZVHttpMethod method, const std::string& path, std::string body, Then then);
    void _next();
    void _players_refused(const ZVHttpResponse& response);

    const ZVMeteredEndpoint& _peers;
    std::string _base_url;
    ZVHttp _http;
    bool _enabled = false;
    ZVHttp::Id _in_flight = 0;
    bool _busy = false;
    bool _ready = false;
    bool _capacity_set = false;
    bool _players_on = true;
    int64_t _tick = 0;
    int64_t _ready_at = 0;
    int64_t _health_at = 0;
    int64_t _players_at = 0;
    std::set<ZVPeerId> _reported;
    std::set<ZVPeerId> _unreported;
};
