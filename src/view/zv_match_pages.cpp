// The match controller's pages: going home, the home page (also the pause
// menu), the settings, the credits, the room-code page and the free duel's end
// panel; the dispatch of the menu's events; back; the L and P shortcuts.
// Contents: going home · showing pages · menu events · dispatch · settings · pickers ·
//   shortcuts · room code · back.
#include <algorithm>
#include <cmath>

#include "net/zv_protocol.hpp"
#include "platform/zv_platform.hpp"
#include "run/zv_content.hpp"
#include "run/zv_font_choice.hpp"
#include "run/zv_impact_style.hpp"
#include "run/zv_rewards_text.hpp"
#include "run/zv_skin.hpp"
#include "run/zv_text.hpp"
#include "run/zv_trail_style.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/zv_audio.hpp"
#include "view/zv_match_controller.hpp"
#include "view/zv_preview_view.hpp"
#include "view/zv_renderer.hpp"
#include "view/zv_style_preview.hpp"

// --- going home ----------------------------------------------------------------------------------

void ZVMatchController::_show_start() {
    // Going home ends a stay online and the LAN services; the lesson, the
    // run, versus, the TV's match, the duel's skin and the match go.
    _drop_session();
    _stop_lan();
    _forget_modes();
    _flow.clear();
    // The seat count is put back to two here so that a number left by an earlier mode does not
    // carry over into whatever starts next from home.
    _flow.seats = 2;
    // The music style of the options comes back with the audio engine.
    capture_mouse(false);
    // Shown last on purpose: _show_home asks active_match(), so the match has to be gone by now or
    // the page would come up as the pause menu.
    _goto("home");
}

// Changes page and names the row to select on it; without a name the selection is simply reset.
// The selection must be set before _page is written: _on_menu_closed calls this with _page itself
// as the row, and assigning first would turn "go home, select rewards" into "go home, select
// home".
void ZVMatchController::_goto(std::string_view page, std::string_view select) {
    // select may view _page itself.
    _menu.reset_selection(select);
    _page.assign(page);
    _show_page();
}

// Also serves "again" on the end panel, so the menu is closed first whether or not it came from
// there. The end timer is refilled before play starts, giving each duel the full END_PANEL_DELAY
// rather than what the last one left.
void ZVMatchController::_start_free_duel() {
    _menu.close();
    _free_duel = true;
    _end_timer = END_PANEL_DELAY;
    capture_mouse(true);
    play_again();
}

// --- showing pages -------------------------------------------------------------------------------

void ZVMatchController::_show_page() {
    // The online screens get the first say and may claim the page name; the local names are tried
    // after that. A name nobody knows falls through to home, and _show_home then writes "home"
    // into _page, so a stray name does not survive the call.
    if (_show_online_page()) return;
    if (_page == "settings")
        _show_settings();
    else if (_page == "credits")
        _show_credits();
    else if (_page == "room_code")
        _show_room_code();
    else if (_page == "end")
        _show_end();
    else if (_page == "rewards")
        _show_rewards();
    else
        _show_home();
}

// The common last step of the local pages. Backdrop and width are set on each call because the
// menu object is shared: the end panel's 0.5 and 420 would otherwise stick to the page shown after
// it. The layout follows show_page, since it has to arrange the new rows.
void ZVMatchController::_show_menu_page(const ZVMenuPage& page, float backdrop, float max_width) {
    _menu.backdrop = backdrop;
    _menu.max_page_width = max_width;
    _menu.show_page(page.title, page.subtitle, page.rows, page.footer, page.back);
    _layout_menu();
}

void ZVMatchController::_show_home() {
    _page = "home";
    ZVHomeFacts f;
    // This flag is what makes one page serve as both the home page and the pause menu.
    f.match_under_way = active_match();
    f.browser = _device.browser;
    f.touch = ZVOptions::touch(_device);
    f.input = _last_input;
    // The typed code and the chosen ascension live in the controller, not in the page, so they
    // outlast the rebuild that follows each change.
    f.room_code = _room_typed;
    f.chosen_ascension = _chosen_ascension;
    _fill_update_facts(f);
    ZVMenuPage p = ZVHomePages::home(_context.text, _profile, f);
    _show_menu_page(p);
}

