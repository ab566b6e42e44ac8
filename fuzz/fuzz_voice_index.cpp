// The voice-pack index the service sends (ZVVoicePacks::index_digest): any
// bytes give no entry or a digest text, for any language asked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/zv_digest.hpp"
#include "net/zv_voice_packs.hpp"
#include "zv_fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (std::string_view language : {"de", "fr", "pt_BR", ""}) {
        std::optional<std::string> digest = ZVVoicePacks::index_digest(bytes, language);
        // An empty expected digest never matches a pack.
        if (digest && digest->empty()) ZV_FUZZ_CHECK(!ZVDigest::same(*digest, ZVVoicePacks::sha256(bytes)));
    }
    return 0;
}
