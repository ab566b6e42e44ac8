#pragma once
// The menu page: a title, a subtitle, a scrolling column of rows (actions,
// values with an optional slider bar, headers), a footer hint and an optional
// back button. It selects and navigates by keyboard, pointer, touch and game
// pad, and reports what the player does as events the owner drains each frame;
// the owner decides what each row means and shows the page again after a change.
//
// Contents
//   ZVMenuRowKind, ZVMenuRow   one row of a page
//   ZVMenuEventKind, ZVMenuEvent  what the player did
//   ZVMenu                     the widget
//
// Showing a page copies its rows; navigating, drawing and routing events do
// not allocate. A ratio on an action row is a bar that only shows a fraction.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "view/zv_text_fit.hpp"
#include "view/zv_ui_widget.hpp"
#include "view_core/zv_menu_layout.hpp"

enum class ZVMenuRowKind : int { ACTION = 0, VALUE = 1, HEADER = 2 };

struct ZVMenuRow {
    std::string id;
    std::string label;
    ZVMenuRowKind kind = ZVMenuRowKind::ACTION;
    std::string value;   // shown right-aligned
    float ratio = -1.0f; // >= 0: a slider bar filled to this fraction (clamped to 0..1)
    bool dim = false;    // faded and not selectable
    bool badge = false;  // a red dot after the label
    // Takes typed characters while selected: only the arrow keys navigate, and
    // letters (W, A, S, D included) go on to the owner.
    bool typing = false;

    bool selectable() const { return kind != ZVMenuRowKind::HEADER && !dim; }
    bool slider() const { return kind == ZVMenuRowKind::VALUE && ratio >= 0.0f; }
};

enum class ZVMenuEventKind : int {
    ACTIVATED = 0, // id: an action row was pressed
    CHANGED = 1,   // id, step -1 or +1: a value row was stepped
    SLID = 2,      // id, ratio 0..1: a slider row was set
    MOVED = 3,     // the selection moved
    CLOSED = 4,    // the player asked to go back
};

// Carries a copy of the row's id, so it outlives the page that emitted it.
struct ZVMenuEvent {
    static constexpr size_t ID_SIZE = 48;

    ZVMenuEventKind kind = ZVMenuEventKind::MOVED;
    int step = 0;
    float ratio = 0.0f;
    char id_text[ID_SIZE] = {}; // NUL-terminated; longer ids are cut

    std::string_view id() const { return id_text; }
};

class ZVMenu : public ZVWidget {
public:
    static constexpr float ROW_HEIGHT = ZVMenuLayout::ROW_HEIGHT;
    static constexpr float WIDTH = ZVMenuLayout::WIDTH;
    static constexpr float SIDE = ZVMenuLayout::SIDE;
    static constexpr int EVENT_CAPACITY = 32;
    // Colours of the page (0xRRGGBB).
    static constexpr uint32_t INK = 0xe8eef3;      // labels, title
    static constexpr uint32_t FAINT = 0x8fa3b1;    // values, subtitle, footer
    static constexpr uint32_t ACCENT = 0x2fa8c4;   // headers, slider fill, selection mark
    static constexpr uint32_t SELECTED = 0x1f3a4a; // the selected row
    static constexpr uint32_t TRACK = 0x24394a;    // a slider's empty part
    static constexpr uint32_t BACK = 0x1b2a36;     // the back button
    // Game-pad repeat: a held direction acts again after the delay, then at the interval.
    static constexpr double PAD_REPEAT_DELAY = 0.40;
    static constexpr double PAD_REPEAT_INTERVAL = 0.12;
    static constexpr double STICK_ON = 0.5;  // a stick past this holds a direction
    static constexpr double STICK_OFF = 0.3; // and releases it under this

    float ui_scale = 1.0f;
    // Off while a picker above the menu owns the keyboard. Either way the keys
    // held until then are forgotten: a key still down when the picker closes
    // (its repeats) chooses nothing on the page until it is pressed again.
    void set_keyboard_enabled(bool on);
    bool keyboard_enabled() const { return _keyboard_enabled; }
    // How much the page darkens what is behind it, and the widest it grows
    // (a small panel over the table uses less of both).
    float backdrop = 0.72f;
    float max_page_width = WIDTH;
    // A short message drawn in front of the page (the controller's flash) at
    // that opacity; empty: none.
    void set_toast(std::string_view text, float alpha);
    // The window is about to move or change shape under the pointer: the next
    // motion the platform reports only says where the pointer now is.
    void forget_pointer() { _pointer_known = false; }

