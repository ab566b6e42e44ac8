/*
 * Builds the content, the host service and its two loop companions, then hands the service and
 * companions to the server loop, whose exit status it returns.
 */
#include "host/zv_dedicated.hpp"

#include "host/zv_agones.hpp"
#include "host/zv_host_service.hpp"
#include "host/zv_ladder_server.hpp"
#include "host/zv_metrics_server.hpp"
#include "host/zv_server_loop.hpp"
#include "run/zv_content.hpp"
#include "run/zv_text.hpp"

int zv_run_dedicated_host(const std::vector<std::string>& args, std::string_view locale) {
    const ZVContent content = ZVContent::load();
    const ZVText text(content.strings, locale);
    ZVHostService service;
    service.host().set_content(content);
    service.host().set_ladder_factory(ZVLadderServer::factory(text));
    ZVMetricsServer metrics(service);
    // Keeps a reference to the metered endpoint it is given, so service is declared earlier and
    // destroyed later.
    ZVAgones agones(service.metered());
    ZVLoopCompanion* const companions[] = {&metrics, &agones};
    return ZVServerLoop::serve(args, service, companions);
}
