// Contents: versions and addresses · check · update and download · status.
#include "net/zv_update.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_format.hpp"
#include "base/zv_log.hpp"
#include "base/zv_paths.hpp"
#include "base/zv_system.hpp"
#include "net/zv_digest.hpp"

#ifndef ZV_VERSION_TEXT
#define ZV_VERSION_TEXT "0.0.1"
#endif
#ifndef ZV_BUILD_NUMBER
// A build number of 0 stands for none: is_newer() then compares version texts and the status row
// shows the version instead.
#define ZV_BUILD_NUMBER 0
#endif

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// A part's leading digits as a number ("3-rc1" is 3, "rc1" 0), saturating at
// the largest integer instead of wrapping.
int64_t part_value(std::string_view part) {
    constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (char c : part) {
        if (c < '0' || c > '9') break;
        const int64_t digit = c - '0';
        // Tested before multiplying, since signed overflow is undefined. At 922337203685477580 a
        // next digit 7 still fits and gives exactly MAX; an 8 makes the bound one lower and
        // returns MAX at once.
        if (value > (MAX - digit) / 10) return MAX;
        value = value * 10 + digit;
    }
    return value;
}

// "v1.2.10" gives 1, 2, 10. The list is never empty: blank text gives a single 0, and a trailing
// dot adds one.
std::vector<int64_t> version_parts(std::string_view version) {
    version = trimmed(version);
    if (!version.empty() && version.front() == 'v') version.remove_prefix(1);
    std::vector<int64_t> parts;
    while (true) {
        const size_t dot = version.find('.');
        parts.push_back(part_value(version.substr(0, dot)));
        if (dot == std::string_view::npos) break;
        version.remove_prefix(dot + 1);
    }
    return parts;
}

const ZVJson& empty_object() {
    static const ZVJson EMPTY = ZVJson::object();
    return EMPTY;
}

} // namespace

// --- versions and addresses ----------------------------------------------------------------------

ZVUpdate::ZVUpdate(ZVHttp& http, ZVWebService service, Device device)
    : _http(http), _service(std::move(service)), _device(device) {}

ZVUpdate::~ZVUpdate() {
    // The pending request's callbacks hold this object's address; ZVHttp outlives it and would
    // call them after its end.
    if (_request) _http.cancel(_request);
}

std::string ZVUpdate::local_version() { return ZV_VERSION_TEXT; }
int64_t ZVUpdate::local_build() { return ZV_BUILD_NUMBER; }

bool ZVUpdate::is_newer(std::string_view remote_version, std::string_view local_version, int64_t remote_build,
                        int64_t local_build) {
    // Two known build numbers settle it alone: build 7 of "1.0" is newer than build 5 of "2.0",
    // and equal builds are not newer whatever the texts say.
    if (remote_build > 0 && local_build > 0) return remote_build > local_build;
    const std::vector<int64_t> remote = version_parts(remote_version);
    const std::vector<int64_t> local = version_parts(local_version);
    const size_t n = std::max(remote.size(), local.size());
    for (size_t i = 0; i < n; ++i) {
        // Missing parts count as 0, so "1.2" equals "1.2.0"; parts compare as numbers, so "1.10"
        // is newer than "1.9".
        const int64_t r = i < remote.size() ? remote[i] : 0;
        const int64_t l = i < local.size() ? local[i] : 0;
        if (r != l) return r > l;
    }
    return false;
}

bool ZVUpdate::verify_file_sha256(const std::string& path, std::string_view expected) {
    // A blank expected digest is refused before the file is read, so a manifest without one cannot
    // let a package through.
    if (trimmed(expected).empty()) return false;
    const std::optional<std::string> actual = ZVDigest::sha256_file(path);
    return actual && ZVDigest::same(*actual, expected);
}

std::optional<ZVJson> ZVUpdate::parse_manifest(std::string_view body) {
    std::optional<ZVJson> doc = ZVJsonIO::parse(body);
    if (!doc || !doc->is_object()) return std::nullopt;
    return doc;
}

const char* ZVUpdate::package_key(const Device& device) {
    return device.modern_graphics ? "vulkan" : "compat";
}

