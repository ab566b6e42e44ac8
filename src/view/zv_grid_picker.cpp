// The grid picker: cells of previews and labels, chosen with keys, pointer, touch or a game pad.
// Contents: showing · events · geometry · drawing · input · game pad.
#include "view/zv_grid_picker.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "text/zv_text_shaper.hpp"

namespace {

constexpr float TOP_GAP = 12.0f;
constexpr float BACK_HEIGHT = 36.0f;
constexpr float BACK_WIDTH = 180.0f;
constexpr float FOOTER_GAP = 12.0f;
constexpr float CELL_PAD = 8.0f;
// Scroll distance for one unit of wheel dy; a positive dy moves back towards the top.
constexpr float WHEEL_STEP = 48.0f;
constexpr float LOCKED_OPACITY = 0.4f;

constexpr ZVRgba INK = ZVRgba::hex(0xe8eef3);
constexpr ZVRgba FAINT = ZVRgba::hex(0x8fa3b1);
constexpr ZVRgba ACCENT = ZVRgba::hex(0x2fa8c4);
constexpr ZVRgba CURRENT = ZVRgba::hex(0x5fd38d);
constexpr ZVRgba LOCK = ZVRgba::hex(0xc9a227);

// Key groups the picker answers to; the index of _keys_armed.
enum KeyGroup : int {
    KEY_UP = 0,
    KEY_DOWN = 1,
    KEY_LEFT = 2,
    KEY_RIGHT = 3,
    KEY_CONFIRM = 4,
    KEY_ESCAPE = 5
};

// Maps arrows and W, A, S, D to the same groups, so either set moves the selection. Letters are
// matched by their lowercase character value; -1 means the picker has no use for the key.
int key_group(ZVKey key) {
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

// A padlock: a shackle over a body, in a box of side s at (x, y).
void draw_lock(ZVDraw2D& d, float x, float y, float s) {
    // For s = 18 the body is 12.6 wide and 9 high, centred along the bottom of the box. The
    // shackle is the upper half circle around the middle of the body's top edge, at least 1.5
    // thick.
    float w = s * 0.7f, h = s * 0.5f;
    float bx = x + (s - w) * 0.5f, by = y + s - h;
    d.arc({x + s * 0.5f, by}, w * 0.32f, 3.14159265f, 6.28318531f, LOCK, std::max(s * 0.11f, 1.5f));
    d.rect(bx, by, w, h, LOCK);
    d.rect(x + s * 0.5f - s * 0.05f, by + h * 0.3f, s * 0.1f, h * 0.4f, ZVRgba::hex(0x2a2410));
}

} // namespace

// --- showing -------------------------------------------------------------------------------------

void ZVGridPicker::open_items(std::string_view title, std::span<const ZVGridItem> items,
                              std::string_view current_id, ZVVec2 cell, std::string_view back_label,
                              std::string_view footer) {
    _title.assign(title);
    _footer.assign(footer);
    _back_text.clear();
    if (!back_label.empty()) {
        _back_text = "\u2039  ";
        _back_text.append(back_label);
    }
    // The items are copied, so the caller's span need only last for this call. The per-item arrays
    // below are indexed in step with _items and must be resized together with it.
    _items.assign(items.begin(), items.end());
    _previews.clear();
    _previews.resize(_items.size());
    _built.assign(_items.size(), 0);
    _label_fits.assign(_items.size(), ZVFittedText{});
    _hint_fits.assign(_items.size(), ZVFittedText{});
    // -1 marks captions as not fitted yet; fit_cell then fits each one when its cell is first
    // painted.
    _fit_k.assign(_items.size(), -1.0f);
    _page_fit_width = -1.0f;
    _asked = {std::max(cell.x, 1.0f), std::max(cell.y, 1.0f)};
    _cell = _asked;
    // An unknown id falls back to the first item, and an empty list leaves -1, which select, pick
    // and selected_id all reject. If an id occurs twice, the first one wins.
    _current = _items.empty() ? -1 : 0;
    for (size_t i = 0; i < _items.size(); ++i)
        if (_items[i].id == current_id) {
            _current = static_cast<int>(i);
            break;
        }
    _selected = _current;
    _since_redraw = 0.0;
    _scroll = 0.0f;
    // The grid box may not be laid out for these items yet, so scrolling to the selection is left
    // to the next arrange.
    _scroll_pending = true;
    _open = true;
    reset_input();
}

// The event queue is left alone, so an event pushed just before closing can still be polled
// afterwards.
void ZVGridPicker::close() {
    _open = false;
    reset_input();
}

// Drops every half-finished gesture. Keys must be pressed afresh before they act, and a finger
// already down is ignored until it touches again.
void ZVGridPicker::reset_input() {
    _mouse_down = false;
    _finger = -1;
    _touch_cell = -1;
    _touch_back = false;
    _touch_drag = false;
    _keys_armed.fill(false);
    _pad.reset();
}

std::string_view ZVGridPicker::selected_id() const {
    if (_selected < 0 || _selected >= static_cast<int>(_items.size())) return {};
    return _items[static_cast<size_t>(_selected)].id;
}

bool ZVGridPicker::preview_built(int index) const {
    return index >= 0 && index < static_cast<int>(_built.size()) && _built[static_cast<size_t>(index)] != 0;
}

// --- events --------------------------------------------------------------------------------------

bool ZVGridPicker::poll(ZVGridEvent& out) {
    if (_event_count == 0) return false;
    out = _events[static_cast<size_t>(_event_head)];
    // The queue is a ring: the head wraps from the last slot to 0, and the count alone tells empty
    // from full.
    _event_head = (_event_head + 1) % EVENT_CAPACITY;
    --_event_count;
    return true;
}

void ZVGridPicker::push(ZVGridEventKind kind, int index) {
    if (_event_count == EVENT_CAPACITY) return; // the owner stopped draining: newest dropped
    ZVGridEvent& e = _events[static_cast<size_t>((_event_head + _event_count) % EVENT_CAPACITY)];
    ++_event_count;
    e.kind = kind;
    e.id_text[0] = '\0';
    if (index >= 0 && index < static_cast<int>(_items.size())) {
        const std::string& id = _items[static_cast<size_t>(index)].id;
        // One byte is kept for the terminator, so a longer id arrives cut to ID_SIZE - 1 bytes. An
        // index outside the items leaves the id empty.
        size_t n = std::min(id.size(), ZVGridEvent::ID_SIZE - 1);
        std::memcpy(e.id_text, id.data(), n);
        e.id_text[n] = '\0';
    }
}

void ZVGridPicker::update(double dt) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // steps.
    if (!_open || !(dt > 0.0) || !std::isfinite(dt)) return;
    // Animated previews advance in steps of at least REDRAW_EVERY: their
    // picture changes no more often than that, whatever the frame rate.
    _since_redraw += dt;
    // The small slack lets a sum of frame times that rounding left just short of the limit still
    // count. Previews receive the whole time gathered, not REDRAW_EVERY, so none is lost.
    if (_since_redraw + 1e-9 >= REDRAW_EVERY) {
        for (auto& p : _previews)
            if (p) p->update(_since_redraw);
        _since_redraw = 0.0;
    }
    ZVPadNav::Dir held = ZVPadNav::Dir::NONE;
    int acts = _pad.update(dt, held);
    for (int i = 0; i < acts; ++i) pad_move(held);
}

