// The game host's connections, queues, rooms and pairing. What happens on a
// table once it is open lives in zv_host_tables.cpp.
// Contents: set-up · tick · inspection · packets · joining · queues and pairing.
#include "host/zv_net_host.hpp"

#include <algorithm>
#include <array>

#include "base/zv_format.hpp"
#include "base/zv_log.hpp"
#include "net/zv_session.hpp"
#include "run/zv_tuning_file.hpp"

// The client session assumes the host's port and forfeit delay.
static_assert(ZVSession::DEFAULT_PORT == ZVNetHost::DEFAULT_PORT);
static_assert(ZVSession::GIVE_UP_TICKS == ZVNetHost::FORFEIT_TICKS);

using Bye = ZVProtocol::Bye;
using Kind = ZVProtocol::Kind;
using Lobby = ZVProtocol::Lobby;

ZVNetHost::ZVNetHost(ZVHostEndpoint& endpoint)
    : _endpoint(endpoint),
      _wait_queued(ZVProtocol::encode_wait(static_cast<int64_t>(ZVProtocol::Wait::QUEUED), 0)),
      _wait_menus(ZVProtocol::encode_wait(static_cast<int64_t>(ZVProtocol::Wait::IN_MENUS), 0)) {
    _events.reserve(256);
    _rtts.reserve(static_cast<size_t>(MAX_PEERS));
    _live.reserve(static_cast<size_t>(MAX_PEERS));
    _waits.reserve(static_cast<size_t>(MAX_PEERS));
}

ZVNetHost::~ZVNetHost() = default;

// --- set-up --------------------------------------------------------------------------------------

void ZVNetHost::set_tuning(const ZVTuning& tuning) { _tuning = tuning.copy(); }

void ZVNetHost::configure_replays(bool record, int64_t keep) {
    _record_replays = record;
    _keep_replays = std::max<int64_t>(keep, 0);
}

const ZVContent& ZVNetHost::_content_now() {
    if (!_content) {
        _loaded = ZVContent::load();
        _content = &*_loaded;
    }
    return *_content;
}

void ZVNetHost::start(int64_t unix_seconds) {
    _content_now();
    if (!_tuning) _tuning = ZVTuningFile::load_default();
    _rng.set_seed(unix_seconds & 0x7FFFFFFF);
    _now_unix = unix_seconds;
}

void ZVNetHost::log_open_failure(int64_t port, std::string_view error) {
    ZVLog::warnf("Impossible d'ouvrir le port %d : %s", port, std::string(error));
}

bool ZVNetHost::peer_alive(const ZVHostEndpoint& endpoint, ZVPeerId peer) {
    return peer != 0 && endpoint.alive(peer);
}

double ZVNetHost::latency_ms(const ZVHostEndpoint& endpoint, ZVPeerId peer) {
    return peer != 0 ? endpoint.latency_ms(peer) : 0.0;
}

std::string ZVNetHost::token_text(std::span<const uint8_t> token) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    text.reserve(token.size() * 2);
    for (uint8_t b : token) {
        text.push_back(DIGITS[b >> 4]);
        text.push_back(DIGITS[b & 15]);
    }
    return text;
}

// --- tick ----------------------------------------------------------------------------------------

void ZVNetHost::tick(int64_t unix_seconds) {
    _now_unix = unix_seconds;
    ++_tick;
    _events.clear();
    _endpoint.poll(_events);
    for (ZVNetEvent& event : _events) {
        switch (event.type) {
        case ZVNetEvent::Type::CONNECT:
            // A client counts once its JOIN arrives.
            break;
        case ZVNetEvent::Type::DISCONNECT:
            _drop(event.peer);
            break;
        case ZVNetEvent::Type::RECEIVE:
            _deliver(event.peer, event.bytes);
            break;
        }
    }
    _advance_tables();
    if (_tick % WAIT_EVERY == 0) _maintain_queues();
    _endpoint.flush();
    if (!_pending_replays.empty()) _store_replays();
}

