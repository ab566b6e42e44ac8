/*
 * Sends replay and log files to the depot one at a time by HTTP PUT. Taking stock scans two
 * folders and puts the names still to be sent in a queue; the frame update takes one name off
 * after a pause, reads its file and starts the request, and the answer decides between a marker
 * file, a refusal for this run or a later retry. A queued name stands for a log when it carries
 * the "journal_" prefix, otherwise for a file in the recorder's folder. At any moment a pending
 * name is in the queue or is the current one, which keeps a new scan from adding it twice.
 */
#include "net/zv_upload.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "base/zv_paths.hpp"
#include "net/zv_anonymiser.hpp"
#include "net/zv_digest.hpp"
#include "run/zv_recorder.hpp"

namespace fs = std::filesystem;

namespace {

// The cast to unsigned char matters: std::isspace is undefined for a negative char, which bytes of
// 0x80 and above can be.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool ends_with(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string logs_dir() { return ZVPaths::user_file(ZVUpload::LOGS); }

// A rotated log of an earlier run: the prefix, a stamp starting with 2, ".log".
bool earlier_log(std::string_view name) {
    // The length test asks for at least one character between the leading "2" and ".log".
    const std::string prefix = std::string(ZVLog::PREFIX) + "2";
    return name.size() > prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
           ends_with(name, ".log");
}

bool is_log_entry(std::string_view entry) {
    return entry.compare(0, std::string_view(ZVUpload::PREFIXE_JOURNAL).size(), ZVUpload::PREFIXE_JOURNAL) ==
           0;
}

// The file behind an entry.
std::string entry_file(std::string_view entry) {
    // "journal_x.log" leads to x.log in the logs folder: the prefix exists only in the entry and
    // the uploaded name, not on disk.
    if (is_log_entry(entry))
        return (fs::path(logs_dir()) / entry.substr(std::string_view(ZVUpload::PREFIXE_JOURNAL).size()))
            .string();
    return (fs::path(ZVRecorder::folder()) / entry).string();
}

std::string marker_of(std::string_view entry) { return entry_file(entry) + ZVUpload::MARQUE; }

// Regular files of a folder, sorted by name.
std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    // A folder that is missing or cannot be opened gives an empty list, and an error midway ends
    // the walk with the names found so far. The inner error code is separate, so one file that
    // cannot be examined is skipped without ending the loop.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        if (it->is_regular_file(e)) out.push_back(it->path().filename().string());
    }
    // Directory order is unspecified; sorting makes the upload order within each folder follow the
    // names.
    std::sort(out.begin(), out.end());
    return out;
}

// A file's bytes, or nothing when it is unreadable, empty or too large.
std::string read_bytes(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // The size is tested before reading, so an oversized file is never loaded into memory here.
    if (ec || size == 0 || size > static_cast<uintmax_t>(ZVUpload::MAX_FILE_BYTES)) return {};
    std::optional<std::string> text = ZVFiles::read_text(path);
    return text ? std::move(*text) : std::string();
}

} // namespace

ZVUpload::ZVUpload(ZVHttp& http, ZVWebService service, bool actif)
    : _http(http), _service(std::move(service)), _actif(actif) {
    // Without an available service the device name stays empty, and recenser() then returns at
    // once, so nothing is queued.
    if (_service.available()) _device = nom_appareil();
    recenser();
}

ZVUpload::~ZVUpload() {
    // The completion callback holds this, so a request still in flight is cancelled before the
    // members go.
    if (_request) _http.cancel(_request);
}

std::string ZVUpload::nom_depose(std::string_view device, std::string_view file) {
    std::string out(device);
    out += '_';
    out += file;
    return out;
}

bool ZVUpload::journal_utile(std::string_view text) {
    return std::any_of(SIGNES.begin(), SIGNES.end(),
                       [&](std::string_view sign) { return text.find(sign) != std::string_view::npos; });
}

std::string ZVUpload::anonymiser(std::string_view text, const std::string& data_dir,
                                 const std::string& home_dir) {
    ZVAnonymiser::Places places = ZVAnonymiser::current(data_dir);
    places.home_dir = home_dir;
    return ZVAnonymiser::anonymise(text, places);
}

bool ZVUpload::valid_device_name(std::string_view name) {
    if (name.size() < 4 || name.size() > 32) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

std::string ZVUpload::nom_appareil() {
    const std::string path = ZVPaths::user_file(APPAREIL);
    if (std::optional<std::string> text = ZVFiles::read_text(path)) {
        const std::string_view name = trimmed(*text);
        // The name is a view into text, which ends with this block, hence the copy. A file with an
        // invalid name falls through and is overwritten with a new one.
        if (valid_device_name(name)) return std::string(name);
    }
    std::optional<std::string> name = ZVDigest::random_text(NEW_NAME_SIZE, NAME_ALPHABET);
    if (!name) {
        ZVLog::warn("Nom d'appareil impossible : source aléatoire indisponible");
        return {};
    }
    // A failed write is only logged: the name serves for this run, and the next start has to draw
    // another.
    if (!ZVFiles::write_atomic(path, *name)) ZVLog::warnf("Nom d'appareil non enregistré : %s", path);
    return *name;
}

std::string ZVUpload::percent_encode(std::string_view segment) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(segment.size());
    for (char ch : segment) {
        // Unsigned, so that the shift below gives an index from 0 to 15 for high bytes too. "é" in
        // UTF-8 is C3 A9 and becomes "%C3%A9"; "/" becomes "%2F", so the name remains a single
        // path segment.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += DIGITS[c >> 4];
            out += DIGITS[c & 15];
        }
    }
    return out;
}

