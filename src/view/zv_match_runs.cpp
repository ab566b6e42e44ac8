// The match controller's runs: the run chain made at start, starting and
// taking up a run, its screens on the choice overlay and the player's answers,
// its duels and their ends, the rewards page and the run's lines in the HUD.
// The chain itself is ZVRunFlow; this file shows what it says.
// Contents: the chain · starting · screens · duels · rewards · HUD lines · the overlay.
#include <algorithm>
#include <ctime>

#include "platform/zv_platform.hpp"
#include "run/zv_content.hpp"
#include "run/zv_text.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/zv_audio.hpp"
#include "view/zv_home_pages.hpp"
#include "view/zv_match_controller.hpp"
#include "view/zv_renderer.hpp"
#include "view_core/zv_mode_lines.hpp"

// --- the chain -----------------------------------------------------------------------------------

void ZVMatchController::_make_run_flow() {
    // The callbacks below capture this, so they hold only as long as the controller lives; the
    // flow that receives them is owned by _modes.
    ZVRunHooks hooks;
    hooks.touch = ZVOptions::touch(_device);
    // Without an audio engine the id itself stands in for the title.
    hooks.music_title = [this](std::string_view id) {
        return _context.audio ? _context.audio->style_title(id) : std::string(id);
    };
    hooks.has_voice = [this](std::string_view key) {
        return _context.audio && _context.audio->has_lines(key);
    };
    // Tells which style the player wears now, read from _options at each call; a kind outside
    // these four gives an empty string.
    hooks.worn = [this](std::string_view kind) -> std::string {
        if (kind == "skin") return _options.skin;
        if (kind == "impact") return _options.impact_style;
        if (kind == "trail") return _options.trail_style;
        if (kind == "music") return _options.music_style;
        return {};
    };
    // A fixed seed (--graine) gives reproducible runs too.
    hooks.now = [this] { return _fixed_seed.value_or(static_cast<int64_t>(std::time(nullptr))); };
    // The disk's wait stays out of the frames that open the run's screens.
    hooks.save_later = [this] {
        // Only marks the profile and restarts the countdown. Another request before the delay has
        // run out starts it afresh, so a burst of requests ends in one write, made by
        // _save_run_later.
        _modes.run_unsaved = true;
        _modes.run_save_timer = SAVE_DELAY;
    };
    // Replaces a flow made earlier. The hooks are moved in, so they must be complete before this
    // line.
    _modes.runs = std::make_unique<ZVRunFlow>(_context.content, _context.text, _profile, std::move(hooks));
    _modes.runs->chosen_ascension = _chosen_ascension;
}

// Carries out the cues handed over by the flow, in their order. Without an audio engine sounds and
// voices are dropped, while flashes are still shown.
void ZVMatchController::_play_run_cues() {
    if (!_modes.runs) return;
    ZVAudio* audio = _context.audio;
    for (const ZVRunCue& cue : _modes.runs->take_cues()) {
        switch (cue.kind) {
        case ZVRunCue::Kind::SOUND:
            if (audio) audio->play(cue.name);
            break;
        case ZVRunCue::Kind::VOICE:
            if (audio) audio->say(cue.name, cue.priority);
            break;
        case ZVRunCue::Kind::FLASH:
            flash(cue.name);
            break;
        }
    }
}

// --- starting ------------------------------------------------------------------------------------

void ZVMatchController::_start_run(int64_t seed, int64_t seats, bool daily) {
    // The flow must already exist and outlast _forget_modes, since it is used below without a
    // test.
    _menu.close();
    _forget_modes();
    // Loadouts of an earlier match are dropped here; _begin_run_duel fills them in again when the
    // run reaches a duel.
    _flow.loadout.clear();
    _flow.foe_loadout.clear();
    _modes.runs->chosen_ascension = _chosen_ascension;
    _modes.runs->start(seed, seats, daily);
    // The seat count of the run that was really started wins; the requested one serves only when
    // start() left no run.
    _flow.seats = _modes.runs->run() ? _modes.runs->run()->seats : seats;
    _sync_run();
    _play_run_cues();
}

