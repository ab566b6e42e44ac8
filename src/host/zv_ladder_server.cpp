// The ranked ladder on the host: two teams race their runs and meet at each act.
// Contents: construction · players · tick · decisions · packets · replays.
#include "host/zv_ladder_server.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "run/zv_recorder.hpp"
#include "run/zv_sim_texts.hpp"

// Index
//   construction ........ seeds, factory
//   players ............. teams, ranks, seats, turns, current match
//   tick ................ step, duels, crossings
//   decisions ........... input, pick, settling
//   packets ............. RUN, HELLO, SNAPSHOT
//   replays ............. contexts, writing

namespace {
using Pick = ZVProtocol::Pick;

// Two lowercase digits per byte, high half first, so 0x0f becomes "0f". Empty input gives an empty
// string, which is how a RUN without a token looks.
std::string hex_text(std::span<const uint8_t> bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        text.push_back(DIGITS[b >> 4]);
        text.push_back(DIGITS[b & 15]);
    }
    return text;
}

ZVJson power_ids(const std::vector<ZVPower>& powers) {
    ZVJson ids = ZVJson::array();
    for (const ZVPower& p : powers) ids.push_back(p.id);
    return ids;
}

// What the run's caller keeps around a duel: goals, ticks and the longest rally.
void add_duel_figures(ZVRun& run, int64_t goals_for, int64_t goals_against, int64_t ticks, int64_t rally) {
    run.goals_for += goals_for;
    run.goals_against += goals_against;
    run.ticks_played += ticks;
    // The other figures add up over the run; this one keeps the best single value.
    run.best_rally = std::max(run.best_rally, rally);
}

// Has no sign: 5-3 and 3-5 both give 2, so the winner must be passed separately.
int64_t margin_of(const ZVState& s) {
    return s.score0 > s.score1 ? s.score0 - s.score1 : s.score1 - s.score0;
}
} // namespace

// --- construction --------------------------------------------------------------------------------

ZVLadderServer::ZVLadderServer(int64_t seed, const ZVContent& content, const ZVText& text, int64_t ascension,
                               int64_t per_team, const ZVTuning* tuning, bool record_replays)
    : _text(&text), _ladder(ZVLadder::create(seed, content, text, ascension)), _supers(content.supers),
      _per_team(std::clamp<int64_t>(per_team, 1, MAX_PER_TEAM)), _record_replays(record_replays),
      _rng(seed ^ RNG_SALT) {
    // Copied because the caller's pointer is valid only during the factory call. The text is kept
    // by pointer instead and must outlive the ladder.
    if (tuning) _tuning = tuning->copy();
    // Everyone starts marked, so each player is due a RUN before anything has changed.
    _dirty.assign(static_cast<size_t>(players()), true);
    // Brings the waiting flags in line with the new ladder, so that later calls compare against
    // real values.
    _settle();
}

namespace {
const ZVContent& content_of(const ZVLadderSetup& setup) {
    // Static so that the returned reference stays valid when the setup has no content.
    static const ZVContent EMPTY;
    return setup.content ? *setup.content : EMPTY;
}
} // namespace

ZVLadderServer::ZVLadderServer(const ZVLadderSetup& setup, const ZVText& text)
    : ZVLadderServer(setup.seed, content_of(setup), text, setup.ascension, setup.per_team, setup.tuning,
                     setup.record_replays) {}

ZVLadderFactory ZVLadderServer::factory(const ZVText& text) {
    // The text is captured by reference, so it must outlive the factory as well as the ladders it
    // makes.
    return [&text](const ZVLadderSetup& setup) -> std::unique_ptr<ZVHostLadder> {
        return std::make_unique<ZVLadderServer>(setup, text);
    };
}

// --- players -------------------------------------------------------------------------------------

int64_t ZVLadderServer::team_of(int64_t player) const {
    // Players are numbered team by team: with two per team, 0 and 1 are team 0, 2 and 3 are team
    // 1. The clamp keeps the result usable as an index but hides bad numbers, so entry points that
    // matter check _valid() first.
    return std::clamp<int64_t>(player, 0, players() - 1) / _per_team;
}

