#pragma once
// A host endpoint the tests drive by hand: peers connect, send packets,
// vanish or drop; everything the host sends is kept per peer until taken.
// Like the real endpoints, a peer being disconnected stops being alive at
// once, its sends fail from then on, and its DISCONNECT comes with the next
// poll.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "net/zv_host_endpoint.hpp"
#include "net/zv_protocol.hpp"

class ZVFakeEndpoint final : public ZVHostEndpoint {
public:
    struct Sent {
        uint8_t channel = 0;
        ZVBytes bytes;
        int64_t kind() const { return ZVProtocol::kind_of(bytes); }
    };

    // --- what the clients do ----------------------------------------------
    ZVPeerId connect(double latency = 0.0) {
        const ZVPeerId id = _next++;
        _alive.insert(id);
        _latency[id] = latency;
        _pending.push_back(ZVNetEvent{ZVNetEvent::Type::CONNECT, id, 0, {}});
        return id;
    }
    void receive(ZVPeerId peer, const ZVBytes& bytes, uint8_t channel = CHANNEL_FAST) {
        _pending.push_back(ZVNetEvent{ZVNetEvent::Type::RECEIVE, peer, channel, bytes});
    }
    // The client closed its connection.
    void drop(ZVPeerId peer) {
        if (_alive.erase(peer)) _pending.push_back(ZVNetEvent{ZVNetEvent::Type::DISCONNECT, peer, 0, {}});
    }
    // Gone without any event yet (a ghost).
    void vanish(ZVPeerId peer) { _alive.erase(peer); }
    void set_latency(ZVPeerId peer, double ms) { _latency[peer] = ms; }
    // Nothing heard from it for that long, keepalives included.
    void set_silent(ZVPeerId peer, int64_t ms) { _silent[peer] = ms; }

    // --- what the host sent -----------------------------------------------
    // Removes and returns what was sent to that peer, oldest first.
    std::vector<Sent> take(ZVPeerId peer) {
        std::vector<Sent> out;
        auto it = _outbox.find(peer);
        if (it != _outbox.end()) {
            out = std::move(it->second);
            _outbox.erase(it);
        }
        return out;
    }
    // Drops every packet not taken yet.
    void clear_outbox() { _outbox.clear(); }
    bool was_disconnected(ZVPeerId peer) const { return _disconnected.contains(peer); }
    // The peers the host said joined.
    std::set<ZVPeerId> admitted;
    // Every admission refused, as by a full endpoint.
    bool refuse_admission = false;
    int64_t flushes = 0;

    // --- ZVHostEndpoint -------------------------------------------------------
    void poll(std::vector<ZVNetEvent>& out) override {
        for (ZVNetEvent& e : _pending) out.push_back(std::move(e));
        _pending.clear();
    }
    bool send(ZVPeerId peer, uint8_t channel, std::span<const uint8_t> packet) override {
        if (!_alive.contains(peer)) return false;
        _outbox[peer].push_back(Sent{channel, ZVBytes(packet.begin(), packet.end())});
        return true;
    }
    void flush() override { ++flushes; }
    void disconnect(ZVPeerId peer) override { _close(peer); }
    void disconnect_later(ZVPeerId peer) override { _close(peer); }
    bool alive(ZVPeerId peer) const override { return _alive.contains(peer); }
    double latency_ms(ZVPeerId peer) const override {
        auto it = _latency.find(peer);
        return it == _latency.end() ? 0.0 : it->second;
    }
    int64_t peer_count() const override { return static_cast<int64_t>(_alive.size()); }
    bool admit(ZVPeerId peer) override {
        if (refuse_admission) return false;
        admitted.insert(peer);
        return true;
    }
    int64_t silent_ms(ZVPeerId peer) const override {
        auto it = _silent.find(peer);
        return it == _silent.end() ? 0 : it->second;
    }

private:
    void _close(ZVPeerId peer) {
        _disconnected.insert(peer);
        if (_alive.erase(peer)) _pending.push_back(ZVNetEvent{ZVNetEvent::Type::DISCONNECT, peer, 0, {}});
    }

