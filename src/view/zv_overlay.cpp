// The choice overlay: options as rows or cards, chosen by number keys, pointer, touch or game pad.
// Contents: showing · events · arithmetic · geometry · drawing · input · game pad.
#include "view/zv_overlay.hpp"

#include <algorithm>
#include <cmath>

#include "base/zv_format.hpp"
#include "run/zv_options.hpp"
#include "text/zv_text_shaper.hpp"

namespace {

constexpr float TOP_GAP = 12.0f;
constexpr float EXIT_HEIGHT = 36.0f;
constexpr float EXIT_WIDTH = 180.0f;
constexpr float FOOTER_GAP = 12.0f;
constexpr float ROW_GAP = 8.0f;
constexpr float ROW_MIN = 56.0f;
constexpr float ROW_PAD = 12.0f;
constexpr float CARD_PAD = 14.0f;
constexpr float CARD_MIN_HEIGHT = 120.0f;
constexpr float CARD_LINE_GAP = 8.0f;
constexpr float WHEEL_STEP = 48.0f;
constexpr float DIM_OPACITY = 0.45f;

constexpr ZVRgba INK = ZVRgba::hex(0xe8eef3);
constexpr ZVRgba FAINT = ZVRgba::hex(0x8fa3b1);
constexpr ZVRgba ACCENT = ZVRgba::hex(0x2fa8c4);
constexpr ZVRgba GOLD = ZVRgba::hex(0xf2c14e);

// The option of a number key of the main row, -1 for any other key.
int number_of(ZVKey key) {
    // Relies on the digit keys having their ASCII codes as enum values: '3' gives 2, while '6'
    // lies past the five number keys and gives -1.
    int c = static_cast<int>(key);
    return c >= '1' && c < '1' + ZVOverlay::NUMBER_KEYS ? c - '1' : -1;
}

bool dismiss_key(ZVKey key) { return key == ZVKey::SPACE || key == ZVKey::RETURN; } // keypad Enter is RETURN

// Without a shaper the height is estimated as one line of 1.3 times the size, so 20 px gives 26,
// and wrapping is ignored.
float text_height(ZVTextShaper* t, std::string_view text, float px, float wrap, ZVTextAlign align) {
    if (text.empty()) return 0.0f;
    if (!t) return px * 1.3f;
    return t->layout(text, px, wrap, align).height;
}

// A fitted text is measured at its own size and wrap, which may be smaller than the nominal ones.
// A fit without a positive size falls back to the nominal values.
float text_height(ZVTextShaper* t, const ZVFittedText& f, float px, float wrap, ZVTextAlign align) {
    if (!t || f.px <= 0.0f) return text_height(t, f.text, px, wrap, align);
    return text_height(t, f.text, f.px, f.wrap, align);
}

// Smallest size a word too long for its card or row shrinks to.
constexpr float FIT_FLOOR = 0.7f;

} // namespace

// --- showing -------------------------------------------------------------------------------------

void ZVOverlay::show_panel(std::string_view title, std::string_view subtitle,
                           std::span<const ZVOverlayOption> options, std::string_view footer,
                           std::string_view exit_label, bool plain) {
    show(title, subtitle, options, footer, exit_label, plain, false);
}

void ZVOverlay::show_cards(std::string_view title, std::string_view subtitle,
                           std::span<const ZVOverlayOption> options, std::string_view footer,
                           std::string_view exit_label, bool plain) {
    show(title, subtitle, options, footer, exit_label, plain, true);
}

// Both public forms end here. Calling it while the overlay is already open swaps the content but
// keeps scroll, focus and held input, so an owner can refresh a panel under the player's hand.
void ZVOverlay::show(std::string_view title, std::string_view subtitle,
                     std::span<const ZVOverlayOption> options, std::string_view footer,
                     std::string_view exit_label, bool plain, bool cards) {
    // Must be read before _open is set below, or a first showing would look like a refresh and
    // keep the old scroll and focus.
    bool opening = !_open;
    _title.assign(title);
    _subtitle.assign(subtitle);
    _footer.assign(footer);
    _exit_text.assign(exit_label);
    _plain = plain;
    _cards = cards;
    _options.assign(options.begin(), options.end());
    // Clearing before the resize makes every slot new: old glyphs and previews go, and the fit
    // keys return to -1, which forces the new texts to be fitted.
    _slots.clear();
    _slots.resize(_options.size());
    _selectable.resize(_options.size());
    for (size_t i = 0; i < _options.size(); ++i) {
        const ZVOverlayOption& o = _options[i];
        Slot& s = _slots[i];
        s.title = plain ? o.title : ZVFormat::sprintf("%d.  %s", static_cast<int>(i + 1), o.title);
        if (!o.icon.empty()) s.glyph = ZVGlyph::make(o.icon, o.color, cards ? CARD_ICON : ROW_ICON);
        if (cards && o.preview) s.preview = o.preview();
        _selectable[i] = o.dim ? 0 : 1;
    }
    _open = true;
    if (opening) {
        _scroll = 0.0f;
        _focus = -1;
        // The focus survives a refresh unless its option is gone or has become dim.
        reset_input();
    } else if (_focus >= static_cast<int>(_options.size()) ||
               (_focus >= 0 && _selectable[static_cast<size_t>(_focus)] == 0)) {
        _focus = -1;
    }
    // The new boxes do not exist until the next arrange(), so bringing the focused option into
    // view has to wait for it.
    _scroll_pending = true;
}