std::string ZVNetHost::status() const {
    return ZVFormat::sprintf("%d tables · %d en attente (%d classé) · %d jouées · %d classés · %d reprises · "
                             "%d forfaits",
                             static_cast<int64_t>(_duels.size()), _duel_queue.size(), _ranked_queue.size(),
                             _duels_finished, _ladders_started, _reconnections, _forfeits);
}

void ZVNetHost::begin_drain() {
    if (_draining) return;
    _draining = true;
    // Sent away, not refused: no packet of theirs is counted as rejected.
    const ZVBytes bye = ZVProtocol::encode_bye(static_cast<int64_t>(Bye::REJECTED));
    auto send_away = [&](const Queue& queue) {
        for (const Queue::Entry& entry : queue.entries()) {
            _send_sure(entry.peer, bye);
            _endpoint.disconnect_later(entry.peer);
        }
    };
    for (Queue* queue : {&_duel_queue, &_ranked_queue, &_ranked_doubles_queue, &_doubles_queue}) {
        send_away(*queue);
        *queue = Queue();
    }
    for (const auto& [code, room] : _rooms) send_away(room.queue);
    _rooms.clear();
}

// --- inspection ----------------------------------------------------------------------------------

int64_t ZVNetHost::room_waiting() const {
    int64_t n = 0;
    for (const auto& [code, room] : _rooms) n += room.queue.size();
    return n;
}

const ZVNetHost::Queue* ZVNetHost::room_queue(std::string_view code) const {
    auto it = _rooms.find(code);
    return it == _rooms.end() ? nullptr : &it->second.queue;
}

const ZVNetHost::Duel* ZVNetHost::table_of(ZVPeerId peer, int64_t* seat) const {
    auto it = _seat_map.find(peer);
    if (it == _seat_map.end()) return nullptr;
    if (seat) *seat = it->second.seat;
    return it->second.duel;
}

bool ZVNetHost::watching(ZVPeerId peer) const { return _watched_by(peer) != nullptr; }

// --- packets -------------------------------------------------------------------------------------

ZVNetHost::SeatRef* ZVNetHost::_seat_ref(ZVPeerId peer) {
    auto it = _seat_map.find(peer);
    return it == _seat_map.end() ? nullptr : &it->second;
}

bool ZVNetHost::_send(ZVPeerId peer, std::span<const uint8_t> packet) {
    if (peer == 0 || packet.empty()) return false;
    return _endpoint.send_fast(peer, packet);
}

bool ZVNetHost::_send_sure(ZVPeerId peer, std::span<const uint8_t> packet) {
    if (peer == 0 || packet.empty()) return false;
    return _endpoint.send_sure(peer, packet);
}

void ZVNetHost::_deliver(ZVPeerId peer, std::span<const uint8_t> packet) {
    const int64_t kind = ZVProtocol::kind_of(packet);
    if (kind == static_cast<int64_t>(Kind::JOIN)) {
        // A repeated JOIN changes nothing, whatever it holds: a stale, short or
        // damaged copy must not cost a seated player its seat.
        if (_seat_map.contains(peer) || _waiting(peer)) {
            ++_stats.repeated_joins;
            return;
        }
        const std::optional<ZVJoinPacket> join = ZVProtocol::decode_join(packet);
        if (!join) {
            ++_stats.undecodable_joins;
            return;
        }
        if (join->compat != ZVProtocol::COMPAT) {
            ++_stats.outdated_joins;
            _reject(peer, Bye::OUTDATED);
            return;
        }
        // A player from now on, whatever the JOIN leads to; unless the
        // endpoint holds all the players it takes, or all of that address.
        if (!_endpoint.admit(peer)) {
            _reject(peer, Bye::REJECTED);
            return;
        }
        _join(peer, *join);
        return;
    }
    // Everything else counts only from a seated peer, and only for the seat
    // the host gave that peer: nothing in a packet names a seat.
    SeatRef* ref = _seat_ref(peer);
    if (!ref) {
        ++_stats.not_seated;
        return;
    }
    Duel& duel = *ref->duel;
    const int64_t seat = ref->seat;
    const size_t s = static_cast<size_t>(seat);
    if (kind == static_cast<int64_t>(Kind::INPUT)) {
        duel.silence[s] = 0;
        if (duel.ranked())
            duel.ladder->input(seat, packet);
        else if (duel.server)
            duel.server->receive(seat, packet);
    } else if (kind == static_cast<int64_t>(Kind::PING)) {
        duel.silence[s] = 0;
    } else if (kind == static_cast<int64_t>(Kind::PICK)) {
        const std::optional<ZVPickPacket> pick = ZVProtocol::decode_pick(packet);
        if (!pick) {
            ++_stats.undecodable_picks;
            return;
        }
        duel.silence[s] = 0;
        if (duel.ranked())
            duel.ladder->pick(seat, pick->what, pick->index);
        else if (duel.is_series() && duel.drafting() &&
                 pick->what == static_cast<int64_t>(ZVProtocol::Pick::DRAFT))
            _draft_pick(duel, seat, pick->index);
    } else {
        ++_stats.unexpected_kinds;
    }
}

