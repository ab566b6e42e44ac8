/*
 * Builds one tree of widgets for the match display, places it around the table and fills it from
 * the match state. After build, layout fixes the positions from the window size and the table's
 * box, refresh copies a frame's state into the widgets, and draw paints the tree. The positions
 * are kept as slots, so a changed text can be measured and placed again without a new layout.
 * Texts and power rows are remade when their remembered values differ. A broadcast flag switches
 * to a second set of widgets, and the answer of refresh tells the caller when a new layout is
 * wanted.
 */
#include "view/zv_hud.hpp"

// Contents: widgets of the HUD · build · layout · broadcast · refresh (score, info, supers,
//   powers) · countdown and banner · drawing and events.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "run/zv_content.hpp"
#include "run/zv_power_levels.hpp"
#include "run/zv_super.hpp"
#include "run/zv_text.hpp"
#include "sim/zv_state.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/zv_glyph.hpp"
#include "view_core/zv_hud_text.hpp"

namespace {

constexpr ZVRgba rgb(uint32_t hex, float alpha = 1.0f) { return ZVRgba::hex(hex, alpha); }

// Alpha is left as it is, so a blinking gauge changes brightness without becoming see-through.
ZVRgba scaled(ZVRgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Colours that more than one widget shows.
constexpr uint32_t CHARGED = 0xffd166;      // a full gauge, a charged power
constexpr uint32_t PAUSE_ACCENT = 0x8fe6ff; // the pause button's text and outline

// --- widgets of the HUD --------------------------------------------------------------------------

// A glyph centred in a cell of fixed size.
class Chip : public ZVWidget {
public:
    // The shapes are built here once at their final pixel size; painting just moves them, so a new
    // size or glyph needs a new chip.
    Chip(std::string_view glyph, ZVRgba tint, float cell_w, float cell_h, float glyph_px)
        : _tint(tint), _glyph_px(glyph_px) {
        min_width = cell_w;
        min_height = cell_h;
        ZVGlyphShapes::build(glyph, glyph_px, glyph_px, _shapes);
    }

protected:
    // Centring uses the cell's minimum size, not the arranged one, so a parent that gives more
    // room does not shift the glyph.
    void paint(ZVUiContext& ctx) override {
        ZVGlyph::paint(*ctx.draw, _shapes, x + (min_width - _glyph_px) * 0.5f,
                       y + (min_height - _glyph_px) * 0.5f, _tint);
    }

private:
    std::vector<ZVShape> _shapes;
    ZVRgba _tint;
    float _glyph_px;
};

// A power's glyph over its levelled title.
class Badge : public ZVWidget {
public:
    // Taken from the power planner's constants, so a badge has the width ZVPowersLayout names for
    // it.
    static constexpr float WIDTH = static_cast<float>(ZVPowersLayout::BADGE_W);
    static constexpr float CELL_H = 30.0f;

    Badge(std::string_view glyph, ZVRgba tint, std::string title) {
        _chip = &add<Chip>(glyph, tint, WIDTH, CELL_H, 26.0f);
        _title = &add<ZVLabel>(std::move(title), 11.0f, rgb(0x7d8fa0));
        _title->text_align = ZVTextAlign::CENTER;
        _title->wrap = true;
    }
    // The offered width is ignored: a badge is as wide as its cell and grows downwards as the
    // title wraps, so two title lines of 14 give a height of 58.
    ZVVec2 measure(ZVUiContext& ctx, float max_width) override {
        (void)max_width;
        ZVVec2 t = _title->measure(ctx, WIDTH);
        return {WIDTH, CELL_H + t.y};
    }
    void arrange(ZVUiContext& ctx, float at_x, float at_y, float w, float h) override {
        x = at_x;
        y = at_y;
        width = w;
        height = h;
        _chip->arrange(ctx, at_x, at_y, WIDTH, CELL_H);
        _title->arrange(ctx, at_x, at_y + CELL_H, WIDTH, std::max(h - CELL_H, 0.0f));
    }

private:
    Chip* _chip = nullptr;
    ZVLabel* _title = nullptr;
};

// Children left to right, wrapping onto new rows at the width.
class Row : public ZVWidget {
public:
    float gap_x = 6.0f;
    float gap_y = 6.0f;

    ZVVec2 measure(ZVUiContext& ctx, float max_width) override {
        return _flow(ctx, max_width, 0.0f, 0.0f, false);
    }
    void arrange(ZVUiContext& ctx, float at_x, float at_y, float w, float h) override {
        x = at_x;
        y = at_y;
        width = w;
        height = h;
        _flow(ctx, w, at_x, at_y, true);
    }

private:
    // Measuring and placing share this one pass, so the size a parent reserves matches where the
    // children land. With a width of 100 and gaps of 6, three children of 40 sit at 0 and 46, and
    // the third, which would end at 132, starts a new row.
    ZVVec2 _flow(ZVUiContext& ctx, float max_width, float ox, float oy, bool place) {
        float cx = 0.0f, cy = 0.0f, row_h = 0.0f, widest = 0.0f;
        for (auto& child : _children) {
            if (!child->visible) continue;
            ZVVec2 c = child->measure(ctx, 0.0f);
            // The test on cx keeps a child wider than the whole row from leaving an empty row
            // above it. A max_width of 0 means no limit, so the children then stay on one row.
            if (cx > 0.0f && max_width > 0.0f && cx + c.x > max_width) {
                cx = 0.0f;
                cy += row_h + gap_y;
                row_h = 0.0f;
            }
            if (place) child->arrange(ctx, ox + cx, oy + cy, c.x, c.y);
            cx += c.x;
            // Taken before the gap is added, so the gap after the last child does not count
            // towards the width.
            widest = std::max(widest, cx);
            cx += gap_x;
            row_h = std::max(row_h, c.y);
        }
        return {std::max(widest, min_width), std::max(cy + row_h, min_height)};
    }
};

void append_int(std::string& out, int64_t v) {
    // The longest int64_t takes 20 characters with its sign, so the conversion cannot run out of
    // room and its error code is not read.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// A team's gauge shows its best charged player, not a sum: charges of 0.4 and 0.9 give 0.9. A team
// with no player in the state gives 0.
double team_charge(const ZVState& s, int64_t team) {
    double best = 0.0;
    for (int64_t p = 0; p < s.player_count(); ++p)
        if (ZVState::team_of(p) == team) best = std::max(best, s.charges[static_cast<size_t>(p)]);
    return best;
}

} // namespace

class ZVHud::Wheel : public ZVWidget {
public:
    // Borrowed from the HUD's glyph caches and set again on each refresh; null draws nothing. The
    // size is part of the shapes, so the arranged size does not scale the icon.
    const std::vector<ZVShape>* shapes = nullptr;
    int64_t kind = -1;
    ZVRgba tint = rgb(DIM_ICON);

protected:
    void paint(ZVUiContext& ctx) override {
        if (shapes) ZVGlyph::paint(*ctx.draw, *shapes, x, y, tint);
    }
};

// --- build ---------------------------------------------------------------------------------------

void ZVHud::build(const ZVContent& content, const ZVText& text, ZVTextShaper* shaper, bool handheld) {
    // Content, texts and shaper are kept as plain pointers, so they must outlive the HUD or be
    // replaced by another build. The shaper may be null as far as fitting the countdown goes.
    _content = &content;
    _text = &text;
    _shaper = shaper;
    _handheld = handheld;
    // A second build starts from an empty tree; the widget pointers below are then set anew, since
    // the old ones die here.
    _root.clear_children();

    auto label = [&](float px, uint32_t color, bool wrap = true) -> ZVLabel& {
        ZVLabel& l = _root.add<ZVLabel>(std::string(), px, rgb(color));
        l.wrap = wrap;
        return l;
    };
    _score = &label(34.0f, 0xe8eef3);
    _info = &label(16.0f, 0x9aaebc);
    _powers = &_root.add<ZVStack>();
    _powers->vertical = true;
    _powers->spacing = 6.0f;
    _hints = &label(13.0f, HINT_TEXT);

    // The handler is looked up at the click, so on_pause may be set or changed after build. The
    // button holds this HUD's address, so the HUD must stay where it is in memory.
    _pause = &_root.add<ZVButton>("❚❚", [this] {
        if (on_pause) on_pause();
    });
    _pause->px = 16.0f;
    _pause->text_color = rgb(PAUSE_ACCENT);
    _pause->color = _pause->hover_color = _pause->press_color = ZVRgba{0.08f, 0.12f, 0.16f, 0.75f};
    _pause->outline = rgb(PAUSE_ACCENT);
    _pause->visible = false;

    _band = &_root.add<ZVPanel>();
    _band->top_color = ZVRgba{0.02f, 0.04f, 0.06f, 0.86f};
    _band->bottom_color = ZVRgba{0.02f, 0.04f, 0.06f, 0.0f};
    _big_score = &label(96.0f, 0xf2f7fb);
    _big_score->text_align = ZVTextAlign::CENTER;
    _left_name = &label(30.0f, 0x3ecbe3);
    _left_name->text_align = ZVTextAlign::LEFT;
    _right_name = &label(30.0f, 0xff3f6e);
    _right_name->text_align = ZVTextAlign::RIGHT;
    _room = &label(20.0f, 0xffc95c);
    _room->text_align = ZVTextAlign::CENTER;
    for (ZVWidget* w : std::initializer_list<ZVWidget*>{_band, _big_score, _left_name, _right_name, _room})
        w->visible = false;

    auto rect = [&](ZVRgba c) -> ZVPanel& {
        ZVPanel& p = _root.add<ZVPanel>();
        p.set_color(c);
        return p;
    };
    // The empty tracks carry their side's colour, and a word under each says whose it is.
    _bar = &rect(rgb(OWN_GAUGE, 0.22f));
    _fill = &rect(rgb(OWN_GAUGE));
    _foe_bar = &rect(rgb(FOE_GAUGE, 0.2f));
    _foe_fill = &rect(rgb(FOE_GAUGE));
    _own_mark = &label(11.0f, OWN_GAUGE, false);
    _own_mark->text_align = ZVTextAlign::RIGHT;
    _foe_mark = &label(11.0f, FOE_GAUGE, false);
    _foe_mark->text_align = ZVTextAlign::RIGHT;
    _own_mark->text = text.t("ui.hud.gauge.mine");
    _foe_mark->text = text.t("ui.hud.gauge.foe");

    // The stand-by glyph, in both sizes, for a kind outside the content's list.
    ZVGlyphShapes::build("gamble", WHEEL_BIG, WHEEL_BIG, _gamble_big);
    ZVGlyphShapes::build("gamble", WHEEL_SMALL, WHEEL_SMALL, _gamble_small);
    // Emptied because _super_shapes compares just the number of supers: other content with the
    // same number would otherwise keep the old glyphs.
    _shapes_big.clear();
    _shapes_small.clear();
    for (int i = 0; i < 3; ++i) {
        Wheel& w = _root.add<Wheel>();
        w.shapes = i == 0 ? &_gamble_big : &_gamble_small;
        w.visible = false; // until the first frame is drawn
        _wheels[static_cast<size_t>(i)] = &w;
    }
    _super_name = &label(17.0f, 0xffd166);
    _super_desc = &label(13.0f, 0x8ea4b3);
    _countdown = &label(120.0f, 0xffd166);
    _countdown->text_align = ZVTextAlign::CENTER;
    _countdown->visible = false;
    _banner = &label(46.0f, 0xf2f7fb);
    _banner->text_align = ZVTextAlign::CENTER;

    // The marks below hold values that the first refresh will not match: a score of -1, a line
    // count of -1, a shown super of -2 and an empty signature, while a real signature has at least
    // its separators. That refresh therefore writes the score, the super's texts and the power
    // rows.
    _broadcast = false;
    _plan = {};
    _signature.clear();
    _info_lines = -1;
    _rolls = {0, 0};
    _shown_score0 = _shown_score1 = -1;
    _named_kind = -1;
    _shown_super = -2;
}

// Fills the cache for one size on first use and again when the number of supers changes. Refilling
// frees the shapes that wheels may still point to, so _paint_supers assigns the pointers of the
// three wheels again each time.
const std::vector<ZVShape>& ZVHud::_super_shapes(int64_t kind, bool big) {
    auto& cache = big ? _shapes_big : _shapes_small;
    int count = _content ? ZVSuper::count(*_content) : 0;
    if (static_cast<int>(cache.size()) != count) {
        cache.assign(static_cast<size_t>(count), {});
        float px = big ? WHEEL_BIG : WHEEL_SMALL;
        for (int i = 0; i < count; ++i)
            ZVGlyphShapes::build(ZVSuper::glyph_of(*_content, i), px, px, cache[static_cast<size_t>(i)]);
    }
    if (kind < 0 || kind >= count) return big ? _gamble_big : _gamble_small;
    return cache[static_cast<size_t>(kind)];
}

// Needs a finished build and an index from 0 to 2; unlike the two readers below, it does not check
// for a missing wheel.
const ZVWidget& ZVHud::wheel(int i) const { return *_wheels[static_cast<size_t>(i)]; }

int64_t ZVHud::wheel_kind(int i) const {
    const Wheel* w = _wheels[static_cast<size_t>(i)];
    return w ? w->kind : -1;
}

ZVRgba ZVHud::wheel_tint(int i) const {
    const Wheel* w = _wheels[static_cast<size_t>(i)];
    return w ? w->tint : ZVRgba{};
}

// --- layout --------------------------------------------------------------------------------------

void ZVHud::_place(ZVWidget& w, Place& slot, float x, float y, float width) {
    // The width is held at MIN_ELEMENT_WIDTH or more, because a narrow window can make the columns
    // computed by layout zero or negative. The slot remembers the result for later calls of
    // _arrange.
    slot = {x, y, std::max(width, MIN_ELEMENT_WIDTH)};
    _arrange(w, slot);
}

// The height is measured afresh at the slot's width, so a text that wraps onto more lines grows
// downwards from the same place.
void ZVHud::_arrange(ZVWidget& w, const Place& slot) {
    ZVUiContext ctx = _ctx();
    ZVVec2 size = w.measure(ctx, slot.w);
    w.arrange(ctx, slot.x, slot.y, slot.w, size.y);
}

// Runs at the end of a layout and on each refresh. The banner comes last because in the side
// columns it reads where the info and the hints have just been put.
void ZVHud::_arrange_all() {
    if (_broadcast) {
        _arrange(*_big_score, _big_at);
        _arrange(*_left_name, _left_at);
        _arrange(*_right_name, _right_at);
        _arrange(*_room, _room_at);
    } else {
        _arrange(*_score, _score_at);
        _arrange(*_info, _info_at);
        _arrange(*_powers, _powers_at);
        // Hints that wrap onto more lines than their place holds rise so
        // that nothing falls off the window.
        {
            ZVUiContext ctx = _ctx();
            float h = _hints->measure(ctx, _hints_at.w).y;
            Place at = _hints_at;
            // Worked on a copy, so the hints go back to their own place once the text is short
            // again. In a window 720 high, hints 40 high with a place at 694 rise to 672; in a
            // very low window they stop at the top edge.
            at.y = std::max(std::min(at.y, _height - 8.0f - h), 0.0f);
            _hints->arrange(ctx, at.x, at.y, at.w, h);
        }
        // The description sits on its bottom edge, the name 2 above it.
        ZVUiContext ctx = _ctx();
        // The description must be measured first, as the name hangs on its top. With the bottom at
        // 400, a description 32 high starts at 368, and a name 20 high starts at 346.
        float hd = _super_desc->measure(ctx, _desc_at.w).y;
        _desc_at.y = _desc_bottom - hd;
        _super_desc->arrange(ctx, _desc_at.x, _desc_at.y, _desc_at.w, hd);
        float hn = _super_name->measure(ctx, _name_at.w).y;
        _name_at.y = _desc_at.y - 2.0f - hn;
        _super_name->arrange(ctx, _name_at.x, _name_at.y, _name_at.w, hn);
    }
    _arrange(*_countdown, _count_at);
    _arrange_banner();
}

void ZVHud::_arrange_banner() {
    ZVUiContext ctx = _ctx();
    // The size follows the window's width below 720: at 540 it is three quarters of BANNER_PX, and
    // below about 446 it stays at 0.62 of it.
    const float base = std::floor(BANNER_PX * std::clamp(_width / 720.0f, 0.62f, 1.0f));
    if (_broadcast) {
        _banner->px = base;
        _banner->wrap = false;
        _banner->arrange(ctx, 0.0f, _banner_top, _width, 60.0f);
        return;
    }
    // In the space the HUD leaves: the left column beside the table, or else
    // the table's width over the half the puck is not in.
    float x = 0.0f, w = _width, top = 0.0f, bottom = _height;
    // The free space runs from under the info to above the hints, so both must have been arranged
    // before.
    if (_side_mode) {
        x = HUD_PAD;
        w = std::max(_box.left - 2.0f * HUD_PAD, MIN_ELEMENT_WIDTH);
        top = _info->y + _info->height + 12.0f;
        bottom = _hints->y - 12.0f;
    } else {
        x = std::max(_box.left, 0.0f);
        w = std::max(std::min(_box.right, _width) - x, MIN_ELEMENT_WIDTH);
        const float mid = _box.centre_y();
        top = _banner_far ? std::max(_box.top, 0.0f) : mid;
        bottom = _banner_far ? mid : std::min(_box.bottom, _height);
    }
    // Wrapped to the space, and smaller when a line would still not fit.
    _banner->wrap = false;
    // Measured at full size without wrapping first, to learn how wide a single line would be; the
    // size left by an earlier text must not count.
    _banner->px = base;
    const float one_line = _banner->measure(ctx, 0.0f).x;
    // With a base of 40, a space of 300 and a line of 400, the size becomes 30 and the text fits
    // on one line. A line of 800 would need 15, but the factor stops at 0.62, giving 24, and the
    // text wraps instead. BANNER_MIN_PX is the last lower limit.
    if (one_line > w) _banner->px = std::max(std::floor(base * std::max(w / one_line, 0.62f)), BANNER_MIN_PX);
    _banner->wrap = true;
    const float h = _banner->measure(ctx, w).y;
    // Centred in the space; a text taller than the space starts at its top and runs over the
    // bottom.
    const float y = std::max(top + (bottom - top - h) * 0.5f, top);
    _banner->arrange(ctx, x, y, w, h);
}

// Does nothing before build. In broadcast it returns early, so the column mode and the slots of
// the normal widgets keep their last values until the normal layout runs again.
void ZVHud::layout(float width, float height, const ZVTableBox& box) {
    if (!_score) return;
    _width = width;
    _height = height;
    _box = box;

    _place(*_countdown, _count_at, 0.0f, 0.41f * height, width);
    // Must follow _place, since the fit reads the width that arranging has just given the
    // countdown. The final _arrange_all then places it with its new size.
    _fit_countdown();
    if (_broadcast) {
        _layout_broadcast();
        return;
    }

    const float left_room = box.left - 2.0f * HUD_PAD;
    const float right_room = width - box.right - 2.0f * HUD_PAD;
    // The narrower side decides: both columns must hold HUD_MIN_COLUMN between their paddings, or
    // the HUD goes into bands above and below the table.
    _side_mode = std::min(box.left, width - box.right) - 2.0f * HUD_PAD >= HUD_MIN_COLUMN;
    _banner_top = std::max(height * 0.5f - 300.0f, 8.0f);

    const float bw = _handheld ? 48.0f : 40.0f, bh = _handheld ? 44.0f : 34.0f;
    const float right_gap = _side_mode ? 22.0f : 10.0f, top_gap = _side_mode ? 22.0f : 8.0f;
    {
        ZVUiContext ctx = _ctx();
        _pause->min_width = bw;
        _pause->min_height = bh;
        _pause->arrange(ctx, width - right_gap - bw, top_gap, bw, bh);
    }

    float powers_x = 0.0f, powers_y = 0.0f;
    if (_side_mode) {
        _place(*_score, _score_at, HUD_PAD, 22.0f, left_room);
        _place(*_info, _info_at, HUD_PAD, 68.0f, left_room);
        powers_x = box.right + HUD_PAD;
        powers_y = 22.0f;
        // The pause button's width and a gap come off the column, so the power rows do not run
        // under the button in the corner.
        _powers_width = right_room - (bw + 8.0f);
        _powers_room = height - 260.0f;
        _single_line = false;
        _place(*_hints, _hints_at, HUD_PAD, height - 52.0f, left_room);
        // Replaces the place across the whole window with the table's width, so the countdown must
        // be fitted a second time.
        _place(*_countdown, _count_at, box.left, 0.41f * height, box.right - box.left);
        _fit_countdown();
    } else {
        const float full = width - 2.0f * HUD_PAD;
        const float half = (full - 22.0f) / 2.0f;
        _place(*_score, _score_at, HUD_PAD, 8.8f, half);
        _place(*_info, _info_at, HUD_PAD, 48.8f, half);
        powers_x = 2.0f * HUD_PAD + half;
        powers_y = 8.8f;
        _powers_width = half - (bw + 6.0f);
        _powers_room = height;
        _single_line = true;
        _place(*_hints, _hints_at, HUD_PAD, height - 26.0f, full);
    }
    _powers_width = std::max(_powers_width, MIN_ELEMENT_WIDTH);
    // Uses the numbers of powers seen by the last refresh; a later change in them is planned again
    // in _update_powers.
    ZVPowersLayout::Plan plan =
        ZVPowersLayout::plan(_powers_width, _powers_room, _plan_mine, _plan_foe, _single_line);
    // The plan's mode and caps are part of the signature, so a change in them makes _update_powers
    // rebuild the rows. Its request for a layout is dropped, because this layout places the new
    // rows just below.
    if (!(plan == _plan)) {
        _plan = plan;
        // Rebuilt now, so the reserve the camera fit reads measures the new rows.
        ZVHudUpdate ignored;
        _update_powers(_last_mine, _last_foe, ignored);
    }
    _place(*_powers, _powers_at, powers_x, powers_y, _powers_width);
    // Comes after the powers are placed, because the gauges' height in the right column depends on
    // where the powers end.
    _layout_supers(box);
    _arrange_all();
}

void ZVHud::_layout_supers(const ZVTableBox& box) {
    ZVUiContext ctx = _ctx();
    const float right = _width - box.right - 2.0f * HUD_PAD;
    float bar_x, bar_y, bar_w;
    if (right >= HUD_MIN_COLUMN) {
        bar_w = std::min(right, 220.0f);
        bar_x = box.right + HUD_PAD;
        // Half way down, or lower when the powers reach far. In a window 720 high with powers
        // ending at 300, the gauge sits at 472, the opponent's at 450, the wheels at 362 and the
        // description ends at 356, which leaves 56 for the description and the name.
        bar_y = std::max(_height * 0.5f, _powers->y + _powers->height + 172.0f);
    } else {
        bar_x = HUD_PAD;
        bar_y = _height - 60.0f;
        bar_w = _width - 2.0f * HUD_PAD;
    }
    _bar->arrange(ctx, bar_x, bar_y, bar_w, BAR_HEIGHT);
    // The fills start empty after a layout; _paint_supers gives them their widths from the tracks,
    // so a refresh must follow before the charge shows.
    _fill->arrange(ctx, bar_x, bar_y, 0.0f, BAR_HEIGHT);
    _foe_bar->arrange(ctx, bar_x, bar_y - 22.0f, bar_w, FOE_BAR_HEIGHT);
    _foe_fill->arrange(ctx, bar_x, bar_y - 22.0f, 0.0f, FOE_BAR_HEIGHT);
    // Each gauge's word just under its right end: the opponent's in the gap
    // between the gauges, the player's under the player's gauge.
    _foe_mark->arrange(ctx, bar_x, bar_y - 22.0f + FOE_BAR_HEIGHT - 1.0f, bar_w, 13.0f);
    _own_mark->arrange(ctx, bar_x, bar_y + BAR_HEIGHT + 1.0f, bar_w, 13.0f);

    const float foe_top = bar_y - 22.0f;
    const float ox = _side_mode ? box.right + HUD_PAD : HUD_PAD;
    const float oy = _side_mode ? foe_top - 88.0f : foe_top - 84.0f;
    // The big wheel stands at ox, the small ones at ox + 84 and ox + 138, with their lower edges
    // level with the big one's.
    _wheels[0]->arrange(ctx, ox, oy, WHEEL_BIG, WHEEL_BIG);
    for (int i = 1; i < 3; ++i)
        _wheels[static_cast<size_t>(i)]->arrange(ctx, ox + 84.0f + static_cast<float>(i - 1) * 54.0f,
                                                 oy + WHEEL_BIG - WHEEL_SMALL, WHEEL_SMALL, WHEEL_SMALL);

    const float text_w = _side_mode ? std::max(right - HUD_PAD, 200.0f) : _width - 2.0f * HUD_PAD;
    _desc_bottom = oy - 6.0f;
    // The heights given here are provisional: _arrange_all moves both texts up from _desc_bottom
    // once it has measured them.
    _desc_at = {ox, _desc_bottom, std::max(text_w, MIN_ELEMENT_WIDTH)};
    _name_at = {ox, _desc_bottom, std::max(text_w, MIN_ELEMENT_WIDTH)};
}

// Reads the widgets' current places, so it is meaningful after a layout; before build it answers
// an empty reserve. Hidden widgets take no room.
ZVHudReserve ZVHud::reserve(const ZVTableBox& box) const {
    ZVHudReserve r;
    if (!_score) return r;
    r.side = ZVCameraFit::side_reserve(box, _width, _height, true, _broadcast);
    float top_bottom = 0.0f;
    for (const ZVWidget* w : {static_cast<const ZVWidget*>(_score), static_cast<const ZVWidget*>(_info),
                              static_cast<const ZVWidget*>(_powers)})
        if (w->visible) top_bottom = std::max(top_bottom, w->y + w->height);
    // Stays empty when neither text is visible in the lower half, which is passed on as such
    // instead of as a height of 0. A super's name standing in the upper half does not push the
    // lower band up.
    std::optional<float> lower;
    for (const ZVWidget* w :
         {static_cast<const ZVWidget*>(_super_name), static_cast<const ZVWidget*>(_hints)}) {
        if (!w->visible || w->y < _height * 0.5f) continue;
        lower = lower ? std::min(*lower, w->y) : w->y;
    }
    ZVHudReserve bands = ZVCameraFit::bands(box, _width, _height, true, _broadcast, top_bottom, lower);
    r.top = bands.top;
    r.bottom = bands.bottom;
    return r;
}

// --- broadcast -----------------------------------------------------------------------------------

void ZVHud::_show_normal(bool on) {
    for (ZVWidget* w : std::initializer_list<ZVWidget*>{_score, _info, _powers, _hints, _bar, _fill, _foe_bar,
                                                        _foe_fill, _own_mark, _foe_mark})
        w->visible = on;
    for (ZVWidget* w : std::initializer_list<ZVWidget*>{_band, _big_score, _left_name, _right_name})
        w->visible = !on;
    if (on) {
        _room->visible = false;
    } else {
        // These are hidden here but not shown again on the way back: the next refresh decides on
        // them, as the pause button also depends on the frame.
        for (ZVWidget* w : std::initializer_list<ZVWidget*>{_wheels[0], _wheels[1], _wheels[2], _super_name,
                                                            _super_desc, _pause})
            w->visible = false;
    }
}

void ZVHud::_layout_broadcast() {
    ZVUiContext ctx = _ctx();
    const float third = _width / 3.0f;
    const float band_h = 0.6f * HUD_PAD + 150.0f;
    _band->arrange(ctx, 0.0f, 0.0f, _width, band_h);
    // The window is cut in thirds: at a width of 1200 the score spans 400 to 800. The right name
    // starts at 800 and is narrower by the padding, so its right-aligned text keeps off the edge.
    _big_at = {third, 13.2f, std::max(third, MIN_ELEMENT_WIDTH)};
    _left_at = {HUD_PAD, 35.2f, std::max(third - HUD_PAD, MIN_ELEMENT_WIDTH)};
    _right_at = {_width - third, 35.2f, std::max(third - HUD_PAD, MIN_ELEMENT_WIDTH)};
    _room_at = {third, _height - 46.0f, std::max(third, MIN_ELEMENT_WIDTH)};
    _banner_top = band_h + 12.0f;
    _arrange_all();
}

// True just when the mode really changed. The flag is set before layout runs, because layout
// chooses its branch by it, and the sizes are those of the last layout.
bool ZVHud::set_broadcast(bool on) {
    if (!_score || on == _broadcast) return false;
    _broadcast = on;
    _show_normal(!on);
    if (!on) _banner_top = std::max(_height * 0.5f - 300.0f, 8.0f);
    layout(_width, _height, _box);
    return true;
}

// --- refresh -------------------------------------------------------------------------------------

ZVHudUpdate ZVHud::refresh(const ZVHudFrame& frame) {
    ZVHudUpdate update;
    if (!_score || !frame.state) return update;
    _refresh_score(frame);
    _refresh_info(frame, update);
    _paint_supers(frame, update);
    // Hidden powers are still refreshed on the next line, so their rows are up to date when they
    // come back.
    _powers->visible = !_broadcast && !frame.training && !frame.tv;
    _refresh_powers(frame, update);
    _pause->visible = frame.pause_visible && !_broadcast;
    // In the bands' layout the banner keeps off the puck's half: the far half
    // while the puck is on the local player's side.
    const bool far = frame.state->puck_y * (frame.local_seat % 2 == 0 ? 1.0 : -1.0) < 0.0;
    // For an even seat a puck_y of -2 gives true, for an odd seat the same puck gives false;
    // exactly 0 gives false for both.
    if (far != _banner_far) _banner_far = far;
    // Needed on each refresh, since the texts may have changed height and the banner may have
    // changed halves.
    _arrange_all();
    return update;
}

void ZVHud::_refresh_score(const ZVHudFrame& frame) {
    const ZVState& s = *frame.state;
    bool lesson = frame.training && !frame.lesson_title.empty();
    if (lesson) {
        // The lesson's title takes the score's place. _shown_lesson then forces the numbers to be
        // written back when the lesson ends, even if the score has not moved since.
        if (_score->text != frame.lesson_title) _score->text.assign(frame.lesson_title);
    } else if (s.score0 != _shown_score0 || s.score1 != _shown_score1 || _shown_lesson) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%lld — %lld", static_cast<long long>(s.score0),
                      static_cast<long long>(s.score1));
        _score->text.assign(buf);
        std::snprintf(buf, sizeof buf, "%lld   %lld", static_cast<long long>(s.score0),
                      static_cast<long long>(s.score1));
        _big_score->text.assign(buf);
        _shown_score0 = s.score0;
        _shown_score1 = s.score1;
    }
    _shown_lesson = lesson;
    if (_broadcast) {
        // Looked up when the names are still empty or the text epoch has moved, not on each frame.
        if (_left_name->text.empty() || _names_epoch != _text_epoch) {
            _names_epoch = _text_epoch;
            _left_name->text = _text->t("ui.broadcast.blue");
            _right_name->text = _text->t("ui.broadcast.red");
        }
        _room->visible = false;
    }
}

