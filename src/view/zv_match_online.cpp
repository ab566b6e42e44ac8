// The match controller's online side: the ways in (home rows, the room page,
// the command line), the waiting panel, the online step that shows the
// session's predicted table with the player always at the bottom, the cues
// of what is shown, pause announcements, the ranked and series menus over
// the run screens, the end of a stay and leaving it. The overlay these
// panels use is routed and drawn here too.
// Contents: ways in · starting · the online step · the displayed table · cues · waiting ·
//   ranked and series · the end of a stay · the overlay's answers · leaving · HUD lines · the room page.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "base/zv_clock.hpp"
#include "base/zv_format.hpp"
#include "base/zv_log.hpp"
#include "base/zv_system.hpp"
#include "net/zv_update.hpp"
#include "platform/zv_platform.hpp"
#include "run/zv_content.hpp"
#include "run/zv_text.hpp"
#include "run/zv_tuning_file.hpp"
#include "sim/zv_ai.hpp"
#include "sim/zv_state.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/zv_audio.hpp"
#include "view/zv_match_controller.hpp"
#include "view/zv_online_address.hpp"
#include "view/zv_renderer.hpp"
#include "view/zv_run_screens.hpp"
#include "view_core/zv_run_record.hpp"

namespace {

using Lobby = ZVProtocol::Lobby;
using Pick = ZVProtocol::Pick;
using Link = ZVSession::Link;
using Outcome = ZVSession::Outcome;

// Accepts the name with or without its two dashes: both ranked and --ranked match. The length test
// leaves a bare -- as it is. The comparison is exact, so --ranked=1 does not match.
bool has_arg(const std::vector<std::string>& args, std::string_view name) {
    for (const std::string& a : args) {
        std::string_view v = a;
        if (v.size() > 2 && v.substr(0, 2) == "--") v.remove_prefix(2);
        if (v == name) return true;
    }
    return false;
}

// Translates the session's outcome into the one the online rules use for titles. There is no
// default case, so a compiler can point out an outcome added later; NONE falls out to the return
// below.
ZVStayEnd stay_end(Outcome o) {
    switch (o) {
    case Outcome::FINISHED:
        return ZVStayEnd::FINISHED;
    case Outcome::WON_BY_FORFEIT:
        return ZVStayEnd::WON_BY_FORFEIT;
    case Outcome::REJECTED:
        return ZVStayEnd::REJECTED;
    case Outcome::GAVE_UP:
        return ZVStayEnd::GAVE_UP;
    case Outcome::OUTDATED:
        return ZVStayEnd::OUTDATED;
    case Outcome::NONE:
        break;
    }
    return ZVStayEnd::NONE;
}

ZVOverlayOption option(std::string title, std::string detail) {
    ZVOverlayOption o;
    o.title = std::move(title);
    o.detail = std::move(detail);
    return o;
}

} // namespace

// --- ways in -------------------------------------------------------------------------------------

bool ZVMatchController::_online_requested() const {
    return has_arg(_context.args, "ranked") || has_arg(_context.args, "online");
}

// Ranked is tested first and wins when both arguments are given. A true result says a start was
// attempted, not that it succeeded: _start_online() may find no server.
bool ZVMatchController::_start_online_from_command_line() {
    if (has_arg(_context.args, "ranked")) {
        _start_online(Lobby::LADDER);
        return true;
    }
    if (has_arg(_context.args, "online")) {
        _start_online(Lobby::DUEL);
        return true;
    }
    return false;
}

// Returns true when the row belongs to the online side and has been dealt with. False hands the id
// back to the caller, so a new online row needs its own branch here.
bool ZVMatchController::_online_menu_activated(std::string_view id) {
    if (id == "online") {
        _start_online(Lobby::DUEL);
    } else if (id == "ranked") {
        _start_online(Lobby::LADDER);
    } else if (id == "ranked_duo") {
        _start_online(Lobby::LADDER_DOUBLES);
    } else if (id == "doubles_online") {
        _start_online(Lobby::DOUBLES);
    } else if (id == "room") {
        // The length is part of the test, so a room code that is too short does nothing in this
        // branch and the id goes on down the chain.
        _goto("room");
    } else if ((id == "room_join" || id == "room_watch") && _room_typed.size() == ZVProtocol::ROOM_SIZE) {
        // The room's creator sets the format; a joiner asks for one plain match.
        if (id == "room_join")
            _start_online(Lobby::DUEL, _room_typed, 1, false);
        else
            _start_online(Lobby::WATCH, _room_typed);
    } else if (id == "room_format") {
        _room_format = ZVOnlineRules::next_format(_room_format);
        _show_page();
    } else if (id == "room_draft") {
        _room_draft = !_room_draft;
        _show_page();
    } else if (id == "room_create_confirm") {
        // The new code is kept in _room_typed and also passed to the session. _room_format is an
        // index into the formats, so it is turned into a number of wins here.
        _room_typed = ZVProtocol::make_room();
        _start_online(Lobby::DUEL, _room_typed, ZVOnlineRules::format_wins(_room_format), _room_draft);
    } else if (id == "lan") {
        _open_lan();
    } else if (id == "lan_host") {
        _host_lan();
    } else if (ZVOnlineRules::lan_join_index(id) >= 0) {
        _join_lan(ZVOnlineRules::lan_join_index(id));
    } else if (id == "back" && (_page == "room" || _page == "lan")) {
        _online_menu_closed();
    } else {
        return false;
    }
    return true;
}

