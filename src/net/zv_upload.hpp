#pragma once
// The upload of the player's replays and of the logs of earlier runs that hold
// an error or a crash, one file at a time, to the service's depot. A marker
// beside each file records that it is stored (or, for a clean log, that it
// needs no sending). Logs are anonymised before they leave the machine.
//
// Requests go through the caller's ZVHttp, whose poll() delivers their
// completions; it must outlive the uploader. Names in the address are
// percent-encoded; the device name is accepted only as [a-z0-9]{4,32} and
// uploads carry "If-None-Match: *", so the depot never overwrites a file.
//
// Answers: 2xx stored, 409 or 412 already stored (both marked); another 4xx
// refused (no marker, not tried again until the next start); 5xx or no answer
// (no marker, tried again at the next stock-taking).
#include <array>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <string_view>

#include "net/zv_http.hpp"
#include "net/zv_web_service.hpp"

class ZVUpload {
public:
    static constexpr const char* DEPOT = "/depot/zv-alpha-2026/";
    static constexpr const char* MARQUE = ".envoye";
    static constexpr double REPOS = 1.5;
    static constexpr const char* LOGS = "logs";
    static constexpr const char* PREFIXE_JOURNAL = "journal_";
    static constexpr std::array<std::string_view, 4> SIGNES = {"SCRIPT ERROR", "Program crashed",
                                                               "CrashHandler", "handle_crash"};
    static constexpr const char* APPAREIL = "appareil.txt";
    static constexpr const char* NAME_ALPHABET = "abcdefghijklmnopqrstuvwxyz0123456789";
    static constexpr size_t NEW_NAME_SIZE = 6;
    static constexpr double TIMEOUT_SEC = 120.0;
    // Larger files are left where they are (the depot takes 32 MiB at most).
    static constexpr int64_t MAX_FILE_BYTES = int64_t{32} * 1024 * 1024;

    enum class Outcome : int32_t { STORED = 0, KNOWN = 1, REFUSED = 2, RETRY = 3 };

    // Reads or creates the device name and, when actif, takes stock.
    ZVUpload(ZVHttp& http, ZVWebService service, bool actif);
    ~ZVUpload();
    ZVUpload(const ZVUpload&) = delete;
    ZVUpload& operator=(const ZVUpload&) = delete;

    // The option send_replays: off stops further uploads (the one in flight
    // completes), on takes stock again.
    void set_actif(bool actif);
    bool actif() const { return _actif; }
    // Takes stock of the logs and replays waiting; called after each local
    // match is recorded and when the option is switched on.
    void recenser();
    // Every frame, with the frame time.
    void update(double dt);

    const std::deque<std::string>& queue() const { return _queue; }
    bool uploading() const { return _request != 0; }
    const std::string& device() const { return _device; }
    double pause() const { return _pause; }

    // device + "_" + file.
    static std::string nom_depose(std::string_view device, std::string_view file);
    // Whether any of SIGNES occurs in the text.
    static bool journal_utile(std::string_view text);
    // The data directory replaced by a marker, then the home directory by "~"
    // (see ZVAnonymiser for the rest).
    static std::string anonymiser(std::string_view text, const std::string& data_dir,
                                  const std::string& home_dir);
    // The device name of APPAREIL when it is [a-z0-9]{4,32} once trimmed;
    // otherwise NEW_NAME_SIZE characters from the secure random source,
    // written to the file. "" when the source fails.
    static std::string nom_appareil();
    static bool valid_device_name(std::string_view name);
    // Every byte outside A-Z a-z 0-9 - . _ ~ as %XX.
    static std::string percent_encode(std::string_view segment);
    // The path of an upload: DEPOT + the encoded uploaded name.
    static std::string depot_path(std::string_view device, std::string_view entry);
    static Outcome outcome(const ZVHttpResponse& response);

private:
    void _send(const std::string& entry);
    void _answered(const std::string& entry, const ZVHttpResponse& response);
    bool _known(const std::string& entry) const;

    ZVHttp& _http;
    ZVWebService _service;
    bool _actif = false;
    std::string _device;
    std::deque<std::string> _queue;
    std::set<std::string> _queued;
    // Refused by the depot: not offered again until the next start.
    std::set<std::string> _refused;
    std::string _current;
    ZVHttp::Id _request = 0;
    double _pause = 0.0;
};
