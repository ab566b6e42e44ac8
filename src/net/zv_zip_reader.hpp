#pragma once
// A ZIP archive read from memory in portable C++, for the builds without
// libzip (a web page installs its voice packs with it): the central
// directory's entries, and an entry's bytes, stored or deflated (RFC 1951),
// checked against the sizes and CRC-32 the directory states. Archives that
// span disks or need ZIP64 are refused, as are other compression methods.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ZVZipReader {
public:
    struct Item {
        std::string name;
        uint16_t flags = 0;
        uint16_t method = 0; // 0 stored, 8 deflated
        uint32_t crc = 0;
        int64_t packed_size = 0;
        int64_t size = 0; // uncompressed
        int64_t header_offset = 0;
        bool encrypted() const { return (flags & 1) != 0; }
    };

    // The central directory's entries; nullopt when the bytes hold no
    // readable one or more than max_entries.
    static std::optional<std::vector<Item>> list(std::string_view archive, int64_t max_entries);
    // An entry's bytes; nullopt when it is encrypted, uses another method, or
    // its data is cut short, damaged, of another size or another CRC.
    static std::optional<std::string> read(std::string_view archive, const Item& item);

    // Raw deflate data (no zlib or gzip header) inflated to exactly size
    // bytes; nullopt when it is damaged, ends early or holds more.
    static std::optional<std::string> inflate(std::string_view data, int64_t size);
    static uint32_t crc32(std::string_view bytes);
};