// Steps the values of the room page. Rows without a value still return true on that page, which
// ends the matter without a sound or a redraw.
bool ZVMatchController::_online_menu_changed(std::string_view id, int step) {
    if (_page != "room") return false;
    if (id == "room_format") {
        const size_t n = ZVOnlineRules::ROOM_SERIES_FORMATS.size();
        // The index is unsigned, so n is added before 1 is taken away: with three formats, a step
        // back from 0 gives (0 + 3 - 1) % 3 = 2. Any step that is not negative goes forward.
        _room_format = step < 0 ? (_room_format + n - 1) % n : ZVOnlineRules::next_format(_room_format);
    } else if (id == "room_draft") {
        _room_draft = !_room_draft;
    } else {
        return true;
    }
    _play("ui_move");
    _show_page();
    return true;
}

bool ZVMatchController::_show_online_page() {
    if (_page == "room") {
        _show_room_page();
        return true;
    }
    if (_page == "lan") {
        _show_lan_page();
        return true;
    }
    return false;
}

bool ZVMatchController::_online_menu_closed() {
    // The second argument of _goto() names the home row that led to this page. False means that no
    // online page was open and the caller has to close its own.
    if (_page == "room") {
        _goto("home", "room");
        return true;
    }
    if (_page == "lan") {
        // Back from the LAN page is an explicit leave: its services stop.
        _stop_lan();
        _goto("home", "lan");
        return true;
    }
    return false;
}

// --- starting ------------------------------------------------------------------------------------

void ZVMatchController::_start_online(Lobby lobby, std::string_view room, int64_t target_wins,
                                      bool draft_bonus) {
    // 1. and 2. The setting, then the region chosen at start-up.
    std::string region_host;
    // Without the web services the region stays empty and the port 0, and choose() has to settle
    // on the server and the command line alone.
    int64_t ws_port = 0;
    if (_web) {
        const ZVRegion::Region r = _web->region().get_selected_region();
        region_host = r.host;
        ws_port = r.ws_port.value_or(0);
    }
    // 3. The command line wins.
    const ZVServerAddress a = ZVOnlineAddress::choose(ZVOnlineAddress::default_server(), region_host, ws_port,
                                                      _device.browser, _context.args);
    if (a.host.empty()) {
        // Nothing configured: nothing is dialled.
        _play("ui_deny");
        flash(_context.text.t("ui.online.no_server"));
        // A start from the command line has no menu open behind it, so the home page is opened;
        // from a page, the player stays where he was.
        if (!_menu.is_open()) _goto("home", "online");
        return;
    }
    _start_online_at(a.host, a.port, lobby, room, target_wins, draft_bonus);
}

// Common to servers, rooms and LAN hosts: clears the last stay's marks, opens a session and puts
// up the waiting panel. The table is not built here, but in _begin_online_duel() once the view is
// ready.
void ZVMatchController::_start_online_at(std::string_view host, int64_t port, Lobby lobby,
                                         std::string_view room, int64_t target_wins, bool draft_bonus) {
    // 1.
    _server_text = ZVFormat::sprintf("%s:%d", host, port);
    _menu.close();
    _flow.versus = false;
    _flow.training = false;
    _free_duel = false;
    _flow.clear();
    _online_run.reset();
    _online_shown = false;
    _online_done = false;
    _status_text.clear();
    // Back to zero with the new session, so that _ranked_sync() reads the run as soon as the
    // session's version moves away from 0.
    _run_version = 0;
    _mirrored = false;
    _net_report = ZVOnlineRules::NET_REPORT_EVERY;
    _autopilot.reset();
    _online_clock = 0.0;
    // 2.
    _session = std::make_unique<ZVSession>(host, _context.content.supers, port, std::span<const uint8_t>{},
                                           lobby, room, target_wins, draft_bonus);
    ZVLog::warn(ZVFormat::sprintf("[réseau] connexion à %s (salon %s)", _server_text,
                                  _session->room.empty() ? "-" : _session->room));
    // 3.
    _show_waiting(_session->room.empty() ? _context.text.t("ui.online.connecting", _server_text)
                                         : _context.text.t("ui.room.waiting", _session->room));
}

// --- the online step -----------------------------------------------------------------------------

