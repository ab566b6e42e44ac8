#pragma once
// The menu page's arithmetic, free of any window: text sizes and page width
// for a view width, where the row column sits and scrolls, which row is
// selectable next, and how a finger's movement reads (tap, slide or scroll).
// Sizes are window pixels; the constants are before the interface scale.
#include <cstdint>
#include <span>

struct ZVMenuMetrics {
    float scale = 1.0f;      // k = clamp(view width / 720, 0.66, 1)
    float page_width = 0.0f; // min(720, view width - 36)
    float title_px = 44.0f;  // 44 k
    float subtitle_px = 16.0f;
    float footer_px = 14.0f;
    float row_height = 44.0f; // times the interface scale
    float side = 18.0f;       // times the interface scale
};

struct ZVMenuBox {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

class ZVMenuLayout {
public:
    static constexpr float ROW_HEIGHT = 44.0f;
    static constexpr float WIDTH = 720.0f;
    static constexpr float SIDE = 18.0f;
    static constexpr float DRAG_THRESHOLD = 6.0f; // a touch moving further is a drag
    static constexpr float SLIDE_BIAS = 1.4f;     // horizontal over vertical for a slide

    static ZVMenuMetrics metrics(float view_width, float ui_scale = 1.0f);

    // Over one flag per row (non-zero: selectable).
    // The next selectable index from `from` moving by step (+1 or -1), wrapping
    // around; from < 0 starts before the first (or after the last) row. -1 when
    // no row is selectable.
    static int step_selection(std::span<const uint8_t> selectable, int from, int step);
    static int first_selectable(std::span<const uint8_t> selectable);

    // Where the row column starts in an area of area_height: centred when the
    // rows are shorter, else at the top (before scrolling).
    static float column_offset(float area_height, float content_height);
    // The largest scroll of a column of content_height in area_height.
    static float max_scroll(float area_height, float content_height);
    // The scroll that brings [row_top, row_top + row_height) into view, moving
    // as little as possible.
    static float scroll_into_view(float scroll, float area_height, float row_top, float row_height);

    // The fraction of a row's width at px, clamped to 0..1.
    static float ratio_at(float px, float row_x, float row_width);
    // Whether a movement of (dx, dy) since the touch began makes it a drag.
    static bool is_drag(float dx, float dy);
    // Whether a drag reads as a slide along a slider row.
    static bool is_slide(float dx, float dy);
};
