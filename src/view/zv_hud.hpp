#pragma once
// The 2D layer over the table during a match: score, information lines, both
// teams' powers, control hints, the pause button, the super gauges with their
// slot machine of super icons, the super's name and description, the countdown
// digits and the flash banner; and the broadcast layout (a big score with team
// names). Two layouts follow the window's shape: columns beside the table, or
// bands above and below it.
//
// Sizes are pixels of the GUI's space (the window's divided by the GUI scale).
// Building and rebuilding the powers allocate; laying out, refreshing unchanged
// texts and drawing do not.
//
// Contents
//   ZVHudFrame   what one refresh reads
//   ZVHudUpdate  what a refresh asks of the controller
//   ZVHud        build, layout, reserve, set_broadcast, refresh, countdown,
//                banner, draw, handle; read-only views for the tests
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/zv_text.hpp"
#include "sim/zv_power.hpp"
#include "view/zv_camera_fit.hpp"
#include "view/zv_ui_button.hpp"
#include "view/zv_ui_label.hpp"
#include "view/zv_ui_stack.hpp"
#include "view/zv_ui_widget.hpp"
#include "view_core/zv_glyph_shapes.hpp"
#include "view_core/zv_powers_layout.hpp"

class ZVState;
class ZVTextShaper;

struct ZVHudFrame {
    const ZVState* state = nullptr;
    int64_t local_seat = 0;
    // The lesson's title replaces the score during training.
    std::string_view lesson_title;
    // Lines that come first: the lesson's, the series' or the run's (already
    // joined by line breaks; empty for a free duel).
    std::string_view mode_lines;
    bool training = false;
    bool tv = false;
    bool show_fps = false;
    double fps = 60.0;
    // Online, with show_fps: the "ui.hud.net" line.
    std::string_view net_line;
    bool mouse_free = false;
    int64_t clock_ms = 0; // the program's clock, for the blink
    const std::vector<ZVPower>* mine = nullptr;
    const std::vector<ZVPower>* foe = nullptr;
    // Only during an active match that is neither online nor TV.
    bool pause_visible = false;
};

struct ZVHudUpdate {
    // A super just fired whose title was not yet shown: flash it.
    std::optional<int64_t> super_to_name;
    // The line count or the powers changed: lay the HUD out again.
    bool relayout = false;
};

struct ZVContent;

class ZVHud {
public:
    static constexpr float HUD_PAD = ZVCameraFit::HUD_PAD;
    static constexpr float HUD_MIN_COLUMN = ZVCameraFit::HUD_MIN_COLUMN;
    static constexpr float HUD_LINE_SLACK = ZVCameraFit::HUD_LINE_SLACK;
    static constexpr float POWER_CHIP = static_cast<float>(ZVPowersLayout::CHIP);
    static constexpr float MIN_ELEMENT_WIDTH = 80.0f;
    static constexpr float WHEEL_BIG = 76.0f;
    static constexpr float WHEEL_SMALL = 48.0f;
    static constexpr float BAR_HEIGHT = 16.0f;
    static constexpr float FOE_BAR_HEIGHT = 10.0f;
    static constexpr int BLINK_MS = 700;
    static constexpr float BANNER_PX = 46.0f;
    static constexpr float BANNER_MIN_PX = 22.0f;
    // Grey texts and glyphs, each at least 4.5:1 against the skins' near-black backgrounds.
    static constexpr uint32_t NONE_TEXT = 0x75899a;   // "none" under an empty powers list
    static constexpr uint32_t HINT_TEXT = 0x6f8596;   // the control hints
    static constexpr uint32_t QUEUED_ICON = 0x6f8596; // the small wheels' queued supers
    static constexpr uint32_t DIM_ICON = 0x75899a;    // the super icon with nothing charged
    // The super gauges' marks: the player's side and the opponent's.
    static constexpr uint32_t OWN_GAUGE = 0x2fa8c4;
    static constexpr uint32_t FOE_GAUGE = 0xff3fa0;