void ZVNetHost::_reject(ZVPeerId peer, Bye reason) {
    if (reason != Bye::OUTDATED) ++_stats.refused_joins;
    _send_sure(peer, ZVProtocol::encode_bye(static_cast<int64_t>(reason)));
    _endpoint.disconnect_later(peer);
}

// --- joining -------------------------------------------------------------------------------------

bool ZVNetHost::_waiting(ZVPeerId peer) const {
    if (_duel_queue.has(peer) || _ranked_queue.has(peer) || _ranked_doubles_queue.has(peer) ||
        _doubles_queue.has(peer))
        return true;
    for (const auto& [code, room] : _rooms)
        if (room.queue.has(peer)) return true;
    return false;
}

void ZVNetHost::_join(ZVPeerId peer, const ZVJoinPacket& join) {
    if (Duel* watched = _watched_by(peer)) {
        // Watching that table already: nothing to greet again.
        if (join.lobby == static_cast<int64_t>(Lobby::WATCH) && _room_table(join.room) == watched) return;
        // Anything else it asks for replaces the watching (a peer watches one table).
        std::erase(watched->watchers, peer);
    }
    if (!join.token.empty() && _resume(peer, join.token)) return;
    if (join.lobby == static_cast<int64_t>(Lobby::WATCH)) {
        _watch(peer, join.room);
        return;
    }
    if (_draining) {
        _reject(peer, Bye::REJECTED);
        return;
    }
    if (!join.room.empty()) {
        auto [it, created] = _rooms.try_emplace(join.room);
        // The first to arrive sets the series format.
        if (created) {
            it->second.target_wins = join.target_wins;
            it->second.draft_bonus = join.draft_bonus;
        }
        it->second.queue.add(peer, _tick);
    } else if (join.lobby == static_cast<int64_t>(Lobby::LADDER) ||
               join.lobby == static_cast<int64_t>(Lobby::LADDER_DOUBLES)) {
        // Without a ladder to play, a ranked player would wait for ever.
        if (!_ladders) {
            _reject(peer, Bye::REJECTED);
            return;
        }
        (join.lobby == static_cast<int64_t>(Lobby::LADDER) ? _ranked_queue : _ranked_doubles_queue)
            .add(peer, _tick);
    } else if (join.lobby == static_cast<int64_t>(Lobby::DOUBLES)) {
        _doubles_queue.add(peer, _tick);
    } else {
        _duel_queue.add(peer, _tick);
    }
    _try_pair();
}

