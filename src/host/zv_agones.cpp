/*
 * Drives the sidecar's lifecycle calls from the server loop's own ticks. Each tick polls the HTTP
 * client, whose callbacks record the answers in the flags and peer sets; _next() then reads those
 * and picks at most one new call. _busy keeps a second call from starting, and the delays between
 * calls are counted in ticks, not wall time. Once the loop has ended, stopped() does its own
 * polling against a clock deadline.
 */
#include "host/zv_agones.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/zv_format.hpp"
#include "base/zv_log.hpp"
#include "net/zv_command_line.hpp"

namespace {
bool answered_ok(const ZVHttpResponse& r) { return r.ok() && r.status >= 200 && r.status < 300; }
// What the sidecar's gateway answers for a service it does not have: the
// feature gate is off.
bool feature_missing(const ZVHttpResponse& r) { return r.ok() && (r.status == 404 || r.status == 501); }
} // namespace

ZVAgones::ZVAgones(const ZVMeteredEndpoint& peers, std::string base_url)
    : _peers(peers), _base_url(std::move(base_url)) {}

std::string ZVAgones::sdk_url_from_env() {
    int64_t port = DEFAULT_SDK_PORT;
    if (const char* text = std::getenv("AGONES_SDK_HTTP_PORT")) {
        const std::optional<int64_t> n = ZVCommandLine::integer(text);
        // A value that is not an integer, or lies outside 1 to 65535, such as 0 or 70000, leaves
        // the default port in place.
        if (n && *n > 0 && *n <= 65535) port = *n;
    }
    return ZVFormat::sprintf("http://127.0.0.1:%d", port);
}

std::string ZVAgones::player_id(ZVPeerId peer) { return ZVFormat::sprintf("peer-%d", peer); }

void ZVAgones::started(ZVServerLoop&, const ZVServerOptions& options) {
    // Only ever sets the flag, so an earlier enable() holds even without the option.
    if (options.agones) _enabled = true;
    if (_enabled) _next();
}

void ZVAgones::ticked(int64_t) {
    if (!_enabled) return;
    ++_tick;
    // Polled before _next(), so an answer that arrives now clears _busy and lets the following
    // call leave in the same tick.
    _http.poll();
    _next();
}

void ZVAgones::_call(ZVHttpMethod method, const std::string& path, std::string body, Then then) {
    ZVHttpRequest request;
    request.method = method;
    request.url = _base_url + path;
    request.headers = {"Content-Type: application/json"};
    request.body = std::move(body);
    request.timeout_sec = REQUEST_TIMEOUT_SEC;
    request.max_body_bytes = 64 * 1024;
    request.on_done = [this, then = std::move(then)](const ZVHttpResponse& response) {
        _busy = false;
        then(response);
    };
    _in_flight = _http.start(std::move(request));
    _busy = _in_flight != 0;
}

void ZVAgones::_players_refused(const ZVHttpResponse& response) {
    _players_on = false;
    ZVLog::warnf("Agones : suivi des joueurs refusé par le sidecar (statut %d), poursuite sans lui",
                 response.status);
}

// One call at a time: Ready first, then Health whenever it is due, then the
// player capacity once, then the player list one change at a time.
void ZVAgones::_next() {
    if (_busy) return;
    if (!_ready) {
        if (_tick < _ready_at) return;
        _call(ZVHttpMethod::POST, "/ready", "{}", [this](const ZVHttpResponse& r) {
            if (answered_ok(r)) {
                _ready = true;
                _health_at = _tick + HEALTH_EVERY_TICKS;
            } else {
                // With RETRY_TICKS at 60, a failure seen at tick 10 puts the next try at tick 70.
                _ready_at = _tick + RETRY_TICKS;
            }
        });
        return;
    }
    if (_tick >= _health_at) {
        // Moved on before the answer is known: a failed beat is not repeated early, the next one
        // simply falls due 120 ticks later.
        _health_at = _tick + HEALTH_EVERY_TICKS;
        _call(ZVHttpMethod::POST, "/health", "{}", [](const ZVHttpResponse&) {});
        return;
    }
    if (!_players_on || _tick < _players_at) return;
    auto later = [this] { _players_at = _tick + RETRY_TICKS; };
    if (!_capacity_set) {
        _call(ZVHttpMethod::PUT, "/alpha/player/capacity",
              ZVFormat::sprintf("{\"count\":%d}", PLAYER_CAPACITY), [this, later](const ZVHttpResponse& r) {
                  // An HTTP answer outside 2xx ends player tracking, while a call with no answer
                  // at all is tried again after RETRY_TICKS.
                  if (answered_ok(r))
                      _capacity_set = true;
                  else if (r.ok())
                      _players_refused(r);
                  else
                      later();
              });
        return;
    }
    const std::set<ZVPeerId>& now = _peers.peers();
    // The loop is left right after one call, so erasing from _reported in the callback cannot
    // upset the iteration.
    for (ZVPeerId gone : _reported) {
        if (now.contains(gone)) continue;
        _call(ZVHttpMethod::POST, "/alpha/player/disconnect",
              ZVFormat::sprintf("{\"playerID\":\"%s\"}", player_id(gone)),
              [this, gone, later](const ZVHttpResponse& r) {
                  // A player the sidecar no longer knows is gone all the same.
                  if (answered_ok(r) || (r.ok() && !feature_missing(r)))
                      _reported.erase(gone);
                  else if (r.ok())
                      _players_refused(r);
                  else
                      later();
              });
        return;
    }
    // Peers the sidecar would not take (at capacity) are not offered again
    // while they stay.
    std::erase_if(_unreported, [&](ZVPeerId peer) { return !now.contains(peer); });
    for (ZVPeerId fresh : now) {
        if (_reported.contains(fresh) || _unreported.contains(fresh)) continue;
        _call(ZVHttpMethod::POST, "/alpha/player/connect",
              ZVFormat::sprintf("{\"playerID\":\"%s\"}", player_id(fresh)),
              [this, fresh, later](const ZVHttpResponse& r) {
                  // _reported holds what the sidecar accepted, not who is connected. A call
                  // without an answer leaves the peer in neither set, so it is offered again
                  // later.
                  if (answered_ok(r))
                      _reported.insert(fresh);
                  else if (feature_missing(r))
                      _players_refused(r);
                  else if (r.ok())
                      _unreported.insert(fresh);
                  else
                      later();
              });
        return;
    }
}

void ZVAgones::stopped() {
    if (!_enabled) return;
    bool done = false;
    // One deadline covers both waits: if the call in flight takes 2 s to finish, Shutdown has
    // about 1 s left of the 3.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::nanoseconds(SHUTDOWN_WAIT_NS);
    auto wait = [&](const std::function<bool()>& until) {
        while (!until() && std::chrono::steady_clock::now() < limit) {
            _http.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    // The call in flight first: the sidecar takes them in order.
    wait([this] { return !_busy; });
    if (_busy) return;
    // The callback writes to the local done by reference, so it must not run after this function
    // returns; hence the cancel at the end.
    _call(ZVHttpMethod::POST, "/shutdown", "{}", [&done](const ZVHttpResponse& r) {
        done = true;
        if (!answered_ok(r)) ZVLog::warnf("Agones : arrêt non confirmé par le sidecar (%s)", r.error);
    });
    if (!_busy) return;
    wait([&done] { return done; });
    // Not answered in time: abandoned, so that its callback never runs.
    if (!done) _http.cancel(_in_flight);
}