void ZVMatchController::_show_settings() {
    _page = "settings";
    ZVSettingsFacts f;
    f.device = _device;
    f.input = _last_input;
    f.update_status = _update_status_string();
    f.version = ZVHomePages::version_text();
    // Without an audio engine, or with no style chosen, the title stays empty and the page is
    // built all the same.
    if (_context.audio && !_options.music_style.empty())
        f.music_title = _context.audio->style_title(_options.music_style);
    ZVMenuPage p = ZVHomePages::settings(_context.text, _options, _context.content, _profile, f);
    _show_menu_page(p);
}

void ZVMatchController::_show_credits() {
    _page = "credits";
    // The credits are loaded on the first visit and kept. The flag is separate from the data, so a
    // load that yields nothing is not repeated on later visits either.
    if (!_credits_read) {
        _credits = ZVCredits::load(_context.content);
        _credits_read = true;
    }
    ZVMenuPage p = ZVHomePages::credits(_context.text, _credits, ZVHomePages::version_text());
    _show_menu_page(p);
}

void ZVMatchController::_show_room_code() {
    _page = "room_code";
    ZVMenuPage p = ZVHomePages::room_code(_context.text, _room_typed, _room_char, _last_input);
    _show_menu_page(p);
}

void ZVMatchController::_show_end() {
    // The selection is reset on entering the panel only. When _show_page redraws a panel that is
    // already up, the player's row stays selected.
    if (_page != "end") _menu.reset_selection();
    _page = "end";
    // The flow is asked for its state only when it holds a match; without one the panel shows 0 to
    // 0.
    const bool any = _flow.has_match();
    ZVMenuPage p = ZVHomePages::end_of_duel(_context.text, any ? _flow.state().score0 : 0,
                                            any ? _flow.state().score1 : 0);
    // A small panel: the table and the final score stay visible round it.
    _show_menu_page(p, 0.5f, 420.0f);
    capture_mouse(false);
}

// Arranges the menu and any open picker over the whole window, measured in GUI units. It has to
// run again after anything that changes the window's shape or the GUI scale, as _set_portrait
// does. With the menu closed it does nothing, so a picker is laid out here only over an open page.
void ZVMatchController::_layout_menu() {
    if (!_menu.is_open()) return;
    const ZVWindowState w = _context.platform.window();
    const float s = gui_scale();
    ZVUiContext ctx{nullptr, &_context.shaper};
    // Window pixels divided by the scale give GUI units: 1920 pixels at scale 2 make a page 960
    // units wide. The floor of 1 keeps a window reported as 0 wide or high from giving an empty
    // area.
    const float gw = static_cast<float>(std::max(w.width, 1)) / s,
                gh = static_cast<float>(std::max(w.height, 1)) / s;
    _menu.arrange(ctx, 0.0f, 0.0f, gw, gh);
    if (_picker.is_open()) _picker.arrange(ctx, 0.0f, 0.0f, gw, gh);
    if (_lang.is_open()) _lang.arrange(ctx, 0.0f, 0.0f, gw, gh);
}

// --- menu events ---------------------------------------------------------------------------------