void ZVGridPicker::select(int index, bool scroll_to) {
    if (index < 0 || index >= static_cast<int>(_items.size())) return;
    _selected = index;
    // Without a laid-out grid there is nothing to scroll within; the selection itself has already
    // been changed.
    if (!scroll_to || _grid_box.h <= 0.0f) return;
    // The row's top within the whole content, before scrolling: index 7 in 3 columns lies in row
    // 2.
    float row_top = static_cast<float>(index / _columns) * (_cell.y + GAP);
    set_scroll(ZVMenuLayout::scroll_into_view(_scroll, _grid_box.h, row_top, _cell.y));
}

// Steps by index, so left from the start of a row lands on the end of the row above. A target
// outside the list is refused, not clamped: with 7 items in 3 columns, down from 4 asks for 7 and
// stays put.
void ZVGridPicker::move(int step) {
    int target = _selected + step;
    if (_selected < 0 || target < 0 || target >= static_cast<int>(_items.size())) return;
    select(target, true);
}

void ZVGridPicker::page(int direction) {
    int n = static_cast<int>(_items.size());
    if (n == 0 || _selected < 0) return;
    int step = std::max(visible_rows(), 1) * _columns;
    // Unlike move, paging clamps: with 10 items, 3 columns and 2 visible rows the step is 6, so
    // paging down from 8 lands on 9.
    select(std::clamp(_selected + direction * step, 0, n - 1), true);
}