void ZVHud::_refresh_info(const ZVHudFrame& frame, ZVHudUpdate& update) {
    const ZVState& s = *frame.state;
    _info_build.clear();
    _info_build.append(frame.mode_lines);
    if (frame.show_fps) {
        const double speed = std::sqrt(s.puck_vx * s.puck_vx + s.puck_vy * s.puck_vy);
        const double cap = s.speed_cap();
        const int64_t ramp = s.tuning ? s.tuning->rally_ramp_hits : 0;
        // The figures are rounded to what the lines can show: speeds of 12.31 and 12.34 both
        // become 123 and read 12.3. Hits beyond the ramp show as the ramp, so 14 on a ramp of 10
        // reads as 10. The text epoch is among the values so that new texts also remake the lines.
        std::array<int64_t, 6> values{std::llround(speed * 10.0),   std::llround(cap * 10.0),
                                      std::min(s.rally_hits, ramp), ramp,
                                      std::llround(frame.fps),      _text_epoch};
        // Only numbers that show differently make new lines.
        if (values != _fps_values) {
            _fps_values = values;
            _fps_lines = _text->t("ui.hud.speed", static_cast<double>(values[0]) / 10.0,
                                  static_cast<double>(values[1]) / 10.0);
            _fps_lines += '\n';
            _fps_lines += _text->t("ui.hud.rally", values[2], values[3]);
            _fps_lines += '\n';
            _fps_lines += _text->t("ui.hud.fps", values[4]);
        }
        if (!_info_build.empty()) _info_build += '\n';
        _info_build += _fps_lines;
        if (!frame.net_line.empty()) (_info_build += '\n') += frame.net_line;
    }
    if (frame.mouse_free) {
        if (_mousefree_epoch != _text_epoch) {
            _mousefree = _text->t("ui.hud.mousefree");
            _mousefree_epoch = _text_epoch;
        }
        if (!_info_build.empty()) _info_build += '\n';
        _info_build += _mousefree;
    }
    // Compared in the raw form, before conversion, so the conversion runs just on a change and its
    // result need not equal the source.
    if (_info_build != _info_raw) {
        _info_raw = _info_build;
        _info->text = ZVHudText::insecables(_info_raw);
    }
    // Counts the written lines, not those made by wrapping: an empty text has 0, one line break
    // gives 2. A new count asks the caller for a layout, as the room above the table may change.
    int lines =
        _info_raw.empty() ? 0 : 1 + static_cast<int>(std::count(_info_raw.begin(), _info_raw.end(), '\n'));
    if (lines != _info_lines) {
        _info_lines = lines;
        update.relayout = true;
    }
}