    ZVHud() = default;
    ZVHud(const ZVHud&) = delete;
    ZVHud& operator=(const ZVHud&) = delete;

    // Creates every element once. The supers shown are content's and the texts
    // text's (in its language of the moment); both must outlive the HUD.
    // handheld: phones and browsers (a larger pause button).
    void build(const ZVContent& content, const ZVText& text, ZVTextShaper* shaper, bool handheld);
    // The pause button's action.
    std::function<void()> on_pause;

    // Lays every element out for a window of that visible size and the
    // table's box on screen.
    void layout(float width, float height, const ZVTableBox& box);
    // The room the laid-out HUD asks the camera to keep free round box.
    ZVHudReserve reserve(const ZVTableBox& box) const;
    // Lays out for box, then gives its reserve: the camera fit's callback.
    ZVHudReserve layout_and_reserve(float width, float height, const ZVTableBox& box) {
        layout(width, height, box);
        return reserve(box);
    }

    // False when unchanged. The caller flashes "ui.broadcast.on"/"ui.broadcast.off".
    bool set_broadcast(bool on);
    bool broadcast() const { return _broadcast; }

    ZVHudUpdate refresh(const ZVHudFrame& frame);
    // Texts looked up once (hints, super names) are read again: the language changed.
    void texts_changed() {
        ++_text_epoch;
        _signature.clear();
    }
    // A new match: the powers are rebuilt on the next refresh.
    void forget_powers() { _signature.clear(); }

    // The countdown label; fits its font when the text changed.
    void set_countdown(std::string_view text, float opacity, bool visible);
    void set_banner(std::string_view text, float opacity);
    // The control hints (already the touch variant where it applies).
    void set_hint(std::string_view text);
    // Hidden while the choice overlay or the menu is shown.
    void set_visible(bool on) { _root.visible = on; }

    void draw(ZVDraw2D& draw);
    // A pointer event in GUI coordinates; true when the pause button took it.
    bool handle(const ZVInputEvent& event);

    // --- read-only views ---------------------------------------------------------
    bool side_mode() const { return _side_mode; }
    float width() const { return _width; }
    float height() const { return _height; }
    const ZVLabel& score() const { return *_score; }
    const ZVLabel& info() const { return *_info; }
    const ZVStack& powers() const { return *_powers; }
    const ZVLabel& hints() const { return *_hints; }
    const ZVButton& pause_button() const { return *_pause; }
    const ZVWidget& super_bar() const { return *_bar; }
    const ZVWidget& super_fill() const { return *_fill; }
    const ZVWidget& foe_bar() const { return *_foe_bar; }
    const ZVWidget& foe_fill() const { return *_foe_fill; }
    const ZVLabel& own_mark() const { return *_own_mark; }
    const ZVLabel& foe_mark() const { return *_foe_mark; }
    const ZVWidget& wheel(int i) const;
    // The super kind a wheel shows, -1 for the "gamble" glyph; and its tint.
    int64_t wheel_kind(int i) const;
    ZVRgba wheel_tint(int i) const;
    const ZVLabel& super_name() const { return *_super_name; }
    const ZVLabel& super_desc() const { return *_super_desc; }
    const ZVLabel& countdown() const { return *_countdown; }
    const ZVLabel& banner() const { return *_banner; }
    const ZVWidget& score_band() const { return *_band; }
    const ZVLabel& big_score() const { return *_big_score; }
    const ZVLabel& left_name() const { return *_left_name; }
    const ZVLabel& right_name() const { return *_right_name; }
    const ZVLabel& room_label() const { return *_room; }
    ZVPowersLayout::Plan powers_plan() const { return _plan; }
    int info_lines() const { return _info_lines; }

private:
    struct Place {
        float x = 0.0f, y = 0.0f, w = 0.0f;
    };
    class Wheel;

