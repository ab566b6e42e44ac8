// The match controller's settings side: the hints that follow the device in
// use, the options applied to the sound engine, the feedback and the
// uploader, and the distribution service's rows (the update row, the voice
// pack of a picked language).
// Contents: hints · options to services · update row · voice language.
#include "platform/zv_platform.hpp"
#include "run/zv_impact_style.hpp"
#include "run/zv_text.hpp"
#include "run/zv_trail_style.hpp"
#include "view/zv_audio.hpp"
#include "view/zv_match_controller.hpp"

// --- hints ---------------------------------------------------------------------------------------

void ZVMatchController::_note_input(const ZVInputEvent& event) {
    const std::optional<ZVInputKind> kind = ZVInputKinds::of(event);
    if (!kind || *kind == _last_input) return;
    _last_input = *kind;
    _hints_changed();
}

void ZVMatchController::_hints_changed() {
    _hud.set_hint(hint("ui.hud.hints"));
    if (_picker.is_open()) _picker.set_footer(hint("ui.picker.hint"));
    if (_lang.is_open()) _lang.set_footer(hint("ui.picker.hint"));
    // The page keeps its place: the same rows under another footer.
    if (_menu.is_open()) _show_page();
}

// --- options to services -------------------------------------------------------------------------

void ZVMatchController::_options_to_services() {
    // The four bus volumes and the small-speaker mix, heard at once.
    if (_context.audio) {
        _context.audio->apply_audio(_options);
        _context.audio->set_small_speakers(_options.small_speakers);
    }
    _feedback.vibration_enabled = _options.vibration;
    // Switched on, the uploader takes stock of what waits; off, it stops after the file in flight.
    if (_web) _web->upload().set_actif(_options.send_replays);
}

void ZVMatchController::_impact_demo() {
    // A firm hit, in the mallets' colour; the rings age with the next frames drawn.
    constexpr double DEMO_POWER = 0.7;
    _feedback.impact({0.0f, static_cast<float>(TRAIL_HEIGHT), 0.0f}, DEMO_POWER,
                     ZVColor::rgb(ZVMatchCues::MALLET_COLOR));
}

// --- update row ----------------------------------------------------------------------------------

void ZVMatchController::_wire_web() {
    if (!_web) return;
    ZVUpdate& update = _web->update();
    update.open_url = [this](const std::string& url) { return _context.platform.open_url(url); };
    // The home and settings pages show the updater's state: redrawn on every notification.
    const auto redraw = [this] {
        if (_menu.is_open() && (_page == "home" || _page == "settings")) _show_page();
    };
    update.on_state_changed = [redraw](ZVUpdate::State) { redraw(); };
    update.on_progress_updated = [redraw](int) { redraw(); };
}

std::string ZVMatchController::_update_status_string() const {
    if (_device.browser || !_web) return {};
    return ZVHomePages::update_status(_context.text, _web->update().status_text());
}

void ZVMatchController::_fill_update_facts(ZVHomeFacts& f) const {
    f.update_status = _update_status_string();
    if (!_web || _device.browser || !_web->update().is_available()) return;
    const ZVUpdate& update = _web->update();
    f.update_available = true;
    f.update_target = !update.update_version().empty() ? update.update_version()
                      : update.update_build() > 0      ? "b" + std::to_string(update.update_build())
                                                       : std::string();
}

void ZVMatchController::_activate_update() {
    if (!_web || _device.browser) return;
    if (!_web->available()) {
        // No service configured: nothing is asked of anybody.
        _play("ui_deny");
        flash(_context.text.t("ui.update.unavailable"));
        return;
    }
    ZVUpdate& update = _web->update();
    switch (update.state()) {
    case ZVUpdate::State::READY:
        update.install();
        break;
    case ZVUpdate::State::DOWNLOADING:
        break;
    case ZVUpdate::State::AVAILABLE:
        _open_download_page();
        break;
    case ZVUpdate::State::IDLE:
    case ZVUpdate::State::CHECKING:
    case ZVUpdate::State::ERROR:
        flash(_context.text.t("ui.update.checking"));
        update.check_for_updates();
        break;
    }
    if (_menu.is_open()) _show_page();
}

void ZVMatchController::_open_download_page() {
    if (!_web) return;
    flash(_context.text.t("ui.update.opening"));
    _web->update().start_update();
}

// --- voice language ------------------------------------------------------------------------------

void ZVMatchController::_voice_language(const std::string& code) {
    std::string sample;
    if (_context.audio) {
        _context.audio->set_locale(code);
        sample = _context.audio->voice_sample(code);
    } else {
        sample = ZVWebClients::manifest_voice_sample(code);
    }
    // Fetched and installed away from the frame; the engine finds the lines once the pack is complete.
    if (_web) _web->voice_packs().ensure(code, sample);
}
