// A menu page: rows of actions, values and sliders, chosen with keys, pointer, touch or a game pad.
// Contents: page · events · geometry · drawing · input · game pad.
#include "view/zv_menu.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "text/zv_text_shaper.hpp"

namespace {

// The two gaps are used as they are, BACK_HEIGHT and SLIDER_BAR are multiplied by ui_scale, and
// BACK_WIDTH by the metrics' scale.
constexpr float TOP_GAP = 12.0f;
constexpr float BACK_HEIGHT = 36.0f;
constexpr float BACK_WIDTH = 180.0f;
constexpr float FOOTER_GAP = 12.0f;
constexpr float SLIDER_BAR = 4.0f;

// Key groups the page answers to; the index of _keys_armed.
enum KeyGroup : int {
    // The values are array indexes, so a new group also needs room in _keys_armed.
    KEY_UP = 0,
    KEY_DOWN = 1,
    KEY_LEFT = 2,
    KEY_RIGHT = 3,
    KEY_CONFIRM = 4,
    KEY_ESCAPE = 5
};

// Maps a key to its group, or to -1 for a key the page leaves alone. With typing set, letters give
// -1 too, so on_key does not take them; arrows, Enter, Space and Escape keep their effect.
int key_group(ZVKey key, bool typing) {
    switch (key) {
    case ZVKey::UP:
        return KEY_UP;
    case ZVKey::DOWN:
        return KEY_DOWN;
    case ZVKey::LEFT:
        return KEY_LEFT;
    case ZVKey::RIGHT:
        return KEY_RIGHT;
    case ZVKey::RETURN: // keypad Enter arrives as RETURN
    case ZVKey::SPACE:
        return KEY_CONFIRM;
    case ZVKey::ESCAPE:
        return KEY_ESCAPE;
    default:
        break;
    }
    if (typing) return -1;
    // Letter keys are compared by their lowercase character codes.
    switch (static_cast<int>(key)) {
    case 'w':
        return KEY_UP;
    case 's':
        return KEY_DOWN;
    case 'a':
        return KEY_LEFT;
    case 'd':
        return KEY_RIGHT;
    default:
        return -1;
    }
}

} // namespace

// --- page ----------------------------------------------------------------------------------------

void ZVMenu::show_page(std::string_view title, std::string_view subtitle, std::span<const ZVMenuRow> rows,
                       std::string_view footer, std::string_view back_label) {
    bool opening = !_open;
    const bool another_page = !_keep_selection;
    // Copied into a string because both sources are about to change: _preferred is cleared and
    // _rows replaced below. A page that was already open keeps its selected id; an opening page,
    // or one announced by reset_selection, takes the preferred id.
    std::string previous(_keep_selection && !opening ? selected_id() : std::string_view(_preferred));
    // Set again for the next call, so reset_selection works for one show_page only and must come
    // before it.
    _keep_selection = true;
    _preferred.clear();
    _title.assign(title);
    _subtitle.assign(subtitle);
    _footer.assign(footer);
    _back_text.clear();
    if (!back_label.empty()) {
        _back_text = "\u2039  ";
        _back_text.append(back_label);
    }
    _rows.assign(rows.begin(), rows.end());
    // One flag per row, in the same order as _rows; the two must always be rebuilt together, since
    // input code indexes both with one row number.
    _selectable.resize(_rows.size());
    for (size_t i = 0; i < _rows.size(); ++i) _selectable[i] = _rows[i].selectable() ? 1 : 0;
    _selected = -1;
    // Looks the row up by id, not by position, so the selection survives rows being added or
    // removed above it. For rows "title", "play", "sound" and a previous id of "sound", _selected
    // becomes 2, provided that row is selectable.
    if (!previous.empty())
        for (size_t i = 0; i < _rows.size() && _selected < 0; ++i)
            if (_selectable[i] != 0 && _rows[i].id == previous) _selected = static_cast<int>(i);
    // Reached when the former row is gone or can no longer be chosen. A negative _selected means
    // no row, and step_value and confirm then do nothing.
    if (_selected < 0) _selected = ZVMenuLayout::first_selectable(_selectable);
    _open = true;
    // Another page starts at its top, and a press that began on the last one chooses nothing here.
    if (opening || another_page) {
        _scroll = 0.0f;
        reset_input();
    }
    // Scrolling to the selection waits for arrange, which computes the list box and row height for
    // the new rows.
    _scroll_pending = true;
}

