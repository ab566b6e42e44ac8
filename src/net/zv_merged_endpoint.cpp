/*
 * Folds two transports into one id space: native peer n is handed out as 2n and web peer n as 2n +
 * 1. poll rewrites ids on the way out and _route undoes that on the way in, so the per-peer calls
 * expect ids in the merged form. While no gate is open, calls for odd ids do nothing or return
 * false or zero.
 */
#include "net/zv_merged_endpoint.hpp"

bool ZVMergedEndpoint::open_web(int64_t port, std::string_view bind_address) {
    // The old gate is dropped before the new one starts, so both never compete for one port. A
    // failed start therefore leaves no gate at all, not the previous one.
    _web.reset();
    auto gate = std::make_unique<ZVWebGate>(_clock);
    if (!gate->start(port, bind_address)) return false;
    _web = std::move(gate);
    return true;
}

void ZVMergedEndpoint::close() {
    _native.close();
    _web.reset();
}

ZVHostEndpoint* ZVMergedEndpoint::_route(ZVPeerId peer, ZVPeerId& local) {
    if (peer <= 0) return nullptr;
    // The shift drops the parity bit for both kinds: merged id 6 is native peer 3 and merged id 7
    // is web peer 3.
    local = peer >> 1;
    if (is_web(peer)) return _web.get();
    return &_native;
}

const ZVHostEndpoint* ZVMergedEndpoint::_route(ZVPeerId peer, ZVPeerId& local) const {
    if (peer <= 0) return nullptr;
    local = peer >> 1;
    if (is_web(peer)) return _web.get();
    return &_native;
}

void ZVMergedEndpoint::poll(std::vector<ZVNetEvent>& out) {
    size_t first = out.size();
    _native.poll(out);
    // Starts at the old size because the caller's vector may already hold events, whose ids must
    // not be doubled.
    for (size_t i = first; i < out.size(); ++i) out[i].peer = out[i].peer * 2;
    if (_web) {
        // Taken again so that the native events, already rewritten, are not mapped a second time.
        first = out.size();
        _web->poll(out);
        for (size_t i = first; i < out.size(); ++i) out[i].peer = out[i].peer * 2 + 1;
    }
}

bool ZVMergedEndpoint::send(ZVPeerId peer, uint8_t channel, std::span<const uint8_t> packet) {
    ZVPeerId local = 0;
    ZVHostEndpoint* to = _route(peer, local);
    return to && to->send(local, channel, packet);
}

void ZVMergedEndpoint::flush() {
    _native.flush();
    if (_web) _web->flush();
}

void ZVMergedEndpoint::disconnect(ZVPeerId peer) {
    ZVPeerId local = 0;
    if (ZVHostEndpoint* to = _route(peer, local)) to->disconnect(local);
}

void ZVMergedEndpoint::disconnect_later(ZVPeerId peer) {
    ZVPeerId local = 0;
    if (ZVHostEndpoint* to = _route(peer, local)) to->disconnect_later(local);
}

bool ZVMergedEndpoint::alive(ZVPeerId peer) const {
    ZVPeerId local = 0;
    const ZVHostEndpoint* to = _route(peer, local);
    return to && to->alive(local);
}

double ZVMergedEndpoint::latency_ms(ZVPeerId peer) const {
    ZVPeerId local = 0;
    const ZVHostEndpoint* to = _route(peer, local);
    // Zero also stands for an id that leads nowhere, so it does not prove a fast link.
    return to ? to->latency_ms(local) : 0.0;
}

int64_t ZVMergedEndpoint::peer_count() const {
    return _native.peer_count() + (_web ? _web->peer_count() : 0);
}

bool ZVMergedEndpoint::admit(ZVPeerId peer) {
    ZVPeerId local = 0;
    ZVHostEndpoint* to = _route(peer, local);
    return to && to->admit(local);
}

int64_t ZVMergedEndpoint::silent_ms(ZVPeerId peer) const {
    ZVPeerId local = 0;
    const ZVHostEndpoint* to = _route(peer, local);
    return to ? to->silent_ms(local) : 0;
}

ZVEndpointStats ZVMergedEndpoint::stats() const {
    ZVEndpointStats total = _native.stats();
    if (_web) {
        const ZVEndpointStats web = _web->stats();
        total.dropped_packets += web.dropped_packets;
        total.refused += web.refused;
        total.evicted_handshakes += web.evicted_handshakes;
        total.kicked_unjoined += web.kicked_unjoined;
        total.kicked_backlog += web.kicked_backlog;
    }
    return total;
}