// Leaves options, previews and focus untouched, which makes it cheap for a changing line of text.
// Going between an empty and a filled subtitle moves the scroll area at the next arrange().
bool ZVOverlay::update_subtitle(std::string_view expected_title, std::string_view text) {
    if (!_open || _title != expected_title) return false;
    _subtitle.assign(text);
    return true;
}

// Content and queued events stay, so the owner can still poll what was pushed before closing.
void ZVOverlay::close() {
    _open = false;
    reset_input();
}

// Forgets the scrolling finger, the held mouse button and the pad's state. It runs on opening, on
// closing and on loss of focus, since the matching release may then go elsewhere and would leave
// something held.
void ZVOverlay::reset_input() {
    _finger = -1;
    _mouse_down = false;
    _pad.reset();
}

// --- events --------------------------------------------------------------------------------------

bool ZVOverlay::poll(ZVOverlayEvent& out) {
    if (_event_count == 0) return false;
    out = _events[static_cast<size_t>(_event_head)];
    // The head wraps round the ring: after slot 15 comes slot 0.
    _event_head = (_event_head + 1) % EVENT_CAPACITY;
    --_event_count;
    return true;
}

void ZVOverlay::push(ZVOverlayEventKind kind, int index) {
    if (_event_count == EVENT_CAPACITY) return; // the owner stopped draining: newest dropped
    // The free place follows the newest event, modulo the capacity: with head 14 and 3 events
    // waiting, the new one goes to slot 1.
    ZVOverlayEvent& e = _events[static_cast<size_t>((_event_head + _event_count) % EVENT_CAPACITY)];
    ++_event_count;
    e.kind = kind;
    e.index = index;
}

void ZVOverlay::update(double dt) {
    if (!_open) return;
    for (Slot& s : _slots)
        if (s.preview) s.preview->update(dt);
    ZVPadNav::Dir held = ZVPadNav::Dir::NONE;
    // The pad reports how many repeats fell due in dt and in which direction. A long frame can
    // hold several, and each one is a separate move.
    int acts = _pad.update(dt, held);
    for (int i = 0; i < acts; ++i) pad_move(held);
}

// --- arithmetic ----------------------------------------------------------------------------------

double ZVOverlay::tall_gain(double width, double height) { return ZVOptions::tall_gain(width, height); }

// Rows take up to 720 px. Cards take what their count needs, at least 720 and at most four cards'
// width, plus the scrollbar. Three cards need 3 x 246 + 2 x 14 = 766; six would need 1546 and are
// held to 1026. The view width less both side margins caps either result.
float ZVOverlay::column_width(float view_width, int count, bool cards, float scrollbar_width) {
    float available = std::max(view_width - 2.0f * SIDE, 0.0f);
    if (!cards || count < 1) return std::min(WIDTH, available);
    float n = static_cast<float>(count);
    float row = CARD_MIN * n + CARD_GAP * (n - 1.0f) + scrollbar_width;
    row = std::min(std::max(row, WIDTH), ROW_MAX_WIDTH + scrollbar_width);
    return std::min(row, available);
}

ZVOverlayMetrics ZVOverlay::metrics(float view_width, int count, bool cards, float scrollbar_width) {
    ZVOverlayMetrics m;
    m.scale = std::clamp(view_width / WIDTH, 0.66f, 1.0f);
    m.column = column_width(view_width, count, cards, scrollbar_width);
    // Small text shrinks less than the title. A view 360 wide has scale 0.66, so the title is 26.4
    // px, while the subtitle uses 0.82 and stays at 14.76.
    float text_k = std::max(m.scale, 0.82f);
    m.title_px = 40.0f * m.scale;
    m.subtitle_px = 18.0f * text_k;
    m.footer_px = 15.0f * text_k;
    return m;
}

