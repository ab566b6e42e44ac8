/*
 * Works out the menu's sizes, row selection, scrolling and touch reading from plain numbers, with
 * no state between calls.
 */
#include "view_core/zv_menu_layout.hpp"

#include <algorithm>
#include <cmath>

ZVMenuMetrics ZVMenuLayout::metrics(float view_width, float ui_scale) {
    ZVMenuMetrics m;
    m.scale = std::clamp(view_width / WIDTH, 0.66f, 1.0f);
    m.page_width = std::max(std::min(WIDTH, view_width - 2.0f * SIDE), 0.0f);
    // Small texts stop shrinking before the title does: a 360 px view has a scale of 0.66 and a
    // title of about 29 px, but its subtitle uses 0.82 and is about 13 px.
    float text_k = std::max(m.scale, 0.82f);
    m.title_px = 44.0f * m.scale;
    m.subtitle_px = 16.0f * text_k;
    m.footer_px = 14.0f * text_k;
    m.row_height = ROW_HEIGHT * ui_scale;
    m.side = SIDE * ui_scale;
    return m;
}

int ZVMenuLayout::step_selection(std::span<const uint8_t> selectable, int from, int step) {
    int n = static_cast<int>(selectable.size());
    if (n == 0) return -1;
    step = step < 0 ? -1 : 1;
    int at = from;
    // Starts one place outside the list, so the first move lands on row 0 or on the last row.
    if (at < 0 || at >= n) at = step > 0 ? -1 : n;
    for (int i = 0; i < n; ++i) {
        // n is added because % can give a negative result: from row 0 of 5, step -1 gives 4. The
        // last turn comes back to the starting row, so a lone selectable row finds itself.
        at = ((at + step) % n + n) % n;
        if (selectable[static_cast<size_t>(at)] != 0) return at;
    }
    return -1;
}

int ZVMenuLayout::first_selectable(std::span<const uint8_t> selectable) {
    return step_selection(selectable, -1, 1);
}

float ZVMenuLayout::column_offset(float area_height, float content_height) {
    return content_height < area_height ? (area_height - content_height) * 0.5f : 0.0f;
}

float ZVMenuLayout::max_scroll(float area_height, float content_height) {
    return std::max(content_height - area_height, 0.0f);
}

float ZVMenuLayout::scroll_into_view(float scroll, float area_height, float row_top, float row_height) {
    if (row_top < scroll) return row_top;
    // Lines up the bottom edges: a row from 90 to 134 in an area of 100 scrolls to 34.
    if (row_top + row_height > scroll + area_height) return row_top + row_height - area_height;
    return scroll;
}

float ZVMenuLayout::ratio_at(float px, float row_x, float row_width) {
    if (row_width <= 0.0f) return 0.0f;
    return std::clamp((px - row_x) / row_width, 0.0f, 1.0f);
}

bool ZVMenuLayout::is_drag(float dx, float dy) { return dx * dx + dy * dy > DRAG_THRESHOLD * DRAG_THRESHOLD; }

bool ZVMenuLayout::is_slide(float dx, float dy) { return std::fabs(dx) > SLIDE_BIAS * std::fabs(dy); }
