// What the game host does with its open tables on every tick: greeting,
// stepping and snapshots, pauses and forfeits, private-room series with
// their drafts, ranked tables through their ladder, closing, online replays.
// Contents: seats · greeting · advancing · series · forfeits and closing.
#include <algorithm>

#include "base/zv_json.hpp"
#include "host/zv_net_host.hpp"

using Bye = ZVProtocol::Bye;
using RunPhase = ZVRun::Phase;

namespace {
// Keeps the order of the list, because a PICK in a draft names an offer by its position in it.
ZVJson ids_of(const std::vector<ZVPower>& powers) {
    ZVJson ids = ZVJson::array();
    for (const ZVPower& p : powers) ids.push_back(p.id);
    return ids;
}

// The same ids as plain strings, the form the catalogue's draw() takes.
std::vector<std::string> id_list(const std::vector<ZVPower>& powers) {
    std::vector<std::string> ids;
    ids.reserve(powers.size());
    for (const ZVPower& p : powers) ids.push_back(p.id);
    return ids;
}
} // namespace

// --- seats ---------------------------------------------------------------------------------------

bool ZVNetHost::_here(const Duel& duel, int64_t seat) {
    const size_t s = static_cast<size_t>(seat);
    // Having a peer is not enough: a connected player silent for more than TIMEOUT_TICKS counts as
    // absent. At exactly TIMEOUT_TICKS the seat is still here.
    return duel.peers[s] != 0 && duel.silence[s] <= TIMEOUT_TICKS;
}

bool ZVNetHost::_all_here(const Duel& duel) {
    for (int64_t s = 0; s < duel.seats; ++s)
        if (!_here(duel, s)) return false;
    return true;
}

// --- greeting ------------------------------------------------------------------------------------

void ZVNetHost::_greet(Duel& duel, int64_t seat) {
    const size_t s = static_cast<size_t>(seat);
    const ZVPeerId peer = duel.peers[s];
    // Nobody to greet at an empty seat.
    if (peer == 0) return;
    const ZVBytes& token = duel.tokens[s];
    if (duel.ranked()) {
        _send_sure(peer, duel.ladder->run_packet(seat, token));
        const int64_t match = duel.ladder->match_serial(seat);
        if (match != 0) {
            // Noting the serial here keeps _advance_ranked() from sending the same HELLO again on
            // its next pass. With no match yet (serial 0) the HELLO is left to that pass, once a
            // match opens.
            duel.announced[s] = match;
            _send_sure(peer, duel.ladder->hello_for(seat));
        }
        return;
    }
    // A series client gets its RUN ahead of the HELLO, in the same order as in
    // _start_next_match().
    if (duel.is_series())
        _send_sure(peer, _series_run(duel, seat, duel.drafting() ? RunPhase::DRAFT : RunPhase::DUEL, true));
    if (duel.server) _send_sure(peer, duel.server->hello_for(seat, token));
}

void ZVNetHost::_greet_watcher(Duel& duel, ZVPeerId watcher) {
    // Ranked tables have no match server, so a watcher gets nothing from them.
    if (!duel.server) return;
    // Watchers see the table from seat 0.
    _send_sure(watcher, duel.server->hello_for(0));
    _send(watcher, duel.server->snapshot_view(0));
}

// --- advancing -----------------------------------------------------------------------------------

void ZVNetHost::_advance_tables() {
    bool closed = false;
    // Tables are closed inside the loop but erased after it, so the list does not change while it
    // is walked. This relies on _close() leaving alone whatever is_over() reads, or a closed table
    // would stay.
    for (const auto& owned : _duels) {
        Duel& duel = *owned;
        // Counted before the table advances, so this tick's presence tests include the current
        // tick.
        for (int64_t& s : duel.silence) ++s;
        if (duel.ranked())
            _advance_ranked(duel);
        else
            _advance_plain(duel);
        if (duel.is_over()) {
            _close(duel);
            closed = true;
        }
    }
    // Closed tables hold no peer and no token any more.
    if (closed) std::erase_if(_duels, [](const std::unique_ptr<Duel>& d) { return d->is_over(); });
}