    // Shows (or redraws) a page. The selection stays on the row with the same
    // id when it is still selectable, else goes to the first selectable row.
    void show_page(std::string_view title, std::string_view subtitle, std::span<const ZVMenuRow> rows,
                   std::string_view footer, std::string_view back_label = {});
    // The next page shown starts on the row of that id when it is selectable,
    // else on its first selectable row (another page, not a redraw).
    void reset_selection(std::string_view id = {});
    // A closed page draws nothing and takes no event, but keeps following the
    // pad's stick, so a stick already pushed when a page opens acts only once
    // it has come back to rest.
    void close();
    bool is_open() const { return _open; }
    // The selected row's id, empty when none.
    std::string_view selected_id() const;
    int selected_index() const { return _selected; }
    std::span<const ZVMenuRow> rows() const { return _rows; }
    bool back_visible() const { return !_back_text.empty(); }
    const std::string& footer() const { return _footer; }
    const ZVMenuMetrics& metrics() const { return _metrics; }
    float scroll() const { return _scroll; }

    // Takes the oldest event not yet taken; false when none is left.
    bool poll(ZVMenuEvent& out);
    // Advances the game pad's repeat timers.
    void update(double dt);

    // Geometry after the last arrange(), in window pixels.
    ZVMenuBox row_rect(int index) const;
    ZVMenuBox back_rect() const { return _back_box; }
    ZVMenuBox list_rect() const { return _list_box; }
    // The row under a point inside the list, or -1.
    int row_at(float px, float py) const;
    // How a row's label and value are drawn once fitted to the row (after a
    // draw, or an arrange() given a shaper); null for a row that is not there.
    const ZVFittedText* label_fit(int index) const;
    const ZVFittedText* value_fit(int index) const;
    // The room a row's label and value share: the row less its margins.
    float row_text_room() const { return _metrics.page_width - 2.0f * _metrics.side; }
    float row_text_px() const;

    ZVVec2 measure(ZVUiContext& ctx, float max_width) override;
    void arrange(ZVUiContext& ctx, float at_x, float at_y, float w, float h) override;

protected:
    void paint(ZVUiContext& ctx) override;
    bool on_event(const ZVInputEvent& event) override;

private:
    enum class PadDir : int { NONE = 0, UP = 1, DOWN = 2, LEFT = 3, RIGHT = 4 };
    enum class TouchMode : int { NONE = 0, TAP = 1, SLIDE = 2, SCROLL = 3 };

    bool on_key(const ZVInputEvent& e);
    bool on_mouse(const ZVInputEvent& e);
    bool on_touch(const ZVInputEvent& e);
    bool on_pad(const ZVInputEvent& e);
    void push(ZVMenuEventKind kind, int row, int step = 0, float ratio = 0.0f);
    void select(int index, bool scroll_to);
    void move_selection(int step);
    void step_value(int step);
    void confirm();
    void press_row(float px, float py);
    void on_stick();
    void pad_act(PadDir dir);
    void pad_hold(PadDir dir, bool held);
    void set_scroll(float s);
    void reset_input();
    // Fits every text of the page to its room; nothing when nothing changed.
    void fit_texts(ZVTextShaper& t);

    struct RowFit {
        ZVFittedText label, value;
    };

    bool _open = false;
    bool _keyboard_enabled = true;
    std::vector<ZVMenuRow> _rows;
    std::vector<uint8_t> _selectable; // 1 per selectable row
    std::string _title, _subtitle, _footer, _back_text;
    std::string _toast;
    std::string _preferred;
    bool _keep_selection = true;
    float _toast_opacity = 0.0f;
    int _selected = -1;

    std::array<ZVMenuEvent, EVENT_CAPACITY> _events{};
    int _event_head = 0;
    int _event_count = 0;

    // The page's texts as drawn, fitted for _fit_width and _fit_shaper.
    std::vector<RowFit> _fits;
    ZVFittedText _title_fit, _subtitle_fit, _footer_fit, _back_fit, _toast_fit;
    bool _fits_stale = true;
    bool _toast_stale = true;
    float _fit_width = -1.0f;
    ZVTextShaper* _fit_shaper = nullptr;

    ZVMenuMetrics _metrics;
    ZVMenuBox _list_box{};
    ZVMenuBox _back_box{};
    float _page_x = 0.0f;
    float _column_top = 0.0f; // the first row's top before scrolling
    float _scroll = 0.0f;
    bool _scroll_pending = false; // bring the selection into view at the next arrange()

    // Presses seen while open: a press that began before the page opened, or
    // on another page, chooses nothing.
    bool _mouse_down = false;
    bool _pointer_known = true; // false: the next motion only tells where the pointer rests
    int _mouse_row = -1;        // the row the held button pressed
    int _finger = -1;
    TouchMode _touch_mode = TouchMode::NONE;
    int _touch_row = -1;
    bool _touch_back = false;
    float _touch_x0 = 0.0f, _touch_y0 = 0.0f, _touch_last_y = 0.0f;
    std::array<bool, 6> _keys_armed{}; // per key group: pressed since opening, not yet released

    PadDir _pad_dir = PadDir::NONE;
    double _pad_timer = 0.0;
    bool _stick_needs_rest = false; // a stick already pushed when the page opened
    PadDir _stick_dir = PadDir::NONE;
    double _stick_x = 0.0, _stick_y = 0.0; // followed even while closed
};
