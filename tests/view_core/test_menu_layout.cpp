/*
 * Checks the menu's layout arithmetic as plain functions of numbers, with no widget involved.
 * Metrics turn the view width into text and page sizes, selection steps walk a list of flags, the
 * column functions decide between centring and scrolling, and the gesture functions classify a
 * finger's movement. Nothing is kept between calls: the current row or scroll position goes in and
 * the new one comes out.
 */
#include <gtest/gtest.h>

#include <vector>

#include "view_core/zv_menu_layout.hpp"

TEST(MenuLayout, TextSizesAndPageWidthFollowTheViewWidth) {
    struct Case {
        float view_width, scale, page_width, title, subtitle, footer;
    };
    // The scale is width / 720 held between 0.66 and 1, so 540 gives 0.75 and a title of 44 x 0.75
    // = 33. The page is the width less 36, at most 720 and never below 0, as the 20-pixel view
    // shows.
    const Case cases[] = {
        {1280.0f, 1.0f, 720.0f, 44.0f, 16.0f, 14.0f},                         // wide: capped
        {720.0f, 1.0f, 684.0f, 44.0f, 16.0f, 14.0f},                          // margins win over 720
        {540.0f, 0.75f, 504.0f, 33.0f, 16.0f * 0.82f, 14.0f * 0.82f},         // sub and footer floor at 0.82
        {360.0f, 0.66f, 324.0f, 44.0f * 0.66f, 16.0f * 0.82f, 14.0f * 0.82f}, // k floors at 0.66
        {20.0f, 0.66f, 0.0f, 44.0f * 0.66f, 16.0f * 0.82f, 14.0f * 0.82f},
    };
    for (const Case& c : cases) {
        ZVMenuMetrics m = ZVMenuLayout::metrics(c.view_width);
        EXPECT_FLOAT_EQ(m.scale, c.scale) << c.view_width;
        EXPECT_FLOAT_EQ(m.page_width, c.page_width) << c.view_width;
        EXPECT_FLOAT_EQ(m.title_px, c.title) << c.view_width;
        EXPECT_FLOAT_EQ(m.subtitle_px, c.subtitle) << c.view_width;
        EXPECT_FLOAT_EQ(m.footer_px, c.footer) << c.view_width;
    }
    // The optional second argument multiplies the fixed sizes: a 44 px row becomes 66 and an 18 px
    // side margin 27.
    ZVMenuMetrics scaled = ZVMenuLayout::metrics(1280.0f, 1.5f);
    EXPECT_FLOAT_EQ(scaled.row_height, 66.0f);
    EXPECT_FLOAT_EQ(scaled.side, 27.0f);
}

TEST(MenuLayout, SelectionStepsSkipUnselectableRowsAndWrap) {
    // header, a, dim, b, header, c
    const std::vector<uint8_t> rows = {0, 1, 0, 1, 0, 1};
    struct Case {
        int from, step, expect;
    };
    const Case cases[] = {
        {1, 1, 3},  {3, 1, 5},   {5, 1, 1}, // past the last wraps to the first, skipping the header
        {1, -1, 5}, {5, -1, 3},             // and backwards
        {-1, 1, 1}, {-1, -1, 5},            // no selection yet
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZVMenuLayout::step_selection(rows, c.from, c.step), c.expect) << c.from << " " << c.step;
    EXPECT_EQ(ZVMenuLayout::first_selectable(rows), 1);

    const std::vector<uint8_t> none = {0, 0, 0};
    // With nothing selectable the search must end and return -1 rather than circle for ever.
    EXPECT_EQ(ZVMenuLayout::step_selection(none, -1, 1), -1);
    EXPECT_EQ(ZVMenuLayout::first_selectable({}), -1);
    const std::vector<uint8_t> one = {0, 1};
    EXPECT_EQ(ZVMenuLayout::step_selection(one, 1, 1), 1); // alone: stays
}

TEST(MenuLayout, ColumnCentresShortContentAndScrollsLongContentIntoView) {
    // Spare height is split evenly, (400 - 100) / 2 = 150. Content taller than the view starts at
    // 0 and gets the 200 px excess as its scroll range instead.
    EXPECT_FLOAT_EQ(ZVMenuLayout::column_offset(400.0f, 100.0f), 150.0f);
    EXPECT_FLOAT_EQ(ZVMenuLayout::column_offset(400.0f, 600.0f), 0.0f);
    EXPECT_FLOAT_EQ(ZVMenuLayout::max_scroll(400.0f, 600.0f), 200.0f);
    EXPECT_FLOAT_EQ(ZVMenuLayout::max_scroll(400.0f, 100.0f), 0.0f);
    // Already visible: unchanged; below: just enough to show its bottom; above: its top.
    EXPECT_FLOAT_EQ(ZVMenuLayout::scroll_into_view(50.0f, 400.0f, 100.0f, 44.0f), 50.0f);
    // The row ends at 440 + 44 = 484, which is 84 below the bottom of a 400 px view.
    EXPECT_FLOAT_EQ(ZVMenuLayout::scroll_into_view(0.0f, 400.0f, 440.0f, 44.0f), 84.0f);
    EXPECT_FLOAT_EQ(ZVMenuLayout::scroll_into_view(200.0f, 400.0f, 44.0f, 44.0f), 44.0f);
}

TEST(MenuLayout, FingerMovementReadsAsTapSlideOrScroll) {
    struct Case {
        float dx, dy;
        bool drag, slide;
    };
    // A drag is longer than 6 pixels; a slide has a horizontal part above 1.4 times the vertical
    // one. The slide test ignores distance, so (6, 0) counts as a slide in direction while still
    // being a tap in length.
    const Case cases[] = {
        {6.0f, 0.0f, false, true},  // 6 pixels is still a tap
        {4.0f, 4.0f, false, false}, // hypotenuse 5.66
        {5.0f, 4.0f, true, false},  // hypotenuse 6.4, not horizontal enough (5 < 5.6)
        {-20.0f, 10.0f, true, true}, {14.0f, 10.0f, true, false}, // exactly 1.4 times is not above
        {0.0f, -30.0f, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZVMenuLayout::is_drag(c.dx, c.dy), c.drag) << c.dx << "," << c.dy;
        EXPECT_EQ(ZVMenuLayout::is_slide(c.dx, c.dy), c.slide) << c.dx << "," << c.dy;
    }
    // (100 - 40) / 240 = 0.25. Positions before the start or past the end of the track clamp to 0
    // and 1, so a finger leaving the track cannot give a value out of range.
    EXPECT_FLOAT_EQ(ZVMenuLayout::ratio_at(100.0f, 40.0f, 240.0f), 0.25f);
    EXPECT_FLOAT_EQ(ZVMenuLayout::ratio_at(0.0f, 40.0f, 240.0f), 0.0f);
    EXPECT_FLOAT_EQ(ZVMenuLayout::ratio_at(500.0f, 40.0f, 240.0f), 1.0f);
}
