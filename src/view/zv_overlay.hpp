#pragma once
// The choice overlay over the table: a title, a subtitle, options shown as
// rows or as cards flowing in centred rows, a footer hint and, on touch
// screens, an exit button. It reports what the player does as events the
// owner drains each frame and changes nothing itself; it stays open until the
// owner closes it.
//
// Contents
//   ZVOverlayOption                  one option of a panel or a card row
//   ZVOverlayEventKind, ZVOverlayEvent  what the player did
//   ZVOverlayMetrics                 text sizes and column width for a view width
//   ZVOverlay                        the widget, with its layout arithmetic as statics
//
// Showing options copies them and builds their glyphs and previews; choosing,
// laying out, drawing and routing events do not allocate.
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "view/zv_glyph.hpp"
#include "view/zv_menu.hpp"
#include "view/zv_pad_nav.hpp"
#include "view/zv_preview_view.hpp"
#include "view/zv_text_fit.hpp"
#include "view/zv_ui_widget.hpp"

struct ZVOverlayOption {
    std::string title;  // prefixed by its number ("%d.  %s", from 1) unless the overlay is plain
    std::string detail; // a smaller wrapped line below the title
    std::string icon;   // a glyph id; empty: no glyph
    ZVRgba color = ZVRgba::hex(0x3ecbe3); // the glyph's and the family line's colour
    std::string family;                   // cards only: a line in the option's colour
    std::string price;                    // cards only: a gold line under the title
    bool dim = false;         // faded, deaf to pointer, touch and pad (number keys still choose it)
    ZVPreviewBuilder preview; // cards only: drawn on top of the card
    float preview_scale = 1.0f;
};

enum class ZVOverlayEventKind : int {
    CHOSEN = 0,    // index: an option was chosen
    DISMISSED = 1, // the player asked to leave
};

struct ZVOverlayEvent {
    ZVOverlayEventKind kind = ZVOverlayEventKind::CHOSEN;
    int index = -1;
};

struct ZVOverlayMetrics {
    float scale = 1.0f;     // k = clamp(view width / 720, 0.66, 1)
    float column = 0.0f;    // column_width()
    float title_px = 40.0f; // 40 k
    float subtitle_px = 18.0f;
    float footer_px = 15.0f;
};

class ZVOverlay : public ZVWidget {
public:
    static constexpr float WIDTH = 720.0f;
    static constexpr float SIDE = 18.0f;
    static constexpr float CARD_MIN = 246.0f;
    static constexpr float CARD_GAP = 14.0f;
    static constexpr int ROW_MAX = 4; // cards in the widest row
    static constexpr float ROW_MAX_WIDTH = CARD_MIN * ROW_MAX + CARD_GAP * (ROW_MAX - 1); // 1026
    static constexpr float SCROLLBAR = 8.0f;
    static constexpr float ROW_ICON = 40.0f;
    static constexpr float CARD_ICON = 64.0f;
    static constexpr int NUMBER_KEYS = 5; // keys 1 to 5
    static constexpr int EVENT_CAPACITY = 16;

    float ui_scale = 1.0f;
    // The device has a touch screen (the exit button shows only then).
    bool touch_screen = false;

    // --- showing ---------------------------------------------------------------
    void show_panel(std::string_view title, std::string_view subtitle,
                    std::span<const ZVOverlayOption> options, std::string_view footer,
                    std::string_view exit_label = {}, bool plain = false);
    void show_cards(std::string_view title, std::string_view subtitle,
                    std::span<const ZVOverlayOption> options, std::string_view footer,
                    std::string_view exit_label = {}, bool plain = false);
    // When open and showing that title, replaces the subtitle only and gives true.
    bool update_subtitle(std::string_view expected_title, std::string_view text);
    void close();
    bool is_open() const { return _open; }
    bool is_plain() const { return _plain; }
    bool is_cards() const { return _cards; }
    int option_count() const { return static_cast<int>(_options.size()); }
    const std::string& title() const { return _title; }
    const std::string& subtitle() const { return _subtitle; }
    // The option the pad or the pointer points at, -1 when none.
    int focused() const { return _focus; }
    bool exit_visible() const { return _open && touch_screen && !_exit_text.empty(); }

    // Takes the oldest event not yet taken; false when none is left.
    bool poll(ZVOverlayEvent& out);
    // Advances the game pad's repeat and the previews' clocks.
    void update(double dt);