void ZVHud::_paint_supers(const ZVHudFrame& frame, ZVHudUpdate& update) {
    const ZVState& s = *frame.state;
    // Climbs from 0 to just under 1 and starts again. The second remainder keeps it positive for a
    // negative clock: with a period of 1000, -200 becomes 800 and gives 0.8.
    const float blink = static_cast<float>(((frame.clock_ms % BLINK_MS) + BLINK_MS) % BLINK_MS) / BLINK_MS;
    const int64_t own_team = ZVState::team_of(frame.local_seat);
    const double own = team_charge(s, own_team), other = team_charge(s, 1 - own_team);

    const bool own_full = own >= 1.0, other_full = other >= 1.0;
    // The charge is clamped so that the fill never leaves its track: 1.3 on a track of 200 fills
    // 200, and 0.25 fills 50.
    _fill->width = _bar->width * static_cast<float>(std::clamp(own, 0.0, 1.0));
    _fill->set_color(own_full ? scaled(rgb(CHARGED), 0.7f + 0.3f * blink) : rgb(OWN_GAUGE));
    _foe_fill->width = _foe_bar->width * static_cast<float>(std::clamp(other, 0.0, 1.0));
    _foe_fill->set_color(other_full ? scaled(rgb(FOE_GAUGE), 0.6f + 0.4f * blink) : rgb(FOE_GAUGE));

    const bool fired = s.super_phase == Super::FIRED, arming = s.super_phase == Super::ARMING;
    // Reports a fired super once: _named_kind blocks repeats on later frames and is cleared when
    // the phase is neither fired nor arming, so the same kind can be named again afterwards.
    if (fired && s.super_kind != _named_kind) {
        _named_kind = s.super_kind;
        update.super_to_name = s.super_kind;
    } else if (!fired && !arming) {
        _named_kind = -1;
    }

    const int64_t count = _content ? ZVSuper::count(*_content) : 0;
    const int charged = (own_full ? 1 : 0) + (other_full ? 1 : 0);
    // Advances by one per refresh while a gauge is full, so the small wheels turn at the pace of
    // the refreshes.
    if (charged >= 1) ++_rolls[1];
    for (int i = 1; i < 3; ++i) {
        Wheel& w = *_wheels[static_cast<size_t>(i)];
        // One full gauge spins the first small wheel, two spin both, and both then show the same
        // kind: a roll of 17 with 5 supers gives kind 2. A wheel at rest shows the queued super,
        // with a negative kind read as 0.
        if (charged >= i && count > 0) {
            w.kind = _rolls[1] % count;
            w.tint = rgb(0x9aaebc);
        } else {
            w.kind = std::max<int64_t>(i == 1 ? s.super_after : s.super_third, 0);
            w.tint = rgb(QUEUED_ICON);
        }
        w.shapes = &_super_shapes(w.kind, false);
    }

    const int64_t shown = fired || arming ? s.super_kind : std::max<int64_t>(s.super_next, 0);
    // Must come before the block below, which stores the new epoch; after it the gauges' words
    // would miss the change of texts.
    if (_super_epoch != _text_epoch) {
        _own_mark->text = _text->t("ui.hud.gauge.mine");
        _foe_mark->text = _text->t("ui.hud.gauge.foe");
    }
    if (shown != _shown_super || _super_epoch != _text_epoch) {
        _shown_super = shown;
        _super_epoch = _text_epoch;
        // A kind beyond the content's list leaves both texts empty instead of reading past its
        // end.
        if (shown < count) {
            _super_name->text = ZVSuper::title_of(*_content, *_text, static_cast<int>(shown));
            _super_desc->text = _text->t(ZVSuper::desc_key(*_content, static_cast<int>(shown)));
        } else {
            _super_name->text.clear();
            _super_desc->text.clear();
        }
    }

    Wheel& icon = *_wheels[0];
    // While arming, the big wheel rolls by 1 per refresh with more than 14 on the timer and by 2
    // from 14 down to 8. From 7 on it rests on the real kind.
    if (arming && s.super_timer > 7 && count > 0) {
        _rolls[0] += s.super_timer > 14 ? 1 : 2;
        icon.kind = _rolls[0] % count;
        icon.tint = rgb(0xe8eef3);
    } else if (arming || fired) {
        icon.kind = s.super_kind;
        icon.tint = rgb(CHARGED);
    } else {
        icon.kind = std::max<int64_t>(s.super_next, 0);
        icon.tint = charged > 0 ? rgb(CHARGED) : rgb(DIM_ICON);
    }
    icon.shapes = &_super_shapes(icon.kind, true);

    const bool shown_now = !_broadcast;
    for (Wheel* w : _wheels) w->visible = shown_now;
    _super_name->visible = _super_desc->visible = shown_now;
}