bool ZVMatchController::_menu_event(const ZVInputEvent& event) {
    // The stick is followed even while the menu is closed, so a stick pushed
    // during play does not move the page that opens.
    if (!_menu.is_open()) {
        if (event.kind == ZVEventKind::PAD_AXIS) _menu.handle(event);
        return false;
    }
    // Back requests are the controller's own (_go_back): one press, one step.
    if (event.kind == ZVEventKind::BACK_REQUEST) return false;
    // Room codes: typed letters go to the code before the page sees them.
    if (_type_room_key(event)) return true;
    // The event is const and is tested again further down, so the scaling is done on a copy. The
    // page was arranged in GUI units, so a pointer at pixel 960 with scale 2 must reach it as 480,
    // or it would hit the wrong row. Keys and pad events carry no position to convert and pass
    // unchanged.
    ZVInputEvent gui = event;
    if (event.kind == ZVEventKind::MOUSE_BUTTON || event.kind == ZVEventKind::MOUSE_MOTION ||
        event.kind == ZVEventKind::MOUSE_WHEEL || event.kind == ZVEventKind::TOUCH_DOWN ||
        event.kind == ZVEventKind::TOUCH_DRAG || event.kind == ZVEventKind::TOUCH_UP) {
        const float s = gui_scale();
        gui.x /= s;
        gui.y /= s;
    }
    // handle() queues what happened and _drain_menu acts on it, so a handler that replaces the
    // page runs after the menu has finished with the event. The result is kept because Start
    // resumes the match only if the page had no use for the button.
    const bool taken = _menu.handle(gui);
    _drain_menu();
    // The pad's Start on the pause menu resumes.
    if (!taken && event.kind == ZVEventKind::PAD_BUTTON && event.pressed &&
        event.button == static_cast<int>(ZVPadButton::START) && _page == "home" && active_match()) {
        _resume();
        return true;
    }
    // Pointer and touch events over an open page never reach the table.
    if (event.kind == ZVEventKind::MOUSE_BUTTON || event.kind == ZVEventKind::MOUSE_MOTION ||
        event.kind == ZVEventKind::TOUCH_DOWN || event.kind == ZVEventKind::TOUCH_DRAG ||
        event.kind == ZVEventKind::TOUCH_UP || event.kind == ZVEventKind::MOUSE_WHEEL)
        return true;
    return taken;
}

// Turns queued menu events into controller calls until the queue is empty. Handlers may show
// another page or close the menu on the way, so they must not count on the page that raised the
// event still being up.
void ZVMatchController::_drain_menu() {
    ZVMenuEvent e;
    while (_menu.poll(e)) {
        // A page change can close or replace the menu; what is left queued belongs to it.
        switch (e.kind) {
        case ZVMenuEventKind::ACTIVATED:
            _on_menu_activated(e.id());
            break;
        case ZVMenuEventKind::CHANGED:
            _on_menu_changed(e.id(), e.step);
            break;
        case ZVMenuEventKind::SLID:
            _on_menu_slid(e.id(), e.ratio);
            break;
        case ZVMenuEventKind::MOVED:
            _play("ui_move");
            break;
        case ZVMenuEventKind::CLOSED:
            _on_menu_closed();
            break;
        }
    }
}

// Sounds are optional: with no audio engine the call is silent, so callers need no test of their
// own.
void ZVMatchController::_play(std::string_view group) {
    if (_context.audio) _context.audio->play(group);
}

// --- dispatch ------------------------------------------------------------------------------------