std::string ZVUpdate::manifest_address(const ZVJson& manifest, const Device& device) {
    std::string address;
    if (device.android) {
        const ZVJson* android = zvjson::find(manifest, "android");
        const ZVJson* entry = android ? zvjson::find(*android, package_key(device)) : nullptr;
        if (entry) address = zvjson::string(*entry, "url", "");
    } else {
        const ZVJson* desktop = zvjson::find(manifest, "desktop");
        if (desktop) address = zvjson::string(*desktop, "url", "");
    }
    address = std::string(trimmed(address));
    // Plain http from the manifest gives an empty address, as a missing entry does, and
    // download_address() falls back to the service. Just this case is logged.
    if (!address.empty() && !ZVWebService::is_https(address)) {
        ZVLog::warnf("Adresse de mise à jour refusée (pas en https) : %s", address);
        return {};
    }
    return address;
}

std::string ZVUpdate::download_address() const {
    std::string address = manifest_address(_manifest, _device);
    if (!address.empty()) return address;
    if (_device.android)
        return _service.url(ZVFormat::sprintf(PACKAGE_PATH, _device.modern_graphics ? "" : "-compat"));
    return _service.url(PAGE_PATH);
}

// Still true while the package downloads or waits for install, but not after a failure: ERROR
// hides the offer until a new check finds it again.
bool ZVUpdate::is_available() const {
    return _state == State::AVAILABLE || _state == State::DOWNLOADING || _state == State::READY;
}

std::string ZVUpdate::update_version() const { return zvjson::string(_manifest, "version", ""); }

int64_t ZVUpdate::update_build() const {
    return std::max<int64_t>(0, zvjson::integer(_manifest, "build", 0));
}

// --- check ---------------------------------------------------------------------------------------

void ZVUpdate::_set_state(State state) {
    // Stored before the callback runs, so a handler that calls state() reads the new value.
    _state = state;
    if (on_state_changed) on_state_changed(state);
}

void ZVUpdate::_fail(std::string message, bool checked) {
    // The message is set before the state for the same reason: a handler of ERROR can read
    // error_message(). checked tells a failed check, which owes its caller on_update_checked, from
    // a failed download, which does not.
    _error = std::move(message);
    _set_state(State::ERROR);
    if (checked && on_update_checked) on_update_checked(false, empty_object());
}

void ZVUpdate::check_for_updates() {
    if (_device.browser || _state == State::CHECKING || _state == State::DOWNLOADING) return;
    if (!_service.available()) {
        _fail("service indisponible", true);
        return;
    }
    _set_state(State::CHECKING);
    ZVHttpRequest r = _service.request(MANIFEST_PATH);
    r.timeout_sec = CHECK_TIMEOUT_SEC;
    r.max_body_bytes = MAX_MANIFEST_BYTES;
    r.follow_redirects = true;
    r.https_only = ZVWebService::is_https(r.url);
    r.on_done = [this](const ZVHttpResponse& response) {
        // Cleared first: the request is over, and the destructor must not cancel a finished id.
        _request = 0;
        _on_manifest(response);
    };
    // The id is stored before a completion can clear it, since completions come from the client's
    // poll().
    _request = _http.start(std::move(r));
    if (!_request) {
        // Not started: the answer of a request that failed outright.
        ZVHttpResponse none;
        _on_manifest(none);
    }
}

void ZVUpdate::_on_manifest(const ZVHttpResponse& response) {
    // A request that got no usable response counts as status 0, so one test covers it and each
    // status other than 200.
    const int64_t status = response.ok() ? response.status : 0;
    if (status != 200) {
        _fail(ZVFormat::sprintf("HTTP %d", status), true);
        return;
    }
    std::optional<ZVJson> manifest = parse_manifest(response.body);
    if (!manifest) {
        _fail("JSON invalide", true);
        return;
    }
    // Replaced after a successful parse only, so a failed check keeps the earlier manifest. It
    // must come before is_newer(), whose arguments update_version() and update_build() read from
    // it.
    _manifest = std::move(*manifest);
    _error.clear();
    const bool newer = is_newer(update_version(), local_version(), update_build(), local_build());
    _set_state(newer ? State::AVAILABLE : State::IDLE);
    if (on_update_checked) on_update_checked(newer, _manifest);
}

// --- update and download -------------------------------------------------------------------------

bool ZVUpdate::start_update() {
    // A page's update is the build its server serves now: the page reloads
    // instead of opening another.
    if (_device.browser) return ZVSystem::reload_page();
    const std::string address = download_address();
    if (address.empty() || !open_url) return false;
    return open_url(address);
}