// Rows and queued events stay, so the owner can still poll what led to the closing.
void ZVMenu::close() {
    _open = false;
    reset_input();
}

// Announces that the next show_page shows another page: it starts at the top and selects this id
// if it finds it, otherwise the first selectable row.
void ZVMenu::reset_selection(std::string_view id) {
    _keep_selection = false;
    _preferred.assign(id);
}

void ZVMenu::set_toast(std::string_view text, float alpha) {
    if (_toast != text) _toast.assign(text);
    _toast_opacity = std::clamp(alpha, 0.0f, 1.0f);
}

// Forgets every press, touch and held direction, so that nothing begun earlier acts on the page
// shown next. Scroll position and selection are not touched.
void ZVMenu::reset_input() {
    _mouse_down = false;
    _mouse_row = -1;
    _finger = -1;
    _touch_mode = TouchMode::NONE;
    _touch_row = -1;
    _touch_back = false;
    _keys_armed.fill(false);
    _pad_dir = PadDir::NONE;
    _pad_timer = 0.0;
    _stick_dir = PadDir::NONE;
    // A stick already tilted must first come back to rest before it steers, otherwise a tilt from
    // before would move the selection at once.
    _stick_needs_rest = std::fabs(_stick_x) >= STICK_OFF || std::fabs(_stick_y) >= STICK_OFF;
}

// The view points into _rows and holds only until the rows are replaced.
std::string_view ZVMenu::selected_id() const {
    if (_selected < 0 || _selected >= static_cast<int>(_rows.size())) return {};
    return _rows[static_cast<size_t>(_selected)].id;
}

// --- events --------------------------------------------------------------------------------------

bool ZVMenu::poll(ZVMenuEvent& out) {
    if (_event_count == 0) return false;
    out = _events[static_cast<size_t>(_event_head)];
    _event_head = (_event_head + 1) % EVENT_CAPACITY;
    --_event_count;
    return true;
}

void ZVMenu::push(ZVMenuEventKind kind, int row, int step, float ratio) {
    if (_event_count == EVENT_CAPACITY) return; // the owner stopped draining: newest dropped
    ZVMenuEvent& e = _events[static_cast<size_t>((_event_head + _event_count) % EVENT_CAPACITY)];
    ++_event_count;
    e.kind = kind;
    e.step = step;
    e.ratio = ratio;
    // The id is copied into the event because the rows may be replaced before the owner reads it.
    // A longer id is cut to ID_SIZE - 1 bytes, leaving room for the final zero; row -1, as for
    // MOVED and CLOSED, leaves it empty.
    e.id_text[0] = '\0';
    if (row >= 0 && row < static_cast<int>(_rows.size())) {
        const std::string& id = _rows[static_cast<size_t>(row)].id;
        size_t n = std::min(id.size(), ZVMenuEvent::ID_SIZE - 1);
        std::memcpy(e.id_text, id.data(), n);
        e.id_text[n] = '\0';
    }
}

// Raises no event; callers push MOVED themselves. Pointer and touch pass scroll_to as false, so
// the row under the pointer doesn't slide away from it.
void ZVMenu::select(int index, bool scroll_to) {
    _selected = index;
    if (!scroll_to || index < 0 || _list_box.h <= 0.0f) return;
    // The row's place within the list's content, without the scroll. With _column_top 200, the
    // list at 180 and rows of 40, row 3 gives 200 + 120 - 180 = 140.
    float row_top = _column_top + static_cast<float>(index) * _metrics.row_height - _list_box.y;
    set_scroll(ZVMenuLayout::scroll_into_view(_scroll, _list_box.h, row_top, _metrics.row_height));
}

void ZVMenu::move_selection(int step) {
    int next = ZVMenuLayout::step_selection(_selectable, _selected, step);
    if (next < 0) return;
    bool moved = next != _selected;
    // Done even when the row stays the same, which brings it back into view after the wheel has
    // scrolled it away; MOVED is raised only for a real change.
    select(next, true);
    if (moved) push(ZVMenuEventKind::MOVED, -1);
}