void ZVMatchController::_on_menu_activated(std::string_view id) {
    _play("ui_select");
    // The online screens see the id first; one they claim goes no further, which lets them reuse
    // ids such as "back" or "home" with their own meaning.
    if (_online_menu_activated(id)) return;
    const std::string key(id);
    if (id == "resume") {
        _resume();
    } else if (id == "abandon" || id == "home") {
        // The match is dropped without recording anything more.
        _show_start();
    } else if (id == "play") {
        _start_run(ZVRunFlow::CLOCK_SEED, 2, false);
    } else if (id == "duo") {
        _start_run(ZVRunFlow::CLOCK_SEED, 4, false);
    } else if (id == "daily") {
        _start_run(ZVRun::daily_seed(), 2, true);
    } else if (id == "training") {
        _start_training();
    } else if (id == "versus") {
        _start_versus();
    } else if (id == "doubles") {
        _start_doubles();
    } else if (id == "rewards") {
        _goto("rewards");
    } else if (id == "again") {
        _start_free_duel();
    } else if (id == "settings") {
        _goto("settings");
    } else if (id == "credits") {
        _goto("credits");
    } else if (id == "back") {
        // Returns to the home page with the row that opened the settings selected.
        _goto("home", "settings");
    } else if (id == "reset") {
        ZVHomePages::reset(_options, _controls);
        _commit_options();
    } else if (id == "quit") {
        // Option changes are written after a delay, so anything still waiting is saved now, before
        // the quit flag is raised.
        _save_options_now();
        _quit = true;
    } else if (id == "room_join" || id == "room_watch") {
        // A full code goes online (with the online screens); otherwise the code page helps type it.
        if (_room_typed.size() == ZVHomePages::ROOM_SIZE) {
            _not_yet();
        } else {
            // Remembers which of the two rows asked for the code page, so that "done" or closing
            // the page returns to that same row.
            _room_for = key;
            _goto("room_code");
        }
    } else if (id == "code_add") {
        const std::string_view alphabet = ZVProtocol::ROOM_ALPHABET;
        const int n = static_cast<int>(alphabet.size());
        // _room_char is a running count that stepping left can take below zero, and in C++ the
        // remainder of a negative number is negative. Adding n and reducing again folds it into 0
        // to n-1: for -1, -1 % n is -1, plus n is n-1, the last letter. For n itself the result is
        // 0, the first.
        ZVHomePages::type_room_char(_room_typed, alphabet[static_cast<size_t>(((_room_char % n) + n) % n)]);
        _show_page();
    } else if (id == "code_erase") {
        if (!_room_typed.empty()) _room_typed.pop_back();
        _show_page();
    } else if (id == "code_done") {
        _goto("home", _room_for);
    } else if (id == "update") {
        _activate_update();
    } else if (id == "gate") {
        // Over the settings, which come back when it closes. No LAN play exists yet to stop.
        _gate_requested = true;
    } else if (ZVHomePages::not_yet(id)) {
        _not_yet();
    }
}

// Left and right on a row. The online screens are asked first, then the row is looked up by page,
// so the same id on another page does not act here.
void ZVMatchController::_on_menu_changed(std::string_view id, int step) {
    if (_online_menu_changed(id, step)) return;
    if (_page == "home") {
        if (id == "ascension") {
            const int64_t unlocked = std::clamp<int64_t>(_profile.unlocked, 0, ZVProfile::MAX_ASCENSION);
            // Keeps the choice between 0 and what the profile has unlocked. With 3 unlocked, a
            // step of +1 from 3 gives 4 and is cut back to 3; a choice left above the limit is
            // pulled down by the next step as well.
            _chosen_ascension = std::clamp<int64_t>(_chosen_ascension + step, 0, unlocked);
            _play("ui_move");
            _show_page();
        }
        return;
    }
    if (_page == "room_code") {
        if (id == "code_char") {
            // Left to grow or go negative without limit; the wrap into the alphabet is made where
            // the letter is used.
            _room_char += step;
            _play("ui_move");
            _show_page();
        }
        return;
    }
    if (_page != "settings") return;
    // The update row has no value to step through, so a step on it counts as pressing it.
    if (id == "update") {
        _on_menu_activated(id);
        return;
    }
    // Changes _options in place and reports what must follow, so the cases below find the new
    // value already stored. The ownership test is handed in as a callback, which keeps the profile
    // out of the stepping code.
    const ZVSettingEffect effect = ZVHomePages::step(
        _options, id, step, _context.content, _device,
        [this](std::string_view kind, std::string_view style) { return _profile.owns(kind, style); });
    switch (effect) {
    case ZVSettingEffect::NONE:
        return;
    case ZVSettingEffect::PICKER:
        if (id == "locale")
            _open_language_picker();
        else
            _open_style_picker(id == "font" ? std::string_view("font") : id);
        return;
    case ZVSettingEffect::COMMIT:
        _play("ui_move");
        // A music style stepped to is played at once.
        if (id == "music_style" && _context.audio) _context.audio->set_style(_options.music_style);
        _commit_options();
        return;
    case ZVSettingEffect::TEXT_SCALE:
        _play("ui_move");
        // The scale is refitted before the commit, because the commit ends by showing the page
        // again and that layout divides by gui_scale().
        fit_gui_scale();
        _commit_options();
        return;
    case ZVSettingEffect::PORTRAIT:
        _play("ui_move");
        _set_portrait(_options.portrait);
        _commit_options();
        return;
    }
}

