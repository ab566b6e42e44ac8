/*
 * Runs the client end of an ENet connection without blocking its caller. connect_to dials a
 * literal address at once, or leaves a host name to a detached worker whose answer poll picks up
 * before dialling. After that, poll drives the connection and collects packets, while _send pushes
 * each packet out immediately. disconnect_from brings everything back to the idle state, except
 * for the failed flag.
 */
#include "net/zv_net_client.hpp"

#include <enet/enet.h>

#include <mutex>
#include <string>
#include <thread>

#include "net/zv_enet_host.hpp"

// Shared by the client and its worker, which may outlive the client.
struct ZVNetClient::Resolution {
    // Guards the three results below, which the worker writes together and poll reads together.
    std::mutex lock;
    bool done = false;
    bool found = false;
    uint32_t host = 0;
};

bool ZVNetClient::connect_to(std::string_view address, int64_t port) {
    disconnect_from();
    failed = false;
    std::string name(address);
    ENetAddress target{};
    // The range is checked here because _dial narrows the port to 16 bits, where 65536 would
    // become 0.
    if (port < 0 || port > 65535 || name.empty() || !ZVEnetHost::initialise()) {
        failed = true;
        return false;
    }
    if (enet_address_set_host_ip(&target, name.c_str()) == 0) return _dial(target.host, port);
    auto resolution = std::make_shared<Resolution>();
    try {
        // Captures the shared state and a copy of the name, never the client itself, since the
        // detached thread may run on after the client is gone.
        std::thread([resolution, name] {
            ENetAddress found{};
            // The slow lookup runs before the lock is taken, so poll never waits for it.
            const bool ok = enet_address_set_host(&found, name.c_str()) == 0;
            std::lock_guard<std::mutex> hold(resolution->lock);
            resolution->found = ok;
            resolution->host = found.host;
            resolution->done = true;
        }).detach();
    } catch (...) {
        failed = true;
        return false;
    }
    // Stored only once the thread exists; if starting it threw, poll would otherwise wait for an
    // answer that never comes.
    _resolution = std::move(resolution);
    _port = port;
    return true;
}

bool ZVNetClient::_dial(uint32_t host, int64_t port) {
    ENetAddress target{};
    target.host = host;
    target.port = static_cast<enet_uint16>(port);
    _host = enet_host_create(nullptr, 1, static_cast<size_t>(ZVEnetHost::CHANNELS), 0, 0);
    if (_host) {
        _host->maximumPacketSize = ZVProtocol::MAX_PACKET_SIZE;
        _peer = enet_host_connect(_host, &target, static_cast<size_t>(ZVEnetHost::CHANNELS), 0);
    }
    if (!_peer) {
        disconnect_from();
        // Set after disconnect_from, which releases a half-made endpoint but leaves this flag
        // alone.
        failed = true;
        return false;
    }
    return true;
}

std::vector<ZVBytes> ZVNetClient::poll() {
    std::vector<ZVBytes> out;
    if (_resolution) {
        bool done = false, found = false;
        uint32_t host = 0;
        {
            std::lock_guard<std::mutex> hold(_resolution->lock);
            done = _resolution->done;
            found = _resolution->found;
            host = _resolution->host;
        }
        if (!done) return out;
        _resolution.reset();
        if (!found || !_dial(host, _port)) failed = true;
    }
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
            // The bytes are copied because the packet is destroyed on the next line.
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
    // Until the handshake completes, packets are dropped without notice, reliable ones included.
    if (!_peer || _peer->state != ENET_PEER_STATE_CONNECTED) return;
    enet_uint32 flags = channel == 1 ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED;
    ENetPacket* made = enet_packet_create(packet.data(), packet.size(), flags);
    if (!made) return;
    if (enet_peer_send(_peer, channel, made) != 0) {
        // ENet takes over the packet only when the send succeeds; after a failure it still belongs
        // to this code.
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
    // Destroying the host also frees its peers, so both pointers are cleared together.
    if (_host) enet_host_destroy(_host);
    _host = nullptr;
    _peer = nullptr;
    // A worker still resolving finishes on its own; its answer is dropped.
    _resolution.reset();
    connected = false;
}

double ZVNetClient::round_trip_ms() const { return _peer ? static_cast<double>(_peer->roundTripTime) : 0.0; }