void ZVMatchController::_online_step(double delta) {
    // The caller must hold a session. This reference is dead once _drop_session() has run, which
    // is why _session is tested again after each call below that could end the stay.
    ZVSession& s = *_session;
    // A capture draws frames of a fixed 1/60 s, but the host keeps wall time:
    // frames are held to that pace and the session is given the time that
    // really passed, so a capture plays the same match a player would.
    double net_delta = delta;
    if (_context.capturing) {
        const double now = ZVClock::now();
        // Sleeps off what remains of the frame: with a delta of 16.7 ms and 10 ms gone, it waits
        // about 6.7 ms. The clock is read again afterwards, so the session gets the time measured,
        // sleep included. The first frame has no earlier reading and uses delta.
        if (_online_clock > 0.0 && now - _online_clock < delta)
            std::this_thread::sleep_for(std::chrono::duration<double>(delta - (now - _online_clock)));
        const double after = ZVClock::now();
        net_delta = _online_clock > 0.0 ? after - _online_clock : delta;
        _online_clock = after;
    }
    if (_web) _web->frame(delta);
    // Answers given on the overlay are drained before the session is used, since one of them may
    // leave the stay and destroy it.
    _modes.overlay.update(delta);
    _drain_overlay();
    if (!_session) return; // an answer on the overlay left the stay
    // 1. The network report.
    if (--_net_report <= 0 && s.view.snapshots_received > 0) {
        _net_report = ZVOnlineRules::NET_REPORT_EVERY;
        ZVLog::warn(
            ZVOnlineRules::net_report(s.view.snapshots_received, s.view.confirmed, s.view.replay_steps));
    }
    // 2.
    if (_ranked_or_series()) _ranked_sync();
    if (!_session) return;
    // 3.
    if (s.view.ready && s.view.state && !_online_shown) _begin_online_duel();
    // 4.
    if (_online_shown && !s.view.state) return;
    // 5. The target, in the host's coordinates.
    if (_online_shown && _focused && !_modes.overlay.is_open()) {
        ZVInput t;
        if (_autopilot_level >= 0 && s.view.state) {
            // The autopilot is made on first use, and made again if the host has given this client
            // another seat, so that it does not go on playing for the old one.
            if (!_autopilot || _autopilot->side != s.view.player)
                _autopilot = ZVAi::make(AUTOPILOT_SEED_MIX + s.view.player, s.view.player, _autopilot_level);
            // The autopilot thinks on the view's own state, already in the host's coordinates, so
            // its target needs no turning. The player's is read on the table as shown and goes
            // through to_table().
            t = _autopilot->think(*s.view.state);
        } else {
            const ZVInput shown = _source.read(_camera, _flow.state(), _local_seat(), delta, _actions());
            const std::array<double, 2> p = ZVOnlineRules::to_table(shown.x, shown.y, _mirrored);
            t = ZVInput::make(p[0], p[1]);
        }
        _flow.set_target(t);
    }
    // 6.
    s.poll(_flow.target(), net_delta);
    // 7.
    if (_online_shown && s.view.state) {
        _copy_view();
        // Several frames may show the same tick. Events are sought once per new tick, and
        // _begin_online_duel() sets _seen_tick to -1 so that the first one shown counts as new.
        if (_flow.state().tick != _seen_tick) {
            _seen_tick = _flow.state().tick;
            _detect_online_events();
        }
        // The music follows the match shown online as it does offline.
        if (_context.audio)
            _context.audio->set_intensity(
                ZVMatchCues::music_intensity(&_flow.state(), 0, _modes.overlay.is_open()));
        _hud.set_visible(!_modes.overlay.is_open() && !_menu.is_open());
        _render(s.alpha(), delta);
        _announce_pause();
    } else if (!_online_done) {
        if (!_ranked_or_series())
            _show_waiting(_waiting_text());
        else if (!_online_run)
            _show_waiting(s.lobby == Lobby::LADDER || s.lobby == Lobby::LADDER_DOUBLES
                              ? _context.text.t("ui.ladder.searching")
                              : _waiting_text());
        _banner.age(delta);
    }
    // 8. The host closes a finished table and says nothing more: a client
    // that missed the last snapshot would wait on a silent link and then dial
    // a table that is gone. A match shown finished whose link is then lost
    // ends the stay as finished, on the score shown.
    if (s.link == Link::LOST && s.outcome == Outcome::NONE && !_ranked_or_series() && s.view.state &&
        s.view.phase() == Phase::FINISHED) {
        s.outcome = Outcome::FINISHED;
        s.close();
    }
    // This holds on every step after the link is over; _finish_stay() does its work once and
    // returns at once on later calls.
    if (s.link == Link::OVER) _finish_stay();
    _draw();
}

// --- the displayed table -------------------------------------------------------------------------

