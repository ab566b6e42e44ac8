#pragma once
// Small file helpers. Nothing throws.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class ZVFiles {
public:
    static std::optional<std::string> read_text(const std::string& path);
    // DURABLE: the data is on the disk before the rename, and the rename once
    // write_atomic returns. NO_SYNC: the same temporary file and rename
    // without waiting for the disk (that wait takes milliseconds): a crash of
    // the program still leaves the old file or the whole new one, but after a
    // power cut the new file may be missing, empty or cut short. For files the
    // host writes for itself, never for the player's own.
    enum class Sync : uint8_t { DURABLE = 0, NO_SYNC = 1 };

    // Writes to a temporary file in the same folder, flushes it to disk, then
    // renames it over path: a crash or a full disk never leaves half a file and
    // the old file stays intact on failure. Creates missing parent folders.
    static bool write_atomic(const std::string& path, std::string_view contents, Sync sync = Sync::DURABLE);
    static bool exists(const std::string& path);
    static bool make_dirs(const std::string& path);
    // Seconds since the epoch of the last modification, or -1.
    static long long mtime(const std::string& path);
};
