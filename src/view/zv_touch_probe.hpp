#pragma once
// The touch probe (--tactile): a dark screen listing every touch, drag, mouse
// button and key press it receives, with rings where the last ones landed.
// It observes the device's events and ends only with the program.
#include "view/zv_screen.hpp"
#include "view/zv_ui_label.hpp"
#include "view/zv_ui_stack.hpp"
#include "view/zv_ui_widget.hpp"
#include "view_core/zv_touch_probe_log.hpp"

class ZVTouchProbe : public ZVScreen {
public:
    explicit ZVTouchProbe(ZVClientContext& context);

    void on_event(const ZVInputEvent& event) override;
    void frame(double delta) override;

    const ZVTouchProbeLog& log() const { return _log; }

private:
    ZVClientContext& _context;
    ZVTouchProbeLog _log;
    // Whether a mouse event made from a finger has been seen.
    bool _mouse_from_finger = false;
    ZVUiLayer _ui;
    ZVLabel* _block = nullptr;
};
