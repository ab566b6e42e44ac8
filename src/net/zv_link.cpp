#include "net/zv_link.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

void ZVLink::configure(int64_t latency_ticks, int64_t jitter_ticks, double loss) {
    _latency_ticks = std::clamp<int64_t>(latency_ticks, 0, MAX_TICKS);
    _jitter_ticks = std::clamp<int64_t>(jitter_ticks, 0, MAX_TICKS);
    _loss = std::isnan(loss) ? 0.0 : std::clamp(loss, 0.0, 1.0);
}

void ZVLink::_send(std::vector<ZVLinkPacket>& queue, std::span<const uint8_t> bytes) {
    ++_sent;
    if (_loss > 0.0 && _rng.next_float() < _loss) {
        ++_dropped;
        return;
    }
    int64_t delay = _latency_ticks;
    if (_jitter_ticks > 0) delay += _rng.next_range(-_jitter_ticks, _jitter_ticks);
    // A negative delay would only mean "already there".
    queue.push_back({std::vector<uint8_t>(bytes.begin(), bytes.end()), _tick + std::max<int64_t>(delay, 0)});
}

std::vector<std::vector<uint8_t>> ZVLink::_receive(std::vector<ZVLinkPacket>& queue) {
    std::vector<std::vector<uint8_t>> arrived;
    // Compacted in place: the waiting packets keep their order and the queue
    // its capacity.
    size_t kept = 0;
    for (size_t i = 0; i < queue.size(); ++i) {
        if (queue[i].arrival <= _tick) {
            arrived.push_back(std::move(queue[i].bytes));
            continue;
        }
        // Never moved onto itself: a vector moved onto itself ends up empty.
        if (kept != i) queue[kept] = std::move(queue[i]);
        ++kept;
    }
    queue.resize(kept);
    return arrived;
}