void ZVMatchController::_begin_online_duel() {
    ZVSession& s = *_session;
    const ZVState& v = *s.view.state;
    // 1.
    _mirrored = (s.view.player & 1) != 0;
    // 2. Outside ranked and series the HUD shows no powers.
    if (!_ranked_or_series()) {
        _flow.loadout.clear();
        _flow.foe_loadout.clear();
    }
    // 3. A new state with the view's tuning and seats; each shown seat has the
    // side of the view's seat it shows.
    const int64_t seats = v.player_count();
    // The state is created with the view's tuning and number of seats, since _copy_view() refuses
    // to copy between states whose player counts differ.
    ZVState shown = ZVState::create(0, _context.content.supers, &s.view.tuning, seats);
    for (int64_t i = 0; i < seats && static_cast<size_t>(i) < shown.sides.size(); ++i) {
        const int64_t src = _mirrored ? (i ^ 1) : i;
        if (static_cast<size_t>(src) < v.sides.size() && v.sides[static_cast<size_t>(src)])
            shown.sides[static_cast<size_t>(i)] =
                std::make_shared<ZVSide>(*v.sides[static_cast<size_t>(src)]);
    }
    _flow.seats = seats;
    _flow.adopt(std::move(shown));
    _online_shown = true;
    // Has to follow adopt(): it writes into the flow's states, and the arena, the HUD and the
    // camera set up below then start from the real positions.
    _copy_view();
    // 4.
    _cues.reset();
    // Forgets the goals and the end cued in the last match; in a series the next duel would
    // otherwise find its end already cued.
    _once_goals.reset();
    _arena.goal_scale = {1.0, 1.0};
    _build_arena();
    _hud.forget_powers();
    _refresh_hud();
    fit_camera();
    _seen_tick = -1;
    _paused_left = -1;
    _feedback.clear_trail();
    _modes.overlay.close();
    _overlay_shown();
    _status_text.clear();
    capture_mouse(true);
    _source.recenter(_flow.state(), _local_seat());
    flash(_context.text.t("ui.flash.online"));
    if (_context.audio) _context.audio->play("duel_start");
    ZVLog::warn(
        ZVFormat::sprintf("[réseau] place %d%s", s.view.player, _mirrored ? ", table retournée" : ""));
}

// Refreshes the flow's two states from the session's view, turned when needed. If the player
// counts differ it changes nothing, and the last picture stays until a new table is begun.
void ZVMatchController::_copy_view() {
    ZVSession& s = *_session;
    const ZVMatchClient& v = s.view;
    if (!v.state) return;
    if (v.state->player_count() != _flow.state().player_count()) return;
    if (s.watching()) {
        // A watcher's view is never polled, so its previous state is not
        // refreshed: the shown state follows the snapshots, and the previous
        // one is the state shown until the tick changed.
        if (v.state->tick != _flow.state().tick) {
            // The shown state has to be saved as the previous one before it is overwritten, or
            // both would hold the same tick and there would be no movement to draw between them.
            _flow.previous() = _flow.state();
            ZVOnlineRules::mirror_copy(*v.state, _flow.state(), _mirrored);
        }
    } else {
        // Before the view has a previous state, the current one serves as both, so the first frame
        // stands still.
        const ZVState& prev = v.previous ? *v.previous : *v.state;
        if (prev.player_count() != _flow.state().player_count()) return;
        ZVOnlineRules::mirror_copy(prev, _flow.previous(), _mirrored);
        ZVOnlineRules::mirror_copy(*v.state, _flow.state(), _mirrored);
    }
    // The puck is drawn where the view shows it, its correction smoothed.
    const std::array<double, 2> puck = v.puck_shown();
    // Turning the table changes the sign of both coordinates: a puck at (0.3, -0.8) for the host
    // is shown at (-0.3, 0.8). This comes after the copies, which would overwrite it.
    const double m = _mirrored ? -1.0 : 1.0;
    _flow.state().puck_x = puck[0] * m;
    _flow.state().puck_y = puck[1] * m;
}

// Seat 0 until a table is shown, which is what the offline callers of this method need.
int64_t ZVMatchController::_local_seat() const {
    if (!_session || !_online_shown) return 0;
    return ZVOnlineRules::local_seat(_session->view.player, _mirrored);
}

// --- cues ----------------------------------------------------------------------------------------