// True when the token named a seat (taken or refused); false lets the JOIN
// go on as a newcomer's.
bool ZVNetHost::_resume(ZVPeerId peer, const ZVBytes& token) {
    auto it = _token_map.find(token_text(token));
    if (it == _token_map.end()) return false;
    Duel& duel = *it->second.duel;
    const int64_t seat = it->second.seat;
    const size_t s = static_cast<size_t>(seat);
    const ZVPeerId old = duel.peers[s];
    // The token is the seat's secret: whoever holds it is that player, come
    // back on a new link while the host may still believe the old one alive
    // (a link that only fails one way). The new link replaces the old.
    if (old != 0) {
        if (duel.silence[s] <= TIMEOUT_TICKS) ++_stats.resumes_taken_over;
        _seat_map.erase(old);
        _endpoint.disconnect_later(old);
    }
    duel.peers[s] = peer;
    duel.silence[s] = 0;
    _seat_map[peer] = SeatRef{&duel, seat};
    if (!duel.ranked() && duel.server) duel.server->set_present(seat, true);
    ++_reconnections;
    ++duel.resumes;
    _greet(duel, seat);
    return true;
}

ZVNetHost::Duel* ZVNetHost::_room_table(const std::string& room) const {
    if (room.empty()) return nullptr;
    for (const auto& duel : _duels)
        if (duel->room == room) return duel.get();
    return nullptr;
}

ZVNetHost::Duel* ZVNetHost::_watched_by(ZVPeerId peer) const {
    for (const auto& duel : _duels)
        if (std::find(duel->watchers.begin(), duel->watchers.end(), peer) != duel->watchers.end())
            return duel.get();
    return nullptr;
}

void ZVNetHost::_watch(ZVPeerId peer, const std::string& room) {
    Duel* found = _room_table(room);
    if (!found) {
        _reject(peer, Bye::REJECTED);
        return;
    }
    // Twice in the list would mean every snapshot twice.
    if (std::find(found->watchers.begin(), found->watchers.end(), peer) == found->watchers.end())
        found->watchers.push_back(peer);
    _greet_watcher(*found, peer);
}

void ZVNetHost::_drop(ZVPeerId peer) {
    _duel_queue.erase(peer);
    _ranked_queue.erase(peer);
    _ranked_doubles_queue.erase(peer);
    _doubles_queue.erase(peer);
    for (auto& [code, room] : _rooms) room.queue.erase(peer);
    for (const auto& duel : _duels) std::erase(duel->watchers, peer);
    auto it = _seat_map.find(peer);
    if (it == _seat_map.end()) return;
    // The token stays: the player may come back; the seat's silence keeps
    // growing until the table pauses and, in the end, is forfeited.
    it->second.duel->peers[static_cast<size_t>(it->second.seat)] = 0;
    _seat_map.erase(it);
}

// --- queues and pairing --------------------------------------------------------------------------

void ZVNetHost::_maintain_queues() {
    Queue* queues[] = {&_duel_queue, &_doubles_queue, &_ranked_queue, &_ranked_doubles_queue};
    for (Queue* q : queues) q->forget_ghosts(_endpoint);
    // The periodic WAIT is also what keeps a waiting client's link alive.
    for (Queue* q : queues)
        for (const Queue::Entry& e : q->entries()) _send(e.peer, _wait_queued);
    for (auto& [code, room] : _rooms) {
        room.queue.forget_ghosts(_endpoint);
        for (const Queue::Entry& e : room.queue.entries()) _send(e.peer, _wait_queued);
    }
    _try_pair();
}

void ZVNetHost::_try_pair() {
    if (_draining) return;
    _pair_queue(_duel_queue, 2, false);
    _pair_queue(_ranked_queue, 2, true);
    _pair_queue(_ranked_doubles_queue, 4, true);
    _pair_queue(_doubles_queue, 4, false);
    for (auto it = _rooms.begin(); it != _rooms.end();) {
        Room& room = it->second;
        room.queue.forget_ghosts(_endpoint);
        // Friends who share a code play whatever their round-trip times, once
        // both links are alive.
        while (room.queue.size() >= 2 && _link_alive(room.queue.entries()[0].peer) &&
               _link_alive(room.queue.entries()[1].peer)) {
            const std::array<ZVPeerId, 2> chosen = {room.queue.entries()[0].peer,
                                                    room.queue.entries()[1].peer};
            room.queue.erase(chosen[0]);
            room.queue.erase(chosen[1]);
            _open_table(chosen, 2, false, room.target_wins, room.draft_bonus, it->first);
        }
        if (room.queue.empty())
            it = _rooms.erase(it);
        else
            ++it;
    }
}