int ZVOverlay::cards_per_row(float column, float scrollbar_width) {
    float room = column - scrollbar_width;
    // n cards need n x 246 + (n - 1) x 14, so adding one gap to the room turns the question into a
    // plain division by 260. A room of 766 gives 780 / 260 = 3. A room too narrow for one card
    // gives 0, which the clamp raises to 1.
    int n = static_cast<int>(std::floor((room + CARD_GAP) / (CARD_MIN + CARD_GAP)));
    return std::clamp(n, 1, ROW_MAX);
}

int ZVOverlay::index_for(const ZVInputEvent& key, int count) {
    if (key.kind != ZVEventKind::KEY || !key.pressed || key.repeat) return -1;
    int n = number_of(key.key);
    return n >= 0 && n < count ? n : -1;
}

bool ZVOverlay::is_dismiss(const ZVInputEvent& key) {
    return key.kind == ZVEventKind::KEY && key.pressed && !key.repeat && dismiss_key(key.key);
}

// --- geometry ------------------------------------------------------------------------------------

ZVMenuBox ZVOverlay::option_rect(int index) const {
    if (index < 0 || index >= static_cast<int>(_slots.size())) return {};
    ZVMenuBox b = _slots[static_cast<size_t>(index)].box;
    b.y += _content_top - _scroll;
    return b;
}

int ZVOverlay::option_at(float px, float py) const {
    // Options scrolled out of the area still have boxes, which may lie under the title or footer.
    // This test keeps them from being hit there.
    if (!_scroll_box.contains(px, py)) return -1;
    for (int i = 0; i < static_cast<int>(_slots.size()); ++i)
        if (option_rect(i).contains(px, py)) return i;
    return -1;
}

float ZVOverlay::row_title_px() const { return 20.0f * _metrics.scale * ui_scale; }
float ZVOverlay::row_detail_px() const { return 15.0f * std::max(_metrics.scale, 0.82f) * ui_scale; }

// Takes all the width offered and asks for no more than the minimum height, because content that
// does not fit is scrolled.
ZVVec2 ZVOverlay::measure(ZVUiContext& ctx, float max_width) {
    (void)ctx;
    return {std::max(max_width, min_width), min_height};
}

// Stacks the rows from y 0 and returns the total height without the gap after the last one: two
// rows of 56 give 56 + 8 + 56 = 120.
float ZVOverlay::layout_rows(ZVUiContext& ctx, float column) {
    float at = 0.0f;
    for (size_t i = 0; i < _slots.size(); ++i) {
        const ZVOverlayOption& o = _options[i];
        float text_x = ROW_PAD + (o.icon.empty() ? 0.0f : ROW_ICON + ROW_PAD);
        float wrap = std::max(column - text_x - ROW_PAD, 1.0f);
        // Fitting comes before measuring, so the row height is that of the text as it will be
        // drawn, shrunk words included.
        if (ctx.text) fit_slot(*ctx.text, i, wrap, ZVTextAlign::START);
        const Slot& s = _slots[i];
        float h = text_height(ctx.text, s.title_fit, row_title_px(), wrap, ZVTextAlign::START);
        if (!o.detail.empty())
            h += 4.0f + text_height(ctx.text, s.detail_fit, row_detail_px(), wrap, ZVTextAlign::START);
        // The tallest need wins: the padded text, the minimum row, or the padded icon, which takes
        // 40 + 2 x 12 = 64 px.
        h = std::max(
            {h + 2.0f * ROW_PAD, ROW_MIN * ui_scale, o.icon.empty() ? 0.0f : ROW_ICON + 2.0f * ROW_PAD});
        _slots[i].box = {_column_x, at, column, h};
        at += h + ROW_GAP;
    }
    return _slots.empty() ? 0.0f : at - ROW_GAP;
}

