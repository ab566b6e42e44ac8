#pragma once
// Where a stay dials: the operator's default game server, then the host of the
// region chosen at start-up (and its WebSocket port in a browser), and the
// "--server" option of the command line over both. With none of them the
// host is empty and nothing is dialled.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "net/zv_command_line.hpp"

class ZVOnlineAddress {
public:
    // The setting's value, trimmed ("" when unset).
    static std::string default_server();
    // default_server may hold "host:port".
    static ZVServerAddress choose(std::string_view default_server, std::string_view region_host,
                                  int64_t region_ws_port, bool browser, std::span<const std::string> args);
};
