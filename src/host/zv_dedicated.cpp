#include "host/zv_dedicated.hpp"

#include "host/zv_host_service.hpp"
#include "host/zv_ladder_server.hpp"
#include "host/zv_server_loop.hpp"
#include "run/zv_content.hpp"

int zv_run_dedicated_host(const std::vector<std::string>& args) {
    const ZVContent content = ZVContent::load();
    ZVHostService service;
    service.host().set_content(content);
    service.host().set_ladder_factory(ZVLadderServer::factory());
    return ZVServerLoop::serve(args, service);
}
