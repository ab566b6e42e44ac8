#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/zv_text_shaper.hpp"
#include "view/zv_draw2d.hpp"
#include "view/zv_grid_picker.hpp"
#include "view/zv_menu.hpp"
#include "view/zv_overlay.hpp"
#include "view/zv_text_fit.hpp"

namespace {

// A label as long as the longest translations of the settings.
constexpr const char* LONG_LABEL = "Lautstärke der Kommentatorenstimme während des laufenden Spiels";
constexpr const char* LONG_WORD = "Donaudampfschifffahrtsgesellschaftskapitänsmütze";

bool ends_with_ellipsis(const std::string& s) {
    const std::string e = ZVTextFit::ELLIPSIS;
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

ZVTextShaper& shaper() {
    static ZVTextShaper s;
    return s;
}

} // namespace

TEST(TextFitArithmetic, ShrinkSizeScalesToTheRoomWithinTheFloor) {
    struct Case {
        float px, width, room, floor_px, want;
    } cases[] = {
        {20.0f, 100.0f, 200.0f, 15.0f, 20.0f}, // fits: unchanged
        {20.0f, 200.0f, 180.0f, 15.0f, 18.0f}, // 10 % too wide: 10 % smaller
        {20.0f, 300.0f, 100.0f, 15.0f, 15.0f}, // far too wide: the floor
        {20.0f, 210.0f, 200.0f, 15.0f, 19.0f}, // rounded down to a quarter pixel
        {20.0f, 200.0f, 0.0f, 15.0f, 15.0f},   // no room at all
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ZVTextFit::shrink_size(c.px, c.width, c.room, c.floor_px), c.want)
            << c.width << " in " << c.room;
}

TEST(TextFitArithmetic, CutPointsNeverSplitACharacterOrLeaveAMarkAlone) {
    const std::string text =
        "Cafe\u0301 \u00e9t\u00e9"; // a combining acute after "e", then precomposed letters
    const size_t mark = text.find("\u0301");
    // Inside the combining mark, or right before it: back to before its "e".
    EXPECT_EQ(ZVTextFit::cut_point(text, mark), mark - 1);
    EXPECT_EQ(ZVTextFit::cut_point(text, mark + 1), mark - 1);
    // Inside a two-byte letter: back to its first byte.
    const size_t e_acute = text.find("\u00e9");
    EXPECT_EQ(ZVTextFit::cut_point(text, e_acute + 1), e_acute);
    EXPECT_EQ(ZVTextFit::cut_point(text, 3), 3u);
    EXPECT_EQ(ZVTextFit::cut_point(text, 0), 0u);
    EXPECT_EQ(ZVTextFit::cut_point(text, 999), text.size());
}

// One text in rooms from roomy to tiny: unchanged, smaller, on two lines, then cut.
TEST(TextFit, ALongLabelShrinksThenTakesTwoLinesThenIsCut) {
    ZVTextShaper& t = shaper();
    const float px = 20.0f;
    const float natural = t.layout(LONG_LABEL, px).width;
    ASSERT_GT(natural, 200.0f);
    ZVTextFit::Limits limits;
    limits.max_lines = 2;
    limits.max_height = 44.0f;
    enum Want { SAME, SMALLER, TWO_LINES, CUT };
    struct Case {
        float share;
        Want want;
    } cases[] = {{1.1f, SAME}, {0.85f, SMALLER}, {0.55f, TWO_LINES}, {0.2f, CUT}};
    for (const Case& c : cases) {
        const float room = natural * c.share;
        ZVFittedText f = ZVTextFit::fit(t, LONG_LABEL, px, room, limits);
        const ZVTextLayout& l = t.layout(f.text, f.px, f.wrap);
        SCOPED_TRACE(c.share);
        EXPECT_LE(l.width, room + 0.5f);
        EXPECT_GE(f.px, px * ZVTextFit::FLOOR);
        EXPECT_LE(l.lines, 2);
        EXPECT_LE(l.height, 44.5f);
        switch (c.want) {
        case SAME:
            EXPECT_EQ(f.text, LONG_LABEL);
            EXPECT_EQ(f.px, px);
            break;
        case SMALLER:
            EXPECT_EQ(f.text, LONG_LABEL);
            EXPECT_LT(f.px, px);
            EXPECT_EQ(l.lines, 1);
            break;
        case TWO_LINES:
            EXPECT_EQ(f.text, LONG_LABEL);
            EXPECT_EQ(l.lines, 2);
            break;
        case CUT:
            EXPECT_TRUE(f.cut);
            EXPECT_TRUE(ends_with_ellipsis(f.text)) << f.text;
            EXPECT_EQ(l.lines, 1);
            EXPECT_GT(f.text.size(), std::string(ZVTextFit::ELLIPSIS).size()); // something is left
            break;
        }
    }
}

TEST(TextFit, WrappedTextCutsOnlyTheWordTooLongForTheRoom) {
    ZVTextShaper& t = shaper();
    ZVTextFit::Limits wrapped;
    wrapped.max_lines = 0;
    wrapped.floor = 0.7f;
    const std::string text = std::string("Der ") + LONG_WORD + " kommt";
    ZVFittedText f = ZVTextFit::fit(t, text, 20.0f, 150.0f, wrapped);
    EXPECT_LE(t.layout(f.text, f.px, f.wrap).width, 150.5f);
    EXPECT_TRUE(f.cut);
    EXPECT_EQ(f.text.rfind("Der ", 0), 0u);
    EXPECT_NE(f.text.find(" kommt"), std::string::npos);
    EXPECT_NE(f.text.find(ZVTextFit::ELLIPSIS), std::string::npos);
    // Short words only: wrapped as they are.
    ZVFittedText plain = ZVTextFit::fit(t, "ein zwei drei vier fünf sechs", 20.0f, 150.0f, wrapped);
    EXPECT_EQ(plain.text, "ein zwei drei vier fünf sechs");
    EXPECT_EQ(plain.px, 20.0f);
}

// A menu row with a long label and a value, at view widths from a desktop to a narrow phone.
TEST(MenuFit, LongLabelsStayInTheirRowBesideTheirValue) {
    ZVTextShaper& t = shaper();
    ZVDraw2D draw;
    ZVUiContext ctx{&draw, &t};
    for (float view : {1280.0f, 720.0f, 480.0f, 360.0f}) {
        SCOPED_TRACE(view);
        ZVMenu menu;
        std::vector<ZVMenuRow> rows(3);
        rows[0].id = "long";
        rows[0].label = LONG_LABEL;
        rows[0].kind = ZVMenuRowKind::VALUE;
        rows[0].value = "85 %";
        rows[0].badge = true;
        rows[1].id = "short";
        rows[1].label = "Ton";
        rows[1].kind = ZVMenuRowKind::VALUE;
        rows[1].value = "an";
        rows[2].id = "slider";
        rows[2].label = LONG_LABEL;
        rows[2].kind = ZVMenuRowKind::VALUE;
        rows[2].value = "50 %";
        rows[2].ratio = 0.5f;
        menu.show_page("Einstellungen", "", rows, "", "");
        menu.arrange(ctx, 0.0f, 0.0f, view, 720.0f);
        const float room = menu.row_text_room();
        for (int i : {0, 2}) {
            const ZVFittedText* label = menu.label_fit(i);
            const ZVFittedText* value = menu.value_fit(i);
            ASSERT_TRUE(label && value);
            const ZVTextLayout& ll = t.layout(label->text, label->px, label->wrap);
            const float lw = ll.width;
            const float lh = ll.height;
            const float vw = t.layout(value->text, value->px).width;
            EXPECT_LE(lw + vw, room) << label->text;
            EXPECT_LE(lh, menu.metrics().row_height);
            EXPECT_GE(label->px, menu.row_text_px() * ZVTextFit::FLOOR - 0.01f);
            // A short value is never cut.
            EXPECT_EQ(value->text, rows[static_cast<size_t>(i)].value);
        }
        // A row with a slider keeps its label, centred in the row, clear of the bar at its bottom.
        {
            const ZVFittedText* f = menu.label_fit(2);
            const float lh = t.layout(f->text, f->px, f->wrap).height;
            const float row_h = menu.metrics().row_height;
            EXPECT_LE((row_h + lh) * 0.5f, row_h - 6.0f);
        }
        // A short label is drawn as written, at the size the page's labels share:
        // the long one's when that fits on one line.
        EXPECT_EQ(menu.label_fit(1)->text, "Ton");
        EXPECT_GE(menu.label_fit(1)->px, menu.row_text_px() * ZVTextFit::FLOOR - 0.01f);
        const ZVFittedText* first = menu.label_fit(0);
        if (t.layout(first->text, first->px, first->wrap).lines == 1 && !first->cut) {
            EXPECT_EQ(menu.label_fit(1)->px, first->px);
        }
    }
}

TEST(OverlayFit, ACardTitleTooLongForTheCardIsMadeToFit) {
    ZVTextShaper& t = shaper();
    ZVDraw2D draw;
    ZVUiContext ctx{&draw, &t};
    ZVOverlay overlay;
    std::vector<ZVOverlayOption> opts(2);
    opts[0].title = LONG_WORD;
    opts[0].detail = std::string("Erhöht die ") + LONG_WORD + " um zwanzig Prozent";
    opts[1].title = "Kurz";
    overlay.show_cards("Wahl", "", opts, "");
    overlay.arrange(ctx, 0.0f, 0.0f, 1280.0f, 720.0f);
    const float wrap = overlay.option_rect(0).w - 28.0f;
    for (const ZVFittedText* f : {overlay.title_fit(0), overlay.detail_fit(0)}) {
        ASSERT_TRUE(f);
        EXPECT_LE(t.layout(f->text, f->px, f->wrap, ZVTextAlign::CENTER).width, wrap + 0.5f) << f->text;
    }
    EXPECT_EQ(overlay.title_fit(1)->text, "2.  Kurz");
}

TEST(GridFit, ACaptionTooLongForItsCellTakesTwoLinesAtMost) {
    ZVTextShaper& t = shaper();
    ZVDraw2D draw;
    ZVUiContext ctx{&draw, &t};
    ZVGridPicker picker;
    std::vector<ZVGridItem> items(2);
    items[0].id = "a";
    items[0].label = "Neonlicht über dem nächtlichen Hafenbecken";
    items[1].id = "b";
    items[1].label = LONG_WORD;
    items[1].locked = true;
    items[1].hint = "Freigeschaltet ab Stufe zwölf der Rangliste";
    picker.open_items("Tischdesign", items, "a");
    picker.arrange(ctx, 0.0f, 0.0f, 1280.0f, 720.0f);
    draw.begin(1280.0f, 720.0f);
    picker.draw(ctx);
    for (int i : {0, 1}) {
        const ZVFittedText* f = picker.label_fit(i);
        ASSERT_TRUE(f) << i;
        const ZVMenuBox cell = picker.cell_rect(i);
        const ZVTextLayout& l = t.layout(f->text, f->px, cell.w - 8.0f, ZVTextAlign::CENTER);
        EXPECT_LE(l.width, cell.w - 8.0f + 0.5f) << f->text;
        EXPECT_LE(l.lines, 2);
    }
    // The locked item's label keeps one line for its hint.
    EXPECT_EQ(t.layout(picker.label_fit(1)->text, picker.label_fit(1)->px).lines, 1);
}

// A view too narrow for two cells of the asked width still has two columns,
// both on it: the cells narrow to share the width.
TEST(GridFit, TwoColumnsOfANarrowViewStayOnIt) {
    ZVUiContext ctx;
    ZVGridPicker picker;
    std::vector<ZVGridItem> items(3);
    for (size_t i = 0; i < items.size(); ++i) items[i].id = std::string(1, static_cast<char>('a' + i));
    picker.open_items("Styles", items, "a", ZVGridPicker::STYLE_CELL);
    for (float view : {300.0f, 330.0f, 1280.0f}) {
        picker.arrange(ctx, 0.0f, 0.0f, view, 640.0f);
        const ZVMenuBox left = picker.cell_rect(0), right = picker.cell_rect(1);
        EXPECT_GE(left.x, 0.0f) << view;
        EXPECT_LE(right.x + right.w, view) << view;
        EXPECT_GT(right.x, left.x + left.w) << view; // side by side, apart
        EXPECT_LE(left.w, ZVGridPicker::STYLE_CELL.x);
        EXPECT_EQ(left.h, ZVGridPicker::STYLE_CELL.y);
    }
    EXPECT_EQ(picker.cell_rect(0).w, ZVGridPicker::STYLE_CELL.x); // a wide view keeps the asked size
}