void ZVHud::_refresh_powers(const ZVHudFrame& frame, ZVHudUpdate& update) {
    // Kept so that a layout between two refreshes can rebuild the rows. The caller's lists must
    // therefore stay alive until the next refresh replaces the pointers.
    _last_mine = frame.mine;
    _last_foe = frame.foe;
    _update_powers(frame.mine, frame.foe, update);
}

void ZVHud::_update_powers(const std::vector<ZVPower>* mine_list, const std::vector<ZVPower>* foe_list,
                           ZVHudUpdate& update) {
    // Stands in for a null list; static, so the references taken from it stay valid.
    static const std::vector<ZVPower> NONE;
    const std::vector<ZVPower>& mine = mine_list ? *mine_list : NONE;
    const std::vector<ZVPower>& foe = foe_list ? *foe_list : NONE;
    const int64_t nm = static_cast<int64_t>(mine.size()), nf = static_cast<int64_t>(foe.size());
    // Plans again when a list has grown or shrunk; changes in the room available are handled by
    // layout.
    if (nm != _plan_mine || nf != _plan_foe) {
        _plan_mine = nm;
        _plan_foe = nf;
        ZVPowersLayout::Plan plan = ZVPowersLayout::plan(_powers_width, _powers_room, nm, nf, _single_line);
        if (!(plan == _plan)) _plan = plan;
    }
    // Describes what the rows show. Two own powers a and b at levels 2 and 1, no opponent's
    // powers, mode 0 and caps of 6 give "a:2,b:1||0|6|6". The string is a member so that its
    // memory is reused from frame to frame.
    std::string& sig = _signature_build;
    sig.clear();
    for (const auto* list : {&mine, &foe}) {
        for (size_t i = 0; i < list->size(); ++i) {
            if (i) sig += ',';
            sig += (*list)[i].id;
            sig += ':';
            append_int(sig, ZVPowerLevels::level((*list)[i]));
        }
        sig += '|';
    }
    append_int(sig, static_cast<int64_t>(_plan.mode));
    sig += '|';
    append_int(sig, _plan.cap_mine);
    sig += '|';
    append_int(sig, _plan.cap_foe);
    // The usual way out: the same powers, levels and plan leave the widgets as they are.
    if (sig == _signature) return;
    _signature = sig;
    _rebuild_powers(mine, foe);
    update.relayout = true;
}