void ZVMenu::step_value(int step) {
    if (_selected < 0 || _rows[static_cast<size_t>(_selected)].kind != ZVMenuRowKind::VALUE) return;
    push(ZVMenuEventKind::CHANGED, _selected, step);
}

// On a value row confirming equals one step to the right; on any other row it activates.
void ZVMenu::confirm() {
    if (_selected < 0) return;
    if (_rows[static_cast<size_t>(_selected)].kind == ZVMenuRowKind::VALUE)
        push(ZVMenuEventKind::CHANGED, _selected, 1);
    else
        push(ZVMenuEventKind::ACTIVATED, _selected);
}

void ZVMenu::press_row(float px, float py) {
    int row = row_at(px, py);
    if (row < 0 || _selectable[static_cast<size_t>(row)] == 0) return;
    // The selection moves first, so the owner receives MOVED before the event of the press itself.
    if (row != _selected) {
        select(row, false);
        push(ZVMenuEventKind::MOVED, -1);
    }
    const ZVMenuRow& r = _rows[static_cast<size_t>(row)];
    ZVMenuBox box = row_rect(row);
    if (r.kind == ZVMenuRowKind::ACTION)
        push(ZVMenuEventKind::ACTIVATED, row);
    else if (r.slider())
        push(ZVMenuEventKind::SLID, row, 0, ZVMenuLayout::ratio_at(px, box.x, box.w));
    else
        push(ZVMenuEventKind::CHANGED, row, px < box.x + box.w * 0.5f ? -1 : 1);
}

// Every change of scroll except the reset in show_page passes through here, which keeps it between
// 0 and the content's overhang. The limits depend on the latest arrange.
void ZVMenu::set_scroll(float s) {
    float content = static_cast<float>(_rows.size()) * _metrics.row_height;
    _scroll = std::clamp(s, 0.0f, ZVMenuLayout::max_scroll(_list_box.h, content));
}

// --- geometry ------------------------------------------------------------------------------------

ZVMenuBox ZVMenu::row_rect(int index) const {
    // The place on screen, scroll included. The index isn't checked, and the box may lie partly or
    // wholly outside the list.
    return {_page_x, _column_top + static_cast<float>(index) * _metrics.row_height - _scroll,
            _metrics.page_width, _metrics.row_height};
}

// The inverse of row_rect. With _column_top 200, rows of 40 and a scroll of 20, a point at y 250
// gives 70 / 40 = 1.75, so row 1. Points outside the list box give -1 even where a scrolled row
// would lie. A header can be returned, so callers test _selectable.
int ZVMenu::row_at(float px, float py) const {
    if (!_list_box.contains(px, py) || _metrics.row_height <= 0.0f) return -1;
    float f = std::floor((py - _column_top + _scroll) / _metrics.row_height);
    if (f < 0.0f || f >= static_cast<float>(_rows.size())) return -1;
    return static_cast<int>(f);
}

ZVVec2 ZVMenu::measure(ZVUiContext& ctx, float max_width) {
    (void)ctx;
    return {std::max(max_width, min_width), min_height};
}