std::string ZVUpload::depot_path(std::string_view device, std::string_view entry) {
    return std::string(DEPOT) + percent_encode(nom_depose(device, entry));
}

ZVUpload::Outcome ZVUpload::outcome(const ZVHttpResponse& response) {
    if (!response.ok()) return Outcome::RETRY;
    const int64_t s = response.status;
    if (s >= 200 && s < 300) return Outcome::STORED;
    // Tested before the general 4xx range, which would otherwise count these two as refusals.
    // Statuses outside 2xx and 4xx, redirects included, end as RETRY.
    if (s == 409 || s == 412) return Outcome::KNOWN;
    if (s >= 400 && s < 500) return Outcome::REFUSED;
    return Outcome::RETRY;
}

bool ZVUpload::_known(const std::string& entry) const {
    // The current entry has left the queue but has no marker yet; without the last test, a scan
    // during its upload would queue it a second time.
    return _queued.count(entry) > 0 || _refused.count(entry) > 0 || entry == _current;
}

void ZVUpload::set_actif(bool actif) {
    if (actif == _actif) return;
    _actif = actif;
    // Switching off leaves the queue as it is, since update() ignores it while inactive; switching
    // on again resumes it and adds what is new.
    if (actif) recenser();
}

void ZVUpload::recenser() {
    if (!_actif || _device.empty()) return;
    const std::string logs = logs_dir();
    for (const std::string& name : files_in(logs)) {
        // This also passes over the markers in the same folder: "a.log.envoye" does not end with
        // ".log".
        if (!earlier_log(name)) continue;
        const std::string entry = PREFIXE_JOURNAL + name;
        const std::string path = (fs::path(logs) / name).string();
        // These tests come before the read, so a log already handled is not loaded again at every
        // scan.
        if (_known(entry) || ZVFiles::exists(path + MARQUE)) continue;
        std::optional<std::string> text = ZVFiles::read_text(path);
        // An unreadable log gets no marker and is looked at again by the next scan.
        if (!text) continue;
        if (journal_utile(*text)) {
            _queue.push_back(entry);
            _queued.insert(entry);
        } else if (!ZVFiles::write_atomic(path + MARQUE, "")) {
            ZVLog::warnf("Marque d'envoi non écrite : %s", path + MARQUE);
        }
    }
    const std::string replays = ZVRecorder::folder();
    for (const std::string& name : files_in(replays)) {
        if (!ends_with(name, ZVRecorder::REPLAY_EXT) && !ends_with(name, ZVRecorder::METADATA_EXT)) continue;
        if (_known(name) || ZVFiles::exists((fs::path(replays) / name).string() + MARQUE)) continue;
        _queue.push_back(name);
        _queued.insert(name);
    }
}

void ZVUpload::update(double dt) {
    if (!_actif || _request || _queue.empty()) return;
    // The pause runs down only while something is queued and no request is in flight. After a
    // stored file it is 1.5, so with frames of 0.5 s the third one brings it to 0 and sends.
    _pause -= dt;
    if (_pause > 0.0) return;
    _pause = 0.0;
    const std::string entry = _queue.front();
    _queue.pop_front();
    _queued.erase(entry);
    _send(entry);
}

void ZVUpload::_send(const std::string& entry) {
    const std::string path = entry_file(entry);
    std::string body = read_bytes(path);
    if (!body.empty() && is_log_entry(entry)) {
        const char* home = std::getenv("HOME");
        body = anonymiser(body, ZVPaths::user_dir(), home ? home : "");
    }
    // An unreadable, empty or oversized file leaves the queue without a marker or a pause; the
    // next update() can take the following entry, and a later scan offers this one again.
    if (body.empty()) return;
    ZVHttpRequest r = _service.request(depot_path(_device, entry));
    r.method = ZVHttpMethod::PUT;
    r.headers = {"Content-Type: application/octet-stream", "If-None-Match: *"};
    r.body = std::move(body);
    r.timeout_sec = TIMEOUT_SEC;
    r.max_body_bytes = 64 * 1024;
    r.on_done = [this, entry](const ZVHttpResponse& response) { _answered(entry, response); };
    _current = entry;
    _request = r.url.empty() ? 0 : _http.start(std::move(r));
    // A zero id means that no request started, so no answer will come to reset the state. The
    // entry is dropped until the next scan, and the queue rests for 4 * 1.5 = 6 seconds.
    if (!_request) {
        _current.clear();
        _pause = 4 * REPOS;
    }
}

void ZVUpload::_answered(const std::string& entry, const ZVHttpResponse& response) {
    _request = 0;
    _current.clear();
    _pause = REPOS;
    switch (outcome(response)) {
    case Outcome::STORED:
    case Outcome::KNOWN:
        // If the marker cannot be written, nothing else remembers the upload and the next scan
        // queues the file again.
        if (!ZVFiles::write_atomic(marker_of(entry), ""))
            ZVLog::warnf("Marque d'envoi non écrite : %s", marker_of(entry));
        break;
    case Outcome::REFUSED:
        ZVLog::warnf("Envoi refusé par le dépôt (HTTP %d) : %s", response.status, entry);
        _refused.insert(entry);
        _pause = 8 * REPOS;
        break;
    // The entry is now in neither set and has no marker, which is what lets a later scan pick it
    // up. The 12-second pause (8 * 1.5) holds back the rest of the queue too.
    case Outcome::RETRY:
        _pause = 8 * REPOS;
        break;
    }
}
