// Once its tables play, a host tick allocates nothing: snapshots are encoded
// into reused buffers, inputs decoded in place, events kept in reused lists.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "host/zv_net_host.hpp"
#include "net/zv_host_endpoint.hpp"
#include "net/zv_protocol.hpp"
#include "run/zv_content.hpp"
#include "support/zv_alloc_counter.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_temp_dir.hpp"

namespace {
using P = ZVProtocol;

// An endpoint that allocates nothing once set up: the test queues each
// tick's INPUTs before the tick, and what the host sends is only counted.
class QuietEndpoint final : public ZVHostEndpoint {
public:
    // Room for 64 queued events up front. poll() clears the list without giving up its capacity,
    // so queueing a tick's inputs does not keep growing it.
    QuietEndpoint() { _pending.reserve(64); }

    ZVPeerId connect() {
        const ZVPeerId id = _next++;
        _alive.insert(id);
        _pending.push_back(ZVNetEvent{ZVNetEvent::Type::CONNECT, id, 0, {}});
        return id;
    }
    void receive(ZVPeerId peer, ZVBytes bytes) {
        _pending.push_back(ZVNetEvent{ZVNetEvent::Type::RECEIVE, peer, CHANNEL_FAST, std::move(bytes)});
    }

    int64_t snapshots = 0;
    int64_t others = 0;

    void poll(std::vector<ZVNetEvent>& out) override {
        // The events are moved rather than copied because the host polls from inside its counted
        // tick, where copying packet bytes could allocate and be charged to it.
        for (ZVNetEvent& e : _pending) out.push_back(std::move(e));
        _pending.clear();
    }
    bool send(ZVPeerId peer, uint8_t, std::span<const uint8_t> packet) override {
        // A departed peer gets false and its packet is not counted, so the snapshot total covers
        // live peers only.
        if (!_alive.contains(peer)) return false;
        ++(P::kind_of(packet) == static_cast<int64_t>(P::Kind::SNAPSHOT) ? snapshots : others);
        return true;
    }
    void flush() override {}
    void disconnect(ZVPeerId peer) override { _alive.erase(peer); }
    void disconnect_later(ZVPeerId peer) override { _alive.erase(peer); }
    bool alive(ZVPeerId peer) const override { return _alive.contains(peer); }
    double latency_ms(ZVPeerId) const override { return 20.0; }
    int64_t peer_count() const override { return static_cast<int64_t>(_alive.size()); }

private:
    ZVPeerId _next = 1;
    std::set<ZVPeerId> _alive;
    std::vector<ZVNetEvent> _pending;
};

struct Steady {
    // Member order matters: user_env reads the path of user, and host takes ep, so each must be
    // built after what it uses and destroyed before it.
    ZVTempDir user;
    ZVEnvGuard user_env{"ZV_USER_DIR", user.path.c_str()};
    ZVContent content = ZVContent::load();
    QuietEndpoint ep;
    ZVNetHost host{ep};
    std::vector<ZVPeerId> peers;
    int64_t allocations = 0; // inside host.tick, since the last reset

    Steady(int64_t tables, P::Lobby lobby, int64_t seats, const std::string& room) {
        host.set_content(content);
        ZVTuning tuning;
        tuning.goals_to_win = 30; // no table ends during the measure
        host.set_tuning(tuning);
        host.reseed(4242);
        // Each peer's CONNECT is queued ahead of its JOIN. Three duels of two seats queue 3 * 2 =
        // 6 such pairs.
        for (int64_t i = 0; i < tables * seats; ++i) {
            const ZVPeerId peer = ep.connect();
            ep.receive(peer, P::encode_join({}, static_cast<int64_t>(lobby), room));
            peers.push_back(peer);
        }
    }