void ZVHud::_add_power_list(ZVWidget& row, const std::vector<ZVPower>& list, int64_t cap, bool badges) {
    size_t first = 0;
    // The "+N" cell counts towards the cap. Nine powers with a cap of 6 give "+4" and then the
    // last five. With a cap of 0 or 1, nothing but the "+9" cell remains.
    if (static_cast<int64_t>(list.size()) > cap) {
        int64_t kept = std::max<int64_t>(cap - 1, 0);
        int64_t hidden = static_cast<int64_t>(list.size()) - kept;
        char buf[24];
        std::snprintf(buf, sizeof buf, "+%lld", static_cast<long long>(hidden));
        ZVLabel& more = row.add<ZVLabel>(buf, 14.0f, rgb(0x8fa6b4));
        more.text_align = ZVTextAlign::CENTER;
        more.min_width = POWER_CHIP;
        more.min_height = POWER_CHIP;
        first = list.size() - static_cast<size_t>(kept);
    }
    for (size_t i = first; i < list.size(); ++i) {
        const ZVPower& p = list[i];
        ZVRgba tint = rgb(ZVPower::family_color(p.family));
        if (badges)
            row.add<Badge>(p.icon, tint, ZVPowerLevels::title(*_text, p));
        else
            row.add<Chip>(p.icon, tint, POWER_CHIP, POWER_CHIP, 22.0f);
    }
}