// Works from the outside in: metrics, back button, title, list box, then the rows' start and the
// scroll. Each step uses the results before it, and paint and the hit tests rely on the values
// stored here.
void ZVMenu::arrange(ZVUiContext& ctx, float at_x, float at_y, float w, float h) {
    (void)ctx;
    x = at_x;
    y = at_y;
    width = w;
    height = h;
    _metrics = ZVMenuLayout::metrics(w, ui_scale);
    _metrics.page_width = std::min(_metrics.page_width, max_page_width * ui_scale);
    const ZVMenuMetrics& m = _metrics;
    _page_x = at_x + (w - m.page_width) * 0.5f;
    float back_h = BACK_HEIGHT * ui_scale;
    _back_box =
        back_visible() ? ZVMenuBox{_page_x, at_y + TOP_GAP, BACK_WIDTH * m.scale, back_h} : ZVMenuBox{};
    // paint repeats this sum for the title; both must change together. The back button's height is
    // reserved even when the button is hidden, so titles stay level between pages.
    float title_top = at_y + TOP_GAP + back_h + TOP_GAP;
    // With a title of 30 and a subtitle of 15 the list begins 39 + 24 + 12 = 75 below title_top;
    // without a subtitle, 51.
    float below_title =
        title_top + m.title_px * 1.3f + (_subtitle.empty() ? 0.0f : m.subtitle_px * 1.6f) + TOP_GAP;
    float list_bottom = at_y + h - m.footer_px * 2.2f - FOOTER_GAP;
    _list_box = {_page_x, below_title, m.page_width, std::max(list_bottom - below_title, 0.0f)};
    float content = static_cast<float>(_rows.size()) * m.row_height;
    _column_top = _list_box.y + ZVMenuLayout::column_offset(_list_box.h, content);
    // Clamped again, as a larger window or fewer rows may have lowered the limit.
    set_scroll(_scroll);
    // Runs once after show_page, now that list box, row height and column start are current;
    // select needs all three.
    if (_scroll_pending) {
        _scroll_pending = false;
        select(_selected, true);
    }
}

// --- drawing -------------------------------------------------------------------------------------