// Works in two passes: the first finds the tallest card, the second gives that height to all of
// them and places them in rows. Each row is centred by its own card count, so a short last row
// sits in the middle.
float ZVOverlay::layout_cards(ZVUiContext& ctx, float column) {
    int n = static_cast<int>(_slots.size());
    if (n == 0) return 0.0f;
    // The column passed in already excludes the scrollbar, hence the 0. The result is kept because
    // pad_move() steps by it between card rows.
    _per_row = cards_per_row(column, 0.0f);
    float cw = std::min(CARD_MIN, column);
    float wrap = std::max(cw - 2.0f * CARD_PAD, 1.0f);
    float tpx = row_title_px(), dpx = row_detail_px();
    float card_h = CARD_MIN_HEIGHT * ui_scale;
    for (int i = 0; i < n; ++i) {
        const ZVOverlayOption& o = _options[static_cast<size_t>(i)];
        if (ctx.text) fit_slot(*ctx.text, static_cast<size_t>(i), wrap, ZVTextAlign::CENTER);
        const Slot& s = _slots[static_cast<size_t>(i)];
        // This sum has to match the steps paint_card() takes down the card. A line or gap added in
        // one place and not in the other makes text run past the card's edge or leaves a hole.
        float h = 2.0f * CARD_PAD;
        if (s.preview) h += s.preview->size().y * o.preview_scale + CARD_LINE_GAP;
        if (!o.icon.empty()) h += CARD_ICON + CARD_LINE_GAP;
        if (!o.family.empty())
            h += text_height(ctx.text, s.family_fit, dpx, wrap, ZVTextAlign::CENTER) + 4.0f;
        h += text_height(ctx.text, s.title_fit, tpx, wrap, ZVTextAlign::CENTER);
        if (!o.price.empty())
            h += 4.0f + text_height(ctx.text, s.price_fit, tpx * 0.85f, wrap, ZVTextAlign::CENTER);
        if (!o.detail.empty())
            h += CARD_LINE_GAP + text_height(ctx.text, s.detail_fit, dpx, wrap, ZVTextAlign::CENTER);
        card_h = std::max(card_h, h);
    }
    // Division rounded up: 5 cards at 4 per row give (5 + 3) / 4 = 2 rows. In a column of 1026 the
    // lone fifth card starts (1026 - 246) / 2 = 390 px in.
    int rows = (n + _per_row - 1) / _per_row;
    for (int r = 0; r < rows; ++r) {
        int first = r * _per_row;
        int m = std::min(_per_row, n - first);
        float row_w = static_cast<float>(m) * cw + static_cast<float>(m - 1) * CARD_GAP;
        float x0 = _column_x + (column - row_w) * 0.5f;
        for (int j = 0; j < m; ++j)
            _slots[static_cast<size_t>(first + j)].box = {x0 + static_cast<float>(j) * (cw + CARD_GAP),
                                                          static_cast<float>(r) * (card_h + CARD_GAP), cw,
                                                          card_h};
    }
    return static_cast<float>(rows) * card_h + static_cast<float>(rows - 1) * CARD_GAP;
}

// Sets all the geometry that painting, hit tests and scrolling read, so it has to run after show()
// before the new options can be drawn or hit in their places.
void ZVOverlay::arrange(ZVUiContext& ctx, float at_x, float at_y, float w, float h) {
    x = at_x;
    y = at_y;
    width = w;
    height = h;
    int n = static_cast<int>(_options.size());
    float exit_h = EXIT_HEIGHT * ui_scale;
    // The exit button's height is reserved even when the button is hidden, so the title does not
    // move with it. paint() computes the same position again, and the two must agree.
    float title_top = at_y + TOP_GAP + exit_h + TOP_GAP;
    // Lays out without a scrollbar first, and a second time with room for one if the content is
    // too tall. Where the view is wide enough, the card column grows by the bar's 8 px, so three
    // cards keep their 766 and do not lose a place in the row.
    for (float bar : {0.0f, SCROLLBAR}) {
        _metrics = metrics(w, n, _cards, bar);
        const ZVOverlayMetrics& m = _metrics;
        _column_x = at_x + (w - m.column) * 0.5f;
        _exit_box =
            exit_visible() ? ZVMenuBox{_column_x, at_y + TOP_GAP, EXIT_WIDTH * m.scale, exit_h} : ZVMenuBox{};
        float below_title =
            title_top + m.title_px * 1.3f + (_subtitle.empty() ? 0.0f : m.subtitle_px * 1.6f) + TOP_GAP;
        float bottom = at_y + h - (_footer.empty() ? 0.0f : m.footer_px * 2.2f) - FOOTER_GAP;
        // In a very low window the title and footer can meet. The height then stops at 0 instead
        // of going negative.
        _scroll_box = {_column_x, below_title, m.column, std::max(bottom - below_title, 0.0f)};
        float inner = std::max(m.column - bar, 0.0f);
        _content_height = _cards ? layout_cards(ctx, inner) : layout_rows(ctx, inner);
        if (_content_height <= _scroll_box.h) break; // no scrollbar needed
    }
    _content_top = _scroll_box.y + ZVMenuLayout::column_offset(_scroll_box.h, _content_height);
    // Clamps the old scroll again, since a resize or new options may have shortened the content.
    set_scroll(_scroll);
    // Done once per show() and after _content_top is known, because focus() computes with it.
    // Doing it on each arrange() would pull the view back whenever the player scrolls away from
    // the focused option.
    if (_scroll_pending) {
        _scroll_pending = false;
        if (_focus >= 0) focus(_focus, true);
    }
}

