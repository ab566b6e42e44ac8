/*
 * Forwards the screen interface to a match controller hidden behind a private struct, so that code
 * including the header doesn't depend on the controller's own. Input, frames and window
 * notifications go straight through; the queries at the end derive their answers from the
 * controller's current state.
 */
#include "view/match_view.hpp"

#include "view/zv_match_controller.hpp"

struct ZVMatchView::Impl {
    explicit Impl(ZVClientContext& context) : controller(context) {}
    ZVMatchController controller;
};

ZVMatchView::ZVMatchView(ZVClientContext& context) : _impl(std::make_unique<Impl>(context)) {}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header just
// declares.
ZVMatchView::~ZVMatchView() = default;

void ZVMatchView::start() { _impl->controller.start(); }

void ZVMatchView::on_event(const ZVInputEvent& event) { _impl->controller.on_event(event); }

void ZVMatchView::frame(double delta) { _impl->controller.frame(delta); }

bool ZVMatchView::finished() const { return _impl->controller.quit_requested(); }

void ZVMatchView::focus_lost() { _impl->controller.focus_lost(); }

void ZVMatchView::focus_gained() { _impl->controller.focus_gained(); }

void ZVMatchView::back_requested() { _impl->controller.back_requested(); }

void ZVMatchView::set_broadcast(bool on) { _impl->controller.set_broadcast(on); }

void ZVMatchView::set_autopilot(int level) { _impl->controller.set_autopilot(level); }
void ZVMatchView::set_seed(int64_t seed) { _impl->controller.set_seed(seed); }

bool ZVMatchView::take_gate_request() { return _impl->controller.take_gate_request(); }

// The order is the priority when several things are open: pickers first, then the menu, then a run
// screen, and the match last.
const char* ZVMatchView::showing() const {
    const ZVMatchController& c = _impl->controller;
    if (c.language_picker().is_open()) return "language_picker";
    if (c.style_picker().is_open()) return "style_picker";
    if (c.menu().is_open()) return c.page().c_str();
    switch (c.overlay_screen()) {
    case ZVRunScreenKind::MAP:
        return "map";
    case ZVRunScreenKind::DRAFT:
        return "draft";
    case ZVRunScreenKind::SHOP:
        return "shop";
    case ZVRunScreenKind::EVENT:
        return "event";
    case ZVRunScreenKind::END:
        return "end_of_run";
    case ZVRunScreenKind::REVEAL:
        return "reveal";
    case ZVRunScreenKind::VERSUS_END:
        return "versus_end";
    case ZVRunScreenKind::DOUBLES_END:
        return "doubles_end";
    // A duel has no overlay name of its own, so it falls through to the match itself.
    case ZVRunScreenKind::NONE:
    case ZVRunScreenKind::DUEL:
        break;
    }
    if (c.tv()) return "tv";
    return c.flow().has_match() ? "match" : "none";
}

std::optional<std::array<int64_t, 2>> ZVMatchView::score() const {
    const ZVMatchFlow& flow = _impl->controller.flow();
    // Checked before the state is read, so no score is taken from a match that doesn't exist.
    if (!flow.has_match()) return std::nullopt;
    return std::array<int64_t, 2>{flow.state().score0, flow.state().score1};
}
