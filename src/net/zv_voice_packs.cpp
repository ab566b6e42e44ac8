/*
 * Downloads a language's voice pack when neither the given sample nor an installed pack is there,
 * and installs it under the user folder. ensure() requests the index, whose answer gives the
 * expected SHA-256 and leads to the request for the ZIP; a ZIP with the right digest is unpacked
 * on another thread where there is one. poll() must be called regularly, as it delivers the HTTP
 * answers and collects the finished install. The language being fetched and the current step are
 * shared by these callbacks, so they are set before each request starts.
 */
#include "net/zv_voice_packs.hpp"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>

#include "base/zv_files.hpp"
#include "base/zv_json.hpp"
#include "base/zv_log.hpp"
#include "base/zv_paths.hpp"
#include "net/zv_digest.hpp"

namespace fs = std::filesystem;

namespace {

// Only builds the path, without checking the language; installed() and install() validate it
// before calling this.
std::string folder_of(std::string_view language) {
    return (fs::path(ZVPaths::user_file(ZVVoicePacks::DIR)) / std::string(language)).string();
}

// Errors are dropped, and a path that does not exist is not one. If something stays behind, the
// steps that follow have to report it.
void remove_tree(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

} // namespace

ZVVoicePacks::ZVVoicePacks(ZVWebService service, ZVZipLimits limits)
    : _service(std::move(service)), _limits(limits) {}

ZVVoicePacks::~ZVVoicePacks() {
    // Waits for a running install to finish; its result is not collected and on_pack_ready is not
    // called.
    if (_install.valid()) _install.wait();
}

bool ZVVoicePacks::valid_language(std::string_view language) {
    // The language becomes a folder name, part of the address and a key of the index, so dots and
    // separators are not admitted.
    if (language.empty() || language.size() > 16) return false;
    for (char c : language) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string ZVVoicePacks::user_path(std::string_view language, std::string_view name) {
    return (fs::path(folder_of(language)) / (std::string(name) + ".ogg")).string();
}

bool ZVVoicePacks::installed(std::string_view language) {
    if (!valid_language(language)) return false;
    // The marker decides, not the folder: lines without it count as not installed, and ensure()
    // may fetch the pack again.
    return ZVFiles::exists((fs::path(folder_of(language)) / COMPLET).string());
}

bool ZVVoicePacks::embedded(const std::string& sample_path) {
    if (sample_path.empty()) return false;
    const fs::path p(sample_path);
    // A relative path is looked up in the data folder, an absolute one as it stands.
    return ZVFiles::exists(p.is_absolute() ? sample_path : ZVPaths::data_file(sample_path));
}

std::string ZVVoicePacks::sha256(std::string_view bytes) { return ZVDigest::sha256(bytes); }

std::optional<std::string> ZVVoicePacks::index_digest(std::string_view body, std::string_view language) {
    std::optional<ZVJson> doc = ZVJsonIO::parse(body);
    if (!doc || !doc->is_object()) return std::nullopt;
    const ZVJson* entry = zvjson::find(*doc, language);
    if (!entry) return std::nullopt;
    return zvjson::string(*entry, "sha256", "");
}

void ZVVoicePacks::ensure(const std::string& language, const std::string& sample_path) {
    if (language.empty() || !valid_language(language) || embedded(sample_path) || installed(language)) return;
    // One download at a time: a call made while busy is dropped, not queued, so the caller has to
    // ask again.
    if (busy() || !_service.available()) return;
    _language = language;
    _step = Step::INDEX;
    // When the request cannot start, no callback will come to clear the language, so it is cleared
    // here.
    if (!_request(std::string(BASE) + "index.json", INDEX_TIMEOUT_SEC, MAX_INDEX_BYTES)) _language.clear();
}

bool ZVVoicePacks::_request(const std::string& path, double timeout, int64_t max_bytes) {
    ZVHttpRequest r = _service.request(path);
    r.timeout_sec = timeout;
    r.max_body_bytes = max_bytes;
    // Redirects are followed, over https only when the service speaks it.
    r.follow_redirects = true;
    r.https_only = ZVWebService::is_https(r.url);
    r.on_done = [this](const ZVHttpResponse& response) {
        // The step is read when the answer arrives, not when the request is made; this one
        // callback serves both downloads.
        if (_step == Step::INDEX)
            _on_index(response);
        else
            _on_zip(response);
    };
    if (!_worker) _worker = std::make_unique<ZVHttpWorker>();
    return _worker->start(std::move(r)) != 0;
}

void ZVVoicePacks::poll() {
    if (_worker) _worker->poll();
    // The zero wait only asks whether the thread has finished, so the caller is not blocked.
    if (!_install.valid() || _install.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    // get() leaves the future invalid, so each result is collected once. The installing language
    // is emptied next, before the callback runs, so that the callback finds no install under way.
    const bool ok = _install.get();
    const std::string language = std::exchange(_installing, std::string());
    if (ok && on_pack_ready) on_pack_ready(language);
}

void ZVVoicePacks::_on_index(const ZVHttpResponse& response) {
    if (!response.ok() || response.status != 200) {
        _language.clear();
        return;
    }
    std::optional<std::string> digest = index_digest(response.body, _language);
    if (!digest) {
        _language.clear();
        return;
    }
    // Kept for _on_zip(), which compares it with the digest of the bytes received.
    _expected = *digest;
    _step = Step::ZIP;
    if (!_request(std::string(BASE) + _language + ".zip", PACK_TIMEOUT_SEC, _limits.max_archive_bytes))
        _language.clear();
}

void ZVVoicePacks::_on_zip(const ZVHttpResponse& response) {
    const std::string language = _language;
    // Cleared first, so that each return below leaves no download pending; the local copy serves
    // the rest of the method.
    _language.clear();
    if (!response.ok() || response.status != 200) return;
    // The digest covers the whole archive and is checked before any unpacking.
    if (!ZVDigest::same(_expected, sha256(response.body))) {
        ZVLog::warnf("paquet de voix %s : empreinte fausse, ignoré", language);
        return;
    }
    // Extracting and checking the pack runs on a thread of its own; poll() collects it.
    Installer run = installer ? installer
                              : Installer([](const std::string& l, const std::string& zip,
                                             const ZVZipLimits& limits) { return install(l, zip, limits); });
#ifdef __EMSCRIPTEN__
    // A page has no thread to give it: the install runs here.
    if (run(language, response.body, _limits) && on_pack_ready) on_pack_ready(language);
#else
    _installing = language;
    try {
        // std::async copies its arguments, so the thread has its own archive bytes and does not
        // depend on the response after this callback. With launch::async, failing to create a
        // thread throws system_error.
        _install = std::async(std::launch::async, run, language, response.body, _limits);
    } catch (const std::system_error&) {
        // No thread to be had: here, then.
        _installing.clear();
        if (run(language, response.body, _limits) && on_pack_ready) on_pack_ready(language);
    }
#endif
}

bool ZVVoicePacks::install(const std::string& language, std::string_view zip_bytes,
                           const ZVZipLimits& limits) {
    if (!valid_language(language)) return false;
    const std::string final_dir = folder_of(language);
    // For "fr" this is ".fr.partiel". No valid language contains a dot, so it cannot be the folder
    // of another pack, and it sits beside the final folder so that a rename is enough to put it in
    // place.
    const std::string temp_dir = (fs::path(ZVPaths::user_file(DIR)) / ("." + language + ".partiel")).string();
    // Clears what an interrupted install may have left, which would otherwise end up among the new
    // lines.
    remove_tree(temp_dir);
    std::error_code ec;
    fs::create_directories(temp_dir, ec);
    if (ec) return false;
    const std::optional<int64_t> written = ZVVoicePackZip::extract(zip_bytes, temp_dir, limits);
    // An archive without a single voice line counts as a failure. Up to this point the previous
    // folder is untouched.
    if (!written || *written == 0) {
        remove_tree(temp_dir);
        return false;
    }
    // The old folder (a pack without its marker, or an older pack) gives way
    // to the new one; the marker is written once the lines are in place.
    remove_tree(final_dir);
    fs::rename(temp_dir, final_dir, ec);
    if (ec) {
        remove_tree(temp_dir);
        return false;
    }
    // Written last, so an install interrupted earlier is not taken for a complete one. If this
    // write fails, the lines stay on disk but installed() still answers false.
    if (!ZVFiles::write_atomic((fs::path(final_dir) / COMPLET).string(), "")) {
        ZVLog::warnf("Paquet de voix incomplet, marque non écrite : %s", final_dir);
        return false;
    }
    return true;
}