// On false, seats, ascension and screen are left as they were. On true, the screen the run stopped
// at is already showing.
bool ZVMatchController::_resume_run() {
    if (!_modes.runs || !_modes.runs->resume()) {
        // A run set aside leaves its warning; the home page follows.
        return false;
    }
    _flow.seats = _modes.runs->run()->seats;
    // The opposite direction to _start_run: here the flow's ascension is taken over by the
    // controller.
    _chosen_ascension = _modes.runs->chosen_ascension;
    _sync_run();
    _play_run_cues();
    return true;
}

// --- screens -------------------------------------------------------------------------------------

void ZVMatchController::_after_run_step(const ZVRunStep& step) {
    // The style comes before the switch because _sync_run may open a duel at once, and
    // _begin_run_duel reads _options.skin.
    if (!step.equip_kind.empty()) {
        _apply_style(step.equip_kind, step.equip_id);
        if (step.equip_kind == "music" && _context.audio) _context.audio->set_style(step.equip_id);
    }
    _chosen_ascension = std::clamp<int64_t>(_modes.runs->chosen_ascension, 0, ZVProfile::MAX_ASCENSION);
    switch (step.next) {
    case ZVRunNext::NOTHING:
        break;
    // Both cases take one path, as _sync_run asks the flow itself whether a duel or an overlay
    // screen is due.
    case ZVRunNext::SCREEN:
    case ZVRunNext::DUEL:
        _sync_run();
        break;
    case ZVRunNext::HOME:
        _show_start();
        break;
    }
    _play_run_cues();
}

// Brings the display in line with the flow's present screen: a duel starts its match, an overlay
// kind is shown, and a kind that is neither leads back to the start page.
void ZVMatchController::_sync_run() {
    const ZVRunScreen s = _modes.runs->screen();
    _refresh_mode_lines();
    if (s.kind == ZVRunScreenKind::DUEL) {
        _begin_run_duel();
        return;
    }
    if (!s.is_overlay()) {
        _show_start();
        return;
    }
    _show_overlay(s);
}

// --- duels ---------------------------------------------------------------------------------------

void ZVMatchController::_begin_run_duel() {
    // The worn skin is passed in, but the setup's answer is what this duel uses. It goes to
    // _duel_skin_now, so the player's option stays untouched.
    const ZVDuelSetup d = _modes.runs->begin_duel(_options.skin);
    _flow.loadout = d.loadout;
    _flow.foe_loadout = d.foe_loadout;
    _flow.seats = d.seats;
    _flow.ai_level = d.foe_level;
    _flow.foe_style = d.foe_style;
    _flow.ally_style = d.ally_style;
    // An ally exists only with more than two seats: four seats carry a level, two leave the
    // optional empty.
    _flow.ally_level = d.seats > 2 ? std::optional<int64_t>(d.ally_level) : std::nullopt;
    _duel_skin_now = d.skin;
    _close_overlay();
    capture_mouse(true);
    // Comes after every _flow setting above, so that the new match is begun with this duel's
    // loadouts, seats and levels.
    play_again();
    // _sync_run refreshed these lines before begin_duel was called, so they are built once more
    // from the run as it now stands.
    _refresh_mode_lines();
    _refresh_hud();
    _play_run_cues();
}

void ZVMatchController::_run_duel_finished() {
    // The scores and the tick must be read while the finished match is still in _flow, as
    // _after_run_step may begin the next duel in its place.
    const ZVState& s = _flow.state();
    const ZVRunStep step = _modes.runs->duel_finished(ZVDuelScore{s.score0, s.score1, s.tick});
    _after_run_step(step);
}

// --- rewards -------------------------------------------------------------------------------------

