#pragma once
// The game's well-known ports, each named once; the classes that listen on or
// dial them refer to these.
#include <cstdint>

struct ZVPorts {
    // UDP: a game hosted on the local network, and the base from which the
    // dedicated host's port follows per compatibility level (ZVProtocol::udp_port).
    static constexpr int64_t GAME_UDP = 27060;
    // TCP: the WebSocket gate, path "/duel".
    static constexpr int64_t WEB_TCP = 27061;
    // UDP: LAN discovery datagrams.
    static constexpr int64_t DISCOVERY_UDP = 27061;
    // Ports of successive compatibility levels are this far apart.
    static constexpr int64_t COMPAT_STRIDE = 10;
};