void ZVMenu::paint(ZVUiContext& ctx) {
    if (!_open) return;
    ZVDraw2D& d = *ctx.draw;
    const ZVMenuMetrics& m = _metrics;
    d.rect(x, y, width, height, ZVRgba::hex(0x05080b).with_alpha(backdrop));
    {
        // The panel behind the rows is only as tall as they are.
        const float content = static_cast<float>(_rows.size()) * m.row_height;
        // Top and bottom are both limited to the list box, so rows scrolled out of it don't
        // stretch the panel over title or footer.
        const float from = std::max(_list_box.y, _column_top - _scroll);
        const float bottom = std::min(_list_box.y + _list_box.h, _column_top - _scroll + content);
        if (bottom > from)
            d.rect(_page_x, from, m.page_width, bottom - from, ZVRgba::hex(0x0e1820).with_alpha(0.85f));
    }
    ZVTextShaper* t = ctx.text;
    const ZVRgba ink = ZVRgba::hex(INK);
    const ZVRgba faint = ZVRgba::hex(FAINT);
    const ZVRgba accent = ZVRgba::hex(ACCENT);
    float row_px = 20.0f * m.scale * ui_scale;

    // A row scrolled half out of the list is cut at its edge, not drawn over the subtitle or the footer.
    d.push_clip(_list_box.x, _list_box.y, _list_box.w, _list_box.h);
    for (int i = 0; i < static_cast<int>(_rows.size()); ++i) {
        ZVMenuBox b = row_rect(i);
        // Rows wholly outside are skipped; those partly inside are cut by the clip set above.
        if (b.y + b.h <= _list_box.y || b.y >= _list_box.y + _list_box.h) continue;
        const ZVMenuRow& r = _rows[static_cast<size_t>(i)];
        if (i == _selected) {
            d.rect(b.x, b.y, b.w, b.h, ZVRgba::hex(SELECTED));
            d.rect(b.x, b.y, 3.0f * ui_scale, b.h, accent);
        }
        // A negative ratio means a row without a bar. The bar's track is drawn first and the
        // filled share over it.
        if (r.ratio >= 0.0f && r.kind != ZVMenuRowKind::HEADER) {
            float ratio = std::clamp(r.ratio, 0.0f, 1.0f);
            float bar = SLIDER_BAR * ui_scale;
            d.rect(b.x + m.side, b.y + b.h - bar - 2.0f, b.w - 2.0f * m.side, bar, ZVRgba::hex(TRACK));
            d.rect(b.x + m.side, b.y + b.h - bar - 2.0f, (b.w - 2.0f * m.side) * ratio, bar, accent);
        }
        // Without a shaper the boxes and bars are still drawn, only no text.
        if (!t) continue;
        bool header = r.kind == ZVMenuRowKind::HEADER;
        ZVRgba c = header ? accent : r.dim ? faint.with_alpha(0.6f) : ink;
        float px = header ? row_px * 0.7f : row_px;
        const ZVTextLayout& l = t->layout(r.label, px);
        float ty = b.y + (b.h - l.height) * 0.5f;
        d.text(l, b.x + m.side, ty, c);
        if (r.badge) {
            const ZVTextLayout& dot = t->layout("\u25CF", px * 0.6f);
            d.text(dot, b.x + m.side + l.width + 6.0f, b.y + (b.h - dot.height) * 0.5f,
                   ZVRgba::hex(0xe04646));
        }
        if (!r.value.empty()) {
            const ZVTextLayout* v = &t->layout(r.value, px);
            // A value that would run into its label is drawn smaller, never over it.
            const float room = b.w - 2.0f * m.side - l.width - 16.0f * m.scale;
            if (v->width > room && room > 0.0f) {
                // Shrinks in proportion, down to 60 percent at the least: at size 20, a value 100
                // wide in a room of 80 is laid out at 16, and the floor is 12.
                const float fit = std::max(std::floor(px * room / v->width), std::floor(px * 0.6f));
                v = &t->layout(r.value, fit);
            }
            d.text(*v, b.x + b.w - m.side - v->width, b.y + (b.h - v->height) * 0.5f, r.dim ? c : faint);
        }
    }
    d.pop_clip();
    if (!t) return;
    const ZVTextLayout& title = t->layout(_title, m.title_px);
    float title_top = y + TOP_GAP + BACK_HEIGHT * ui_scale + TOP_GAP;
    d.text(title, x + (width - title.width) * 0.5f, title_top, ink);
    if (!_subtitle.empty()) {
        const ZVTextLayout* sub = &t->layout(_subtitle, m.subtitle_px);
        // A subtitle wider than the page (a phone in portrait) is drawn smaller, as a value is.
        if (sub->width > m.page_width && m.page_width > 0.0f) {
            const float fit = std::max(std::floor(m.subtitle_px * m.page_width / sub->width),
                                       std::floor(m.subtitle_px * 0.6f));
            sub = &t->layout(_subtitle, fit);
        }
        d.text(*sub, x + (width - sub->width) * 0.5f, title_top + m.title_px * 1.3f, faint);
    }
    if (!_footer.empty()) {
        const ZVTextLayout& foot = t->layout(_footer, m.footer_px);
        d.text(foot, x + (width - foot.width) * 0.5f, y + height - FOOTER_GAP - foot.height, faint);
    }
    if (back_visible()) {
        d.rect(_back_box.x, _back_box.y, _back_box.w, _back_box.h, ZVRgba::hex(BACK));
        const ZVTextLayout& back = t->layout(_back_text, m.footer_px * 1.2f);
        d.text(back, _back_box.x + 10.0f, _back_box.y + (_back_box.h - back.height) * 0.5f, ink);
    }
    if (!_toast.empty() && _toast_opacity > 0.0f) {
        // Over the lower part of the list, on a plate of its own.
        const ZVTextLayout& toast = t->layout(_toast, m.subtitle_px * 1.25f);
        const float pad = 14.0f * m.scale;
        // The plate leaves at least 8 units free on either side. It is drawn last, so it lies over
        // the rows.
        const float w = std::min(toast.width + 2.0f * pad, width - 16.0f);
        const float h = toast.height + pad;
        const float tx = x + (width - w) * 0.5f;
        const float ty = _list_box.y + _list_box.h - h - 10.0f;
        d.rect(tx, ty, w, h, ZVRgba::hex(0x16303c).with_alpha(0.95f * _toast_opacity));
        d.rect(tx, ty, w, 2.0f, accent.with_alpha(_toast_opacity));
        d.text(toast, tx + (w - toast.width) * 0.5f, ty + (h - toast.height) * 0.5f,
               ink.with_alpha(_toast_opacity));
    }
}

// --- input ---------------------------------------------------------------------------------------