void ZVOverlay::fit_slot(ZVTextShaper& t, size_t i, float room, ZVTextAlign text_align) {
    Slot& s = _slots[i];
    const float tpx = row_title_px();
    // Arranging and painting both call this, so texts already fitted for this width and size
    // return at once. The alignment needs no place in the key: it depends on rows or cards, and
    // changing that goes through show(), which renews the slots.
    if (s.fit_room == room && s.fit_px == tpx) return;
    s.fit_room = room;
    s.fit_px = tpx;
    const ZVOverlayOption& o = _options[i];
    ZVTextFit::Limits wrapped;
    wrapped.max_lines = 0;
    wrapped.floor = FIT_FLOOR;
    wrapped.align = text_align;
    s.title_fit = ZVTextFit::fit(t, s.title, tpx, room, wrapped);
    s.detail_fit = ZVTextFit::fit(t, o.detail, row_detail_px(), room, wrapped);
    s.family_fit = ZVTextFit::fit(t, o.family, row_detail_px(), room, wrapped);
    s.price_fit = ZVTextFit::fit(t, o.price, tpx * 0.85f, room, wrapped);
}

// The pointer leads into _slots and is valid until the next show() rebuilds them.
const ZVFittedText* ZVOverlay::title_fit(int index) const {
    if (index < 0 || index >= static_cast<int>(_slots.size())) return nullptr;
    return &_slots[static_cast<size_t>(index)].title_fit;
}

const ZVFittedText* ZVOverlay::detail_fit(int index) const {
    if (index < 0 || index >= static_cast<int>(_slots.size())) return nullptr;
    return &_slots[static_cast<size_t>(index)].detail_fit;
}

// Apart from the reset on opening, _scroll changes here alone, which keeps it within the range of
// the current layout.
void ZVOverlay::set_scroll(float s) {
    _scroll = std::clamp(s, 0.0f, ZVMenuLayout::max_scroll(_scroll_box.h, _content_height));
}

// The index must be that of an existing option, or negative for none; the upper bound is not
// checked here.
void ZVOverlay::focus(int index, bool scroll_to) {
    _focus = index;
    // A scroll area without height, as before the first arrange(), gives nothing to scroll within.
    if (!scroll_to || index < 0 || _scroll_box.h <= 0.0f) return;
    const ZVMenuBox& b = _slots[static_cast<size_t>(index)].box;
    // Turns the box's y into a distance from the top of the scroll area at scroll 0, the measure
    // that _scroll itself uses.
    float box_top = _content_top - _scroll_box.y + b.y;
    set_scroll(ZVMenuLayout::scroll_into_view(_scroll, _scroll_box.h, box_top, b.h));
}

// --- drawing -------------------------------------------------------------------------------------

