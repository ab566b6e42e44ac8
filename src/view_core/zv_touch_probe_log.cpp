/*
 * Keeps two bounded histories of input events, one of text lines and one of positions, beside
 * counters that go on counting after old entries drop out. Events enter through record, which
 * updates all three; text and marks only read them, so either can be called at any moment, before
 * the first event included. The probe's facts about the screen and the touch device are not
 * stored, but passed to text at each call.
 */
#include "view_core/zv_touch_probe_log.hpp"

#include <cmath>

#include "base/zv_format.hpp"

void ZVTouchProbeLog::record(Kind kind, int64_t index, double x, double y) {
    std::string line;
    switch (kind) {
    case Kind::FINGER_DOWN:
        ++_fingers;
        line = ZVFormat::sprintf("doigt %s #%d", "posé", index);
        break;
    case Kind::FINGER_UP:
        line = ZVFormat::sprintf("doigt %s #%d", "levé", index);
        break;
    case Kind::DRAG:
        ++_drags;
        line = ZVFormat::sprintf("glisse #%d", index);
        break;
    case Kind::MOUSE_DOWN:
        ++_mouse;
        line = ZVFormat::sprintf("souris %s bouton %d", "enfoncé", index);
        break;
    case Kind::MOUSE_UP:
        line = ZVFormat::sprintf("souris %s bouton %d", "relâché", index);
        break;
    case Kind::KEY:
        ++_keys;
        line = ZVFormat::sprintf("touche %d", index);
        break;
    }
    // Rounding affects the printed line only: 2.5 prints as 3, while the mark keeps the exact
    // position.
    const int64_t px = static_cast<int64_t>(std::lround(x)), py = static_cast<int64_t>(std::lround(y));
    line += ZVFormat::sprintf("  (%d, %d)", px, py);
    _lines.push_back(std::move(line));
    // Trimming follows each push, so a ninth line drops the first and the size never passes LINES.
    if (_lines.size() > LINES) _lines.pop_front();
    if (kind != Kind::KEY) {
        _points.push_back({x, y, kind == Kind::MOUSE_DOWN || kind == Kind::MOUSE_UP});
        if (_points.size() > MARKS) _points.pop_front();
    }
}

std::string ZVTouchProbeLog::text(int64_t width, int64_t height, double scale, bool touch_available,
                                  bool mouse_from_finger) const {
    std::string out =
        ZVFormat::sprintf("doigts %d · souris %d · glisses %d · touches %d", _fingers, _mouse, _drags, _keys);
    out += "\n" + ZVFormat::sprintf("écran %d × %d · échelle %.2f", width, height, scale);
    out += "\n" + ZVFormat::sprintf("tactile disponible : %s", touch_available ? "oui" : "NON");
    out += "\n" + ZVFormat::sprintf("souris émulée depuis le doigt : %s", mouse_from_finger ? "oui" : "non");
    out += "\n";
    for (const std::string& line : _lines) out += "\n" + line;
    return out;
}

std::vector<ZVTouchMark> ZVTouchProbeLog::marks() const {
    std::vector<ZVTouchMark> out;
    const double n = static_cast<double>(_points.size());
    for (size_t i = 0; i < _points.size(); ++i) {
        // Runs from 1/n for the oldest point to 1 for the newest. With four points the oldest gets
        // radius 28.5 and alpha 0.4375, the newest 36 and 1. With no points the loop is skipped,
        // so n = 0 never divides.
        const double f = static_cast<double>(i + 1) / n;
        const Point& p = _points[i];
        out.push_back({p.x, p.y, 26.0 + 10.0 * f, p.mouse ? MOUSE_COLOR : TOUCH_COLOR, 0.25 + 0.75 * f});
    }
    return out;
}