bool ZVNetHost::_link_alive(ZVPeerId peer) const {
    return peer_alive(_endpoint, peer) && _endpoint.silent_ms(peer) <= PAIR_SILENCE_MS;
}

void ZVNetHost::_pair_queue(Queue& queue, int64_t seats, bool ranked) {
    static const std::string NO_ROOM;
    while (queue.size() >= seats) {
        // Only peers whose link is alive are offered: a player who died a
        // moment ago would leave its partner waiting out the forfeit.
        _rtts.clear();
        _waits.clear();
        _live.clear();
        for (size_t i = 0; i < queue.entries().size(); ++i) {
            const Queue::Entry& e = queue.entries()[i];
            if (!_link_alive(e.peer)) continue;
            _live.push_back(i);
            _rtts.push_back(latency_ms(_endpoint, e.peer));
            _waits.push_back(_tick - e.joined);
        }
        if (static_cast<int64_t>(_live.size()) < seats) return;
        std::array<ZVPeerId, 4> chosen{};
        if (seats == 4) {
            const std::optional<ZVPairing::Four> four = best_four(_rtts, _waits);
            if (!four) return;
            for (size_t i = 0; i < 4; ++i) chosen[i] = queue.entries()[_live[(*four)[i]]].peer;
        } else {
            const std::optional<ZVPairing::Pair> pair = best_pair(_rtts, _waits);
            if (!pair) return;
            for (size_t i = 0; i < 2; ++i) chosen[i] = queue.entries()[_live[(*pair)[i]]].peer;
        }
        const std::span<const ZVPeerId> group(chosen.data(), static_cast<size_t>(seats));
        for (ZVPeerId p : group) queue.erase(p);
        _open_table(group, seats, ranked, 1, false, NO_ROOM);
    }
}

void ZVNetHost::_open_table(std::span<const ZVPeerId> chosen, int64_t seats, bool ranked, int64_t target_wins,
                            bool draft_bonus, const std::string& room) {
    Duel::Setup setup;
    setup.seed = _rng.next();
    setup.record = _record_replays;
    setup.ranked = ranked;
    setup.content = &_content_now();
    setup.seats = seats;
    setup.tuning = _tuning ? &*_tuning : nullptr;
    setup.target_wins = target_wins;
    setup.draft_bonus = draft_bonus;
    setup.ladders = &_ladders;
    auto duel = std::make_unique<Duel>(setup);
    if (ranked && !duel->ranked()) {
        for (ZVPeerId p : chosen) _reject(p, Bye::REJECTED);
        return;
    }
    duel->room = room;
    Duel& d = *duel;
    _duels.push_back(std::move(duel));
    ++_duels_started;
    if (ranked) ++_ladders_started;
    for (size_t i = 0; i < chosen.size() && i < d.peers.size(); ++i) {
        const int64_t seat = static_cast<int64_t>(i);
        ZVBytes token = ZVProtocol::new_token();
        d.peers[i] = chosen[i];
        d.silence[i] = 0;
        _seat_map[chosen[i]] = SeatRef{&d, seat};
        // Without a token (the secure source failed) the seat cannot be resumed.
        if (!token.empty()) {
            _token_map[token_text(token)] = SeatRef{&d, seat};
            d.tokens[i] = std::move(token);
        }
        _greet(d, seat);
    }
}

void ZVNetHost::_send_wait(const Duel& duel, int64_t remaining) {
    const ZVBytes wait =
        ZVProtocol::encode_wait(static_cast<int64_t>(ZVProtocol::Wait::OPPONENT_AWAY), remaining);
    for (ZVPeerId p : duel.peers) _send(p, wait);
}