void ZVOverlay::paint(ZVUiContext& ctx) {
    if (!_open) return;
    ZVDraw2D& d = *ctx.draw;
    const ZVOverlayMetrics& m = _metrics;
    d.rect(x, y, width, height, ZVRgba::hex(0x05080b).with_alpha(0.72f)); // dims the table behind
    ZVTextShaper* t = ctx.text;
    float title_top = y + TOP_GAP + EXIT_HEIGHT * ui_scale + TOP_GAP;
    if (t) {
        const ZVTextLayout& title = t->layout(_title, m.title_px);
        d.text(title, x + (width - title.width) * 0.5f, title_top, INK);
        if (!_subtitle.empty()) {
            const ZVTextLayout& sub = t->layout(_subtitle, m.subtitle_px);
            d.text(sub, x + (width - sub.width) * 0.5f, title_top + m.title_px * 1.3f, FAINT);
        }
        if (!_footer.empty()) {
            const ZVTextLayout& foot = t->layout(_footer, m.footer_px);
            d.text(foot, x + (width - foot.width) * 0.5f, y + height - FOOTER_GAP - foot.height, FAINT);
        }
    }
    // Rows and cards at the edge of the area may be cut by it; the clip keeps them off the title
    // and footer.
    d.push_clip(_scroll_box.x, _scroll_box.y, _scroll_box.w, _scroll_box.h);
    float base = d.opacity();
    for (int i = 0; i < static_cast<int>(_slots.size()); ++i) {
        ZVMenuBox b = option_rect(i);
        // Skips options wholly outside the area, which also saves drawing their previews.
        if (b.y + b.h <= _scroll_box.y || b.y >= _scroll_box.y + _scroll_box.h) continue;
        bool dim = _selectable[static_cast<size_t>(i)] == 0;
        // Multiplies the opacity already in force, so an overlay that is itself fading keeps its
        // dim options fainter than the rest. It is put back after each option.
        if (dim) d.set_opacity(base * DIM_OPACITY);
        if (_cards)
            paint_card(ctx, i, b);
        else
            paint_row(ctx, i, b);
        if (dim) d.set_opacity(base);
    }
    d.pop_clip();
    float overflow = _content_height - _scroll_box.h;
    if (overflow > 0.0f && _scroll_box.h > 0.0f) {
        float bar_x = _scroll_box.x + _scroll_box.w - SCROLLBAR * 0.5f;
        // The thumb covers the visible share of the track: a 300 px area over 600 px of content
        // gives 150. The floor of 24 keeps it visible for long content, and the position below
        // uses the track left over, so the thumb still ends at the bottom.
        float thumb = std::max(_scroll_box.h * _scroll_box.h / _content_height, 24.0f);
        float thumb_y = _scroll_box.y + (_scroll_box.h - thumb) * (_scroll / overflow);
        d.rect(bar_x, _scroll_box.y, SCROLLBAR * 0.5f, _scroll_box.h, ZVRgba::hex(0x1b2a36));
        d.rect(bar_x, thumb_y, SCROLLBAR * 0.5f, thumb, ACCENT);
    }
    if (exit_visible()) {
        d.rect(_exit_box.x, _exit_box.y, _exit_box.w, _exit_box.h, ZVRgba::hex(0x1b2a36));
        if (t) {
            const ZVTextLayout& exit = t->layout(_exit_text, m.footer_px * 1.2f);
            d.text(exit, _exit_box.x + 10.0f, _exit_box.y + (_exit_box.h - exit.height) * 0.5f, INK);
        }
    }
}

void ZVOverlay::paint_row(ZVUiContext& ctx, int i, const ZVMenuBox& b) {
    ZVDraw2D& d = *ctx.draw;
    const ZVOverlayOption& o = _options[static_cast<size_t>(i)];
    Slot& s = _slots[static_cast<size_t>(i)];
    bool focused = i == _focus;
    d.rect(b.x, b.y, b.w, b.h, focused ? ZVRgba::hex(0x1f3a4a) : ZVRgba::hex(0x0e1820).with_alpha(0.85f));
    if (focused) d.rect(b.x, b.y, 3.0f * ui_scale, b.h, ACCENT);
    float text_x = b.x + ROW_PAD;
    if (!o.icon.empty()) {
        s.glyph.draw(d, text_x, b.y + (b.h - ROW_ICON) * 0.5f);
        text_x += ROW_ICON + ROW_PAD;
    }
    ZVTextShaper* t = ctx.text;
    if (!t) return;
    float wrap = std::max(b.x + b.w - ROW_PAD - text_x, 1.0f);
    // Needed when arrange() ran without a shaper or with another width; otherwise it does nothing.
    fit_slot(*t, static_cast<size_t>(i), wrap, ZVTextAlign::START);
    const ZVFittedText& title = s.title_fit;
    const ZVFittedText& detail = s.detail_fit;
    // Each layout is asked for right before it is used: a later call may evict an earlier one.
    float title_h = t->layout(title.text, title.px, title.wrap).height;
    float body =
        title_h + (o.detail.empty() ? 0.0f : 4.0f + t->layout(detail.text, detail.px, detail.wrap).height);
    // Title and detail are centred as one block within the row, which may be taller than the text
    // because of its minimum height or its icon.
    float ty = b.y + (b.h - body) * 0.5f;
    d.text(t->layout(title.text, title.px, title.wrap), text_x, ty, INK);
    if (!o.detail.empty())
        d.text(t->layout(detail.text, detail.px, detail.wrap), text_x, ty + title_h + 4.0f, FAINT);
}