void ZVUpdate::activate() {
    switch (_state) {
    case State::READY:
        install();
        break;
    case State::DOWNLOADING:
        break;
    case State::AVAILABLE:
        start_update();
        break;
    case State::IDLE:
    case State::CHECKING:
    case State::ERROR:
        // After a failed download this is the way back: a check that still finds a newer build
        // returns to AVAILABLE.
        check_for_updates();
        break;
    }
}

void ZVUpdate::download_package() {
    if (_state != State::AVAILABLE) return;
    ZVHttpRequest r = _service.request(download_address());
    // The package comes from the service or from an https:// address of the
    // manifest; redirects are followed over https only.
    r.follow_redirects = true;
    r.https_only = ZVWebService::is_https(r.url);
    r.timeout_sec = DOWNLOAD_TIMEOUT_SEC;
    r.max_body_bytes = MAX_PACKAGE_BYTES;
    r.on_progress = [this](const ZVHttpProgress& p) {
        // With an unknown total there is no percentage, and a zero would divide by zero.
        if (p.receive_total <= 0) return;
        const int percent = static_cast<int>(std::clamp<int64_t>(p.received * 100 / p.receive_total, 0, 100));
        // Data can arrive in many small pieces; listeners hear of a whole percent once it changes.
        // 150 of 600 bytes is 25.
        if (percent == _progress) return;
        _progress = percent;
        if (on_progress_updated) on_progress_updated(percent);
    };
    r.on_done = [this](const ZVHttpResponse& response) {
        _request = 0;
        _on_package(response);
    };
    _progress = 0;
    _request = r.url.empty() ? 0 : _http.start(std::move(r));
    if (!_request) {
        _fail("Erreur HTTP 0", false);
        return;
    }
    // DOWNLOADING is entered once the request has started; until then the state is AVAILABLE, and
    // a failure to start goes straight to ERROR.
    _set_state(State::DOWNLOADING);
}

void ZVUpdate::_on_package(const ZVHttpResponse& response) {
    const int64_t status = response.ok() ? response.status : 0;
    if (status != 200) {
        _fail(ZVFormat::sprintf("Erreur HTTP %d", status), false);
        return;
    }
    const std::string path = ZVPaths::user_file(PACKAGE_FILE);
    const ZVJson* android = zvjson::find(_manifest, "android");
    const ZVJson* entry = android ? zvjson::find(*android, package_key(_device)) : nullptr;
    const std::string expected = entry ? zvjson::string(*entry, "sha256", "") : std::string();
    // The digest is checked on the bytes before anything is kept, and on the
    // file once written.
    if (!ZVDigest::same(ZVDigest::sha256(response.body), expected) ||
        !ZVFiles::write_atomic(path, response.body) || !verify_file_sha256(path, expected)) {
        // The tests above stop at the first failure, so a body with a wrong digest is not written.
        // The removal clears a bad write and also a package left by an earlier download.
        std::remove(path.c_str());
        _fail("Empreinte SHA-256 invalide", false);
        return;
    }
    _progress = 100;
    _set_state(State::READY);
    // Tried at once; if the system refuses, the state stays READY and activate() can try again.
    install();
}

bool ZVUpdate::install() {
    if (_state != State::READY) return false;
    const std::string path = ZVPaths::user_file(PACKAGE_FILE);
    if (open_file && open_file(path)) return true;
    return start_update();
}

// --- status --------------------------------------------------------------------------------------

ZVUpdate::StatusText ZVUpdate::status_text() const {
    if (_device.browser) return {};
    switch (_state) {
    case State::CHECKING:
        return {"ui.update.checking", "", ""};
    case State::DOWNLOADING:
        return {"ui.update.downloading", std::to_string(_progress), ""};
    case State::READY:
        return {"ui.update.ready", "", ""};
    case State::AVAILABLE: {
        const int64_t build = update_build();
        return {"ui.update.available_short", build > 0 ? "b" + std::to_string(build) : update_version(), ""};
    }
    case State::ERROR:
        return {"ui.update.error", "", ""};
    case State::IDLE:
        break;
    }
    const int64_t local = local_build();
    // IDLE alone reaches this point. A manifest held while IDLE means a check succeeded and found
    // nothing newer, so "latest" may be claimed. Before that the row shows just the local build or
    // version.
    if (!_manifest.is_null() && _manifest.is_object())
        return {"ui.update.latest", "", local > 0 ? " (b" + std::to_string(local) + ")" : std::string()};
    return {"", "", local > 0 ? "b" + std::to_string(local) : "v" + local_version()};
}
