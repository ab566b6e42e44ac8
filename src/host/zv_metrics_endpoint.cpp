/*
 * Passes polls and sends to the inner endpoint and counts what went through, telling the transport
 * from the peer id's parity: peer 7 is web, peer 8 native.
 */
#include "host/zv_metrics_endpoint.hpp"

void ZVMeteredEndpoint::poll(std::vector<ZVNetEvent>& out) {
    // Events already in out were not produced by this poll and are not counted.
    const size_t first = out.size();
    _inner.poll(out);
    for (size_t i = first; i < out.size(); ++i) {
        const ZVNetEvent& e = out[i];
        const size_t t = static_cast<size_t>(transport_of(e.peer));
        switch (e.type) {
        case ZVNetEvent::Type::CONNECT:
            // A repeated CONNECT leaves the count alone, as the set already holds the peer.
            if (_peers.insert(e.peer).second) ++_connected[t];
            break;
        case ZVNetEvent::Type::DISCONNECT:
            if (_peers.erase(e.peer) > 0) --_connected[t];
            break;
        case ZVNetEvent::Type::RECEIVE:
            ++_traffic[t].packets_in;
            _traffic[t].bytes_in += static_cast<int64_t>(e.bytes.size());
            break;
        }
    }
}

bool ZVMeteredEndpoint::send(ZVPeerId peer, uint8_t channel, std::span<const uint8_t> packet) {
    const bool sent = _inner.send(peer, channel, packet);
    // A packet the inner endpoint did not take is left out of the traffic.
    if (sent) {
        Traffic& t = _traffic[static_cast<size_t>(transport_of(peer))];
        ++t.packets_out;
        t.bytes_out += static_cast<int64_t>(packet.size());
    }
    return sent;
}