    ZVPeerId _next = 1;
    std::set<ZVPeerId> _alive;
    std::set<ZVPeerId> _disconnected;
    std::map<ZVPeerId, double> _latency;
    std::map<ZVPeerId, int64_t> _silent;
    std::vector<ZVNetEvent> _pending;
    std::map<ZVPeerId, std::vector<Sent>> _outbox;
};

// ---------------------------------------------------------------------------
// A host on a fake endpoint, with its own user folder (replays land there),
// the packaged catalogue and a fixed seed, stepped tick by tick.
#include <string>

#include "host/zv_net_host.hpp"
#include "run/zv_catalogue.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_temp_dir.hpp"

struct ZVHostBench {
    using P = ZVProtocol;
    using Sent = ZVFakeEndpoint::Sent;
    static constexpr int64_t UNIX0 = 1'800'000'000;

    ZVTempDir user;
    ZVEnvGuard user_env{"ZV_USER_DIR", user.path.c_str()};
    ZVContent content = ZVContent::load();
    ZVFakeEndpoint ep;
    ZVNetHost host{ep};

    explicit ZVHostBench(int64_t goals_to_win = 7) {
        host.set_content(content);
        ZVTuning tuning;
        tuning.goals_to_win = goals_to_win;
        host.set_tuning(tuning);
        host.reseed(4242);
    }

    // Host ticks, each at the wall time it would have.
    void run(int64_t ticks = 1) {
        for (int64_t i = 0; i < ticks; ++i) host.tick(UNIX0 + host.current_tick() / 60);
    }
    // Runs until the host's tick count is that value.
    void run_to(int64_t tick) {
        while (host.current_tick() < tick) run();
    }

    static ZVBytes join_packet(P::Lobby lobby = P::Lobby::DUEL, const std::string& room = "",
                               int64_t target_wins = 1, bool draft_bonus = false, const ZVBytes& token = {}) {
        return P::encode_join(token, static_cast<int64_t>(lobby), room, target_wins, draft_bonus);
    }
    // A new connection sending its JOIN; both arrive with the next tick.
    ZVPeerId join(P::Lobby lobby = P::Lobby::DUEL, double latency = 0.0, const std::string& room = "",
                  int64_t target_wins = 1, bool draft_bonus = false, const ZVBytes& token = {}) {
        const ZVPeerId peer = ep.connect(latency);
        ep.receive(peer, join_packet(lobby, room, target_wins, draft_bonus, token));
        return peer;
    }

    // The packets of one kind among those sent.
    static std::vector<Sent> of_kind(const std::vector<Sent>& sent, P::Kind kind) {
        std::vector<Sent> out;
        for (const Sent& s : sent)
            if (s.kind() == static_cast<int64_t>(kind)) out.push_back(s);
        return out;
    }
    static std::vector<int64_t> kinds(const std::vector<Sent>& sent) {
        std::vector<int64_t> out;
        for (const Sent& s : sent) out.push_back(s.kind());
        return out;
    }
    // The reason of the last BYE sent, or -1.
    static int64_t bye_of(const std::vector<Sent>& sent) {
        int64_t reason = -1;
        for (const Sent& s : of_kind(sent, P::Kind::BYE))
            if (auto bye = P::decode_bye(s.bytes)) reason = bye->reason;
        return reason;
    }
    // The resume token of the last HELLO sent.
    static ZVBytes token_of(const std::vector<Sent>& sent) {
        ZVBytes token;
        for (const Sent& s : of_kind(sent, P::Kind::HELLO))
            if (auto hello = P::decode_hello(s.bytes)) token = hello->token;
        return token;
    }
    // The last RUN sent, decoded.
    static std::optional<ZVJson> last_run(const std::vector<Sent>& sent) {
        std::optional<ZVJson> run;
        for (const Sent& s : of_kind(sent, P::Kind::RUN))
            if (auto r = P::decode_run(s.bytes)) run = r;
        return run;
    }

    const ZVNetHost::Duel* table(size_t i = 0) const {
        return i < host.duels().size() ? host.duels()[i].get() : nullptr;
    }
};