// A locked item is selected and reported as REFUSED while the picker stays open; any other is
// reported as PICKED and closes it.
void ZVGridPicker::pick(int index) {
    if (index < 0 || index >= static_cast<int>(_items.size())) return;
    if (_items[static_cast<size_t>(index)].locked) {
        select(index, true);
        push(ZVGridEventKind::REFUSED, index);
        return;
    }
    _selected = index;
    push(ZVGridEventKind::PICKED, index);
    close();
}

void ZVGridPicker::back() {
    push(ZVGridEventKind::CLOSED);
    close();
}

// --- geometry ------------------------------------------------------------------------------------

int ZVGridPicker::columns_for(float view_width, float cell_width) {
    float room = std::min(view_width - 2.0f * SIDE, MAX_WIDTH);
    float per = std::max(cell_width, 1.0f) + GAP;
    // A row of n cells has n - 1 gaps, so one gap is added to the room to make each cell cost the
    // same. With a gap of 10, cells of 100 and room for 320, that is 330 / 110 = 3 columns.
    float n = std::floor((room + GAP) / per);
    // At least two columns, even where they do not fit at the asked width; arrange then narrows
    // the cells. The upper bound is applied before the cast, which is undefined for a float too
    // large for int.
    return std::max(2, n > 1000.0f ? 1000 : static_cast<int>(n));
}

// Counts whole rows only, so it can be 0 in a very low grid; page raises that to 1.
int ZVGridPicker::visible_rows() const {
    return static_cast<int>(std::floor((_grid_box.h + GAP) / (_cell.y + GAP)));
}

// The result is in view coordinates with the scroll taken off, so it can lie outside the grid box.
// paint skips or clips such cells.
ZVMenuBox ZVGridPicker::cell_rect(int index) const {
    if (index < 0 || index >= static_cast<int>(_items.size())) return {};
    int col = index % _columns, row = index / _columns;
    return {_grid_x + static_cast<float>(col) * (_cell.x + GAP),
            _grid_box.y + static_cast<float>(row) * (_cell.y + GAP) - _scroll, _cell.x, _cell.y};
}

int ZVGridPicker::cell_at(float px, float py) const {
    // Tested first, so that cells scrolled out of the grid box cannot be hit through the title or
    // footer.
    if (!_grid_box.contains(px, py)) return -1;
    float fx = (px - _grid_x) / (_cell.x + GAP);
    float fy = (py - _grid_box.y + _scroll) / (_cell.y + GAP);
    // Must come before the casts: they round towards zero and would turn -0.5 into column 0.
    if (fx < 0.0f || fy < 0.0f) return -1;
    int col = static_cast<int>(fx), row = static_cast<int>(fy);
    if (col >= _columns) return -1;
    // In the gap between two cells: no cell.
    if (px - _grid_x - static_cast<float>(col) * (_cell.x + GAP) >= _cell.x) return -1;
    if (py - _grid_box.y + _scroll - static_cast<float>(row) * (_cell.y + GAP) >= _cell.y) return -1;
    int index = row * _columns + col;
    return index < static_cast<int>(_items.size()) ? index : -1;
}