int64_t ZVLadderServer::rank_of(int64_t player) const {
    // The place within the team: with two per team, player 3 has rank 1.
    return std::clamp<int64_t>(player, 0, players() - 1) % _per_team;
}

int64_t ZVLadderServer::chooser(int64_t team) const {
    return team >= 0 && team < TEAMS ? _chooser[static_cast<size_t>(team)] : 0;
}

bool ZVLadderServer::may_choose(int64_t player) const {
    // A lone player always decides. In a larger team only the member on turn does, and the turn
    // moves after each draft.
    return _per_team == 1 || rank_of(player) == chooser(team_of(player));
}

ZVMatchServer* ZVLadderServer::_server_for(int64_t player) const {
    // A crossing puts both teams in one match and so comes before the duels. Otherwise each team
    // has its own, and the result is null while it is choosing its way.
    if (_crossing.server) return _crossing.server.get();
    return _duels[static_cast<size_t>(team_of(player))].server.get();
}

const ZVMatchServer* ZVLadderServer::server_for(int64_t player) const { return _server_for(player); }

const std::vector<ZVAi>& ZVLadderServer::computers(int64_t team) const {
    // Gives an unknown team a lasting empty list to refer to.
    static const std::vector<ZVAi> NONE;
    return team >= 0 && team < TEAMS ? _duels[static_cast<size_t>(team)].ais : NONE;
}

int64_t ZVLadderServer::match_serial(int64_t player) const {
    if (_crossing.server) return _crossing.serial;
    const Match& duel = _duels[static_cast<size_t>(team_of(player))];
    // A finished duel is reset to an empty Match, so the server's presence decides; without one
    // the serial is 0.
    return duel.server ? duel.serial : 0;
}

int64_t ZVLadderServer::side_of(int64_t player) const {
    // In a duel the team always plays side 0 and its computer opponents side 1. In a crossing the
    // team number is the side, so team 1's players change sides between the two.
    return seat_for(_crossing.server ? team_of(player) : 0, rank_of(player));
}

// --- tick ----------------------------------------------------------------------------------------

void ZVLadderServer::step() {
    if (is_over()) return;
    if (_crossing.server) {
        _step_crossing();
        return;
    }
    if (_ladder.ready_to_cross()) {
        // The crossing is opened on one tick and first stepped on the next, so its HELLO and first
        // snapshot can show the opening state.
        _open_crossing();
        return;
    }
    for (int64_t team = 0; team < TEAMS; ++team) _step_duel(team);
}

bool ZVLadderServer::is_over() const { return _ladder.phase == ZVLadder::Phase::OVER; }

// The standings keep their points and winner: the seam does not say who left.
void ZVLadderServer::end() { _ladder.phase = ZVLadder::Phase::OVER; }

ZVLadderServer::Match ZVLadderServer::_open(int64_t seed, const std::vector<ZVPower>& powers0,
                                            const std::vector<ZVPower>& powers1) {
    Match match;
    match.server = std::make_unique<ZVMatchServer>(seed, _supers, _tuning_ptr(), powers0, powers1, players());
    // Duels and crossings share one counter, so no two matches of this ladder have the same serial
    // and the host can tell a new match by the number alone.
    match.serial = ++_last_serial;
    if (_record_replays) {
        match.server->recorder().emplace();
        // Recording starts from the state before the first step.
        match.server->recorder()->start(match.server->state(), match.server->seed_value());
    }
    return match;
}

void ZVLadderServer::_open_duel(int64_t team) {
    const ZVRun& run = _ladder.runs[static_cast<size_t>(team)];
    // One draw from the ladder's generator seeds both the match and its computers.
    const int64_t seed = _rng.next();
    Match match = _open(seed, run.powers, run.foe_powers);
    // A negative level counts as 0.
    const int64_t level = std::max<int64_t>(run.foe_level, 0);
    // One computer for each player of the team, seated on side 1. The rank enters the seed, so
    // that two partners do not start from the same one.
    for (int64_t rank = 0; rank < _per_team; ++rank)
        match.ais.push_back(ZVAi::make_style(seed ^ (AI_SALT + rank * AI_SALT_STEP), seat_for(1, rank),
                                             run.foe_style, level));
    if (_per_team == 2) {
        // Each partner is known by its seat number, which is why both computers must exist before
        // they are linked.
        match.ais[0].partner = match.ais[1].side;
        match.ais[1].partner = match.ais[0].side;
    }
    _duels[static_cast<size_t>(team)] = std::move(match);
    _mark_team(team);
}