void ZVNetHost::_advance_plain(Duel& duel) {
    // A draft has no match to step; it runs on its own clock and counts absences in duel.away
    // instead of in the server.
    if (duel.is_series() && duel.drafting()) {
        _advance_draft(duel);
        return;
    }
    if (duel.is_series() && duel.series_phase == SeriesPhase::OVER) return;
    if (!duel.server) return;
    ZVMatchServer& server = *duel.server;
    // The server must know who is present before step(). When step() returns false because the
    // match is paused, away_ticks() drives the waiting notices and the forfeit below.
    for (int64_t s = 0; s < duel.seats; ++s) server.set_present(s, _here(duel, s));
    if (server.step()) {
        for (int64_t s = 0; s < duel.seats; ++s) {
            const ZVPeerId peer = duel.peers[static_cast<size_t>(s)];
            if (peer != 0) _send(peer, server.snapshot_view(s));
        }
        if (!duel.watchers.empty()) {
            std::erase_if(duel.watchers, [this](ZVPeerId w) { return !peer_alive(_endpoint, w); });
            // Every watcher gets the same seat-0 snapshot: encoded once.
            if (!duel.watchers.empty()) {
                const std::span<const uint8_t> view = server.snapshot_view(0);
                for (ZVPeerId w : duel.watchers) _send(w, view);
            }
        }
        // Comes last because it may start the next match, which replaces duel.server and leaves
        // the local server reference dangling.
        if (duel.is_series() && server.is_over()) _end_series_match(duel);
        return;
    }
    if (!server.paused()) return;
    // At exactly FORFEIT_TICKS the table still waits, so the remaining time given to _send_wait()
    // can reach 0 but never goes below it.
    if (server.away_ticks() > FORFEIT_TICKS)
        _forfeit_plain(duel);
    else if (server.away_ticks() % WAIT_EVERY == 0)
        _send_wait(duel, FORFEIT_TICKS - server.away_ticks());
}

// One tick of a draft. While a seat is missing the turn clock stands still, so the player on turn
// does not lose time to the other's absence.
void ZVNetHost::_advance_draft(Duel& duel) {
    if (!_all_here(duel)) {
        ++duel.away;
        if (duel.away > FORFEIT_TICKS) {
            // OVER makes is_over() true, so _advance_tables() closes the table within this same
            // tick, after the BYE has been sent. series_winner stays at -1.
            duel.series_phase = SeriesPhase::OVER;
            _forfeit_here(duel);
        } else if (duel.away % WAIT_EVERY == 0) {
            _send_wait(duel, FORFEIT_TICKS - duel.away);
        }
        return;
    }
    // Only an unbroken absence leads to a forfeit: once both seats are here the count starts again
    // from 0.
    duel.away = 0;
    --duel.draft_timer;
    if (duel.draft_timer <= 0) {
        // The clock ran out: the seat on turn takes its first offer.
        duel.draft_picks[static_cast<size_t>(duel.draft_turn)] = 0;
        _end_draft_turn(duel);
    } else if (duel.draft_timer % 60 == 0) {
        // Multiples of 60 are where the rounded time_left drops: 121 ticks show as 3 and 120 as 2.
        // Sending on those ticks alone keeps the display current without a RUN every tick.
        _send_draft_runs(duel, false);
    }
}

void ZVNetHost::_advance_ranked(Duel& duel) {
    ZVHostLadder& ladder = *duel.ladder;
    // One absent player holds the whole ladder, both teams' matches included.
    if (!_all_here(duel)) {
        ++duel.away;
        if (duel.away > FORFEIT_TICKS) {
            // end() is what makes the table count as over; _forfeit_here() only tells the players
            // who stayed.
            ladder.end();
            _forfeit_here(duel);
        } else if (duel.away % WAIT_EVERY == 0) {
            _send_wait(duel, FORFEIT_TICKS - duel.away);
        }
        return;
    }
    duel.away = 0;
    // The ladder moves first, so the serial, RUN and snapshot read below all describe the same
    // tick.
    ladder.step();
    for (int64_t s = 0; s < duel.seats; ++s) {
        const size_t i = static_cast<size_t>(s);
        const ZVPeerId peer = duel.peers[i];
        if (peer == 0) continue;
        const int64_t match = ladder.match_serial(s);
        // A serial of 0 is stored too, so a player going from match 7 to none and then to match 8
        // gets one HELLO for 8 and nothing for the gap.
        if (match != duel.announced[i]) {
            duel.announced[i] = match;
            if (match != 0) _send_sure(peer, ladder.hello_for(s));
        }
        // The token is left empty because only the greeting carries it. run_packet() also clears
        // the changed flag, so an unchanged view is not sent again.
        if (ladder.view_changed(s)) _send_sure(peer, ladder.run_packet(s, {}));
        // Between matches there is no snapshot to send; the player gets the shared _wait_menus
        // packet instead, paced by the host's own tick so that it goes out once every WAIT_EVERY
        // ticks.
        if (match != 0)
            _send(peer, ladder.snapshot_view(s));
        else if (_tick % WAIT_EVERY == 0)
            _send(peer, _wait_menus);
    }
}

