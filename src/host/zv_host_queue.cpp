/*
 * Keeps one waiting line as a flat list scanned by peer id; add() refuses a second entry for a
 * peer, so its first joining tick stands and waited() has a single answer.
 */
#include "host/zv_host_queue.hpp"

#include <algorithm>

void ZVHostQueue::add(ZVPeerId peer, int64_t tick) {
    if (has(peer)) return;
    _entries.push_back(Entry{peer, tick});
}

void ZVHostQueue::erase(ZVPeerId peer) {
    std::erase_if(_entries, [peer](const Entry& e) { return e.peer == peer; });
}

bool ZVHostQueue::has(ZVPeerId peer) const {
    return std::any_of(_entries.begin(), _entries.end(), [peer](const Entry& e) { return e.peer == peer; });
}

int64_t ZVHostQueue::waited(ZVPeerId peer, int64_t tick) const {
    for (const Entry& e : _entries)
        if (e.peer == peer) return tick - e.joined;
    return 0;
}

void ZVHostQueue::forget_ghosts(const ZVHostEndpoint& endpoint) {
    // Drops id 0 as well, without asking the endpoint about it.
    std::erase_if(_entries, [&endpoint](const Entry& e) { return e.peer == 0 || !endpoint.alive(e.peer); });
}