    // Every seated player sends its INPUT window for the coming ticks,
    // its mallet sweeping across its half.
    void tick() {
        for (ZVPeerId peer : peers) {
            int64_t seat = 0;
            const ZVNetHost::Duel* duel = host.table_of(peer, &seat);
            // Until a peer is seated and its match exists there is no state to aim from, so it
            // sends nothing.
            if (!duel || !duel->server) continue;
            const ZVState& state = duel->server->state();
            std::vector<double> targets;
            for (int64_t k = 0; k < P::INPUT_WINDOW; ++k) {
                const int64_t t = state.tick + k;
                // The offset climbs from -0.1 at t % 40 = 0, through 0 at 20, to 0.095 at 39, then
                // jumps back, so the mallet keeps moving during the measure.
                targets.push_back(state.home_x(seat) + 0.1 * static_cast<double>((t % 40) - 20) / 20.0);
                targets.push_back(state.home_y(seat));
            }
            // The packet is stamped with the tick of its last target, which is the last t of the
            // loop above.
            ep.receive(peer, P::encode_input(state.tick + P::INPUT_WINDOW - 1, targets));
        }
        // Created only after the targets and packets are built, because those vectors do allocate.
        ZVAllocCounter counter; // only the host's own tick counts
        host.tick(1'800'000'000 + host.current_tick() / 60);
        allocations += counter.allocations();
    }
};

struct AllocCase {
    const char* name;
    P::Lobby lobby;
    int64_t seats;
    int64_t tables;
    const char* room = ""; // a private room's table, which watchers can join
    int64_t watchers = 0;
};

inline void PrintTo(const AllocCase& c, std::ostream* os) { *os << c.name; }

class HostAlloc : public ::testing::TestWithParam<AllocCase> {};

TEST_P(HostAlloc, SteadyPlayAllocatesNothingPerTick) {
    const AllocCase& c = GetParam();
    Steady s(c.tables, c.lobby, c.seats, c.room);
    for (int i = 0; i < 300; ++i) s.tick(); // pairing, greetings, the first serves
    for (int64_t w = 0; w < c.watchers; ++w)
        s.ep.receive(s.ep.connect(), P::encode_join({}, static_cast<int64_t>(P::Lobby::WATCH), c.room));
    for (int i = 0; i < 300; ++i) s.tick();
    ASSERT_EQ(static_cast<int64_t>(s.host.duels().size()), c.tables);
    // A missing or paused match would make a count of zero allocations meaningless, so every table
    // must be playing before the measure starts.
    for (const auto& duel : s.host.duels()) ASSERT_TRUE(duel->server && !duel->server->paused());
    const int64_t start_tick = s.host.duels()[0]->server->state().tick;
    // The counts restart here, so what pairing, joining and the first buffer growth allocated is
    // left out.
    s.allocations = 0;
    s.ep.snapshots = 0;
    constexpr int64_t TICKS = 300;
    for (int64_t i = 0; i < TICKS; ++i) s.tick();
    const int64_t allocations = s.allocations;
    EXPECT_EQ(s.host.duels()[0]->server->state().tick, start_tick + TICKS) << "the tables played throughout";
    // One snapshot per tick for each player and watcher: the room with two watchers expects 300 *
    // 1 * (2 + 2) = 1200, three duels 300 * 3 * 2 = 1800.
    EXPECT_EQ(s.ep.snapshots, TICKS * c.tables * (c.seats + c.watchers));
    EXPECT_EQ(allocations, 0) << static_cast<double>(allocations) / TICKS << " par tick";
}

INSTANTIATE_TEST_SUITE_P(
    Tables, HostAlloc,
    ::testing::Values(AllocCase{"duel", P::Lobby::DUEL, 2, 1}, AllocCase{"doubles", P::Lobby::DOUBLES, 4, 1},
                      AllocCase{"three duels", P::Lobby::DUEL, 2, 3},
                      AllocCase{"a room with two watchers", P::Lobby::DUEL, 2, 1, "KQ7RZX", 2}));

} // namespace