void ZVMatchController::_on_menu_slid(std::string_view id, float ratio) {
    if (_page == "room_code" && id == "code_char") {
        const int n = static_cast<int>(ZVProtocol::ROOM_ALPHABET.size());
        // Spreads the slider evenly over the letters, both ends included: with 5 letters, 0.5
        // times 4 rounds to index 2, and 1.0 gives 4. The clamp keeps a ratio slightly out of
        // range from yielding an index outside the alphabet.
        _room_char = std::clamp(static_cast<int>(std::lround(ratio * static_cast<float>(n - 1))), 0, n - 1);
        _show_page();
        return;
    }
    if (_page != "settings") return;
    if (ZVHomePages::slide(_options, id, ratio)) _commit_options();
}

// One step back from an open page, reached both from the menu's own close event and from _go_back.
// Credits return to the settings, the end panel leaves the duel, and the other local pages return
// home with the row that leads to them selected. On the home page it resumes a match under way.
void ZVMatchController::_on_menu_closed() {
    _play("ui_select");
    if (_online_menu_closed()) return;
    if (_page == "credits") {
        _goto("settings", "credits");
    } else if (_page == "end") {
        _show_start();
    } else if (_page == "room_code") {
        _goto("home", _room_for);
    } else if (_page != "home") {
        _goto("home", _page);
    } else if (active_match()) {
        _resume();
    }
    // On the home page with no match: nothing.
}

void ZVMatchController::_resume() {
    _menu.close();
    capture_mouse(true);
}

void ZVMatchController::_not_yet() {
    _play("ui_deny");
    flash(_context.text.t("ui.flash.not_yet"));
}

// --- settings ------------------------------------------------------------------------------------

void ZVMatchController::_save_options_soon() {
    _options_dirty = true;
    _save_timer = SAVE_DELAY;
}

void ZVMatchController::_save_options_now() {
    // With nothing changed there is no write, so this can be called freely on the way out.
    if (!_options_dirty) return;
    _options_dirty = false;
    _options.save();
}

// Applies _options, already changed by the caller, to everything that depends on them, then
// redraws the page. Because it ends in _show_page it belongs to changes made from an open page;
// the shortcuts, which also work during play, use _save_options_soon and apply their own part.
void ZVMatchController::_commit_options() {
    _save_options_soon();
    _apply_controls();
    _apply_display();
    _options_to_services();
    // The camera is fitted to a match, so this is skipped when options change from the home page
    // with none loaded.
    if (_flow.has_match()) fit_camera();
    // The feedback view's vibration follows with its Part; the lighting now.
    _skin = ZVSkin::load_skin(_context.content.skins, _options.skin);
    _tame_gpu();
    _show_page();
}

// --- pickers -------------------------------------------------------------------------------------

