/*
 * Builds the host and port to dial by layering sources, each one the fallback for the next.
 * default_server() reads the environment setting and trims it. choose() passes that text through
 * the command line's own parser, lets a region host replace the result, and then parses the real
 * arguments over both.
 */
#include "view/zv_online_address.hpp"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "net/zv_protocol.hpp"
#include "net/zv_web_client.hpp"
#include "view_core/zv_online_rules.hpp"

std::string ZVOnlineAddress::default_server() {
    const char* v = std::getenv(ZVOnlineRules::SERVER_SETTING);
    std::string_view s = v ? std::string_view(v) : std::string_view();
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

ZVServerAddress ZVOnlineAddress::choose(std::string_view default_server, std::string_view region_host,
                                        int64_t region_ws_port, bool browser,
                                        std::span<const std::string> args) {
    // 1. The setting, read like the command line's option.
    const int64_t port = browser ? ZVWebClient::DEFAULT_PORT : ZVProtocol::udp_port();
    ZVServerAddress chosen{std::string(), port};
    if (!default_server.empty()) {
        const std::vector<std::string> setting{"--server", std::string(default_server)};
        chosen = ZVCommandLine::parse_server(setting, "", port);
    }
    // 2. The region's host.
    if (!region_host.empty()) {
        chosen.host.assign(region_host);
        // A region without a positive WebSocket port replaces the host alone, and the port from
        // the step before stays.
        if (browser && region_ws_port > 0) chosen.port = region_ws_port;
    }
    // 3. The command line wins.
    return ZVCommandLine::parse_server(args, chosen.host, chosen.port);
}
