/*
 * Records input events in a log and shows that log afresh on every frame. on_event only records;
 * frame fetches the log's text, puts it into the label built by the constructor, lays out and
 * draws the widgets, and then paints the log's marks over them. All drawing happens between the
 * renderer's begin_frame and end_frame.
 */
#include "view/zv_touch_probe.hpp"

#include "platform/zv_platform.hpp"
#include "view/zv_renderer.hpp"

ZVTouchProbe::ZVTouchProbe(ZVClientContext& context) : _context(context) {
    ZVPanel& panel = _ui.root.add<ZVPanel>();
    panel.set_color(ZVRgba::hex(0, 0.0f));
    panel.padding = 24.0f;
    ZVStack& column = panel.add<ZVStack>();
    column.vertical = true;
    column.spacing = 14.0f;
    ZVLabel& title = column.add<ZVLabel>(ZVTouchProbeLog::TITLE, 28.0f, ZVRgba::hex(0xe8eef3));
    title.align = ZVAlign::START;
    // Kept so that frame can rewrite the text; the label must therefore stay in the column as long
    // as the probe lives.
    _block = &column.add<ZVLabel>("", 18.0f, ZVRgba::hex(0x8fa6b4));
    _block->align = ZVAlign::START;
}

void ZVTouchProbe::on_event(const ZVInputEvent& event) {
    using Kind = ZVTouchProbeLog::Kind;
    switch (event.kind) {
    case ZVEventKind::TOUCH_DOWN:
        _log.record(Kind::FINGER_DOWN, event.finger, event.x, event.y);
        break;
    case ZVEventKind::TOUCH_UP:
        _log.record(Kind::FINGER_UP, event.finger, event.x, event.y);
        break;
    case ZVEventKind::TOUCH_DRAG:
        _log.record(Kind::DRAG, event.finger, event.x, event.y);
        break;
    case ZVEventKind::MOUSE_BUTTON:
        // Once set, this stays set: the text goes on reporting it after later events from a real
        // mouse.
        if (event.from_touch) _mouse_from_finger = true;
        _log.record(event.pressed ? Kind::MOUSE_DOWN : Kind::MOUSE_UP, event.button, event.x, event.y);
        break;
    case ZVEventKind::KEY:
        // A held key is recorded once, at its first press; repeats and releases leave no entry.
        if (event.pressed && !event.repeat)
            _log.record(Kind::KEY, static_cast<int64_t>(event.key), event.x, event.y);
        break;
    default:
        break;
    }
}

void ZVTouchProbe::frame(double delta) {
    (void)delta;
    ZVRenderer& renderer = _context.renderer;
    const ZVWindowState window = _context.platform.window();
    const float scale = renderer.content_scale();
    // Set before the layout below, which measures the label by this text.
    _block->text = _log.text(window.width, window.height, scale, _context.platform.facts().touch_screen,
                             _mouse_from_finger);
    renderer.begin_frame(window.drawable_width, window.drawable_height, static_cast<float>(window.width),
                         static_cast<float>(window.height), ZVRgba::hex(ZVTouchProbeLog::BACKGROUND));
    // Widgets are laid out in scaled units: a window 1920 wide at scale 1.5 gives 1280.
    const float w = static_cast<float>(window.width) / scale;
    const float h = static_cast<float>(window.height) / scale;
    ZVUiContext ui{&renderer.ui(), &_context.shaper};
    _ui.layout(ui, w, h);
    _ui.draw(ui);
    for (const ZVTouchMark& m : _log.marks()) {
        // Divided by the same scale as the layout size, so that marks and widgets share one
        // coordinate space.
        const ZVVec2 at{static_cast<float>(m.x) / scale, static_cast<float>(m.y) / scale};
        const ZVRgba color = ZVRgba::hex(m.rgb, static_cast<float>(m.alpha));
        renderer.ui().ring(at, static_cast<float>(m.ring_radius), color,
                           static_cast<float>(ZVTouchProbeLog::RING_WIDTH));
        renderer.ui().disc(at, static_cast<float>(ZVTouchProbeLog::DOT_RADIUS), color);
    }
    renderer.end_frame();
}