void ZVMatchController::_open_style_picker(std::string_view kind) {
    const ZVContent& content = _context.content;
    // A kind other than skin, impact or trail gets the fonts. The same fallback is repeated for
    // the current value and the title, so a new kind has to be added in all of these places
    // together.
    const ZVStyleTable* table = kind == "skin"     ? &content.skins
                                : kind == "impact" ? &content.impacts
                                : kind == "trail"  ? &content.trails
                                                   : &content.fonts;
    const std::string current = kind == "skin"     ? _options.skin
                                : kind == "impact" ? _options.impact_style
                                : kind == "trail"  ? _options.trail_style
                                                   : _options.font_style;
    // Kept for later: the picker's events carry just the item's id, and both applying a pick and
    // explaining a refusal need to know which kind it belongs to.
    _style_kind.assign(kind);
    std::vector<ZVGridItem> items;
    items.reserve(table->order.size());
    ZVTextShaper* shaper = &_context.shaper;
    const std::string k(kind);
    for (const std::string& id : table->order) {
        ZVGridItem item;
        item.id = id;
        item.label = k == "skin"     ? ZVSkin::title_of(*table, id)
                     : k == "impact" ? ZVImpactStyle::title_of(*table, id)
                     : k == "trail"  ? ZVTrailStyle::title_of(*table, id)
                                     : table->title_of(id);
        // Fonts are never locked.
        item.locked = k != "font" && !_profile.owns(k, id);
        // The hint tells how a locked style is earned; owned ones have none.
        if (item.locked) item.hint = ZVRewardsText::source_text(content, _context.text, k, id);
        // A factory, not a finished preview: nothing is built until it is called. It can run after
        // this method has returned, so the kind and id are captured as copies, while the content
        // and the shaper are only referred to and must outlive the picker.
        item.preview = [&content, k, id, shaper]() -> std::unique_ptr<ZVPreviewView> {
            if (k == "skin") return std::make_unique<ZVStylePreviewView>(ZVStylePreview::skin(content, id));
            if (k == "impact")
                return std::make_unique<ZVStylePreviewView>(ZVStylePreview::impact(content, id));
            if (k == "trail") return std::make_unique<ZVStylePreviewView>(ZVStylePreview::trail(content, id));
            return std::make_unique<ZVStylePreviewView>(ZVStylePreview::typeface(content, id, *shaper));
        };
        items.push_back(std::move(item));
    }
    const char* title = k == "skin"     ? "ui.settings.skin"
                        : k == "impact" ? "ui.settings.impact"
                        : k == "trail"  ? "ui.settings.trail"
                                        : "ui.settings.font";
    _picker.open_items(_context.text.t(title), items, current, ZVGridPicker::STYLE_CELL,
                       _context.text.t("ui.settings.back"), hint("ui.picker.hint"));
    // While a picker is open the menu takes no keys.
    _menu.set_keyboard_enabled(false);
    _layout_menu();
}

// The style is applied before the page is shown again, so the settings row already carries the new
// choice.
void ZVMatchController::_on_style_picked(std::string_view id) {
    _menu.set_keyboard_enabled(true);
    _play("ui_move");
    _apply_style(_style_kind, id);
    if (_menu.is_open()) _show_page();
}

// Stores the choice and puts it into effect at once, each kind touching just what it changes, and
// leaves the write to the delayed save. An unknown kind changes no style.
void ZVMatchController::_apply_style(std::string_view kind, std::string_view id) {
    if (kind == "music") {
        _options.music_style.assign(id);
        if (_context.audio) _context.audio->set_style(id);
    } else if (kind == "skin") {
        _options.skin.assign(id);
        _skin = ZVSkin::load_skin(_context.content.skins, _options.skin);
        _tame_gpu();
        // The arena is built from the skin, so an existing one is rebuilt; with no match there is
        // none to replace.
        if (_flow.has_match()) _build_arena();
    } else if (kind == "impact") {
        _options.impact_style.assign(id);
        _feedback.set_impact_style(ZVImpactStyle::load_style(_context.content.impacts, id));
        // Runs after the new style is set, so the demonstration shows that one.
        _impact_demo();
    } else if (kind == "trail") {
        _options.trail_style.assign(id);
        _feedback.set_trail_style(ZVTrailStyle::load_style(_context.content.trails, id));
    } else if (kind == "font") {
        _options.font_style.assign(id);
        // If no font file is found for the id, the shaper keeps the font it has. The HUD texts,
        // the scale and the layout are redone in any case, and after the font change, since the
        // widths of the letters depend on it.
        if (std::optional<ZVFontFile> font = ZVFontChoice::font_of(_context.content, id))
            _context.shaper.set_primary_font(font->path);
        _hud.texts_changed();
        fit_gui_scale();
        layout_hud();
    }
    _save_options_soon();
}

