#pragma once
// The update check: the service's version manifest compared with this
// program's version and build, the address that hands the update over to the
// system, and the optional in-app download of the Android package, installed
// only when its SHA-256 matches the manifest's.
//
// Requests go through the caller's ZVHttp, whose poll() delivers their
// completions; it must outlive the updater. Addresses taken from the manifest
// are used only when they are https://; otherwise the service's own address
// for that download is used.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/zv_json.hpp"
#include "net/zv_http.hpp"
#include "net/zv_web_service.hpp"

class ZVUpdate {
public:
    enum class State : int32_t {
        IDLE = 0,
        CHECKING = 1,
        AVAILABLE = 2,
        DOWNLOADING = 3,
        READY = 4,
        ERROR = 5
    };

    static constexpr const char* MANIFEST_PATH = "/version.json";
    static constexpr const char* PACKAGE_PATH = "/apk/Zelvorant-alpha%s.apk";
    static constexpr const char* PAGE_PATH = "/jouer.html";
    static constexpr const char* PACKAGE_FILE = "update.apk"; // in the user data directory
    static constexpr double CHECK_TIMEOUT_SEC = 10.0;
    static constexpr double DOWNLOAD_TIMEOUT_SEC = 900.0;
    static constexpr int64_t MAX_MANIFEST_BYTES = 256 * 1024;
    static constexpr int64_t MAX_PACKAGE_BYTES = int64_t{512} * 1024 * 1024;

    // What decides which download is offered.
    struct Device {
        bool browser = false;
        bool android = false;
        bool modern_graphics = true; // "vulkan" package, else "compat"
    };

    // A text of the update row: key (translated by the caller, argument
    // filled into its placeholder when not empty) followed by suffix. With an
    // empty key the text is suffix alone; all empty: no row text.
    struct StatusText {
        std::string key;
        std::string argument;
        std::string suffix;
    };

    ZVUpdate(ZVHttp& http, ZVWebService service, Device device);
    ~ZVUpdate();
    ZVUpdate(const ZVUpdate&) = delete;
    ZVUpdate& operator=(const ZVUpdate&) = delete;

    // Notifications, raised on the thread that polls the HTTP client.
    std::function<void(bool available, const ZVJson& manifest)> on_update_checked;
    std::function<void(int percent)> on_progress_updated;
    std::function<void(State state)> on_state_changed;
    // Hands an address (browser) or a downloaded file (installer) to the
    // system; true when the system took it. Unset: nothing opens.
    std::function<bool(const std::string&)> open_url;
    std::function<bool(const std::string&)> open_file;

    // Starts a check; nothing in a browser, while CHECKING or DOWNLOADING, or
    // without a service address (state ERROR, "service indisponible").
    void check_for_updates();
    bool is_available() const;
    std::string update_version() const;
    int64_t update_build() const;
    // Opens download_address() with open_url, or in a browser reloads the
    // page; the state does not change.
    bool start_update();
    // What the update row does when activated: READY installs, DOWNLOADING
    // nothing, AVAILABLE starts the update, otherwise checks again.
    void activate();
    // The in-app download of the Android package (AVAILABLE only) into
    // PACKAGE_FILE: DOWNLOADING, then READY when its digest matches the
    // manifest's, else ERROR.
    void download_package();
    // READY: opens the package with open_file, else its address.
    bool install();

    State state() const { return _state; }
    const ZVJson& manifest() const { return _manifest; }
    int download_progress() const { return _progress; }
    const std::string& error_message() const { return _error; }
    // The address start_update() opens.
    std::string download_address() const;
    // The update row's status (the settings and home pages' value column).
    StatusText status_text() const;

    static bool is_newer(std::string_view remote_version, std::string_view local_version,
                         int64_t remote_build = 0, int64_t local_build = 0);
    static bool verify_file_sha256(const std::string& path, std::string_view expected);
    static std::string local_version();
    static int64_t local_build();
    // The manifest in a body: a JSON object, else nullopt.
    static std::optional<ZVJson> parse_manifest(std::string_view body);
    // "vulkan" or "compat" for the device.
    static const char* package_key(const Device& device);
    // The address from the manifest for the device when it is https://, "" otherwise.
    static std::string manifest_address(const ZVJson& manifest, const Device& device);

private:
    void _set_state(State state);
    void _fail(std::string message, bool checked);
    void _on_manifest(const ZVHttpResponse& response);
    void _on_package(const ZVHttpResponse& response);

    ZVHttp& _http;
    ZVWebService _service;
    Device _device;
    State _state = State::IDLE;
    ZVJson _manifest;
    int _progress = 0;
    std::string _error;
    ZVHttp::Id _request = 0;
};