void ZVMatchController::_detect_online_events() {
    ZVState& s = _flow.state();
    ZVState& before = _flow.previous();
    // A goal is cued from the score shown, once: a re-prediction that scores
    // it again, or a copy that missed the scoring tick, changes nothing.
    const int64_t saved_goal = s.goal_event;
    // The detector reads the goal from the state, so the field is changed for the call and put
    // back at the end. The early continue in the loop does not skip that restoring.
    s.goal_event = _once_goals.take(s.score0, s.score1);
    // The end of the match is cued once too.
    const Phase saved_phase = before.phase;
    // Once the end has been cued, the earlier state is made to look finished too, so the detector
    // sees no change of phase. The flag is tested before it is set, which lets the first finished
    // tick through.
    if (s.phase == Phase::FINISHED && _once_goals.end_cued) before.phase = Phase::FINISHED;
    if (s.phase == Phase::FINISHED) _once_goals.end_cued = true;
    ZVCueContext c;
    c.local_seat = _local_seat();
    c.online = true;
    c.broadcast = _hud.broadcast();
    c.commentator_mood = _options.commentator_mood;
    c.match_seed = 0;
    for (const ZVCue& cue : _cues.detect(before, s, c)) {
        if (cue.kind == ZVCueKind::RECENTER) {
            // Recentring moves the input source and is done here, with the online seat; the other
            // cues go to _carry_out().
            _source.recenter(s, _local_seat());
            continue;
        }
        _carry_out(cue);
    }
    s.goal_event = saved_goal;
    before.phase = saved_phase;
}

void ZVMatchController::_announce_pause() {
    // Speaks once for each new whole number of seconds, not once per frame. A negative count means
    // no pause and resets the memory, so a second pause starting at the same number is announced
    // again.
    const int64_t left = ZVOnlineRules::paused_seconds(_session->opponent_back_in);
    if (left < 0) {
        _paused_left = -1;
        return;
    }
    if (left == _paused_left) return;
    _paused_left = left;
    flash(_context.text.t("ui.online.paused", left));
}

// --- waiting -------------------------------------------------------------------------------------

std::string ZVMatchController::_waiting_text() const {
    const ZVSession& s = *_session;
    ZVWaitFacts f;
    f.lost = s.link == Link::LOST;
    f.reached = s.reached;
    f.attempts = s.attempts;
    f.room = s.room;
    f.queued = s.queued;
    f.server_text = _server_text;
    return ZVOnlineRules::waiting_text(_context.text, f);
}

void ZVMatchController::_show_waiting(std::string_view status) {
    // Called on every waiting step, so the same text on an open overlay costs nothing. The overlay
    // must be open too: after it has been closed, the same text has to be shown again.
    if (status == _status_text && _modes.overlay.is_open()) return;
    _status_text.assign(status);
    const std::string title = _context.text.t("ui.online.title");
    // When the panel takes the new status in place, the work ends here and the panel is not opened
    // afresh. Otherwise a full one is built with its cancel row.
    if (_modes.overlay.update_subtitle(title, status)) return;
    const ZVOverlayOption cancel =
        option(_context.text.t("ui.online.cancel"), _context.text.t("ui.online.cancel.detail"));
    const std::string footer =
        hint("ui.online.hint") + ZVOnlineRules::SEPARATOR + ZVHomePages::version_text();
    _modes.overlay.show_panel(title, status, std::span<const ZVOverlayOption>(&cancel, 1), footer);
    _overlay_shown();
    capture_mouse(false);
}

// --- ranked and series ---------------------------------------------------------------------------

bool ZVMatchController::_ranked_or_series() const {
    if (!_session) return false;
    return _session->lobby == Lobby::LADDER || _session->lobby == Lobby::LADDER_DOUBLES ||
           _session->is_series();
}

bool ZVMatchController::_my_turn() const {
    if (!_session) return true;
    return ZVOnlineRules::my_turn(_session->ladder, _session->lobby == Lobby::LADDER_DOUBLES,
                                  _session->is_series());
}

void ZVMatchController::_ranked_sync() {
    ZVSession& s = *_session;
    // The host's run is read again only when its version moves. What is on screen follows these
    // updates and not the player's clicks, which are merely sent.
    if (s.run_version == _run_version) return;
    _run_version = s.run_version;
    // The run is written out and parsed again to get the ordered form that hydrate() takes. If
    // that fails, an empty object is used instead.
    const std::optional<ZVOrderedJson> dict = ZVJsonIO::parse_ordered(ZVJsonIO::dump(s.run));
    _online_run = std::make_unique<ZVRun>(
        ZVRun::hydrate(dict ? *dict : ZVOrderedJson::object(), _context.content, _context.text));
    _flow.loadout = _online_run->powers;
    _flow.foe_loadout = _online_run->foe_powers;
    _hud.forget_powers();
    // Seats are counted for both teams: per_team 2 gives 4. A missing or smaller value is raised
    // to 1, so there are at least two seats.
    const int64_t per_team = std::max<int64_t>(zvjson::integer(s.ladder, "per_team", 1), 1);
    _flow.seats = 2 * per_team;
    if (_online_run->phase == ZVRun::Phase::DUEL) {
        // The match is shown once its HELLO has made the view ready.
        _modes.overlay.close();
        _overlay_shown();
        return;
    }
    // Between duels the table is taken down. The view's ready flag is cleared with it; left set,
    // the next duel would begin at once on the match just finished.
    _online_shown = false;
    _flow.clear();
    s.view.ready = false;
    _show_ranked_panel();
}