void ZVGridPicker::set_scroll(float s) {
    // Rounds up for a part-filled last row: 7 items in 3 columns give 9 / 3 = 3 rows. The content
    // height then leaves out the gap after the last row.
    int rows = (static_cast<int>(_items.size()) + _columns - 1) / _columns;
    float content = rows > 0 ? static_cast<float>(rows) * (_cell.y + GAP) - GAP : 0.0f;
    _scroll = std::clamp(s, 0.0f, ZVMenuLayout::max_scroll(_grid_box.h, content));
}

ZVVec2 ZVGridPicker::measure(ZVUiContext& ctx, float max_width) {
    (void)ctx;
    return {std::max(max_width, min_width), min_height};
}

void ZVGridPicker::arrange(ZVUiContext& ctx, float at_x, float at_y, float w, float h) {
    (void)ctx;
    x = at_x;
    y = at_y;
    width = w;
    height = h;
    _scale = std::clamp(w / ZVMenuLayout::WIDTH, 0.66f, 1.0f);
    // Counted from the asked width, not from _cell, which may have been narrowed by an earlier
    // layout; a view that widens again gets its full cells back.
    _columns = columns_for(w, _asked.x);
    // The two columns a narrow view still gets share its width rather than run off it.
    const float fit_w =
        (w - 2.0f * GAP - static_cast<float>(_columns - 1) * GAP) / static_cast<float>(_columns);
    // With a gap of 10, a view 320 wide and 2 columns, fit_w is (320 - 20 - 10) / 2 = 145, so a
    // cell asked at 200 becomes 145.
    const float cell_w = std::max(std::min(_asked.x, fit_w), 1.0f);
    // Has to be compared before _cell is overwritten below, or the change would go unnoticed and
    // captions would keep the fit for the old width.
    if (cell_w != _cell.x) std::fill(_fit_k.begin(), _fit_k.end(), -1.0f); // captions fitted anew
    _cell = {cell_w, _asked.y};
    float grid_w = static_cast<float>(_columns) * (_cell.x + GAP) - GAP;
    _grid_x = at_x + (w - grid_w) * 0.5f;
    float back_h = BACK_HEIGHT * ui_scale;
    _back_box = back_visible()
                    ? ZVMenuBox{std::max(_grid_x, at_x + SIDE), at_y + TOP_GAP, BACK_WIDTH * _scale, back_h}
                    : ZVMenuBox{};
    // The back button's height is reserved even when the button is hidden. paint works out the
    // same title position on its own, so the two formulas must change together.
    float title_top = at_y + TOP_GAP + back_h + TOP_GAP;
    float grid_top = title_top + 40.0f * _scale * 1.3f + TOP_GAP;
    float footer_px = 14.0f * std::max(_scale, 0.82f);
    float bottom = at_y + h - (_footer.empty() ? 0.0f : footer_px * 2.2f) - FOOTER_GAP;
    _grid_box = {_grid_x, grid_top, grid_w, std::max(bottom - grid_top, 0.0f)};
    // Clamps the old scroll again, since a new size or column count can shorten the range.
    set_scroll(_scroll);
    // Runs after _grid_box and _cell are set, because select needs both to bring the row into
    // view.
    if (_scroll_pending) {
        _scroll_pending = false;
        select(_selected, true);
    }
}

// --- drawing -------------------------------------------------------------------------------------

