#pragma once
// A voice pack's ZIP archive as the installer reads it (libzip, from memory):
// the listing of its entries, which of them are voice lines, and their
// extraction into a folder with every entry's size and CRC checked.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ZVZipLimits {
    int64_t max_archive_bytes = int64_t{64} * 1024 * 1024;
    int64_t max_entries = 4096;
    // One voice line, uncompressed.
    int64_t max_entry_bytes = int64_t{8} * 1024 * 1024;
    // Every accepted voice line together, uncompressed.
    int64_t max_total_bytes = int64_t{256} * 1024 * 1024;
};

struct ZVZipEntry {
    int64_t index = 0;
    std::string name;
    int64_t size = 0; // uncompressed, as the archive states it
    uint32_t crc = 0;
    bool encrypted = false;
};

class ZVVoicePackZip {
public:
    // Every entry of an archive in memory; nullopt when it is not a readable
    // ZIP, is larger than max_archive_bytes or holds more than max_entries.
    static std::optional<std::vector<ZVZipEntry>> list(std::string_view bytes,
                                                       const ZVZipLimits& limits = {});
    // A voice line's name: ^[A-Za-z0-9_-]{1,64}\.ogg$ (no folder, no drive,
    // no dots before the extension).
    static bool voice_name(std::string_view name);
    // Writes every voice line of the archive into folder (which must exist),
    // each checked against its stated size and CRC; other entries are skipped.
    // The number written, or nullopt when anything failed: an unreadable
    // archive, an accepted entry over the limits, encrypted, cut short or
    // damaged, or a file that could not be written. The folder may then hold
    // part of the lines; the caller discards it.
    static std::optional<int64_t> extract(std::string_view bytes, const std::string& folder,
                                          const ZVZipLimits& limits = {});
};
