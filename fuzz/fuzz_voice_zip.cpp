// A voice pack's ZIP archive (ZVVoicePackZip::list and the installer): any
// bytes give no listing or one within the limits, and an install that
// succeeds leaves only voice-line names and the marker in the language's
// folder, nothing beside it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/zv_paths.hpp"
#include "net/zv_voice_pack_zip.hpp"
#include "net/zv_voice_packs.hpp"
#include "zv_fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ZVZipLimits limits;
    limits.max_entries = 64;
    limits.max_entry_bytes = 64 * 1024;
    limits.max_total_bytes = 256 * 1024;
    std::optional<std::vector<ZVZipEntry>> entries = ZVVoicePackZip::list(bytes, limits);
    if (entries) ZV_FUZZ_CHECK(static_cast<int64_t>(entries->size()) <= limits.max_entries);

    const fs::path voix = ZVPaths::user_file(ZVVoicePacks::DIR);
    std::error_code ec;
    fs::remove_all(voix, ec);
    const bool installed = ZVVoicePacks::install("xx", bytes, limits);
    ZV_FUZZ_CHECK(installed == ZVVoicePacks::installed("xx"));
    for (fs::directory_iterator it(voix, ec), end; !ec && it != end; it.increment(ec))
        ZV_FUZZ_CHECK(it->path().filename() == "xx");
    if (installed) {
        ZV_FUZZ_CHECK(entries.has_value());
        for (fs::directory_iterator it(voix / "xx", ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            ZV_FUZZ_CHECK(name == ZVVoicePacks::COMPLET || ZVVoicePackZip::voice_name(name));
        }
    }
    return 0;
}
