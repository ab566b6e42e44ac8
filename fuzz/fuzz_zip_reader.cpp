// The portable ZIP reader a web page installs its voice packs with
// (ZVZipReader: central directory, inflate, CRC-32): any bytes give no listing
// or one within the entry limit, and every entry read back has the size its
// directory states and the CRC-32 it claims.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net/zv_zip_reader.hpp"
#include "zv_fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    constexpr int64_t MAX_ENTRIES = 64;
    std::optional<std::vector<ZVZipReader::Item>> items = ZVZipReader::list(bytes, MAX_ENTRIES);
    if (!items) return 0;
    ZV_FUZZ_CHECK(static_cast<int64_t>(items->size()) <= MAX_ENTRIES);
    for (const ZVZipReader::Item& item : *items) {
        // Entries that claim more than the fuzzer's inputs can hold are not worth inflating.
        if (item.size > 1 << 20) continue;
        std::optional<std::string> entry = ZVZipReader::read(bytes, item);
        if (!entry) continue;
        ZV_FUZZ_CHECK(static_cast<int64_t>(entry->size()) == item.size);
        ZV_FUZZ_CHECK(ZVZipReader::crc32(*entry) == item.crc);
    }
    return 0;
}