// Draws the run's present phase on the overlay. It is called when the run's version changes, and
// whether the player may answer is decided again when he does, in _online_overlay_chosen().
void ZVMatchController::_show_ranked_panel() {
    if (!_online_run) return;
    const ZVRun& run = *_online_run;
    const ZVSession& s = *_session;
    const bool series = s.is_series();
    const bool reading = !_my_turn();
    const ZVScreenTexts st{_context.text, _context.content, ZVOptions::touch(_device), {}};
    const std::string line =
        ZVOnlineRules::ladder_line(_context.text, s.ladder, s.seat, series, _series_target());
    switch (run.phase) {
    case ZVRun::Phase::CHOOSING:
        // While the host says the stay is waiting, no node is offered. Next comes the reader's
        // case, where a partner chooses, and last the map with its choices.
        if (zvjson::boolean(s.ladder, "waiting", false)) {
            _modes.overlay.show_panel(_context.text.t("ui.ladder.title"), line, {}, hint("ui.online.hint"),
                                      _context.text.t("ui.online.back"));
        } else if (reading) {
            _modes.overlay.show_panel(run.progress(), _context.text.t("ui.ladder.partner"), {},
                                      hint("ui.online.hint"));
        } else {
            ZVRunScreens::map(st, run).show(_modes.overlay);
        }
        break;
    case ZVRun::Phase::DRAFT:
        // Here series and ranked part ways: the title and the line below it differ. Only a reader
        // gets the dimmed cards, while a series player whose turn it is leaves early with the
        // normal draft.
        if (reading || series) {
            const std::string title = _context.text.t(series ? "ui.room.draft.title" : "ui.draft.title");
            const std::string sub = series ? ZVOnlineRules::draft_wait(_context.text, s.ladder)
                                           : _context.text.t("ui.ladder.partner");
            if (series && !reading) {
                // A series draft is picked by whoever's turn it is; the others wait.
                ZVRunScreens::draft(st, run).show(_modes.overlay);
                break;
            }
            // The offered powers, dimmed: the player reads them and cannot choose.
            std::vector<ZVOverlayOption> cards;
            for (const ZVPower& p : run.offered_powers) {
                ZVOverlayOption o = ZVRunScreens::power_row(_context.text, p);
                o.dim = true;
                cards.push_back(std::move(o));
            }
            _modes.overlay.show_cards(title, sub, cards, hint("ui.online.hint"), {}, true);
        } else {
            ZVRunScreens::draft(st, run).show(_modes.overlay);
        }
        break;
    case ZVRun::Phase::SHOP:
        ZVRunScreens::shop(st, run).show(_modes.overlay);
        break;
    case ZVRun::Phase::EVENT:
        ZVRunScreens::event(st, run).show(_modes.overlay);
        break;
    case ZVRun::Phase::WON:
    case ZVRun::Phase::LOST:
        _show_ladder_end();
        break;
    case ZVRun::Phase::DUEL:
        break;
    }
    _overlay_shown();
    capture_mouse(false);
}

void ZVMatchController::_show_ladder_end() {
    const ZVSession& s = *_session;
    const bool series = s.is_series();
    const std::string line =
        ZVOnlineRules::ladder_line(_context.text, s.ladder, s.seat, series, _series_target());
    const ZVOverlayOption back =
        option(_context.text.t("ui.online.back"), _context.text.t("ui.online.cancel.detail"));
    // The only option leads back, and in both end phases any choice or dismissal leaves the stay.
    _modes.overlay.show_panel(_context.text.t(ZVOnlineRules::ladder_end_title(s.ladder, s.seat, series)),
                              line, std::span<const ZVOverlayOption>(&back, 1), hint("ui.online.hint"));
    _overlay_shown();
    capture_mouse(false);
}

// --- the end of a stay ---------------------------------------------------------------------------