// Draws from the top down, moving cy past each part in the order layout_cards() added them up. All
// cards share the tallest one's height, so a card with fewer lines has its spare space at the
// bottom.
void ZVOverlay::paint_card(ZVUiContext& ctx, int i, const ZVMenuBox& b) {
    ZVDraw2D& d = *ctx.draw;
    const ZVOverlayOption& o = _options[static_cast<size_t>(i)];
    Slot& s = _slots[static_cast<size_t>(i)];
    bool focused = i == _focus;
    d.vertical_gradient(b.x, b.y, b.w, b.h, ZVRgba::hex(0x16222c), ZVRgba::hex(0x0b1117));
    if (focused)
        d.rect_outline(b.x, b.y, b.w, b.h, ACCENT, 2.0f);
    else
        d.rect_outline(b.x, b.y, b.w, b.h, o.color.with_alpha(0.35f), 1.0f);
    float cy = b.y + CARD_PAD;
    float cx = b.x + b.w * 0.5f;
    if (s.preview) {
        ZVVec2 size = s.preview->size();
        float pw = size.x * o.preview_scale, ph = size.y * o.preview_scale;
        s.preview->draw(ctx, cx - pw * 0.5f, cy, pw, ph);
        cy += ph + CARD_LINE_GAP;
    }
    if (!o.icon.empty()) {
        s.glyph.draw(d, cx - CARD_ICON * 0.5f, cy);
        cy += CARD_ICON + CARD_LINE_GAP;
    }
    ZVTextShaper* t = ctx.text;
    // Without a shaper the frame, preview and icon are still drawn.
    if (!t) return;
    float wrap = std::max(b.w - 2.0f * CARD_PAD, 1.0f);
    float tx = b.x + CARD_PAD;
    fit_slot(*t, static_cast<size_t>(i), wrap, ZVTextAlign::CENTER);
    // The layout comes back by reference and the next request may evict it, so each height is
    // added to cy before another text is asked for.
    const auto centred = [&](const ZVFittedText& f) -> const ZVTextLayout& {
        return t->layout(f.text, f.px, f.wrap, ZVTextAlign::CENTER);
    };
    if (!o.family.empty()) {
        const ZVTextLayout& l = centred(s.family_fit);
        d.text(l, tx, cy, o.color);
        cy += l.height + 4.0f;
    }
    const ZVTextLayout& title = centred(s.title_fit);
    d.text(title, tx, cy, INK);
    cy += title.height;
    if (!o.price.empty()) {
        const ZVTextLayout& l = centred(s.price_fit);
        d.text(l, tx, cy + 4.0f, GOLD);
        cy += 4.0f + l.height;
    }
    if (!o.detail.empty()) d.text(centred(s.detail_fit), tx, cy + CARD_LINE_GAP, FAINT);
}

// --- input ---------------------------------------------------------------------------------------

bool ZVOverlay::on_event(const ZVInputEvent& e) {
    switch (e.kind) {
    case ZVEventKind::KEY:
        return _open && on_key(e);
    case ZVEventKind::BACK_REQUEST:
        // Taken here, it never reaches the controller's own back handling.
        if (!_open) return false;
        push(ZVOverlayEventKind::DISMISSED);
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
        return on_pad(e);
    case ZVEventKind::FOCUS_LOST:
        // A release that happens in another window is not delivered here, so held input is
        // dropped. The event itself is passed on.
        if (_open) reset_input();
        return false;
    default:
        return false;
    }
}

bool ZVOverlay::on_key(const ZVInputEvent& e) {
    if (e.key == ZVKey::BACK) return true; // the platform also raises BACK_REQUEST
    int n = number_of(e.key);
    // The dim flag is not consulted here, unlike for pointer, touch and pad. A number beyond the
    // options, such as 4 with three shown, is not taken.
    if (!_plain && n >= 0 && n < static_cast<int>(_options.size())) {
        // Repeats and releases are swallowed without an event, so holding the key chooses once.
        if (e.pressed && !e.repeat) push(ZVOverlayEventKind::CHOSEN, n);
        return true;
    }
    if (dismiss_key(e.key)) {
        if (e.pressed && !e.repeat) push(ZVOverlayEventKind::DISMISSED);
        return true;
    }
    return false;
}

bool ZVOverlay::on_mouse(const ZVInputEvent& e) {
    float px = static_cast<float>(e.x), py = static_cast<float>(e.y);
    if (e.kind == ZVEventKind::MOUSE_WHEEL) {
        // A positive dy moves towards the first options, 48 px a step, wherever the pointer is.
        set_scroll(_scroll - static_cast<float>(e.dy) * WHEEL_STEP);
        return true;
    }
    int at = option_at(px, py);
    bool live = at >= 0 && _selectable[static_cast<size_t>(at)] != 0;
    if (e.kind == ZVEventKind::MOUSE_MOTION) {
        // Leaving the options, or crossing a dim one, keeps the last focus, so the pad can go on
        // from there.
        if (!live) return false;
        _focus = at;
        return true;
    }
    if (e.button != 1) return false;
    if (!e.pressed) {
        bool mine = _mouse_down;
        _mouse_down = false;
        return mine; // a release whose press came before the overlay opened goes on
    }
    // Remembered even when the press hits nothing, so that its release is taken as well.
    _mouse_down = true;
    if (exit_visible() && _exit_box.contains(px, py)) {
        push(ZVOverlayEventKind::DISMISSED);
    } else if (live) {
        _focus = at;
        push(ZVOverlayEventKind::CHOSEN, at);
    }
    return true; // the overlay covers the table: no press goes through it
}