    // --- layout arithmetic -----------------------------------------------------
    // 1 + clamp(height / width - 1.15, 0, 0.65) x 0.28; 1 when width <= 0.
    static double tall_gain(double width, double height);
    static float column_width(float view_width, int count, bool cards, float scrollbar_width);
    static ZVOverlayMetrics metrics(float view_width, int count, bool cards, float scrollbar_width);
    // Cards per row for a column: as many CARD_MIN cards as fit, 1 to ROW_MAX.
    static int cards_per_row(float column, float scrollbar_width);
    // The option a key chooses (keys 1 to 5, main row; presses only, no
    // repeats), limited to count; -1 otherwise.
    static int index_for(const ZVInputEvent& key, int count);
    // Space, Enter or keypad Enter going down (no repeats).
    static bool is_dismiss(const ZVInputEvent& key);

    // --- geometry after the last arrange(), in window pixels --------------------
    ZVMenuBox option_rect(int index) const;
    ZVMenuBox exit_rect() const { return _exit_box; }
    ZVMenuBox scroll_rect() const { return _scroll_box; }
    const ZVOverlayMetrics& layout_metrics() const { return _metrics; }
    float scroll() const { return _scroll; }
    // The option under a point inside the scroll area, or -1.
    int option_at(float px, float py) const;
    // An option's title and detail as drawn (fitted at the last arrange() given
    // a shaper); null for an option that is not there.
    const ZVFittedText* title_fit(int index) const;
    const ZVFittedText* detail_fit(int index) const;

    ZVVec2 measure(ZVUiContext& ctx, float max_width) override;
    void arrange(ZVUiContext& ctx, float at_x, float at_y, float w, float h) override;

protected:
    void paint(ZVUiContext& ctx) override;
    bool on_event(const ZVInputEvent& event) override;

private:
    struct Slot {
        ZVMenuBox box;     // before scrolling
        std::string title; // numbered unless plain
        ZVGlyph glyph;
        std::unique_ptr<ZVPreviewView> preview;
        // The texts as drawn: wrapped at the room, a word too long for it made
        // smaller, then cut. Fitted for fit_room and fit_px.
        ZVFittedText title_fit, detail_fit, family_fit, price_fit;
        float fit_room = -1.0f, fit_px = -1.0f;
    };

    void show(std::string_view title, std::string_view subtitle, std::span<const ZVOverlayOption> options,
              std::string_view footer, std::string_view exit_label, bool plain, bool cards);
    void push(ZVOverlayEventKind kind, int index = -1);
    bool on_key(const ZVInputEvent& e);
    bool on_mouse(const ZVInputEvent& e);
    bool on_touch(const ZVInputEvent& e);
    bool on_pad(const ZVInputEvent& e);
    void pad_move(ZVPadNav::Dir dir);
    void focus(int index, bool scroll_to);
    void set_scroll(float s);
    float layout_rows(ZVUiContext& ctx, float width);
    float layout_cards(ZVUiContext& ctx, float width);
    void paint_row(ZVUiContext& ctx, int i, const ZVMenuBox& b);
    void paint_card(ZVUiContext& ctx, int i, const ZVMenuBox& b);
    float row_title_px() const;
    float row_detail_px() const;
    void reset_input();
    // Fits a slot's texts to a wrap width (nothing when they already are).
    void fit_slot(ZVTextShaper& t, size_t i, float room, ZVTextAlign text_align);

    bool _open = false;
    bool _plain = false;
    bool _cards = false;
    std::string _title, _subtitle, _footer, _exit_text;
    std::vector<ZVOverlayOption> _options;
    std::vector<Slot> _slots;
    std::vector<uint8_t> _selectable; // 1 per option the pointer, touch and pad may choose

    std::array<ZVOverlayEvent, EVENT_CAPACITY> _events{};
    int _event_head = 0;
    int _event_count = 0;

    ZVOverlayMetrics _metrics;
    ZVMenuBox _scroll_box{};
    ZVMenuBox _exit_box{};
    float _column_x = 0.0f;
    float _content_top = 0.0f; // the content's top before scrolling
    float _content_height = 0.0f;
    float _scroll = 0.0f;
    bool _scroll_pending = false;
    int _per_row = 1;

    int _focus = -1;
    int _finger = -1; // a finger scrolling the options
    float _touch_last_y = 0.0f;
    bool _mouse_down = false; // the left button went down while open
    ZVPadNav _pad;
};
