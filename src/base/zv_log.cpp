/*
 * Writes warning lines to standard error and to a log file that is opened at the first need. One
 * shared state, guarded by its mutex, holds the open file and the output switches. Opening creates
 * the folder, renames the log left by an earlier run, prunes old ones and only then opens the
 * current file. The public functions take the lock and swallow exceptions, so logging does not
 * disturb its caller.
 */
#include "base/zv_log.hpp"

#include "base/zv_files.hpp"
#include "base/zv_paths.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Every field below the mutex is read and written only while it is held.
struct LogState {
    std::mutex mutex;
    FILE* file = nullptr;
    std::string path;
    // One attempt per open: a folder that cannot be written is not retried on
    // every line, only after close().
    bool tried = false;
    bool to_stderr = true;
};

// Never destroyed, so warnings written from other static destructors still work.
LogState& state() {
    static LogState* s = new LogState;
    return *s;
}

std::string logs_dir() { return (fs::path(ZVPaths::user_dir()) / "logs").string(); }

// "2026-12-30_05-15-41" in UTC. Rotated names must start with a 2 after the
// prefix (earlier runs' logs are recognised that way, and stamps sort by
// name), so a clock outside the years 2000-2999 uses the current time, or the
// year 2000 as a last resort.
std::string stamp_for(long long seconds) {
    // Returns false, leaving out untouched, when the time cannot be converted or its year does not
    // have the form 2xxx.
    auto format = [](long long at, std::string& out) {
        std::time_t t = static_cast<std::time_t>(at);
        std::tm tm{};
        if (!gmtime_r(&t, &tm)) return false;
        if (tm.tm_year + 1900 < 2000 || tm.tm_year + 1900 > 2999) return false;
        char text[32];
        if (std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &tm) == 0) return false;
        out = text;
        return true;
    };
    std::string out;
    // ZVFiles::mtime gives -1 for a file it cannot stat; that falls through to the current time.
    if (seconds >= 0 && format(seconds, out)) return out;
    if (format(static_cast<long long>(std::time(nullptr)), out)) return out;
    return "2000-01-01_00-00-00";
}

// Order of rotated files: by stamp, then by the "-N" suffix a same-second
// rotation adds (no suffix counts as 1), so "-10" comes after "-9".
struct RotatedName {
    std::string stamp;
    long long suffix = 1;
    std::string file;
};

// Takes only names that is_rotated accepted, since the lengths are subtracted unchecked; the 4 is
// ".log". For "zelvorant_2026-12-30_05-15-41-10.log" the stamp is the first 19 characters after
// the prefix and the suffix is 10.
RotatedName parse_rotated(const std::string& file) {
    RotatedName r;
    r.file = file;
    std::string prefix = ZVLog::PREFIX;
    std::string rest = file.substr(prefix.size(), file.size() - prefix.size() - 4);
    size_t dash = rest.size() > 19 ? 19 : std::string::npos;
    // At most nine digits are accepted, so stoll cannot overflow; a name with any other tail is
    // kept whole as its stamp.
    if (dash != std::string::npos && rest[dash] == '-' && dash + 1 < rest.size() &&
        rest.size() - dash - 1 <= 9 && rest.find_first_not_of("0123456789", dash + 1) == std::string::npos) {
        r.stamp = rest.substr(0, dash);
        r.suffix = std::stoll(rest.substr(dash + 1));
    } else {
        r.stamp = rest;
    }
    return r;
}

bool is_rotated(const std::string& file) {
    std::string prefix = std::string(ZVLog::PREFIX) + "2";
    // The size test comes first because the last comparison starts four characters before the end.
    // The current log never matches: it has "." where the prefix has "_".
    return file.size() > prefix.size() + 4 && file.compare(0, prefix.size(), prefix) == 0 &&
           file.compare(file.size() - 4, 4, ".log") == 0;
}

void rotate(const std::string& dir, const std::string& current) {
    std::string base = std::string(ZVLog::PREFIX) + stamp_for(ZVFiles::mtime(current));
    std::error_code ec;
    // The first candidate has no suffix, the next ones are "-2", "-3" and so on up to "-999". If
    // no name is free or the rename fails, the old file stays in place and the new run appends to
    // it.
    for (int n = 1; n < 1000; ++n) {
        std::string name = base + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".log";
        fs::path target = fs::path(dir) / name;
        if (fs::exists(target, ec) || ec) continue;
        fs::rename(current, target, ec);
        return;
    }
}

void prune(const std::string& dir) {
    std::vector<RotatedName> rotated;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string file = it->path().filename().string();
        if (is_rotated(file) && it->is_regular_file(ec)) rotated.push_back(parse_rotated(file));
    }
    if (rotated.size() <= static_cast<size_t>(ZVLog::KEEP)) return;
    std::sort(rotated.begin(), rotated.end(), [](const RotatedName& a, const RotatedName& b) {
        if (a.stamp != b.stamp) return a.stamp < b.stamp;
        return a.suffix < b.suffix;
    });
    // The oldest names come first after the sort, so with 12 rotated files and KEEP at 10 the
    // first two are removed.
    size_t extra = rotated.size() - static_cast<size_t>(ZVLog::KEEP);
    for (size_t i = 0; i < extra; ++i) fs::remove(fs::path(dir) / rotated[i].file, ec);
}

// The caller must hold the mutex. It is not recursive, so nothing called from here may log a
// warning.
void open_locked(LogState& s) {
    if (s.file || s.tried) return;
    s.tried = true;
    std::string dir = logs_dir();
    std::string current = (fs::path(dir) / ZVLog::CURRENT).string();
    if (!ZVFiles::make_dirs(dir)) return;
    std::error_code ec;
    // Rotation comes before pruning so that the file just renamed counts towards KEEP, and before
    // fopen so that the new run starts with a fresh file.
    if (fs::is_regular_file(current, ec)) rotate(dir, current);
    prune(dir);
    s.file = std::fopen(current.c_str(), "a");
    if (s.file) s.path = current;
}
} // namespace

void ZVLog::warn(std::string_view line) {
    try {
        LogState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        open_locked(s);
        if (s.to_stderr) {
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fputc('\n', stderr);
        }
        if (s.file) {
            std::fwrite(line.data(), 1, line.size(), s.file);
            std::fputc('\n', s.file);
            // Flushed after each line, so a warning already written survives if the process dies
            // later.
            std::fflush(s.file);
        }
    } catch (...) {
    }
}

void ZVLog::open() {
    try {
        LogState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        open_locked(s);
    } catch (...) {
    }
}

void ZVLog::close() {
    try {
        LogState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.file) std::fclose(s.file);
        s.file = nullptr;
        s.path.clear();
        // Lets the next warn() or open() try again, looking up the user folder afresh.
        s.tried = false;
    } catch (...) {
    }
}

std::string ZVLog::current_path() {
    try {
        LogState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.file) return s.path;
        // With no file open, this is where the log would go; asking does not create it.
        return (fs::path(logs_dir()) / CURRENT).string();
    } catch (...) {
        return std::string();
    }
}

void ZVLog::set_stderr(bool on) {
    try {
        LogState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.to_stderr = on;
    } catch (...) {
    }
}