    ZVUiContext _ctx() { return {nullptr, _shaper}; }
    void _place(ZVWidget& w, Place& slot, float x, float y, float width);
    void _arrange(ZVWidget& w, const Place& slot);
    void _arrange_all();
    void _layout_supers(const ZVTableBox& box);
    void _layout_broadcast();
    void _fit_countdown();
    void _arrange_banner();
    void _paint_supers(const ZVHudFrame& frame, ZVHudUpdate& update);
    void _refresh_info(const ZVHudFrame& frame, ZVHudUpdate& update);
    void _refresh_score(const ZVHudFrame& frame);
    void _refresh_powers(const ZVHudFrame& frame, ZVHudUpdate& update);
    void _update_powers(const std::vector<ZVPower>* mine, const std::vector<ZVPower>* foe,
                        ZVHudUpdate& update);
    void _rebuild_powers(const std::vector<ZVPower>& mine, const std::vector<ZVPower>& foe);
    void _add_power_list(ZVWidget& row, const std::vector<ZVPower>& list, int64_t cap, bool badges);
    const std::vector<ZVShape>& _super_shapes(int64_t kind, bool big);
    void _show_normal(bool on);

    ZVTextShaper* _shaper = nullptr;
    const ZVContent* _content = nullptr;
    const ZVText* _text = nullptr;
    bool _handheld = false;
    ZVWidget _root;
    ZVLabel* _score = nullptr;
    ZVLabel* _info = nullptr;
    ZVStack* _powers = nullptr;
    ZVLabel* _hints = nullptr;
    ZVButton* _pause = nullptr;
    ZVPanel* _band = nullptr;
    ZVLabel* _big_score = nullptr;
    ZVLabel* _left_name = nullptr;
    ZVLabel* _right_name = nullptr;
    ZVLabel* _room = nullptr;
    ZVPanel* _bar = nullptr;
    ZVPanel* _fill = nullptr;
    ZVPanel* _foe_bar = nullptr;
    ZVPanel* _foe_fill = nullptr;
    ZVLabel* _own_mark = nullptr;
    ZVLabel* _foe_mark = nullptr;
    std::array<Wheel*, 3> _wheels{};
    ZVLabel* _super_name = nullptr;
    ZVLabel* _super_desc = nullptr;
    ZVLabel* _countdown = nullptr;
    ZVLabel* _banner = nullptr;

    Place _score_at, _info_at, _powers_at, _hints_at, _name_at, _desc_at, _count_at;
    Place _big_at, _left_at, _right_at, _room_at;
    float _desc_bottom = 0.0f; // the description's bottom edge; the name sits 2 above it

    // --- layout state ----------------------------------------------------------------
    float _width = 0.0f, _height = 0.0f;
    ZVTableBox _box;
    bool _side_mode = false;
    bool _broadcast = false;
    ZVPowersLayout::Plan _plan;
    float _powers_width = 0.0f;
    float _powers_room = 0.0f; // available height
    bool _single_line = false;
    int64_t _plan_mine = 0, _plan_foe = 0; // loadout sizes the plan was made for
    std::string _signature;
    // The loadouts of the last refresh (the controller keeps them alive).
    const std::vector<ZVPower>* _last_mine = nullptr;
    const std::vector<ZVPower>* _last_foe = nullptr;
    int _info_lines = -1;
    std::array<int64_t, 2> _rolls{0, 0}; // the icon's, the two small wheels'

    // --- texts kept so unchanged ones cost nothing --------------------------------------
    int _text_epoch = 0;
    float _banner_top = 60.0f; // the broadcast layout's
    bool _banner_far = true;   // the bands' layout: over the far half
    std::string _mousefree;
    int _mousefree_epoch = -1;
    int64_t _shown_score0 = -1, _shown_score1 = -1;
    bool _shown_lesson = false;
    int64_t _named_kind = -1; // the fired super whose title was flashed
    int64_t _shown_super = -2;
    int _super_epoch = -1;
    int _names_epoch = -1;
    std::string _info_build, _info_raw, _signature_build;
    std::array<int64_t, 6> _fps_values{-1, -1, -1, -1, -1, -1};
    std::string _fps_lines;
    std::vector<std::vector<ZVShape>> _shapes_big, _shapes_small;
    std::vector<ZVShape> _gamble_big, _gamble_small;
};
