#pragma once
// Voice packs: the commentator's lines of a language that ships without them,
// fetched from the service. ensure() reads the pack index, downloads the
// language's ZIP, compares its SHA-256 with the index's, and installs its voice
// lines into "voix/<language>" of the user data directory, writing the
// completion marker last. The audio engine looks a line up in the packaged
// data first, then at user_path().
//
// The transfers run on a worker thread (ZVHttpWorker), and so does the
// install (extracting and checking a pack takes tens of milliseconds: a frame
// or more); poll(), once per frame on the owner's thread, delivers the
// completions and raises on_pack_ready there. One download at a time,
// whatever the language.
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/zv_http_worker.hpp"
#include "net/zv_voice_pack_zip.hpp"
#include "net/zv_web_service.hpp"

class ZVVoicePacks {
public:
    static constexpr const char* BASE = "/apk/voix/";
    static constexpr const char* DIR = "voix";
    static constexpr const char* COMPLET = ".complet";
    static constexpr double INDEX_TIMEOUT_SEC = 15.0;
    static constexpr double PACK_TIMEOUT_SEC = 600.0;
    static constexpr int64_t MAX_INDEX_BYTES = 256 * 1024;

    explicit ZVVoicePacks(ZVWebService service, ZVZipLimits limits = {});
    // Waits for an install under way (its pack is then complete, or absent).
    ~ZVVoicePacks();
    ZVVoicePacks(const ZVVoicePacks&) = delete;
    ZVVoicePacks& operator=(const ZVVoicePacks&) = delete;

    // Raised from poll() once a pack is installed.
    std::function<void(const std::string& language)> on_pack_ready;
    // What installs a checked pack, on the install's own thread: install()
    // unless a test puts another in (before the first ensure()).
    using Installer = std::function<bool(const std::string& language, const std::string& zip_bytes,
                                         const ZVZipLimits& limits)>;
    Installer installer;

    // DIR/language/name.ogg in the user data directory.
    static std::string user_path(std::string_view language, std::string_view name);
    // The completion marker exists.
    static bool installed(std::string_view language);
    // The packaged data holds the sample (a path in it, or relative to it).
    static bool embedded(const std::string& sample_path);
    // A language code that may name a folder: [A-Za-z0-9_-]{1,16}.
    static bool valid_language(std::string_view language);

    // Fetches the language's pack unless the language is "" or invalid, the
    // sample is packaged, the pack is installed, a download is running or no
    // service is configured. Called at start and whenever a language is
    // picked, with the audio engine's voice_sample of that language.
    void ensure(const std::string& language, const std::string& sample_path);
    // Once per frame.
    void poll();
    // A download or an install is under way.
    bool busy() const { return !_language.empty() || _install.valid(); }
    const std::string& language() const { return _language.empty() ? _installing : _language; }

    // Extracts the voice lines into a temporary folder beside DIR/language,
    // then renames it into place and writes the marker; false, with nothing
    // left behind and no marker, when no line was written or anything failed.
    static bool install(const std::string& language, std::string_view zip_bytes,
                        const ZVZipLimits& limits = {});
    static std::string sha256(std::string_view bytes);
    // The index's digest for the language: nullopt when the body is not a
    // JSON object or has no member for it; "" when that member has no text
    // sha256.
    static std::optional<std::string> index_digest(std::string_view body, std::string_view language);

private:
    enum class Step { INDEX, ZIP };
    void _on_index(const ZVHttpResponse& response);
    void _on_zip(const ZVHttpResponse& response);
    bool _request(const std::string& path, double timeout, int64_t max_bytes);

    ZVWebService _service;
    ZVZipLimits _limits;
    // Made with the first download.
    std::unique_ptr<ZVHttpWorker> _worker;
    std::string _language;
    Step _step = Step::INDEX;
    std::string _expected;
    // The install under way on its own thread, and its language.
    std::future<bool> _install;
    std::string _installing;
};
