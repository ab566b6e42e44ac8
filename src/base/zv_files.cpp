#include "base/zv_files.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace fs = std::filesystem;

namespace {
bool write_all(int fd, std::string_view contents) {
    const char* at = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        ssize_t wrote = ::write(fd, at, left);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        at += wrote;
        left -= static_cast<size_t>(wrote);
    }
    return true;
}

// mkstemp makes the file 0600; a replaced file keeps its own mode, a new one
// gets the usual 0644.
mode_t mode_for(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    return 0644;
}

// Makes the rename itself durable; a folder that cannot be synced is no failure.
// In a web page the user folder is kept in the browser's storage, which the
// page writes out when asked (web/page_pre.js); elsewhere, as under node,
// nothing answers and nothing happens.
void sync_folder(const std::string& folder) {
#if defined(__EMSCRIPTEN__)
    (void)folder;
    EM_ASM({
        if (Module['zvFlushUserFolder']) Module['zvFlushUserFolder']();
    });
#else
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#endif
}
// The temporary files of write_atomic are "." + name + ".tmp" and six
// characters; the writer holds an exclusive lock on its own until the rename
// is done, and the system drops it when the writer dies.
constexpr size_t TEMP_SUFFIX = 6;
constexpr int TEMP_ATTEMPTS = 4;

bool same_file(int fd, const char* path) {
    struct stat at_path {
    }, at_fd{};
    return ::stat(path, &at_path) == 0 && ::fstat(fd, &at_fd) == 0 && at_path.st_dev == at_fd.st_dev &&
           at_path.st_ino == at_fd.st_ino;
}

// Takes the writer's lock on fd without waiting. A page is one process with
// one thread and no advisory locks: there every lock is its own.
bool lock_now(int fd) {
#if defined(__EMSCRIPTEN__)
    (void)fd;
    return true;
#else
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
#endif
}

// Removes the temporaries of that name no writer holds any more: what a crash
// between write and rename left behind.
void remove_stale_temps(const fs::path& folder, const std::string& prefix) {
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry.size() != prefix.size() + TEMP_SUFFIX || entry.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string path = it->path().string();
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        // Locked: a writer is at work on it. Checked again by inode, as the
        // name may have been renamed into place meanwhile.
        if (lock_now(fd) && same_file(fd, path.c_str())) ::unlink(path.c_str());
        ::close(fd);
    }
}

// A new temporary file, locked; -1 on failure. One that a cleaner removed
// between its creation and its lock is made anew.
int open_temp(std::string& temp, const std::string& pattern) {
    for (int attempt = 0; attempt < TEMP_ATTEMPTS; ++attempt) {
        temp = pattern;
        int fd = ::mkstemp(temp.data());
        if (fd < 0) return -1;
        if (lock_now(fd) && same_file(fd, temp.c_str())) return fd;
        ::close(fd);
        ::unlink(temp.c_str());
    }
    return -1;
}
} // namespace

std::optional<std::string> ZVFiles::read_text(const std::string& path) {
    try {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) return std::nullopt;
        std::string text;
        char buffer[65536];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
        // A folder opens on Linux but fails to read.
        bool failed = std::ferror(file) != 0;
        std::fclose(file);
        if (failed) return std::nullopt;
        return text;
    } catch (...) {
        return std::nullopt;
    }
}

bool ZVFiles::write_atomic(const std::string& path, std::string_view contents, Sync sync) {
    try {
        fs::path target(path);
        std::string name = target.filename().string();
        if (name.empty() || name == "." || name == "..") return false;
        fs::path folder = target.parent_path();
        std::string folder_text = folder.empty() ? std::string(".") : folder.string();
        std::error_code ec;
        if (!folder.empty()) {
            fs::create_directories(folder, ec);
            if (ec) return false;
        }
        const std::string prefix = "." + name + ".tmp";
        remove_stale_temps(folder, prefix);
        const std::string pattern = (folder / (prefix + "XXXXXX")).string();
        std::string temp = pattern;
        mode_t mode = mode_for(path);
        // Nothing below allocates, so every failure passes through the unlink.
        int fd = open_temp(temp, pattern);
        if (fd < 0) return false;
        bool ok = write_all(fd, contents);
        ok = ok && ::fchmod(fd, mode) == 0;
        ok = ok && (sync == Sync::NO_SYNC || ::fsync(fd) == 0);
        // A second descriptor keeps the lock over the rename; closing the
        // first still reports a deferred write's failure before it.
#if defined(__EMSCRIPTEN__)
        // A page has no lock to keep, and its file systems have no dup().
        const int keep = -1;
        ok = ::close(fd) == 0 && ok;
#else
        const int keep = ::dup(fd);
        ok = ::close(fd) == 0 && ok && keep >= 0;
#endif
        ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
        if (keep >= 0) ::close(keep);
        if (!ok) {
            ::unlink(temp.c_str());
            return false;
        }
        if (sync == Sync::DURABLE) sync_folder(folder_text);
        return true;
    } catch (...) {
        return false;
    }
}

bool ZVFiles::exists(const std::string& path) {
    try {
        std::error_code ec;
        return fs::exists(path, ec);
    } catch (...) {
        return false;
    }
}

bool ZVFiles::make_dirs(const std::string& path) {
    try {
        std::error_code ec;
        fs::create_directories(path, ec);
        if (ec) return false;
        return fs::is_directory(path, ec);
    } catch (...) {
        return false;
    }
}

long long ZVFiles::mtime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_mtime);
}