void ZVLadderServer::_step_duel(int64_t team) {
    ZVRun& run = _ladder.runs[static_cast<size_t>(team)];
    // While the run is at a node, draft, shop or event there is no duel, and the other team's duel
    // goes on without it.
    if (run.phase != ZVRun::Phase::DUEL) return;
    Match& duel = _duels[static_cast<size_t>(team)];
    // Opened on the first tick that finds the run in its DUEL phase, then stepped in that same
    // tick.
    if (!duel.server) _open_duel(team);
    ZVMatchServer& server = *duel.server;
    const int64_t tick = server.state().tick;
    for (ZVAi& ai : duel.ais) {
        const ZVInput target = ai.think(server.state());
        const double xy[2] = {target.x, target.y};
        // Through the wire form, so that the targets are rounded as a client's.
        std::array<uint8_t, ZVProtocol::INPUT_HEADER_SIZE + 8> packet{};
        const size_t size = ZVProtocol::encode_input_into(packet, tick, xy);
        // Computers hand in their targets through receive(), like the players, and before step()
        // so that this tick can use them.
        server.receive(ai.side, std::span<const uint8_t>(packet).first(size));
    }
    server.step();
    // Kept as a running maximum because the state is read tick by tick and may show a lower count
    // at the end.
    duel.best_rally = std::max(duel.best_rally, server.state().rally_hits);
    if (!server.is_over()) return;

    // Must come before resolve_duel(), since the replay's context reads the act, step, node and
    // foe from the run as they stood for this duel.
    _write_duel_replay(team);
    const ZVState& s = server.state();
    // The team sits on side 0, so score0 holds its goals and score1 those against it.
    add_duel_figures(run, s.score0, s.score1, s.tick, duel.best_rally);
    run.resolve_duel(s.score0 > s.score1, margin_of(s));
    // Destroys the server, so the references server and s must not be used after this. The empty
    // Match also brings match_serial() back to 0.
    duel = Match{};
    _mark_team(team);
    _settle();
}

void ZVLadderServer::_open_crossing() {
    // The ladder enters its crossing before the match is opened, and both teams are marked because
    // the change shows in every RUN.
    _ladder.begin_crossing();
    _crossing = _open(_rng.next(), _ladder.runs[0].powers, _ladder.runs[1].powers);
    _mark_all();
}

void ZVLadderServer::_step_crossing() {
    ZVMatchServer& server = *_crossing.server;
    server.step();
    _crossing.best_rally = std::max(_crossing.best_rally, server.state().rally_hits);
    if (!server.is_over()) return;

    // Written before resolve_crossing(), because the replay numbers the crossing as
    // crossings_played + 1 and records the points from before the result.
    _write_crossing_replay();
    const ZVState& s = server.state();
    add_duel_figures(_ladder.runs[0], s.score0, s.score1, s.tick, _crossing.best_rally);
    // Team 1 sees the score from the other side: a 3-1 match gives run 0 three goals for and one
    // against, and run 1 one for and three against.
    add_duel_figures(_ladder.runs[1], s.score1, s.score0, s.tick, _crossing.best_rally);
    _ladder.resolve_crossing(s.score0 > s.score1 ? 0 : 1, margin_of(s));
    // Ends the precedence of the crossing, so players are looked up in their teams' duels again.
    _crossing = Match{};
    _mark_all();
    _settle();
}

// --- decisions -----------------------------------------------------------------------------------

void ZVLadderServer::input(int64_t player, std::span<const uint8_t> packet) {
    // Checked before any lookup, as team_of() would clamp a bad number and let it act as the last
    // player. A packet that arrives between matches is dropped.
    if (!_valid(player)) return;
    ZVMatchServer* server = _server_for(player);
    if (server) server->receive(side_of(player), packet);
}