void ZVMatchController::_reward(const ZVRewardsReport& report) {
    if (!_modes.runs) return;
    _modes.runs->reward(report);
    _play_run_cues();
}

void ZVMatchController::_show_rewards() {
    _page = "rewards";
    const ZVScreenTexts st{_context.text, _context.content, ZVOptions::touch(_device),
                           [this](std::string_view id) {
                               return _context.audio ? _context.audio->style_title(id) : std::string(id);
                           }};
    // The page is built before the rewards are marked as seen, so it is made from a profile in
    // which new ones still count as unseen.
    ZVRewardsPage p = ZVRunScreens::rewards_page(st, _profile, ZVHomePages::version_text());
    _profile.mark_rewards_seen();
    _menu.backdrop = 0.72f;
    _menu.max_page_width = ZVMenu::WIDTH;
    p.show(_menu);
    _layout_menu();
}

// Counts down with each call's delta. A negative delta counts as zero, so the wait can't grow.
void ZVMatchController::_save_run_later(double delta) {
    if (!_modes.run_unsaved) return;
    _modes.run_save_timer -= std::max(delta, 0.0);
    if (_modes.run_save_timer <= 0.0) _save_run_now();
}

void ZVMatchController::_save_run_now() {
    if (!_modes.run_unsaved) return;
    // Without a waiting request this method does nothing, so it can be called at any moment. The
    // mark is cleared before the write.
    _modes.run_unsaved = false;
    _profile.save();
}

// --- HUD lines -----------------------------------------------------------------------------------

void ZVMatchController::_refresh_mode_lines() {
    ZVModeLinesInput in;
    in.training = _modes.lesson ? &*_modes.lesson : nullptr;
    // While _modes.tv is set the run's lines are left out, even if a run exists.
    in.run = _modes.runs && !_modes.tv ? _modes.runs->run() : nullptr;
    _modes.mode_lines = ZVModeLines::joined(_context.text, in);
    _modes.lesson_title = ZVModeLines::lesson_title(_context.text, in);
}

// An open overlay holds finished texts, so its screen is built again: the two match ends from the
// scores still in _flow, others from the run.
void ZVMatchController::_modes_texts_changed() {
    _refresh_mode_lines();
    if (!_modes.overlay.is_open()) return;
    const ZVRunScreenKind shown = _modes.overlay_screen;
    if ((shown == ZVRunScreenKind::VERSUS_END || shown == ZVRunScreenKind::DOUBLES_END) &&
        _flow.has_match()) {
        const ZVState& s = _flow.state();
        const ZVScreenTexts st{_context.text, _context.content, ZVOptions::touch(_device), {}};
        _show_overlay(shown == ZVRunScreenKind::VERSUS_END
                          ? ZVRunScreens::versus_end(st, s.score0, s.score1)
                          : ZVRunScreens::doubles_end(st, s.score0, s.score1));
    } else if (_modes.runs && _modes.runs->has_run()) {
        _show_overlay(_modes.runs->screen());
    }
}

// --- the overlay ---------------------------------------------------------------------------------

void ZVMatchController::_show_overlay(const ZVRunScreen& screen) {
    // The kind is kept because the overlay reports only an index; _on_overlay_choice needs it to
    // know which screen was answered.
    _modes.overlay_screen = screen.kind;
    _modes.overlay.touch_screen = ZVOptions::touch(_device);
    screen.show(_modes.overlay);
    _layout_overlay();
    // Before any overlay screen the pointer is freed.
    capture_mouse(false);
}

void ZVMatchController::_close_overlay() {
    _modes.overlay.close();
    _modes.overlay_screen = ZVRunScreenKind::NONE;
}