// --- series --------------------------------------------------------------------------------------

ZVBytes ZVNetHost::_series_run(const Duel& duel, int64_t seat, RunPhase phase, bool with_token) const {
    const size_t s = static_cast<size_t>(seat);
    // Holds for seats 0 and 1 only: the foe's powers are looked up at the opposite index.
    const size_t other = 1 - s;
    // Read from the table rather than from the phase argument, so offers, my_turn and the phase
    // agree only if the caller passes DRAFT exactly while the table is drafting.
    const bool drafting = duel.drafting();
    const int64_t phase_value = static_cast<int64_t>(phase);
    ZVJson run = ZVJson::object();
    run["phase"] = phase_value;
    run["powers"] = ids_of(duel.series_powers[s]);
    run["foe_powers"] = ids_of(duel.series_powers[other]);
    run["offered_powers"] = drafting ? ids_of(duel.draft_options[s]) : ZVJson::array();
    run["gold"] = 0;
    ZVJson ladder = ZVJson::object();
    ladder["series"] = true;
    ladder["target_wins"] = duel.target_wins;
    ladder["draft_bonus"] = duel.draft_bonus;
    ladder["points"] = ZVJson::array({duel.series_wins[0], duel.series_wins[1]});
    ladder["player"] = seat;
    ladder["table_seat"] = seat;
    // In a draft the turn ends as soon as the seat's pick is recorded. Outside one there are no
    // turns, so the flag is simply true.
    ladder["my_turn"] = drafting ? (duel.draft_turn == seat && duel.draft_picks[s] == -1) : true;
    // Rounds up to units of 60 ticks, so the display reaches 0 only when the clock does: 61 gives
    // 2, 60 and 1 give 1, and 0 or less gives 0.
    ladder["time_left"] = (std::max<int64_t>(duel.draft_timer, 0) + 59) / 60;
    ladder["winner"] = duel.series_winner;
    ladder["phase"] = phase_value;
    if (with_token) ladder["token"] = token_text(duel.tokens[s]);
    return ZVProtocol::encode_run(run, ladder);
}

void ZVNetHost::_send_draft_runs(const Duel& duel, bool sure) {
    for (int64_t s = 0; s < duel.seats; ++s) {
        const ZVPeerId peer = duel.peers[static_cast<size_t>(s)];
        if (peer == 0) continue;
        // Built per seat, since each sees its own offers, powers and my_turn.
        const ZVBytes run = _series_run(duel, s, RunPhase::DRAFT, false);
        if (sure)
            _send_sure(peer, run);
        else
            _send(peer, run);
    }
}

void ZVNetHost::_end_series_match(Duel& duel) {
    // The recorder must be taken before _start_next_match() replaces the server. For the last
    // match of a series, the second call from _close() then finds no recorder and stores nothing
    // twice.
    if (_record_replays) _write_replay(duel);
    const ZVState& state = duel.server->state();
    // A draw leaves this at -1: no win is counted and the series goes on with another match.
    int64_t winner = -1;
    if (state.score0 > state.score1) winner = 0;
    if (state.score1 > state.score0) winner = 1;
    if (winner >= 0) ++duel.series_wins[static_cast<size_t>(winner)];
    // Only one count rises per match and the series stops here at once, so both seats cannot reach
    // a positive target together. With a target of 2, a 1-1 series ends on the next match that is
    // not drawn.
    if (duel.series_wins[0] >= duel.target_wins || duel.series_wins[1] >= duel.target_wins) {
        duel.series_winner = duel.series_wins[0] >= duel.target_wins ? 0 : 1;
        duel.series_phase = SeriesPhase::OVER;
        for (int64_t s = 0; s < duel.seats; ++s) {
            const ZVPeerId peer = duel.peers[static_cast<size_t>(s)];
            if (peer == 0) continue;
            _send_sure(peer,
                       _series_run(duel, s, s == duel.series_winner ? RunPhase::WON : RunPhase::LOST, false));
        }
        return;
    }
    if (duel.draft_bonus)
        _start_draft(duel, winner);
    else
        _start_next_match(duel);
}

