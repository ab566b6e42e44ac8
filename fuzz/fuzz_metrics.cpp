// What a scraper (or anyone reaching the metrics port) sends the host: the
// request head the metrics listener answers. Any bytes give 200, 400 or 404,
// and 200 only for a GET of the metrics path.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/zv_metrics_listener.hpp"
#include "zv_fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view head(reinterpret_cast<const char*>(data), size);
    const int64_t status = ZVMetricsListener::status_for(head);
    ZV_FUZZ_CHECK(status == 200 || status == 400 || status == 404);
    if (status == 200) ZV_FUZZ_CHECK(head.rfind("GET /metrics", 0) == 0);
    return 0;
}