void ZVGridPicker::paint(ZVUiContext& ctx) {
    if (!_open) return;
    ZVDraw2D& d = *ctx.draw;
    ZVTextShaper* t = ctx.text;
    d.rect(x, y, width, height, ZVRgba::hex(0x05080b).with_alpha(0.92f));
    float title_top = y + TOP_GAP + BACK_HEIGHT * ui_scale + TOP_GAP;
    float footer_px = 14.0f * std::max(_scale, 0.82f);
    if (t) {
        fit_page(*t);
        const ZVTextLayout& title = t->layout(_title_fit.text, _title_fit.px);
        d.text(title, x + (width - title.width) * 0.5f, title_top, INK);
        if (!_footer.empty()) {
            const ZVTextLayout& foot =
                t->layout(_footer_fit.text, _footer_fit.px, _footer_fit.wrap, ZVTextAlign::CENTER);
            // A wrapped footer has its lines centred within a box, so the box is centred on the
            // page; an unwrapped one is placed by its own text width.
            const float fx = _footer_fit.wrap > 0.0f ? x + (width - foot.box_width) * 0.5f
                                                     : x + (width - foot.width) * 0.5f;
            d.text(foot, fx, y + height - FOOTER_GAP - foot.height, FAINT);
        }
    }
    if (back_visible()) {
        d.rect(_back_box.x, _back_box.y, _back_box.w, _back_box.h, ZVRgba::hex(0x1b2a36));
        if (t) {
            const ZVTextLayout& back = t->layout(_back_text, footer_px * 1.2f);
            d.text(back, _back_box.x + 10.0f, _back_box.y + (_back_box.h - back.height) * 0.5f, INK);
        }
    }
    d.push_clip(_grid_box.x, _grid_box.y, _grid_box.w, _grid_box.h);
    // One allowance for the whole frame, passed by reference and used up by the cells in index
    // order.
    int budget = PREVIEWS_PER_FRAME;
    for (int i = 0; i < static_cast<int>(_items.size()); ++i) {
        ZVMenuBox b = cell_rect(i);
        // Cells wholly outside the grid box are skipped, so their previews are not built until
        // they scroll into view.
        if (b.y + b.h <= _grid_box.y || b.y >= _grid_box.y + _grid_box.h) continue;
        paint_cell(ctx, i, b, budget);
    }
    d.pop_clip();
}

void ZVGridPicker::paint_cell(ZVUiContext& ctx, int i, const ZVMenuBox& b, int& budget) {
    ZVDraw2D& d = *ctx.draw;
    const ZVGridItem& item = _items[static_cast<size_t>(i)];
    bool selected = i == _selected;
    d.rect(b.x, b.y, b.w, b.h, selected ? ZVRgba::hex(0x1f3a4a) : ZVRgba::hex(0x0e1820).with_alpha(0.9f));
    // Built when the cell first shows, a few a frame; a placeholder meanwhile.
    size_t at = static_cast<size_t>(i);
    if (_built[at] == 0 && item.preview && budget > 0) {
        --budget;
        // Marked before the call and whatever it returns, so an item whose factory yields no
        // preview is not asked again every frame.
        _built[at] = 1;
        _previews[at] = item.preview();
    }
    float preview_h = 0.0f;
    float base = d.opacity();
    if (item.preview) {
        ZVVec2 size = _previews[at] ? _previews[at]->size() : ZVStylePreview::SIZE;
        float pw = std::min(size.x, b.w - 2.0f * CELL_PAD), ph = size.y;
        float px = b.x + (b.w - pw) * 0.5f, py = b.y + CELL_PAD;
        // Dimming multiplies the opacity already in force. It is restored before the padlock is
        // drawn, so the lock stays at the cell's normal strength.
        if (item.locked) d.set_opacity(base * LOCKED_OPACITY);
        if (_previews[at])
            _previews[at]->draw(ctx, px, py, pw, ph);
        else if (_built[at] == 0)
            d.rect(px, py, pw, ph, ZVRgba::hex(0x16222c));
        d.set_opacity(base);
        if (item.locked) draw_lock(d, px + pw - 20.0f, py + 2.0f, 18.0f);
        preview_h = ph + CELL_PAD * 0.75f;
    } else if (item.locked) {
        draw_lock(d, b.x + b.w - 24.0f, b.y + 4.0f, 18.0f);
    }
    // The current item's outline lies inside the cell and the selection's outside it, so both show
    // when they fall on the same cell.
    if (i == _current) d.rect_outline(b.x + 1.0f, b.y + 1.0f, b.w - 2.0f, b.h - 2.0f, CURRENT, 2.0f);
    if (selected) d.rect_outline(b.x - 2.0f, b.y - 2.0f, b.w + 4.0f, b.h + 4.0f, ACCENT, 3.0f);
    ZVTextShaper* t = ctx.text;
    // The label comes with the preview: laying out names in many scripts (and
    // loading their fonts) is spread over the frames like the previews.
    if (!t || (item.preview && _built[at] == 0)) return;
    float wrap = std::max(b.w - CELL_PAD, 1.0f);
    float ty = b.y + CELL_PAD + preview_h;
    // The height passed is what remains below the preview, less half a pad at the bottom.
    fit_cell(*t, at, wrap, b.y + b.h - CELL_PAD * 0.5f - ty);
    const ZVFittedText& lf = _label_fits[at];
    // Laid out at the cell's width, so that a label on one line is centred like one on two.
    const ZVTextLayout& label = t->layout(lf.text, lf.px, wrap, ZVTextAlign::CENTER);
    float label_h = label.height;
    d.text(label, b.x + CELL_PAD * 0.5f, ty, item.locked ? FAINT : INK);
    if (item.locked && !item.hint.empty()) {
        // Fitted by fit_cell under this same condition; for other items the entry is left empty.
        const ZVFittedText& hf = _hint_fits[at];
        d.text(t->layout(hf.text, hf.px, wrap, ZVTextAlign::CENTER), b.x + CELL_PAD * 0.5f,
               ty + label_h + 2.0f, FAINT);
    }
}

