// The update manifest the service sends (ZVUpdate::parse_manifest and the
// readers behind the update row): any bytes give no manifest or an object
// whose download addresses are https:// or nothing, and the version rule
// never calls both sides newer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/zv_json.hpp"
#include "base/zv_log.hpp"
#include "net/zv_update.hpp"
#include "net/zv_web_service.hpp"
#include "zv_fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZVLog::set_stderr(false);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::optional<ZVJson> manifest = ZVUpdate::parse_manifest(bytes);
    if (manifest) {
        ZV_FUZZ_CHECK(manifest->is_object());
        for (bool android : {false, true}) {
            for (bool modern : {false, true}) {
                ZVUpdate::Device device;
                device.android = android;
                device.modern_graphics = modern;
                const std::string address = ZVUpdate::manifest_address(*manifest, device);
                ZV_FUZZ_CHECK(address.empty() || ZVWebService::is_https(address));
            }
        }
        const std::string version = zvjson::string(*manifest, "version", "");
        const long long build = zvjson::integer(*manifest, "build", 0);
        ZV_FUZZ_CHECK(!ZVUpdate::is_newer(version, version, build, build));
    }
    // The raw text as two versions.
    const size_t half = bytes.size() / 2;
    const std::string_view a = bytes.substr(0, half), b = bytes.substr(half);
    ZV_FUZZ_CHECK(!(ZVUpdate::is_newer(a, b) && ZVUpdate::is_newer(b, a)));
    ZV_FUZZ_CHECK(!ZVUpdate::is_newer(a, a));
    return 0;
}
