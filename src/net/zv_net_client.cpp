#include "net/zv_net_client.hpp"

#include <enet/enet.h>

#include <string>

#include "net/zv_enet_host.hpp"

bool ZVNetClient::connect_to(std::string_view address, int64_t port) {
    disconnect_from();
    failed = false;
    ENetAddress target{};
    std::string name(address);
    bool resolved = port >= 0 && port <= 65535 && !name.empty() && ZVEnetHost::initialise() &&
                    (enet_address_set_host_ip(&target, name.c_str()) == 0 ||
                     enet_address_set_host(&target, name.c_str()) == 0);
    if (resolved) _host = enet_host_create(nullptr, 1, static_cast<size_t>(ZVEnetHost::CHANNELS), 0, 0);
    if (_host) {
        target.port = static_cast<enet_uint16>(port);
        _peer = enet_host_connect(_host, &target, static_cast<size_t>(ZVEnetHost::CHANNELS), 0);
    }
    if (!_peer) {
        disconnect_from();
        failed = true;
        return false;
    }
    return true;
}

std::vector<ZVBytes> ZVNetClient::poll() {
    std::vector<ZVBytes> out;
    if (!_host) return out;
    ENetEvent event;
    while (enet_host_service(_host, &event, 0) > 0) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            connected = true;
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            connected = false;
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            out.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }
    return out;
}

void ZVNetClient::_send(std::span<const uint8_t> packet, uint8_t channel) {
    if (!_peer || _peer->state != ENET_PEER_STATE_CONNECTED) return;
    enet_uint32 flags = channel == 1 ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED;
    ENetPacket* made = enet_packet_create(packet.data(), packet.size(), flags);
    if (!made) return;
    if (enet_peer_send(_peer, channel, made) != 0) {
        enet_packet_destroy(made);
        return;
    }
    // Out now rather than at the next frame's poll.
    enet_host_flush(_host);
}

void ZVNetClient::disconnect_from() {
    // disconnect() alone would only queue the notice, and the endpoint is
    // destroyed right after: the host would wait for its timeout instead.
    if (_peer && _peer->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(_peer, 0);
    if (_host) enet_host_destroy(_host);
    _host = nullptr;
    _peer = nullptr;
    connected = false;
}

double ZVNetClient::round_trip_ms() const { return _peer ? static_cast<double>(_peer->roundTripTime) : 0.0; }