// An option is chosen as the finger lands, not when it lifts, so a drag that begins on a
// selectable option does not scroll. Scrolling starts from a gap, a dim option or anywhere else
// off the options.
bool ZVOverlay::on_touch(const ZVInputEvent& e) {
    float px = static_cast<float>(e.x), py = static_cast<float>(e.y);
    if (e.kind == ZVEventKind::TOUCH_DOWN) {
        int at = option_at(px, py);
        if (exit_visible() && _exit_box.contains(px, py)) {
            push(ZVOverlayEventKind::DISMISSED);
        } else if (at >= 0 && _selectable[static_cast<size_t>(at)] != 0) {
            push(ZVOverlayEventKind::CHOSEN, at);
        } else if (_finger < 0) {
            _finger = e.finger; // off the options: the finger scrolls them
            _touch_last_y = py;
        }
        return true;
    }
    if (e.finger != _finger || _finger < 0) return true;
    if (e.kind == ZVEventKind::TOUCH_DRAG) {
        // The content follows the finger: moving down 30 px lowers the scroll by 30.
        set_scroll(_scroll - (py - _touch_last_y));
        _touch_last_y = py;
    } else {
        _finger = -1;
    }
    return true;
}

// --- game pad ------------------------------------------------------------------------------------

bool ZVOverlay::on_pad(const ZVInputEvent& e) {
    if (e.kind == ZVEventKind::PAD_AXIS) {
        ZVPadNav::Dir dir = ZVPadNav::Dir::NONE;
        // The axis is fed to the pad even while the overlay is closed, with _open telling it so; a
        // move follows when it reports a step and the overlay is open.
        if (!_pad.axis(e.axis, e.value, _open, dir) || !_open) return false;
        pad_move(dir);
        return true;
    }
    if (!_open) return false;
    ZVPadNav::Dir dir = ZVPadNav::dpad_dir(e.button);
    if (dir != ZVPadNav::Dir::NONE) {
        // Presses and releases both go to the pad, which answers with the direction to move now;
        // pad_move() ignores NONE.
        pad_move(_pad.button(dir, e.pressed));
        return true;
    }
    switch (static_cast<ZVPadButton>(e.button)) {
    case ZVPadButton::A:
        if (!e.pressed) return true;
        // With nothing selectable in focus, A moves the focus to the first option that can be
        // chosen, and it takes another press to choose it.
        if (_focus >= 0 && _selectable[static_cast<size_t>(_focus)] != 0)
            push(ZVOverlayEventKind::CHOSEN, _focus);
        else
            focus(ZVMenuLayout::first_selectable(_selectable), true);
        return true;
    case ZVPadButton::B:
        if (e.pressed) push(ZVOverlayEventKind::DISMISSED);
        return true;
    default:
        return false;
    }
}

void ZVOverlay::pad_move(ZVPadNav::Dir dir) {
    using Dir = ZVPadNav::Dir;
    if (dir == Dir::NONE) return;
    // The first move places the focus without stepping, so the player sees where it starts.
    if (_focus < 0 || _selectable[static_cast<size_t>(_focus)] == 0) {
        focus(ZVMenuLayout::first_selectable(_selectable), true);
        return;
    }
    bool vertical = dir == Dir::UP || dir == Dir::DOWN;
    int step = dir == Dir::UP || dir == Dir::LEFT ? -1 : 1;
    // In a list all four directions step by one, up and left going back. Among cards this holds
    // for left and right.
    if (!_cards || !vertical) {
        focus(ZVMenuLayout::step_selection(_selectable, _focus, step), true);
        return;
    }
    // Between card rows: the card above or below, when there is one to choose.
    int n = static_cast<int>(_options.size());
    // Jumps whole rows and passes over dim cards: with 3 per row, down from 1 tries 4, then 7.
    // With 5 cards at 4 per row, down from 2 would be 6, which does not exist, so the focus stays.
    // _per_row is at least 1, so the loop ends.
    for (int at = _focus + step * _per_row; at >= 0 && at < n; at += step * _per_row) {
        if (_selectable[static_cast<size_t>(at)] != 0) {
            focus(at, true);
            return;
        }
    }
}