void ZVMatchController::_finish_stay() {
    // The step calls this for as long as the link is over. Without the flag, the rewards would be
    // recorded again on each frame.
    if (_online_done) return;
    _online_done = true;
    ZVSession& s = *_session;
    // 1.
    if (_ranked_or_series() && _online_run) {
        _show_ladder_end();
        return;
    }
    // 2. The host's score, the player's first.
    int64_t mine = 0, theirs = 0;
    if (s.view.state) {
        // The scores are read from the view, in the host's order, so a turned table swaps them: 3
        // to 5 becomes 5 for the player and 3 against. With no state both stay 0.
        mine = _mirrored ? s.view.state->score1 : s.view.state->score0;
        theirs = _mirrored ? s.view.state->score0 : s.view.state->score1;
    }
    // 3. Rewards, said on the panel under the score.
    std::string earned;
    // A watcher earns nothing, nor does a stay that was refused, given up or outdated. A forfeit
    // counts as won whatever the score; otherwise the player needs more goals, so a draw is not a
    // win.
    if (!s.watching() && (s.outcome == Outcome::FINISHED || s.outcome == Outcome::WON_BY_FORFEIT)) {
        const bool won = s.outcome == Outcome::WON_BY_FORFEIT || mine > theirs;
        const ZVRewardsReport report = _profile.record_rewards(ZVOnlineRules::reward_events(won, mine));
        earned = ZVRunRecord::announcement(_context.content, _context.text, report, {});
    }
    // 4.
    const std::string title = _context.text.t(ZVOnlineRules::end_title(stay_end(s.outcome), mine, theirs));
    _status_text.clear();
    const ZVOverlayOption back =
        option(_context.text.t("ui.online.back"), _context.text.t("ui.online.cancel.detail"));
    // What the prediction had to mend, for the record: corrections per minute
    // of match and the largest left visible after smoothing.
    const double minutes = std::max(static_cast<double>(s.view.local_tick()), 1.0) / 3600.0;
    ZVLog::warn(ZVFormat::sprintf(
        "[réseau] fin du séjour : %d — %d (%s) · %d corrections (%.1f par minute) · la plus grande %.3f m",
        mine, theirs, _server_text, s.view.corrections, static_cast<double>(s.view.corrections) / minutes,
        s.view.worst_correction));
    if (s.outcome == Outcome::OUTDATED) {
        // 5.
        std::string detail;
        if (_web && _web->update().update_build() > 0)
            detail = ZVFormat::sprintf("v%s · b%d", _web->update().update_version(),
                                       _web->update().update_build());
        // The order matters: _online_overlay_chosen() takes index 0 as the request to install the
        // update.
        const std::array<ZVOverlayOption, 2> options{option(_context.text.t("ui.update.install"), detail),
                                                     back};
        _modes.overlay.show_panel(title, ZVHomePages::version_text(), options, hint("ui.online.hint"));
    } else {
        // 6.
        std::string summary = _context.text.t("ui.online.summary", mine, theirs, _server_text);
        // The inner assignment gives the summary back, so the line break and then the rewards are
        // both added to it.
        if (!earned.empty()) (summary += '\n') += earned;
        _modes.overlay.show_panel(title, summary, std::span<const ZVOverlayOption>(&back, 1),
                                  hint("ui.online.hint"));
    }
    _overlay_shown();
    capture_mouse(false);
}

// --- the overlay's answers -----------------------------------------------------------------------

void ZVMatchController::_online_overlay_chosen(int index) {
    if (!_session) return;
    ZVSession& s = *_session;
    _play("ui_select");
    // In a ranked or series stay the index is a pick for the host. It is only sent: the panel
    // stays until _ranked_sync() sees a newer run. Out of turn, nothing is sent.
    if (_ranked_or_series() && _online_run) {
        if (!_my_turn()) return;
        switch (_online_run->phase) {
        case ZVRun::Phase::CHOOSING:
            if (zvjson::boolean(s.ladder, "waiting", false)) return;
            s.send_pick(Pick::NODE, index);
            return;
        case ZVRun::Phase::DRAFT:
            s.send_pick(Pick::DRAFT, index);
            return;
        case ZVRun::Phase::SHOP:
            s.send_pick(Pick::BUY, index);
            return;
        case ZVRun::Phase::EVENT:
            s.send_pick(Pick::EVENT, index);
            return;
        case ZVRun::Phase::WON:
        case ZVRun::Phase::LOST:
            // Ends the session object, so s must not be used after this call.
            _leave_online();
            return;
        case ZVRun::Phase::DUEL:
            return;
        }
    }
    // Tested only for a stay that has ended as outdated; elsewhere index 0 is the single way back
    // or cancel. The stay is left in both cases.
    if (_online_done && s.outcome == Outcome::OUTDATED && index == 0) {
        flash(_context.text.t("ui.update.opening"));
        if (_web) _web->update().start_update();
    }
    _leave_online();
}

void ZVMatchController::_online_overlay_dismissed() {
    if (!_session) return;
    ZVSession& s = *_session;
    // Closing a panel has a meaning of its own in each phase: it skips a draft, leaves the shop or
    // answers the event without an index. A series draft cannot be skipped, so there it does
    // nothing.
    if (_ranked_or_series() && _online_run) {
        switch (_online_run->phase) {
        case ZVRun::Phase::DRAFT:
            if (!s.is_series() && _my_turn()) s.send_pick(Pick::SKIP_DRAFT);
            return;
        case ZVRun::Phase::SHOP:
            if (_my_turn()) s.send_pick(Pick::SHOP_LEAVE);
            return;
        case ZVRun::Phase::EVENT:
            if (_my_turn()) s.send_pick(Pick::EVENT);
            return;
        case ZVRun::Phase::WON:
        case ZVRun::Phase::LOST:
            _leave_online();
            return;
        default:
            // On the map a dismissal leaves the stay only while it is still waiting; once there
            // are nodes to choose from, it is ignored.
            if (!zvjson::boolean(s.ladder, "waiting", false)) return;
            break;
        }
    }
    _leave_online();
}

