// The match controller's settings side: the hints that follow the device in
// use, the options applied to the sound engine and the feedback, and the
// distribution service's rows (update, replay upload, voice packs).
// Contents: hints.
#include "run/zv_text.hpp"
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