void ZVLadderServer::pick(int64_t player, int64_t what, int64_t index) {
    // In a team of two, the partner who is not on turn is ignored for every kind of decision.
    if (!_valid(player) || !may_choose(player)) return;
    const int64_t team = team_of(player);
    ZVRun& run = _ladder.runs[static_cast<size_t>(team)];
    switch (what) {
    case static_cast<int64_t>(Pick::NODE):
        // The first team at the meeting point waits for the other.
        if (_ladder.waiting(team)) return;
        // An index past the offers stands for the shop: with 3 nodes, 0 to 2 choose one and 3
        // opens the shop.
        if (index >= static_cast<int64_t>(run.offered_nodes.size()))
            run.open_shop();
        else
            run.choose(index);
        break;
    case static_cast<int64_t>(Pick::DRAFT):
    case static_cast<int64_t>(Pick::SKIP_DRAFT): {
        // A draft pick outside a draft decides nothing and keeps the turn.
        const bool drafting = run.phase == ZVRun::Phase::DRAFT;
        if (what == static_cast<int64_t>(Pick::DRAFT))
            run.take_draft(index);
        else
            run.skip_draft();
        // The phase was read before the pick, since the pick itself may leave the draft. With two
        // per team the turn goes 0, 1, 0; skipping a draft passes it on too.
        if (drafting && _per_team > 1) {
            int64_t& turn = _chooser[static_cast<size_t>(team)];
            turn = (turn + 1) % _per_team;
        }
        break;
    }
    case static_cast<int64_t>(Pick::SHOP_OPEN):
        run.open_shop();
        break;
    case static_cast<int64_t>(Pick::SHOP_LEAVE):
        run.leave_shop();
        break;
    case static_cast<int64_t>(Pick::BUY):
        run.buy(index);
        break;
    case static_cast<int64_t>(Pick::EVENT):
        run.acknowledge_event();
        break;
    default:
        // An unknown decision changes nothing, so nobody is sent a RUN for it.
        return;
    }
    // The team is marked even when the run did nothing with the decision, so a pick is answered
    // with the run's current view.
    _mark_team(team);
    _settle();
}

void ZVLadderServer::_mark_team(int64_t team) {
    // Follows the numbering of team_of(): with two per team, team 1 covers entries 2 and 3.
    for (int64_t rank = 0; rank < _per_team; ++rank)
        _dirty[static_cast<size_t>(team * _per_team + rank)] = true;
}

void ZVLadderServer::_mark_all() { std::fill(_dirty.begin(), _dirty.end(), true); }

// Has to follow every change to a run, as it lets the ladder take note of progress and finds what
// the other team must be told.
void ZVLadderServer::_settle() {
    // Read before note_progress(), which can end the ladder, so the final standings are marked
    // once and not on every later call.
    const bool was_over = _ladder.phase == ZVLadder::Phase::OVER;
    _ladder.note_progress();
    // Both views show the final standings on the tick the ladder ends.
    if (!was_over && _ladder.phase == ZVLadder::Phase::OVER) _mark_all();
    // Both views show both meeting-point flags: a team left waiting when its
    // rival's run ends must learn that it may go on.
    for (int64_t team = 0; team < TEAMS; ++team) {
        const bool now = _ladder.waiting(team);
        // Compared with the last known flag, so that only a change, in either direction, sends new
        // views.
        if (now != _waiting[static_cast<size_t>(team)]) _mark_all();
        _waiting[static_cast<size_t>(team)] = now;
    }
}

// --- packets -------------------------------------------------------------------------------------

bool ZVLadderServer::view_changed(int64_t player) const {
    return _valid(player) && _dirty[static_cast<size_t>(player)];
}

ZVBytes ZVLadderServer::run_packet(int64_t player, std::span<const uint8_t> token) {
    // From here the view counts as sent, so the caller must deliver the packet: it will not be
    // offered again until something changes.
    if (_valid(player)) _dirty[static_cast<size_t>(player)] = false;
    const int64_t team = team_of(player);
    ZVJson ladder = ZVJson::object();
    ladder["token"] = hex_text(token);
    // This is the team, not the player's number at the table. With two per team, player 3 is sent
    // player 1 and rank 1, while table_seat holds the seat in the match.
    ladder["player"] = team;
    ladder["table_seat"] = side_of(player);
    ladder["rank"] = rank_of(player);
    ladder["per_team"] = _per_team;
    ladder["my_turn"] = may_choose(player);
    ladder["points"] = ZVJson::array({_ladder.points[0], _ladder.points[1]});
    ladder["crossings_played"] = _ladder.crossings_played;
    ladder["phase"] = static_cast<int64_t>(_ladder.phase);
    ladder["winner"] = _ladder.winner;
    ladder["waiting"] = _ladder.waiting(team);
    ladder["rival_waiting"] = _ladder.waiting(1 - team);
    return ZVProtocol::encode_run(ZVJson(_ladder.runs[static_cast<size_t>(team)].to_dict()), ladder);
}