void ZVMatchController::_overlay_shown() {
    // To be called after the overlay is shown or closed. It asks for a new layout before the next
    // drawing and hides the HUD under an open panel; showing the HUD again is left to the step.
    _overlay_dirty = true;
    _modes.overlay.touch_screen = ZVOptions::touch(_device);
    if (_modes.overlay.is_open()) _hud.set_visible(false);
}

void ZVMatchController::_draw_overlay(ZVDraw2D& draw) {
    // An open menu covers the overlay. The return comes before the layout, so a panel changed
    // meanwhile keeps its mark and is laid out when it is next drawn.
    if (!_modes.overlay.is_open() || _menu.is_open()) return;
    if (_overlay_dirty) _layout_overlay();
    _overlay_dirty = false;
    ZVUiContext ctx{&draw, &_context.shaper};
    _modes.overlay.draw(ctx);
}

// --- leaving -------------------------------------------------------------------------------------

void ZVMatchController::_drop_session() {
    // The session is closed before it is destroyed, and everything drawn from it goes too: run,
    // table, overlay and loadouts. With no session it returns at once and leaves a local match
    // untouched.
    if (!_session) return;
    _session->close();
    _session.reset();
    _online_run.reset();
    _online_shown = false;
    _online_done = false;
    _status_text.clear();
    _mirrored = false;
    _modes.overlay.close();
    _overlay_shown();
    _flow.clear();
    _flow.loadout.clear();
    _flow.foe_loadout.clear();
}

void ZVMatchController::_leave_online() {
    // The session goes first, then the default tuning is loaded again, and the start page comes
    // last.
    _drop_session();
    _tuning = ZVTuningFile::load_default();
    _show_start();
}

// --- HUD lines -----------------------------------------------------------------------------------

std::string ZVMatchController::_mode_lines() const {
    if (!_session || !_session->is_series()) return {};
    const std::array<int64_t, 2> p = ZVOnlineRules::ladder_points(_session->ladder, _session->seat);
    // The last number is the most matches the series can take: played to 3 wins, it is 2 * 3 - 1 =
    // 5.
    return _context.text.t("ui.room.series.score", p[0], p[1], 2 * _series_target() - 1);
}

int64_t ZVMatchController::_series_target() const {
    // The room's creator chose the format: a joiner asked for one win, and the
    // host's standings say what the series is played to.
    if (!_session) return 1;
    // The host's value is preferred, then the number this client asked for. It is raised to at
    // least 1, which keeps the series length worked out from it positive.
    return std::max<int64_t>(zvjson::integer(_session->ladder, "target_wins", _session->target_wins), 1);
}

std::string ZVMatchController::_net_line() const {
    if (!_session) return {};
    const ZVMatchClient& v = _session->view;
    // Counted as at least 1 to avoid dividing by zero before the first snapshot. With 200
    // snapshots, 190 confirmed and 40 steps replayed, the line gets 95 percent and 0.2 steps each.
    const double n = static_cast<double>(std::max<int64_t>(v.snapshots_received, 1));
    return _context.text.t("ui.hud.net", 100.0 * static_cast<double>(v.confirmed) / n,
                           static_cast<double>(v.replay_steps) / n);
}

// --- the room page -------------------------------------------------------------------------------

void ZVMatchController::_show_room_page() {
    _page = "room";
    const ZVText& text = _context.text;
    std::vector<ZVMenuRow> rows;
    ZVMenuRow format;
    format.id = "room_format";
    format.label = text.t("ui.room.create.format");
    format.kind = ZVMenuRowKind::VALUE;
    format.value = ZVOnlineRules::format_value(text, ZVOnlineRules::format_wins(_room_format));
    rows.push_back(std::move(format));
    ZVMenuRow draft;
    draft.id = "room_draft";
    draft.label = text.t("ui.room.create.draft");
    draft.kind = ZVMenuRowKind::VALUE;
    draft.value = ZVHomePages::on_off(text, _room_draft);
    rows.push_back(std::move(draft));
    ZVMenuRow start;
    start.id = "room_create_confirm";
    start.label = text.t("ui.room.create.start");
    rows.push_back(std::move(start));
    ZVMenuRow back;
    back.id = "back";
    back.label = text.t("ui.settings.back");
    rows.push_back(std::move(back));
    _show_menu_page({text.t("ui.room.create.title"), "", hint("ui.home.hint"), text.t("ui.settings.back"),
                     std::move(rows)});
}