void ZVGridPicker::set_footer(std::string_view footer) {
    // Returning early on equal text keeps the fit, so repeated calls with the same footer cost
    // little.
    if (_footer == footer) return;
    _footer.assign(footer);
    _page_fit_width = -1.0f;
}

void ZVGridPicker::fit_page(ZVTextShaper& t) {
    // Width is enough of a key, because _scale follows from it too. New text has to set
    // _page_fit_width to -1 to get past this test.
    if (_page_fit_width == width) return;
    _page_fit_width = width;
    const float room = std::max(width - 36.0f, 1.0f);
    _title_fit = ZVTextFit::fit(t, _title, 40.0f * _scale, room, ZVTextFit::Limits{});
    ZVTextFit::Limits footer;
    footer.max_lines = 2;
    footer.align = ZVTextAlign::CENTER;
    const float footer_px = 14.0f * std::max(_scale, 0.82f);
    footer.max_height = footer_px * 2.4f;
    _footer_fit = ZVTextFit::fit(t, _footer, footer_px, room, footer);
}

void ZVGridPicker::fit_cell(ZVTextShaper& t, size_t i, float room, float room_height) {
    // The view's own scale stops shrinking captions at 0.82. Room is not part of the key, so
    // arrange resets _fit_k when the cell width changes.
    const float k = std::max(_scale, 0.82f) * ui_scale;
    if (_fit_k[i] == k) return;
    _fit_k[i] = k;
    const ZVGridItem& item = _items[i];
    const bool hint = item.locked && !item.hint.empty();
    // A locked item keeps a line or two for where it is earned; the label then takes one.
    ZVTextFit::Limits label;
    label.align = ZVTextAlign::CENTER;
    label.max_lines = hint ? 1 : 2;
    label.max_height = std::max(room_height, 1.0f);
    _label_fits[i] = ZVTextFit::fit(t, item.label, 15.0f * k, room, label);
    if (!hint) return;
    // Measured from the fitted label, since its final size decides what is left for the hint: a
    // room of 50 and a label of 18 leave 30.
    const float label_h = t.layout(_label_fits[i].text, _label_fits[i].px, room, ZVTextAlign::CENTER).height;
    ZVTextFit::Limits below;
    below.align = ZVTextAlign::CENTER;
    below.max_lines = 2;
    below.max_height = std::max(room_height - label_h - 2.0f, 1.0f);
    _hint_fits[i] = ZVTextFit::fit(t, item.hint, 11.5f * k, room, below);
}

