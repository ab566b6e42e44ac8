#pragma once
// An in-process imitation of a network link between two endpoints A and B,
// counted in ticks: every packet waits a fixed latency plus a random jitter,
// and a random share of them is lost. All draws come from the link's own
// seeded generator, so a server and a client can be run against each other
// under the same bad conditions every time, without sockets.
#include <cstdint>
#include <span>
#include <vector>

#include "sim/zv_rng.hpp"

struct ZVLinkPacket {
    std::vector<uint8_t> bytes;
    int64_t arrival = 0; // the first tick at which it can be received
};

class ZVLink {
public:
    // Bound on latency and jitter (about 500 years of ticks), so that a delay
    // and an arrival tick always fit in 64 bits.
    static constexpr int64_t MAX_TICKS = 1'000'000'000'000LL;

    explicit ZVLink(int64_t seed = 1) : _rng(seed) {}

    // Latency and jitter raised to 0 (and held under MAX_TICKS); loss is the
    // probability of losing a packet, clamped to 0..1, NaN meaning 0.
    void configure(int64_t latency_ticks, int64_t jitter_ticks, double loss);
    // One tick later.
    void advance() { ++_tick; }

    // Copies the bytes; the packet is counted, then lost or queued. Draws one
    // float when loss is above 0, then, for a kept packet, one jitter value
    // when jitter is above 0; nothing else.
    void send_to_b(std::span<const uint8_t> bytes) { _send(_to_b, bytes); }
    void send_to_a(std::span<const uint8_t> bytes) { _send(_to_a, bytes); }

    // The packets for that endpoint whose arrival tick has come, in the order
    // they were sent; the others stay queued. With jitter, a later packet can
    // come out before an earlier one.
    std::vector<std::vector<uint8_t>> receive_b() { return _receive(_to_b); }
    std::vector<std::vector<uint8_t>> receive_a() { return _receive(_to_a); }

    int64_t latency_ticks() const { return _latency_ticks; }
    int64_t jitter_ticks() const { return _jitter_ticks; }
    double loss() const { return _loss; }
    const ZVRng& rng() const { return _rng; }
    int64_t tick() const { return _tick; }
    int64_t sent() const { return _sent; }
    int64_t dropped() const { return _dropped; }
    // Packets still on their way, in sending order.
    const std::vector<ZVLinkPacket>& queue_to_a() const { return _to_a; }
    const std::vector<ZVLinkPacket>& queue_to_b() const { return _to_b; }

private:
    int64_t _latency_ticks = 0;
    int64_t _jitter_ticks = 0;
    double _loss = 0.0;
    ZVRng _rng;
    int64_t _tick = 0;
    std::vector<ZVLinkPacket> _to_a;
    std::vector<ZVLinkPacket> _to_b;
    int64_t _sent = 0;
    int64_t _dropped = 0;

    void _send(std::vector<ZVLinkPacket>& queue, std::span<const uint8_t> bytes);
    std::vector<std::vector<uint8_t>> _receive(std::vector<ZVLinkPacket>& queue);
};