ZVBytes ZVLadderServer::hello_for(int64_t player) {
    if (!_valid(player)) return {};
    const ZVMatchServer* server = _server_for(player);
    return server ? server->hello_for(side_of(player)) : ZVBytes();
}

std::span<const uint8_t> ZVLadderServer::snapshot_view(int64_t player) {
    if (!_valid(player)) return {};
    ZVMatchServer* server = _server_for(player);
    // The span points into the match server's own buffer, so it must be used before that server is
    // asked for another view or destroyed.
    return server ? server->snapshot_view(side_of(player)) : std::span<const uint8_t>();
}

// --- replays -------------------------------------------------------------------------------------

void ZVLadderServer::_write_replay(Match& match, const ZVJson& context, const char* kind) {
    if (!match.server || !match.server->recorder()) return;
    ZVRecorder recorder = std::move(*match.server->recorder());
    // Emptied at once so that the same match cannot be written twice, as when finish_replays()
    // follows a match that was already stored.
    match.server->recorder().reset();
    // A host's replay is not a player's file: no flush to disk inside the tick.
    recorder.set_sync(ZVFiles::Sync::NO_SYNC);
    const std::string base = recorder.finish(match.server->state(), context, kind);
    // No file was produced, so nothing is counted or pruned.
    if (base.empty()) return;
    ++_replays_written;
    ZVRecorder::prune(ZVRecorder::KEPT_PER_KIND, kind);
}

void ZVLadderServer::_write_duel_replay(int64_t team) {
    Match& duel = _duels[static_cast<size_t>(team)];
    // Tested here as well as in _write_replay(), to avoid building the context when nothing is
    // recorded.
    if (!duel.server || !duel.server->recorder()) return;
    const ZVRun& run = _ladder.runs[static_cast<size_t>(team)];
    ZVJson context = ZVJson::object();
    context["mode"] = "classé";
    context["player"] = team;
    context["per_team"] = _per_team;
    context["act"] = run.act;
    context["step"] = run.step;
    context["node"] = ZVRun::node_name(*_text, run.current_node);
    context["foe_style"] = ZVSimTexts::style_label(*_text, run.foe_style);
    context["foe_level"] = run.foe_level;
    context["powers"] = power_ids(run.powers);
    context["foe_powers"] = power_ids(run.foe_powers);
    context["ascension"] = run.ascension;
    _write_replay(duel, context, ZVRecorder::KIND_LADDER);
}

void ZVLadderServer::_write_crossing_replay() {
    // Same early test as for a duel, before the context is built.
    if (!_crossing.server || !_crossing.server->recorder()) return;
    ZVJson context = ZVJson::object();
    context["mode"] = "croisement";
    context["act"] = _ladder.runs[0].act;
    // Counted from 1, and right only while this crossing is not yet resolved: the first one has 0
    // played and is written as 1.
    context["crossing"] = _ladder.crossings_played + 1;
    context["points"] = ZVJson::array({_ladder.points[0], _ladder.points[1]});
    // Team 0 plays side 0 in a crossing, so its powers are the "powers" and team 1's the
    // "foe_powers".
    context["powers"] = power_ids(_ladder.runs[0].powers);
    context["foe_powers"] = power_ids(_ladder.runs[1].powers);
    _write_replay(_crossing, context, ZVRecorder::KIND_CROSSING);
}

void ZVLadderServer::finish_replays() {
    // Matches cut short are written with the state they reached. A team without a duel, or a table
    // that does not record, is skipped by the callee's own test.
    for (int64_t team = 0; team < TEAMS; ++team) _write_duel_replay(team);
    _write_crossing_replay();
}