// Null until the cell's captions have been fitted. The pointer leads into _label_fits, which
// open_items refills, so it should not be kept across openings.
const ZVFittedText* ZVGridPicker::label_fit(int index) const {
    if (index < 0 || index >= static_cast<int>(_items.size()) || _fit_k[static_cast<size_t>(index)] < 0.0f)
        return nullptr;
    return &_label_fits[static_cast<size_t>(index)];
}

// --- input ---------------------------------------------------------------------------------------

bool ZVGridPicker::on_event(const ZVInputEvent& e) {
    switch (e.kind) {
    case ZVEventKind::KEY:
        return _open && on_key(e);
    case ZVEventKind::BACK_REQUEST:
        // Taken here, it never reaches the controller's own back handling.
        if (!_open) return false;
        back();
        return true;
    case ZVEventKind::MOUSE_MOTION:
    case ZVEventKind::MOUSE_BUTTON:
    case ZVEventKind::MOUSE_WHEEL:
        return _open && !e.from_touch && on_mouse(e); // the finger itself arrives as TOUCH_*
    case ZVEventKind::TOUCH_DOWN:
    case ZVEventKind::TOUCH_DRAG:
    case ZVEventKind::TOUCH_UP:
        return _open && on_touch(e);
    case ZVEventKind::PAD_BUTTON:
    case ZVEventKind::PAD_AXIS:
        // Passed on even while closed; on_pad itself decides what a closed picker may take.
        return on_pad(e);
    case ZVEventKind::FOCUS_LOST:
        // Releases that happen while the window lacks focus may never arrive, so held state is
        // dropped. The event is not consumed, leaving it for others.
        if (_open) reset_input();
        return false;
    default:
        return false;
    }
}

// Every key is the picker's while it is open.
bool ZVGridPicker::on_key(const ZVInputEvent& e) {
    if (e.key == ZVKey::BACK) return true; // the platform also raises BACK_REQUEST
    int group = key_group(e.key);
    if (group < 0) return true;
    // Each group has one flag, cleared on opening. Only a fresh press sets it, so the key press
    // that opened the picker cannot also move or confirm by repeating.
    bool& armed = _keys_armed[static_cast<size_t>(group)];
    if (!e.pressed) {
        armed = false;
        return true;
    }
    if (!e.repeat) armed = true;
    if (!armed) return true; // repeats of a key held since before the picker opened
    switch (group) {
    case KEY_UP:
        move(-_columns);
        break;
    case KEY_DOWN:
        move(_columns);
        break;
    case KEY_LEFT:
        move(-1);
        break;
    case KEY_RIGHT:
        move(1);
        break;
    case KEY_CONFIRM:
        // Repeats move the selection but do not confirm or leave, so holding Enter picks once.
        if (!e.repeat) pick(_selected);
        break;
    case KEY_ESCAPE:
        if (!e.repeat) back();
        break;
    default:
        break;
    }
    return true;
}

bool ZVGridPicker::on_mouse(const ZVInputEvent& e) {
    float px = static_cast<float>(e.x), py = static_cast<float>(e.y);
    if (e.kind == ZVEventKind::MOUSE_WHEEL) {
        set_scroll(_scroll - static_cast<float>(e.dy) * WHEEL_STEP);
        return true;
    }
    int at = cell_at(px, py);
    if (e.kind == ZVEventKind::MOUSE_MOTION) {
        // Hovering selects without scrolling; otherwise a partly hidden row would shift under the
        // pointer and select another cell.
        if (at >= 0) select(at, false);
        return true;
    }
    if (e.button != 1) return true;
    if (!e.pressed) {
        bool mine = _mouse_down;
        _mouse_down = false;
        return mine; // a release whose press came before the picker opened goes on
    }
    // Set before back or pick, because closing clears it again through reset_input.
    _mouse_down = true;
    if (back_visible() && _back_box.contains(px, py))
        back();
    else if (at >= 0)
        pick(at);
    return true;
}

