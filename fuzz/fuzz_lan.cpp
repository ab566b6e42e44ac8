// What other machines send the client about where to play: the distribution
// service's region list (ZVRegion::parse_list) and a LAN host's announcement
// (ZVDiscovery::announced_port). Any bytes give a well-formed result: regions
// with usable ports or none, never an "offline" one, and a game port in range.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/zv_discovery.hpp"
#include "net/zv_region.hpp"
#include "zv_fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    ZVHttpResponse response;
    response.result = ZVHttpResult::OK;
    response.status = 200;
    response.body = std::string(bytes);
    for (const ZVRegion::Region& r : ZVRegion::parse_list(response)) {
        ZV_FUZZ_CHECK(r.effective_status() != "offline");
        if (r.udp_port) ZV_FUZZ_CHECK(*r.udp_port >= 1 && *r.udp_port <= 65535);
        if (r.ws_port) ZV_FUZZ_CHECK(*r.ws_port >= 1 && *r.ws_port <= 65535);
    }
    // Anything but a 200 answer lists nothing.
    response.status = 404;
    ZV_FUZZ_CHECK(ZVRegion::parse_list(response).empty());

    int64_t port = ZVDiscovery::announced_port(bytes);
    ZV_FUZZ_CHECK(port >= 1 && port <= 65535);
    return 0;
}
