#pragma once
// A full-screen grid of cells, each a preview and a label, some of them
// locked, for choosing a table skin, an impact or trail style, a font or a
// language. It reports what the player does as events the owner drains each
// frame: a pick hides it, a refused pick (a locked item) keeps it open.
//
// Contents
//   ZVGridItem                       one cell
//   ZVGridEventKind, ZVGridEvent     what the player did
//   ZVGridPicker                     the widget, with its column arithmetic as a static
//
// Previews are built when their cell first comes into view, at most
// PREVIEWS_PER_FRAME a frame, and a cell's label shows with its preview, so
// that opening a picker of heavy previews or of names in many scripts never
// stalls a frame; animated previews advance (and change picture) at most every
// REDRAW_EVERY. Opening copies the items; navigating, laying out, drawing and
// routing events allocate nothing once every visible preview is built.
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "view/zv_menu.hpp"
#include "view/zv_pad_nav.hpp"
#include "view/zv_preview_view.hpp"
#include "view/zv_text_fit.hpp"
#include "view/zv_ui_widget.hpp"

struct ZVGridItem {
    std::string id;
    std::string label;
    ZVPreviewBuilder preview; // none: the cell shows its label only
    bool locked = false;
    std::string hint; // under the label of a locked item (where it is earned)
};

enum class ZVGridEventKind : int {
    PICKED = 0,  // id: an unlocked item was picked (the picker hid itself)
    REFUSED = 1, // id: a locked item was picked (it is now selected)
    CLOSED = 2,  // the player asked to go back (the picker hid itself)
};

// Carries a copy of the item's id, so it outlives the picker's items.
struct ZVGridEvent {
    static constexpr size_t ID_SIZE = 48;

    ZVGridEventKind kind = ZVGridEventKind::CLOSED;
    char id_text[ID_SIZE] = {}; // NUL-terminated; longer ids are cut

    std::string_view id() const { return id_text; }
};

class ZVGridPicker : public ZVWidget {
public:
    static constexpr float GAP = 8.0f;
    static constexpr float MAX_WIDTH = 1040.0f;
    static constexpr float SIDE = 18.0f;
    static constexpr float DRAG_THRESHOLD = ZVMenuLayout::DRAG_THRESHOLD;
    static constexpr ZVVec2 DEFAULT_CELL{158.0f, 128.0f};
    static constexpr ZVVec2 STYLE_CELL{158.0f, 138.0f}; // the style and font pickers
    static constexpr double REDRAW_EVERY = ZVStylePreview::REDRAW_EVERY;
    static constexpr int PREVIEWS_PER_FRAME = 3;
    static constexpr int EVENT_CAPACITY = 16;

    float ui_scale = 1.0f;

    // --- showing ---------------------------------------------------------------
    // Opens on the item whose id is current_id (else the first), outlined as
    // current and selected. The back button shows when back_label is given.
    void open_items(std::string_view title, std::span<const ZVGridItem> items, std::string_view current_id,
                    ZVVec2 cell = DEFAULT_CELL, std::string_view back_label = {},
                    std::string_view footer = {});
    // Replaces the hint under the grid (the player took up another device).
    void set_footer(std::string_view footer);
    // Hides the picker without an event.
    void close();
    bool is_open() const { return _open; }
    std::span<const ZVGridItem> items() const { return _items; }
    int selected_index() const { return _selected; }
    int current_index() const { return _current; }
    std::string_view selected_id() const;
    int columns() const { return _columns; }
    bool back_visible() const { return !_back_text.empty(); }

    // Takes the oldest event not yet taken; false when none is left.
    bool poll(ZVGridEvent& out);
    // Advances the game pad's repeat and the animated previews.
    void update(double dt);

    // max(2, floor((min(view width - 36, 1040) + 8) / (cell width + 8))).
    static int columns_for(float view_width, float cell_width);

    // --- geometry after the last arrange(), in window pixels --------------------
    ZVMenuBox cell_rect(int index) const;
    ZVMenuBox grid_rect() const { return _grid_box; }
    ZVMenuBox back_rect() const { return _back_box; }
    float scroll() const { return _scroll; }
    // The cell under a point inside the grid, or -1.
    int cell_at(float px, float py) const;
    // Whether a cell's preview has been built yet.
    bool preview_built(int index) const;
    // A cell's label as drawn once the cell has shown; null before.
    const ZVFittedText* label_fit(int index) const;

    ZVVec2 measure(ZVUiContext& ctx, float max_width) override;
    void arrange(ZVUiContext& ctx, float at_x, float at_y, float w, float h) override;

protected:
    void paint(ZVUiContext& ctx) override;
    bool on_event(const ZVInputEvent& event) override;

private:
    bool on_key(const ZVInputEvent& e);
    bool on_mouse(const ZVInputEvent& e);
    bool on_touch(const ZVInputEvent& e);
    bool on_pad(const ZVInputEvent& e);
    void push(ZVGridEventKind kind, int index = -1);
    void select(int index, bool scroll_to);
    void move(int step); // only when the target exists
    void page(int direction);
    void pick(int index);
    void back();
    void pad_move(ZVPadNav::Dir dir);
    void set_scroll(float s);
    int visible_rows() const;
    void paint_cell(ZVUiContext& ctx, int index, const ZVMenuBox& b, int& budget);
    // Fits the title, the footer and a cell's label and hint to their room
    // (once per opening and size).
    void fit_page(ZVTextShaper& t);
    void fit_cell(ZVTextShaper& t, size_t index, float room, float room_height);
    void reset_input();

    bool _open = false;
    std::string _title, _footer, _back_text;
    std::vector<ZVGridItem> _items;
    std::vector<std::unique_ptr<ZVPreviewView>> _previews;
    std::vector<uint8_t> _built; // 1 once the cell's builder ran
    // Texts as drawn, fitted to their room: per cell once it shows (fit_k is
    // the size they were fitted at, -1 before), and the page's own.
    std::vector<ZVFittedText> _label_fits, _hint_fits;
    std::vector<float> _fit_k;
    ZVFittedText _title_fit, _footer_fit;
    float _page_fit_width = -1.0f;
    ZVVec2 _asked = DEFAULT_CELL; // the cell size asked for
    ZVVec2 _cell = DEFAULT_CELL;  // as laid out: narrower where two columns would not fit
    int _selected = -1;
    int _current = -1;
    double _since_redraw = 0.0;

    std::array<ZVGridEvent, EVENT_CAPACITY> _events{};
    int _event_head = 0;
    int _event_count = 0;

    int _columns = 2;
    float _scale = 1.0f; // k = clamp(view width / 720, 0.66, 1)
    float _grid_x = 0.0f;
    ZVMenuBox _grid_box{};
    ZVMenuBox _back_box{};
    float _scroll = 0.0f;
    bool _scroll_pending = false;

    bool _mouse_down = false;
    int _finger = -1;
    int _touch_cell = -1;
    bool _touch_back = false;
    bool _touch_drag = false;
    float _touch_x0 = 0.0f, _touch_y0 = 0.0f, _touch_last_y = 0.0f;
    std::array<bool, 6> _keys_armed{}; // per key group: pressed since opening, not yet released
    ZVPadNav _pad;
};