void ZVMatchController::_layout_overlay() {
    if (!_modes.overlay.is_open()) return;
    const ZVWindowState w = _context.platform.window();
    const float s = gui_scale();
    // Arranging gets a shaper but no drawing target. Sizes are in GUI units: a window of 1920 by
    // 1080 at scale 1.5 is laid out as 1280 by 720. The lower bound of 1 keeps a window without
    // size from giving an empty layout.
    ZVUiContext ctx{nullptr, &_context.shaper};
    _modes.overlay.ui_scale = 1.0f;
    _modes.overlay.arrange(ctx, 0.0f, 0.0f, static_cast<float>(std::max(w.width, 1)) / s,
                           static_cast<float>(std::max(w.height, 1)) / s);
}

bool ZVMatchController::_overlay_event(const ZVInputEvent& event) {
    if (!_modes.overlay.is_open() || _menu.is_open()) return false;
    // The back request, the window's size and its focus are the controller's.
    if (event.kind == ZVEventKind::BACK_REQUEST || event.kind == ZVEventKind::WINDOW_RESIZED ||
        event.kind == ZVEventKind::FOCUS_LOST || event.kind == ZVEventKind::FOCUS_GAINED)
        return false;
    const bool pointer = event.kind == ZVEventKind::MOUSE_BUTTON || event.kind == ZVEventKind::MOUSE_MOTION ||
                         event.kind == ZVEventKind::MOUSE_WHEEL || event.kind == ZVEventKind::TOUCH_DOWN ||
                         event.kind == ZVEventKind::TOUCH_DRAG || event.kind == ZVEventKind::TOUCH_UP;
    // A copy is scaled, by the same factor as in _layout_overlay: at 1.5, a pointer at x 960 lands
    // on 640. The caller's event keeps its window coordinates.
    ZVInputEvent gui = event;
    if (pointer) {
        const float s = gui_scale();
        gui.x /= s;
        gui.y /= s;
    }
    const bool taken = _modes.overlay.handle(gui);
    // Drained at once, so that an answer takes effect within the event that gave it.
    _drain_overlay();
    // Pointer events over the overlay never reach the table.
    return taken || pointer;
}

void ZVMatchController::_drain_overlay() {
    ZVOverlayEvent e;
    // The session is tested again for each event, because handling one answer may change it before
    // the next is read.
    while (_modes.overlay.poll(e)) {
        // While a session exists the overlay's panels are the stay's.
        if (_session) {
            if (e.kind == ZVOverlayEventKind::CHOSEN)
                _online_overlay_chosen(e.index);
            else
                _online_overlay_dismissed();
        } else if (e.kind == ZVOverlayEventKind::CHOSEN) {
            _on_overlay_choice(e.index);
        } else {
            _on_overlay_dismissed();
        }
    }
}

void ZVMatchController::_on_overlay_choice(int index) {
    const ZVRunScreenKind shown = _modes.overlay_screen;
    if (shown == ZVRunScreenKind::VERSUS_END || shown == ZVRunScreenKind::DOUBLES_END) {
        _play("ui_select");
        // On the match-end screens, index 0 plays the same mode again and any other index goes to
        // the start page.
        if (index != 0) {
            _show_start();
        } else if (shown == ZVRunScreenKind::VERSUS_END) {
            _start_versus();
        } else {
            _start_doubles();
        }
        return;
    }
    if (!_modes.runs) return;
    _after_run_step(_modes.runs->choose(index));
}

void ZVMatchController::_on_overlay_dismissed() {
    const ZVRunScreenKind shown = _modes.overlay_screen;
    if (shown == ZVRunScreenKind::VERSUS_END || shown == ZVRunScreenKind::DOUBLES_END) {
        _play("ui_select");
        _show_start();
        return;
    }
    if (!_modes.runs) return;
    // Must be read before dismiss(), which may itself start a run; afterwards the two cases could
    // no longer be told apart.
    const bool had_run = _modes.runs->has_run();
    const ZVRunStep step = _modes.runs->dismiss();
    // Without a run, dismissing starts a solo run with the defaults.
    if (!had_run && _modes.runs->run()) _flow.seats = _modes.runs->run()->seats;
    _after_run_step(step);
}