void ZVHud::_rebuild_powers(const std::vector<ZVPower>& mine, const std::vector<ZVPower>& foe) {
    // Destroys the old rows, so no pointer to a chip, badge or header may be kept across a
    // rebuild.
    _powers->clear_children();
    if (_plan.mode == ZVPowersLayout::Mode::LINE) {
        Row& row = _powers->add<Row>();
        row.gap_x = 6.0f;
        row.gap_y = 0.0f;
        _add_power_list(row, mine, _plan.cap_mine, false);
        // The divider also stands when just one side has powers, so its place tells whose they
        // are; with none on either side the row stays empty.
        if (!mine.empty() || !foe.empty()) {
            ZVPanel& divider = row.add<ZVPanel>();
            divider.set_color(rgb(0x3a4a58));
            divider.min_width = 2.0f;
            divider.min_height = 19.6f;
        }
        _add_power_list(row, foe, _plan.cap_foe, false);
        return;
    }
    const bool badges = _plan.mode == ZVPowersLayout::Mode::NORMAL;
    ZVStack& blocks = _powers->add<ZVStack>();
    blocks.vertical = true;
    blocks.spacing = 10.0f;
    for (int team = 0; team < 2; ++team) {
        const auto& list = team == 0 ? mine : foe;
        ZVStack& block = blocks.add<ZVStack>();
        block.vertical = true;
        ZVLabel& header =
            block.add<ZVLabel>(_text->t(team == 0 ? "ui.hud.powers" : "ui.hud.foe"), 13.0f, rgb(0x5f7686));
        header.wrap = true;
        // The header stays and a short text fills the block, so an empty side is still
        // recognisable.
        if (list.empty()) {
            ZVLabel& none = block.add<ZVLabel>(_text->t("ui.hud.none"), 15.0f, rgb(NONE_TEXT));
            none.wrap = true;
            continue;
        }
        Row& row = block.add<Row>();
        row.gap_x = badges ? 10.0f : 6.0f;
        row.gap_y = badges ? 8.0f : 6.0f;
        _add_power_list(row, list, team == 0 ? _plan.cap_mine : _plan.cap_foe, badges);
    }
}