bool ZVGridPicker::on_touch(const ZVInputEvent& e) {
    float px = static_cast<float>(e.x), py = static_cast<float>(e.y);
    if (e.kind == ZVEventKind::TOUCH_DOWN) {
        if (_finger >= 0) return true; // one finger steers the grid at a time
        _finger = e.finger;
        _touch_x0 = px;
        _touch_y0 = _touch_last_y = py;
        _touch_cell = cell_at(px, py);
        _touch_back = back_visible() && _back_box.contains(px, py);
        _touch_drag = false;
        return true;
    }
    if (e.finger != _finger || _finger < 0) return true; // began before the picker opened, or another finger
    if (e.kind == ZVEventKind::TOUCH_DRAG) {
        // Once a touch is a drag it stays one, so returning to the starting point does not turn it
        // back into a tap.
        if (!_touch_drag && ZVMenuLayout::is_drag(px - _touch_x0, py - _touch_y0)) _touch_drag = true;
        if (_touch_drag) set_scroll(_scroll - (py - _touch_last_y));
        // Updated even before the drag is recognised, so the first scroll covers only the latest
        // movement and does not jump by the whole distance so far.
        _touch_last_y = py;
        return true;
    }
    // Lifted: a touch that never became a drag picks where it began, if it ends there.
    bool tap = !_touch_drag;
    // Copied out first, since the touch state is cleared before pick or back runs, leaving the
    // picker ready for the next finger on every path.
    int began = _touch_cell;
    bool on_back = _touch_back;
    _finger = -1;
    _touch_cell = -1;
    _touch_back = false;
    _touch_drag = false;
    if (!tap) return true;
    if (on_back) {
        if (_back_box.contains(px, py)) back();
    } else if (began >= 0 && cell_at(px, py) == began) {
        pick(began);
    }
    return true;
}

// --- game pad ------------------------------------------------------------------------------------

bool ZVGridPicker::on_pad(const ZVInputEvent& e) {
    if (e.kind == ZVEventKind::PAD_AXIS) {
        ZVPadNav::Dir dir = ZVPadNav::Dir::NONE;
        // The axis is fed to _pad even while closed, along with the open state, but a closed
        // picker neither moves nor consumes the event.
        if (!_pad.axis(e.axis, e.value, _open, dir) || !_open) return false;
        pad_move(dir);
        return true;
    }
    if (!_open) return false;
    ZVPadNav::Dir dir = ZVPadNav::dpad_dir(e.button);
    if (dir != ZVPadNav::Dir::NONE) {
        // Both press and release go to _pad, which answers with the direction to move now; NONE
        // moves nothing.
        pad_move(_pad.button(dir, e.pressed));
        return true;
    }
    switch (static_cast<ZVPadButton>(e.button)) {
    case ZVPadButton::A:
        if (e.pressed) pick(_selected);
        return true;
    case ZVPadButton::B:
        if (e.pressed) back();
        return true;
    case ZVPadButton::LEFT_SHOULDER:
        if (e.pressed) page(-1);
        return true;
    case ZVPadButton::RIGHT_SHOULDER:
        if (e.pressed) page(1);
        return true;
    default:
        // Unlike keys, pad buttons without a use here are passed on.
        return false;
    }
}

// Takes the same steps as the arrow keys, for direct presses as well as for the repeats counted in
// update.
void ZVGridPicker::pad_move(ZVPadNav::Dir dir) {
    switch (dir) {
    case ZVPadNav::Dir::UP:
        move(-_columns);
        break;
    case ZVPadNav::Dir::DOWN:
        move(_columns);
        break;
    case ZVPadNav::Dir::LEFT:
        move(-1);
        break;
    case ZVPadNav::Dir::RIGHT:
        move(1);
        break;
    default:
        break;
    }
}