bool ZVMenu::on_event(const ZVInputEvent& e) {
    switch (e.kind) {
    case ZVEventKind::KEY:
        return _open && keyboard_enabled && on_key(e);
    case ZVEventKind::BACK_REQUEST:
        if (!_open || !keyboard_enabled) return false;
        push(ZVMenuEventKind::CLOSED, -1);
        return true;
    case ZVEventKind::MOUSE_MOTION:
    case ZVEventKind::MOUSE_BUTTON:
    case ZVEventKind::MOUSE_WHEEL:
        // Mouse events derived from a touch are ignored, since the touch events themselves are
        // handled below and a tap would otherwise act twice.
        return _open && !e.from_touch && on_mouse(e);
    case ZVEventKind::TOUCH_DOWN:
    case ZVEventKind::TOUCH_DRAG:
    case ZVEventKind::TOUCH_UP:
        return _open && on_touch(e);
    case ZVEventKind::PAD_BUTTON:
    case ZVEventKind::PAD_AXIS:
        return on_pad(e);
    case ZVEventKind::FOCUS_LOST:
        if (_open) reset_input();
        return false;
    default:
        return false;
    }
}

bool ZVMenu::on_key(const ZVInputEvent& e) {
    if (e.key == ZVKey::BACK) return true; // the platform also raises BACK_REQUEST
    const bool typing = _selected >= 0 && _rows[static_cast<size_t>(_selected)].typing;
    int group = key_group(e.key, typing);
    if (group < 0) return false;
    // A group acts only after a fresh press seen by this page. If Escape is still held from the
    // screen before, its repeats are swallowed here without closing anything, until it is released
    // and pressed again.
    bool& armed = _keys_armed[static_cast<size_t>(group)];
    if (!e.pressed) {
        armed = false;
        return true;
    }
    if (!e.repeat) armed = true;
    if (!armed) return true; // repeats of a key held since before the page opened
    switch (group) {
    case KEY_UP:
        move_selection(-1);
        break;
    case KEY_DOWN:
        move_selection(1);
        break;
    case KEY_LEFT:
        step_value(-1);
        break;
    case KEY_RIGHT:
        step_value(1);
        break;
    case KEY_CONFIRM:
        confirm();
        break;
    case KEY_ESCAPE:
        push(ZVMenuEventKind::CLOSED, -1);
        break;
    default:
        break;
    }
    return true;
}

bool ZVMenu::on_mouse(const ZVInputEvent& e) {
    float px = static_cast<float>(e.x), py = static_cast<float>(e.y);
    if (e.kind == ZVEventKind::MOUSE_WHEEL) {
        // One notch upward (dy of 1) takes one row height off the scroll: 80 becomes 40 with rows
        // of 40. set_scroll keeps it in range.
        set_scroll(_scroll - static_cast<float>(e.dy) * _metrics.row_height);
        return true;
    }
    if (e.kind == ZVEventKind::MOUSE_MOTION) {
        // A pointer at rest under a window that changes shape selects nothing:
        // the motion the platform reports for it only says where it now is.
        if (!_pointer_known) {
            // Stays set from the first motion on, as reset_input leaves it alone, so only one
            // motion is passed over.
            _pointer_known = true;
            return false;
        }

        // A held slider follows the pointer past its ends, as long as it stays level with it.
        if (_mouse_down && _mouse_row >= 0 && _rows[static_cast<size_t>(_mouse_row)].slider()) {
            // Only the height is tested, so px may lie left or right of the row.
            ZVMenuBox b = row_rect(_mouse_row);
            if (py >= b.y && py < b.y + b.h) {
                push(ZVMenuEventKind::SLID, _mouse_row, 0, ZVMenuLayout::ratio_at(px, b.x, b.w));
                return true;
            }
        }
        int row = row_at(px, py);
        if (row < 0 || _selectable[static_cast<size_t>(row)] == 0) return false;
        if (row != _selected) {
            select(row, false);
            push(ZVMenuEventKind::MOVED, -1);
        }
        const ZVMenuRow& r = _rows[static_cast<size_t>(row)];
        // With the button held, a slider the pointer comes over follows it too, even if the press
        // began on another row.
        if (_mouse_down && r.slider()) {
            ZVMenuBox b = row_rect(row);
            push(ZVMenuEventKind::SLID, row, 0, ZVMenuLayout::ratio_at(px, b.x, b.w));
        }
        return true;
    }
    if (e.button != 1) return false;
    if (!e.pressed) {
        if (!_mouse_down) return false; // pressed before the page opened
        _mouse_down = false;
        return true;
    }
    // Noted before the press is acted on, so that later motion knows which slider is held; a press
    // outside the rows, as on the back button, stores -1.
    _mouse_down = true;
    _mouse_row = row_at(px, py);
    if (back_visible() && _back_box.contains(px, py)) {
        push(ZVMenuEventKind::CLOSED, -1);
        return true;
    }
    press_row(px, py);
    return true;
}

