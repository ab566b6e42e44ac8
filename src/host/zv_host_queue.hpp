#pragma once
// One waiting line of the game host: peers in arrival order, each with the
// host tick at which it joined.
#include <cstdint>
#include <vector>

#include "net/zv_host_endpoint.hpp"

class ZVHostQueue {
public:
    struct Entry {
        ZVPeerId peer = 0;
        int64_t joined = 0;
    };

    // Ignored for a peer already in.
    void add(ZVPeerId peer, int64_t tick);
    void erase(ZVPeerId peer);
    bool has(ZVPeerId peer) const;
    int64_t size() const { return static_cast<int64_t>(_entries.size()); }
    bool empty() const { return _entries.empty(); }
    // Ticks since it joined; 0 for a peer not in.
    int64_t waited(ZVPeerId peer, int64_t tick) const;
    // Removes every peer the endpoint no longer reports alive.
    void forget_ghosts(const ZVHostEndpoint& endpoint);

    const std::vector<Entry>& entries() const { return _entries; }

private:
    std::vector<Entry> _entries;
};