// --- countdown and banner ------------------------------------------------------------------------

void ZVHud::_fit_countdown() {
    if (!_countdown) return;
    // Starts at 14% of the window's height, between 30 and 120: a height of 720 gives 100. Steps
    // of 4 then bring it within 90% of the width. The last step may end a little under 30, as 32
    // goes to 28. Without a shaper the first size stands.
    float size = std::floor(std::clamp(0.14f * _height, 30.0f, 120.0f));
    const float room = 0.9f * std::max(_countdown->width, 120.0f);
    if (_shaper && !_countdown->text.empty()) {
        while (size > 30.0f && _shaper->layout(_countdown->text, size).width > room) size -= 4.0f;
    }
    _countdown->px = size;
}

void ZVHud::set_countdown(std::string_view text, float opacity, bool visible) {
    if (!_countdown) return;
    // Just a new text costs a fit and a new arrangement, so the opacity can change on each frame
    // cheaply.
    if (_countdown->text != text) {
        _countdown->text.assign(text);
        _fit_countdown();
        _arrange(*_countdown, _count_at);
    }
    _countdown->opacity = std::clamp(opacity, 0.0f, 1.0f);
    _countdown->visible = visible;
}

void ZVHud::set_banner(std::string_view text, float opacity) {
    if (!_banner) return;
    // The size and the wrapping depend on the text, so a new one is arranged at once, within the
    // space of the last layout. An empty text hides the banner whatever the opacity.
    if (_banner->text != text) {
        _banner->text.assign(text);
        _arrange_banner();
    }
    _banner->opacity = std::clamp(opacity, 0.0f, 1.0f);
    _banner->visible = !text.empty();
}

void ZVHud::set_hint(std::string_view text) {
    if (!_hints) return;
    // Compared after conversion, because the label holds the converted form. The new text gets its
    // place at the next refresh or layout.
    std::string shown = ZVHudText::insecables(text);
    if (shown != _hints->text) _hints->text = std::move(shown);
}

// --- drawing and events --------------------------------------------------------------------------

void ZVHud::draw(ZVDraw2D& draw) {
    if (!_score) return;
    ZVUiContext ctx{&draw, _shaper};
    _root.draw(ctx, 1.0f);
}

// Before build no event is taken, so the caller can pass it on elsewhere.
bool ZVHud::handle(const ZVInputEvent& event) { return _score && _root.handle(event); }