void ZVMatchController::_open_language_picker() {
    _lang.open(_context.text.locale(), _context.text, hint("ui.picker.hint"));
    _menu.set_keyboard_enabled(false);
    _layout_menu();
}

void ZVMatchController::_on_language_picked(std::string_view code) {
    _menu.set_keyboard_enabled(true);
    _play("ui_move");
    // From here on the code returned by set_locale is used, not the one asked for, so the saved
    // option, the shaper and the voices all agree with the language actually in force.
    const std::string now = _context.text.set_locale(code);
    _options.locale = now;
    // In a page the browser's detection wins at start: the pick is kept where it looks first.
    ZVText::remember_web_locale(now);
    _save_options_soon();
    _context.shaper.set_language(now);
    _voice_language(now);
    // No LAN host exists yet to stop.
    _hud.texts_changed();
    _hud.set_hint(hint("ui.hud.hints"));
    layout_hud();
    // Redrawn after the locale has changed, so that the page's texts are fetched in the new
    // language.
    if (_menu.is_open()) _show_page();
    _modes_texts_changed();
    flash(_context.text.t("ui.flash.language", ZVText::locale_name(now)));
}

// Offers an event to the open picker, the language one first, and returns true when nothing behind
// it may see the event. With no picker open it returns false and the event goes on its way.
bool ZVMatchController::_picker_event(const ZVInputEvent& event) {
    ZVGridPicker* open = _lang.is_open()     ? static_cast<ZVGridPicker*>(&_lang)
                         : _picker.is_open() ? &_picker
                                             : nullptr;
    if (!open) return false;
    // One back request closes the picker and no more.
    if (event.kind == ZVEventKind::BACK_REQUEST) return false;
    ZVInputEvent gui = event;
    if (event.kind == ZVEventKind::MOUSE_BUTTON || event.kind == ZVEventKind::MOUSE_MOTION ||
        event.kind == ZVEventKind::MOUSE_WHEEL || event.kind == ZVEventKind::TOUCH_DOWN ||
        event.kind == ZVEventKind::TOUCH_DRAG || event.kind == ZVEventKind::TOUCH_UP) {
        const float s = gui_scale();
        gui.x /= s;
        gui.y /= s;
    }
    open->handle(gui);
    _drain_pickers();
    // Nothing reaches the page or the table behind the picker, bar window events.
    return event.kind != ZVEventKind::WINDOW_RESIZED && event.kind != ZVEventKind::FOCUS_LOST &&
           event.kind != ZVEventKind::FOCUS_GAINED;
}

// Empties both queues, even though one picker is open at a time, so events queued just before a
// picker closed are still acted on.
void ZVMatchController::_drain_pickers() {
    ZVGridEvent e;
    while (_picker.poll(e)) {
        switch (e.kind) {
        case ZVGridEventKind::PICKED:
            _on_style_picked(e.id());
            break;
        case ZVGridEventKind::REFUSED: {
            _play("ui_deny");
            const std::string text =
                ZVRewardsText::source_text(_context.content, _context.text, _style_kind, e.id());
            // The refusal sound plays in any case; the message appears only when there is a text
            // saying where the style comes from.
            if (!text.empty()) flash(text);
            break;
        }
        case ZVGridEventKind::CLOSED:
            _picker_closed();
            break;
        }
    }
    while (_lang.poll(e)) {
        switch (e.kind) {
        case ZVGridEventKind::PICKED:
            _on_language_picked(e.id());
            break;
        case ZVGridEventKind::REFUSED:
            break;
        case ZVGridEventKind::CLOSED:
            _picker_closed();
            break;
        }
    }
}

void ZVMatchController::_picker_closed() {
    // Closing a picker gives the keys back to the menu.
    _menu.set_keyboard_enabled(true);
}

// --- shortcuts -----------------------------------------------------------------------------------