void ZVNetHost::_start_draft(Duel& duel, int64_t last_winner) {
    duel.series_phase = SeriesPhase::DRAFT;
    duel.draft_timer = DRAFT_TURN_TICKS;
    // The loser of the last match picks first; after a draw, whoever did not
    // start the last draft.
    duel.draft_turn = last_winner >= 0 ? 1 - last_winner : 1 - duel.draft_turn;
    const ZVCatalogue& catalogue = _content_now().catalogue;
    for (size_t s = 0; s < static_cast<size_t>(duel.seats); ++s) {
        // -1 means not chosen yet; _end_draft_turn() ends the draft once neither seat holds it.
        duel.draft_picks[s] = -1;
        // The draw is given the ids the seat already holds. Each seat gets its own list, so the
        // same index can mean different powers for the two seats.
        duel.draft_options[s] = catalogue.draw(_rng, DRAFT_OPTIONS, id_list(duel.series_powers[s]));
    }
    duel.draft_answered = {};
    _send_draft_runs(duel, true);
}

// Records the choice of the seat on turn. A pick from the other seat, or a second pick from the
// same one, changes nothing in the draft.
void ZVNetHost::_draft_pick(Duel& duel, int64_t seat, int64_t index) {
    const size_t s = static_cast<size_t>(seat);
    if (seat != duel.draft_turn || duel.draft_picks[s] != -1) {
        // Out of turn: the seat is shown where the draft stands, once a turn;
        // more would only repeat the same RUN to whoever keeps sending.
        if (!duel.draft_answered[s]) {
            duel.draft_answered[s] = true;
            _send_sure(duel.peers[s], _series_run(duel, seat, RunPhase::DRAFT, false));
        }
        return;
    }
    duel.draft_picks[s] = index;
    _end_draft_turn(duel);
}

// Reached both from a pick and from an expired clock, so the caller must have filled draft_picks
// for the seat on turn first.
void ZVNetHost::_end_draft_turn(Duel& duel) {
    if (duel.draft_picks[0] != -1 && duel.draft_picks[1] != -1) {
        // Powers are handed out only now, when both seats have chosen, so the first pick does not
        // show in either seat's powers during the second turn.
        for (size_t s = 0; s < 2; ++s) {
            const int64_t pick = std::max<int64_t>(duel.draft_picks[s], 0);
            const std::vector<ZVPower>& options = duel.draft_options[s];
            // An index past the offers adds no power. With 3 offers, 2 takes the last and 3 takes
            // nothing; an empty list gives nothing even for the timeout's pick of 0.
            if (pick < static_cast<int64_t>(options.size()))
                duel.series_powers[s].push_back(options[static_cast<size_t>(pick)]);
        }
        _start_next_match(duel);
        return;
    }
    duel.draft_turn = 1 - duel.draft_turn;
    // The second seat gets a full clock of its own, whatever the first one used.
    duel.draft_timer = DRAFT_TURN_TICKS;
    duel.draft_answered = {};
    _send_draft_runs(duel, true);
}

void ZVNetHost::_start_next_match(Duel& duel) {
    duel.series_phase = SeriesPhase::MATCH;
    // Destroys the finished server, so its replay must already be out. The new match takes a fresh
    // seed, the current content's super table and every power won so far.
    duel.server = Duel::open_match(_rng.next(), _content_now().supers, _tuning ? &*_tuning : nullptr,
                                   duel.series_powers[0], duel.series_powers[1], duel.seats, _record_replays);
    for (int64_t s = 0; s < duel.seats; ++s) {
        const size_t i = static_cast<size_t>(s);
        const ZVPeerId peer = duel.peers[i];
        if (peer == 0) continue;
        _send_sure(peer, _series_run(duel, s, RunPhase::DUEL, false));
        // The new match needs its own HELLO, but the seat keeps the token it was given at pairing.
        _send_sure(peer, duel.server->hello_for(s, duel.tokens[i]));
        _send(peer, duel.server->snapshot_view(s));
    }
    // Watchers are pruned only when a match steps, so some may have gone since; they are checked
    // again before being greeted.
    for (ZVPeerId w : duel.watchers)
        if (peer_alive(_endpoint, w)) _greet_watcher(duel, w);
}

// --- forfeits and closing ------------------------------------------------------------------------

void ZVNetHost::_forfeit_plain(Duel& duel) {
    ZVMatchServer& server = *duel.server;
    // A series looks only at its phase to know whether it is over, so forfeiting the match alone
    // would not end it.
    if (duel.is_series()) duel.series_phase = SeriesPhase::OVER;
    int64_t staying = 0;
    int64_t absent = -1;
    // Asks the server, whose presence flags _advance_plain() set earlier this tick, so the
    // decision matches the pause that led here. If several seats are gone, absent ends up as the
    // highest: seats 1 and 3 away give 3.
    for (int64_t s = 0; s < duel.seats; ++s) {
        if (server.is_present(s))
            ++staying;
        else
            absent = s;
    }
    if (staying == 0 || absent < 0) {
        // Nobody to win it: the match just ends.
        duel.abandoned = true;
        return;
    }
    server.forfeit(absent);
    ++_forfeits;
    const ZVBytes bye = ZVProtocol::encode_bye(static_cast<int64_t>(Bye::OPPONENT_LEFT));
    for (int64_t s = 0; s < duel.seats; ++s)
        if (server.is_present(s)) _send_sure(duel.peers[static_cast<size_t>(s)], bye);
}