// Follows one finger from touch to lift. Touching down chooses nothing; the touch counts as a tap
// until it has moved far enough, then becomes a slide or a scroll and stays that until lifted.
bool ZVMenu::on_touch(const ZVInputEvent& e) {
    float px = static_cast<float>(e.x), py = static_cast<float>(e.y);
    if (e.kind == ZVEventKind::TOUCH_DOWN) {
        if (_finger >= 0) return true; // one finger steers the page at a time
        _finger = e.finger;
        _touch_x0 = px;
        _touch_y0 = _touch_last_y = py;
        _touch_row = row_at(px, py);
        _touch_back = back_visible() && _back_box.contains(px, py);
        _touch_mode = TouchMode::TAP;
        return true;
    }
    if (e.finger != _finger || _finger < 0) return true; // began before the page opened, or another finger
    if (e.kind == ZVEventKind::TOUCH_DRAG) {
        float dx = px - _touch_x0, dy = py - _touch_y0;
        if (_touch_mode == TouchMode::TAP && ZVMenuLayout::is_drag(dx, dy)) {
            bool on_slider = _touch_row >= 0 && _selectable[static_cast<size_t>(_touch_row)] != 0 &&
                             _rows[static_cast<size_t>(_touch_row)].slider();
            // Decided once, at the moment the tap turns into a drag: only a drag begun on a
            // selectable slider, and judged a slide by is_slide, moves the value. Any other
            // scrolls the list.
            _touch_mode = on_slider && ZVMenuLayout::is_slide(dx, dy) ? TouchMode::SLIDE : TouchMode::SCROLL;
            if (_touch_mode == TouchMode::SLIDE && _touch_row != _selected) {
                select(_touch_row, false);
                push(ZVMenuEventKind::MOVED, -1);
            }
        }
        if (_touch_mode == TouchMode::SLIDE) {
            ZVMenuBox b = row_rect(_touch_row);
            push(ZVMenuEventKind::SLID, _touch_row, 0, ZVMenuLayout::ratio_at(px, b.x, b.w));
        } else if (_touch_mode == TouchMode::SCROLL) {
            // The list moves with the finger: from y 300 to 310 the scroll shrinks by 10, and the
            // rows come down by as much.
            set_scroll(_scroll - (py - _touch_last_y));
        }
        _touch_last_y = py;
        return true;
    }
    // Lifted: a touch that never became a drag presses where it ends.
    if (_touch_mode == TouchMode::TAP) {
        if (_touch_back) {
            // A touch begun on the back button closes the page only if it also ends there; ending
            // elsewhere does nothing.
            if (_back_box.contains(px, py)) push(ZVMenuEventKind::CLOSED, -1);
        } else if (e.finger == 0 || row_at(px, py) == _touch_row) {
            press_row(px, py);
        }
    }
    // Freeing the finger lets the next touch take over, whichever way this one ended.
    _finger = -1;
    _touch_mode = TouchMode::NONE;
    _touch_row = -1;
    _touch_back = false;
    return true;
}

// --- game pad ------------------------------------------------------------------------------------