void ZVMatchController::_cycle_language() {
    const std::string code = _context.text.next_locale(1);
    _options.locale = code;
    ZVText::remember_web_locale(code);
    _save_options_soon();
    _context.shaper.set_language(code);
    _hud.texts_changed();
    _hud.set_hint(hint("ui.hud.hints"));
    flash(_context.text.t("ui.flash.language", ZVText::locale_name(code)));
    layout_hud();
    if (_menu.is_open()) _show_page();
    _modes_texts_changed();
}

void ZVMatchController::_toggle_portrait() {
    _options.portrait = !_options.portrait;
    _save_options_soon();
    _set_portrait(_options.portrait);
    flash(_context.text.t(_options.portrait ? "ui.flash.portrait" : "ui.flash.landscape"));
    // The settings page shows this option, so it is redrawn to match the shortcut; other pages do
    // not need it.
    if (_menu.is_open() && _page == "settings") _show_page();
}

void ZVMatchController::_set_portrait(bool on) {
    // The match pauses while the window changes shape: a pointer or a finger
    // would otherwise steer across a table that moves under it.
    if (active_match() && !_menu.is_open()) _pause_match();
    // The remembered pointer position belongs to the old layout and could point at a different row
    // in the new one.
    _menu.forget_pointer();
    // During a capture the window keeps its shape; the fitting below still runs, against whatever
    // size it has. The order matters: the window first, then the scale, and the menu last, because
    // its layout reads both.
    if (!_context.capturing) _context.platform.set_portrait(on);
    fit_gui_scale();
    fit_camera();
    _layout_menu();
}

// --- room code -----------------------------------------------------------------------------------

bool ZVMatchController::_type_room_key(const ZVInputEvent& event) {
    // Letters count as code only on the home page with one of the two room rows selected;
    // elsewhere the key is left for the menu and the shortcuts.
    if (event.kind != ZVEventKind::KEY || !event.pressed || !_menu.is_open() || _page != "home") return false;
    const std::string_view row = _menu.selected_id();
    if (row != "room_join" && row != "room_watch") return false;
    if (event.key == ZVKey::BACKSPACE) {
        // Backspace is taken even when the code is empty, so it cannot act as anything else while
        // a room row is selected. Holding it down deletes letter after letter until nothing is
        // left.
        if (!event.repeat || !_room_typed.empty()) {
            if (!_room_typed.empty()) _room_typed.pop_back();
            _show_page();
        }
        return true;
    }
    std::string_view label = event.label();
    const int code = static_cast<int>(event.key);
    // Fallback for key events that bring no label: key values 33 to 126 are the printable ASCII
    // characters without the space and can stand for themselves. Anything else becomes '\0',
    // leaves the label empty and is turned away by the length test.
    const char plain = code > 32 && code < 127 ? static_cast<char>(code) : '\0';
    if (label.empty() && plain != '\0') label = std::string_view(&plain, 1);
    if (label.size() != 1) return false;
    char c = label[0];
    // Lower case is raised by the fixed ASCII distance, 'b' (98) to 'B' (66), before the letter is
    // looked up in the room alphabet.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (ZVProtocol::ROOM_ALPHABET.find(c) == std::string_view::npos) return false;
    // A letter of the alphabet is the code's, never a shortcut, even when the code is full.
    if (!event.repeat && ZVHomePages::type_room_char(_room_typed, c)) _show_page();
    return true;
}

// --- back ----------------------------------------------------------------------------------------

void ZVMatchController::_go_back() {
    if (_picker.is_open() || _lang.is_open()) {
        _picker.close();
        _lang.close();
        _picker_closed();
        return;
    }
    if (_menu.is_open()) {
        if (_page == "home" && !active_match()) {
            // Back on the home page with no match leaves the program, so waiting option changes
            // are written first. With a match under way the same press falls through to
            // _on_menu_closed, which resumes it.
            _save_options_now();
            _quit = true;
            return;
        }
        _on_menu_closed();
        return;
    }
    if (_session) {
        _leave_online();
        return;
    }
    if (active_match()) {
        _pause_match();
        return;
    }
    _show_start();
}
