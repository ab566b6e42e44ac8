#pragma once
// Small file helpers. Nothing throws.
#include <optional>
#include <string>
#include <string_view>

class ZVFiles {
public:
    static std::optional<std::string> read_text(const std::string& path);
    // Writes to a temporary file in the same folder, flushes it to disk, then
    // renames it over path: a crash or a full disk never leaves half a file and
    // the old file stays intact on failure. Creates missing parent folders.
    static bool write_atomic(const std::string& path, std::string_view contents);
    static bool exists(const std::string& path);
    static bool make_dirs(const std::string& path);
    // Seconds since the epoch of the last modification, or -1.
    static long long mtime(const std::string& path);
};