bool ZVMenu::on_pad(const ZVInputEvent& e) {
    if (e.kind == ZVEventKind::PAD_AXIS) {
        // The stick's position is stored even while the page is closed, because reset_input reads
        // it on opening to decide whether the stick must rest first.
        if (e.axis == static_cast<int>(ZVPadAxis::LEFT_X))
            _stick_x = e.value;
        else if (e.axis == static_cast<int>(ZVPadAxis::LEFT_Y))
            _stick_y = e.value;
        else
            return false;
        if (!_open) return false;
        on_stick();
        return true;
    }
    if (!_open) return false;
    PadDir dir = PadDir::NONE;
    switch (static_cast<ZVPadButton>(e.button)) {
    case ZVPadButton::DPAD_UP:
        dir = PadDir::UP;
        break;
    case ZVPadButton::DPAD_DOWN:
        dir = PadDir::DOWN;
        break;
    case ZVPadButton::DPAD_LEFT:
        dir = PadDir::LEFT;
        break;
    case ZVPadButton::DPAD_RIGHT:
        dir = PadDir::RIGHT;
        break;
    // Buttons act when pressed; their release is claimed as well but does nothing.
    case ZVPadButton::A:
        if (e.pressed) confirm();
        return true;
    case ZVPadButton::B:
        if (e.pressed) push(ZVMenuEventKind::CLOSED, -1);
        return true;
    case ZVPadButton::LEFT_SHOULDER:
        if (e.pressed) step_value(-1);
        return true;
    case ZVPadButton::RIGHT_SHOULDER:
        if (e.pressed) step_value(1);
        return true;
    default:
        return false;
    }
    // Only the four directions get here. Both press and release are passed on, as holding one
    // repeats it in update.
    pad_hold(dir, e.pressed);
    return true;
}

// Turns the stick into a held direction with two thresholds. Between STICK_OFF and STICK_ON the
// last direction stays, so a stick trembling near one limit doesn't fire again and again. When
// both axes are far enough out the larger wins, and a tie goes to the vertical.
void ZVMenu::on_stick() {
    double ax = std::fabs(_stick_x), ay = std::fabs(_stick_y);
    if (_stick_needs_rest) {
        if (ax < STICK_OFF && ay < STICK_OFF) _stick_needs_rest = false;
        return;
    }
    PadDir dir = _stick_dir;
    if (ax < STICK_OFF && ay < STICK_OFF)
        dir = PadDir::NONE;
    else if (ay >= STICK_ON && ay >= ax)
        dir = _stick_y < 0.0 ? PadDir::UP : PadDir::DOWN;
    else if (ax >= STICK_ON)
        dir = _stick_x < 0.0 ? PadDir::LEFT : PadDir::RIGHT;
    if (dir == _stick_dir) return;
    if (_stick_dir != PadDir::NONE) pad_hold(_stick_dir, false);
    _stick_dir = dir;
    if (dir != PadDir::NONE) pad_hold(dir, true);
}

void ZVMenu::pad_hold(PadDir dir, bool held) {
    if (!held) {
        // Releasing a direction that is no longer the current one changes nothing: with up held,
        // then right pressed, letting go of up leaves right repeating.
        if (_pad_dir == dir) _pad_dir = PadDir::NONE;
        return;
    }
    _pad_dir = dir;
    // The first action comes at once, the next only after the longer first delay; from then on
    // update repeats at PAD_REPEAT_INTERVAL.
    _pad_timer = PAD_REPEAT_DELAY;
    pad_act(dir);
}

void ZVMenu::pad_act(PadDir dir) {
    switch (dir) {
    case PadDir::UP:
        move_selection(-1);
        break;
    case PadDir::DOWN:
        move_selection(1);
        break;
    case PadDir::LEFT:
        step_value(-1);
        break;
    case PadDir::RIGHT:
        step_value(1);
        break;
    default:
        break;
    }
}

// Repeats the held pad direction and must be called with each frame's time in seconds or whatever
// unit the repeat constants use.
void ZVMenu::update(double dt) {
    if (!_open || _pad_dir == PadDir::NONE || dt <= 0.0) return;
    _pad_timer -= dt;
    // A long frame acts a few times at most, never a burst.
    for (int i = 0; i < 4 && _pad_timer <= 1e-9; ++i) {
        pad_act(_pad_dir);
        // Adding the interval, instead of setting it, keeps the pace even across frames: with an
        // interval of 0.1 and a timer of 0.05, a frame of 0.2 acts twice and leaves 0.05.
        _pad_timer += PAD_REPEAT_INTERVAL;
    }
    // Time still owed after four actions is dropped, so it can't spill into the following frames.
    if (_pad_timer <= 1e-9) _pad_timer = PAD_REPEAT_INTERVAL;
}