// Tells the players who stayed that the table ends. Drafts and ranked tables use it, having no
// running match server to ask, so presence comes from _here(). It does not end the table itself:
// the caller does that first.
void ZVNetHost::_forfeit_here(Duel& duel) {
    const ZVBytes bye = ZVProtocol::encode_bye(static_cast<int64_t>(Bye::OPPONENT_LEFT));
    for (int64_t s = 0; s < duel.seats; ++s) {
        if (!_here(duel, s)) continue;
        ++_forfeits;
        _send_sure(duel.peers[static_cast<size_t>(s)], bye);
    }
}

// Releases everything that still points at the table, in the token map and the seat map, before
// _advance_tables() destroys it.
void ZVNetHost::_close(Duel& duel) {
    ++_duels_finished;
    _write_replay(duel);
    // The ladder goes away with the table, so its count is carried over here or
    // ladder_replays_written() would drop.
    if (duel.ladder) _closed_ladder_replays += duel.ladder->replays_written();
    for (int64_t s = 0; s < duel.seats; ++s) {
        const size_t i = static_cast<size_t>(s);
        if (!duel.tokens[i].empty()) {
            auto it = _token_map.find(token_text(duel.tokens[i]));
            // The entry is erased only if it still leads to this table; one that now belongs to
            // another table is left in place.
            if (it != _token_map.end() && it->second.duel == &duel) _token_map.erase(it);
            duel.tokens[i].clear();
        }
        const ZVPeerId peer = duel.peers[i];
        if (peer == 0) continue;
        _seat_map.erase(peer);
        _endpoint.disconnect_later(peer);
        duel.peers[i] = 0;
    }
    // Watchers stay connected: their own link times out.
}

// The files are written at the end of the tick, once its packets are out:
// storing a replay waits on the disk.
void ZVNetHost::_write_replay(Duel& duel) {
    // Ranked tables are skipped because their ladder writes its own files. A missing recorder
    // means recording is off or the replay was already taken.
    if (duel.ranked() || !duel.server || !duel.server->recorder()) return;
    ZVMatchServer& server = *duel.server;
    ZVJson context = ZVJson::object();
    context["mode"] = _replay_mode;
    context["resumes"] = duel.resumes;
    context["forfeited_by"] = server.forfeited_by();
    // The recorder is moved out so that it outlives the server, which may be replaced or destroyed
    // before _store_replays() runs.
    _pending_replays.push_back(
        PendingReplay{std::move(*server.recorder()), server.state(), std::move(context)});
    // A moved-from optional still holds a value, so without the reset a second call would queue an
    // emptied recorder.
    server.recorder().reset();
}

void ZVNetHost::_store_replays() {
    for (PendingReplay& pending : _pending_replays) {
        // The host's own record, not a player's file: no waiting on the disk
        // inside a tick.
        pending.recorder.set_sync(ZVFiles::Sync::NO_SYNC);
        const std::string base =
            pending.recorder.finish(pending.state, pending.context, ZVRecorder::KIND_ONLINE, _now_unix);
        // An empty name means no file was produced, so it is neither counted nor followed by a
        // prune.
        if (base.empty()) continue;
        ++_replays_written;
        ZVRecorder::prune(_keep_replays, ZVRecorder::KIND_ONLINE);
    }
    _pending_replays.clear();
}

int64_t ZVNetHost::ladder_replays_written() const {
    // Starts from the tables already closed and adds the ladders still open, so the total does not
    // fall when a table ends.
    int64_t n = _closed_ladder_replays;
    for (const auto& duel : _duels)
        if (duel->ladder) n += duel->ladder->replays_written();
    return n;
}

// Called at shutdown, so matches still running are recorded as they stand. The plain ones are only
// queued by _write_replay(), hence the store at the end, which also takes any replay already
// waiting.
void ZVNetHost::finish_replays() {
    for (const auto& duel : _duels) {
        if (duel->ranked())
            duel->ladder->finish_replays();
        else
            _write_replay(*duel);
    }
    _store_replays();
}
