// The HUD's layouts: side columns or bands, the room it asks the camera to
// keep, the broadcast layout, and the powers box in a narrow column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/zv_catalogue.hpp"
#include "run/zv_content.hpp"
#include "run/zv_text.hpp"
#include "sim/zv_state.hpp"
#include "support/zv_test_text.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/zv_camera_fit.hpp"
#include "view/zv_hud.hpp"

namespace {

constexpr float HALF_W = 0.6f, HALF_H = 1.1f, PITCH = 66.0f, MARGIN = 0.02f;

struct Hud : ::testing::Test {
    ZVTextShaper shaper;
    ZVContent content = ZVContent::load();
    ZVHud hud;
    ZVState state = ZVState::create(7, ZVSuperTable::empty());

    void SetUp() override {
        hud.build(content, zv_test_text(), &shaper, false);
        hud.set_hint(zv_test_text().t("ui.hud.hints"));
    }
    ZVHudFrame frame(const std::vector<ZVPower>* mine = nullptr, const std::vector<ZVPower>* foe = nullptr) {
        ZVHudFrame f;
        f.state = &state;
        f.mine = mine;
        f.foe = foe;
        return f;
    }
    // The camera fitted with the HUD's reserve, as the controller does it.
    ZVCameraFit::Result fit(ZVCamera& camera, float w, float h) {
        camera.set_viewport(w, h);
        return ZVCameraFit::fit(camera, HALF_W, HALF_H, PITCH, MARGIN,
                                [&](const ZVTableBox& box) { return hud.layout_and_reserve(w, h, box); });
    }
};

TEST_F(Hud, SideColumnsNeedRoomBesideTheTable) {
    struct Case {
        float side; // pixels left on each side of the table
        bool side_mode;
        float reserve;
    };
    // 240 - 44 >= 190: columns; 234 is the narrowest room that takes them.
    for (Case c : {Case{240, true, 0}, Case{234, true, 0}, Case{233, false, 236}, Case{200, false, 236}}) {
        const ZVTableBox box{c.side, 14.0f, 1280.0f - c.side, 706.0f};
        hud.layout(1280, 720, box);
        hud.refresh(frame());
        EXPECT_EQ(hud.side_mode(), c.side_mode) << c.side;
        ZVHudReserve r = hud.reserve(box);
        EXPECT_FLOAT_EQ(r.side, c.reserve) << c.side;
        EXPECT_FLOAT_EQ(r.top, 0.0f) << c.side; // a landscape window has no bands
        EXPECT_FLOAT_EQ(r.bottom, 0.0f) << c.side;
    }
}

TEST_F(Hud, ElementsSitInTheColumnsOrInTheBands) {
    const ZVTableBox columns{240, 14, 1040, 706};
    hud.layout(1280, 720, columns);
    hud.refresh(frame());
    EXPECT_FLOAT_EQ(hud.score().x, 22.0f);
    EXPECT_FLOAT_EQ(hud.score().y, 22.0f);
    EXPECT_FLOAT_EQ(hud.info().y, 68.0f);
    EXPECT_FLOAT_EQ(hud.score().width, 240.0f - 44.0f);
    EXPECT_FLOAT_EQ(hud.powers().x, 1040.0f + 22.0f);
    EXPECT_FLOAT_EQ(hud.powers().width, 1280.0f - 1040.0f - 44.0f - (40.0f + 8.0f));
    EXPECT_FLOAT_EQ(hud.pause_button().x + hud.pause_button().width, 1280.0f - 22.0f);
    EXPECT_FLOAT_EQ(hud.super_bar().x, 1062.0f);
    EXPECT_FLOAT_EQ(hud.super_bar().width, 196.0f);
    EXPECT_FLOAT_EQ(hud.foe_bar().y, hud.super_bar().y - 22.0f);
    EXPECT_FLOAT_EQ(hud.wheel(0).y, hud.foe_bar().y - 88.0f);
    EXPECT_FLOAT_EQ(hud.wheel(2).x, 1062.0f + 84.0f + 54.0f);
    EXPECT_FLOAT_EQ(hud.wheel(1).y + hud.wheel(1).height, hud.wheel(0).y + hud.wheel(0).height);
    EXPECT_FLOAT_EQ(hud.super_desc().y + hud.super_desc().height, hud.wheel(0).y - 6.0f);
    // The countdown spans the table only.
    EXPECT_FLOAT_EQ(hud.countdown().x, 240.0f);
    EXPECT_FLOAT_EQ(hud.countdown().width, 800.0f);

    const ZVTableBox bands{200, 14, 1080, 706};
    hud.layout(1280, 720, bands);
    hud.refresh(frame());
    const float half = (1280.0f - 44.0f - 22.0f) / 2.0f;
    EXPECT_FLOAT_EQ(hud.score().y, 8.8f);
    EXPECT_FLOAT_EQ(hud.info().y, 48.8f);
    EXPECT_FLOAT_EQ(hud.score().width, half);
    EXPECT_FLOAT_EQ(hud.powers().x, 44.0f + half);
    EXPECT_EQ(hud.powers_plan().mode, ZVPowersLayout::Mode::LINE);
    EXPECT_FLOAT_EQ(hud.pause_button().x + hud.pause_button().width, 1280.0f - 10.0f);
    EXPECT_FLOAT_EQ(hud.super_bar().y, 720.0f - 60.0f);
    EXPECT_FLOAT_EQ(hud.super_bar().width, 1280.0f - 44.0f);
    EXPECT_FLOAT_EQ(hud.countdown().width, 1280.0f);
}

TEST_F(Hud, AWideWindowIsFittedAgainWithTheColumnsReserved) {
    // 920 x 680: the plain fit leaves 100 to 190 px each side, too little for a
    // column, while two columns still take less than two thirds of the width.
    ZVCamera plain;
    plain.set_viewport(920, 680);
    ZVCameraFit::fit(plain, HALF_W, HALF_H, PITCH, MARGIN, nullptr);
    const ZVTableBox first = ZVCameraFit::table_box(plain, HALF_W, HALF_H);
    const float room = std::min(first.left, 920.0f - first.right) - 44.0f;
    ASSERT_GT(room, 100.0f);
    ASSERT_LT(room, 190.0f);

    ZVCamera camera;
    ZVCameraFit::Result r = fit(camera, 920, 680);
    EXPECT_EQ(r.refits, 1);
    EXPECT_FLOAT_EQ(r.reserve.side, 236.0f);
    const ZVTableBox box = ZVCameraFit::table_box(camera, HALF_W, HALF_H);
    EXPECT_GE(box.left, 236.0f);
    EXPECT_LE(box.right, 920.0f - 236.0f);
    EXPECT_TRUE(hud.side_mode());
    EXPECT_GE(hud.powers().x, box.right);
    EXPECT_LE(hud.score().x + hud.score().width, box.left);
}

TEST_F(Hud, APortraitWindowFitsTheTableBetweenTheBands) {
    ZVCamera camera;
    hud.refresh(frame());
    ZVCameraFit::Result r = fit(camera, 720, 1280);
    hud.refresh(frame());
    EXPECT_FALSE(hud.side_mode());
    const float top_items = std::max({hud.score().y + hud.score().height, hud.info().y + hud.info().height,
                                      hud.powers().y + hud.powers().height});
    EXPECT_FLOAT_EQ(r.reserve.top, top_items + 26.0f);
    const float lower = std::min(hud.super_name().y, hud.hints().y);
    EXPECT_FLOAT_EQ(r.reserve.bottom, 1280.0f - lower + 11.0f);
    EXPECT_FLOAT_EQ(r.reserve.side, 0.0f);
    const ZVTableBox box = ZVCameraFit::table_box(camera, HALF_W, HALF_H);
    EXPECT_GE(box.top, r.reserve.top);
    EXPECT_LE(box.bottom, 1280.0f - r.reserve.bottom);
    // Nothing of the lower band overlaps the table.
    EXPECT_GE(hud.super_name().y, box.bottom);
}

TEST_F(Hud, LeavingBroadcastRestoresTheChargeBars) {
    const ZVTableBox box{240, 14, 1040, 706};
    hud.layout(1280, 720, box);
    hud.refresh(frame());
    ASSERT_TRUE(hud.set_broadcast(true));
    EXPECT_FALSE(hud.set_broadcast(true)); // unchanged
    hud.refresh(frame());
    for (const ZVWidget* w :
         {&hud.super_bar(), &hud.super_fill(), &hud.foe_bar(), &hud.foe_fill(), &hud.wheel(0),
          static_cast<const ZVWidget*>(&hud.score()), static_cast<const ZVWidget*>(&hud.hints()),
          static_cast<const ZVWidget*>(&hud.super_name())})
        EXPECT_FALSE(w->visible);
    EXPECT_TRUE(hud.score_band().visible);
    EXPECT_TRUE(hud.big_score().visible);
    EXPECT_EQ(hud.big_score().text, "0   0");
    EXPECT_EQ(hud.left_name().text, zv_test_text().t("ui.broadcast.blue"));
    EXPECT_FALSE(hud.room_label().visible);
    EXPECT_FLOAT_EQ(hud.score_band().height, 0.6f * 22.0f + 150.0f);
    EXPECT_FLOAT_EQ(hud.right_name().x, 1280.0f - 1280.0f / 3.0f);
    EXPECT_FLOAT_EQ(hud.banner().y, hud.score_band().height + 12.0f);

    ASSERT_TRUE(hud.set_broadcast(false));
    hud.refresh(frame());
    for (const ZVWidget* w :
         {&hud.super_bar(), &hud.super_fill(), &hud.foe_bar(), &hud.foe_fill(), &hud.wheel(0),
          static_cast<const ZVWidget*>(&hud.score()), static_cast<const ZVWidget*>(&hud.hints())})
        EXPECT_TRUE(w->visible);
    EXPECT_FALSE(hud.big_score().visible);
    EXPECT_FALSE(hud.score_band().visible);
    // Back in the left column, off the table.
    EXPECT_LE(hud.banner().x + hud.banner().width, box.left);
}

// Flash banners stay in the space the HUD leaves: the left column beside the
// table (wrapped or smaller to fit it), or in the bands' layout the table's
// width over the half the puck is not in; never across the columns.
TEST_F(Hud, BannersKeepToTheFreeSpaceAndOffThePucksHalf) {
    const std::string long_text =
        zv_test_text().t("ui.hud.again") + " · " + zv_test_text().t("ui.flash.tuning.auto");
    {
        const ZVTableBox box{240, 14, 1040, 706};
        hud.layout(1280, 720, box);
        hud.refresh(frame());
        for (const std::string& text : {zv_test_text().t("ui.flash.win"), long_text}) {
            hud.set_banner(text, 1.0f);
            EXPECT_GE(hud.banner().x, 0.0f) << text;
            EXPECT_LE(hud.banner().x + hud.banner().width, box.left) << text;
            EXPECT_GE(hud.banner().y, hud.info().y + hud.info().height) << text;
            EXPECT_LE(hud.banner().y + hud.banner().height, hud.hints().y) << text;
            EXPECT_GE(hud.banner().px, ZVHud::BANNER_MIN_PX) << text;
        }
    }
    // A portrait window: bands above and below the table.
    const ZVTableBox box{40, 200, 680, 1080};
    hud.layout(720, 1280, box);
    hud.set_banner(long_text, 1.0f);
    for (double puck_y : {-0.5, 0.5}) {
        state.puck_y = puck_y;
        hud.refresh(frame());
        ASSERT_FALSE(hud.side_mode());
        EXPECT_GE(hud.banner().x, box.left);
        EXPECT_LE(hud.banner().x + hud.banner().width, box.right);
        if (puck_y < 0.0) { // the puck on the player's side, at the bottom: the banner above the middle
            EXPECT_LE(hud.banner().y + hud.banner().height, box.centre_y()) << puck_y;
            EXPECT_GE(hud.banner().y, box.top);
        } else {
            EXPECT_GE(hud.banner().y, box.centre_y()) << puck_y;
            EXPECT_LE(hud.banner().y + hud.banner().height, box.bottom);
        }
    }
}

TEST_F(Hud, ChargeFillsAndWheelsFollowTheGauges) {
    const ZVTableBox box{240, 14, 1040, 706};
    hud.layout(1280, 720, box);
    state.charges[0] = 0.5;
    state.charges[1] = 0.0;
    hud.refresh(frame());
    EXPECT_FLOAT_EQ(hud.super_fill().width, 0.5f * hud.super_bar().width);
    EXPECT_FLOAT_EQ(hud.foe_fill().width, 0.0f);
    EXPECT_EQ(hud.wheel_kind(1), std::max<int64_t>(state.super_after, 0));
    // Both teams charged: both small wheels spin, one glyph a frame.
    state.charges[0] = 1.0;
    state.charges[1] = 1.0;
    hud.refresh(frame());
    const int64_t first = hud.wheel_kind(1);
    hud.refresh(frame());
    EXPECT_NE(hud.wheel_kind(1), first);
    EXPECT_EQ(hud.wheel_kind(2), hud.wheel_kind(1));
    EXPECT_FLOAT_EQ(hud.super_fill().width, hud.super_bar().width);
}

TEST_F(Hud, AFiredSuperIsNamedOnce) {
    const ZVTableBox box{240, 14, 1040, 706};
    hud.layout(1280, 720, box);
    state.super_phase = Super::FIRED;
    state.super_kind = 1;
    ZVHudUpdate u = hud.refresh(frame());
    ASSERT_TRUE(u.super_to_name.has_value());
    EXPECT_EQ(*u.super_to_name, 1);
    EXPECT_FALSE(hud.refresh(frame()).super_to_name.has_value());
    state.super_phase = Super::NONE;
    hud.refresh(frame());
    state.super_phase = Super::FIRED;
    EXPECT_TRUE(hud.refresh(frame()).super_to_name.has_value());
}

TEST_F(Hud, TwelvePowersInANarrowColumnBecomeChipsWithTheOldestCollapsed) {
    const ZVCatalogue& catalogue = content.catalogue;
    ASSERT_GE(catalogue.powers().size(), 12u);
    std::vector<ZVPower> mine(catalogue.powers().begin(), catalogue.powers().begin() + 12);
    std::vector<ZVPower> foe;
    // A short window: the column is too low for every row of chips.
    const ZVTableBox box{240, 14, 1040, 406};
    hud.layout(1280, 420, box);
    ZVHudUpdate u = hud.refresh(frame(&mine, &foe));
    EXPECT_TRUE(u.relayout);
    const ZVPowersLayout::Plan plan = hud.powers_plan();
    EXPECT_EQ(plan.mode, ZVPowersLayout::Mode::COMPACT);
    ASSERT_LT(plan.cap_mine, 12);
    // The first block's row starts with the "+%d" label, then the newest powers.
    const ZVWidget& blocks = *hud.powers().children()[0];
    const ZVWidget& mine_block = *blocks.children()[0];
    const ZVWidget& row = *mine_block.children()[1];
    ASSERT_EQ(static_cast<int64_t>(row.children().size()), plan.cap_mine);
    const auto* more = dynamic_cast<const ZVLabel*>(row.children()[0].get());
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text, "+" + std::to_string(12 - (plan.cap_mine - 1)));
    // An unchanged signature rebuilds nothing.
    EXPECT_FALSE(hud.refresh(frame(&mine, &foe)).relayout);
}

TEST_F(Hud, CountdownFontShrinksToFitItsWidth) {
    const ZVTableBox box{240, 14, 1040, 706};
    hud.layout(1280, 720, box);
    hud.set_countdown("3", 1.0f, true);
    EXPECT_FLOAT_EQ(hud.countdown().px, 100.0f);          // int(clamp(0.14 x 720, 30, 120))
    hud.layout(1280, 720, ZVTableBox{600, 14, 680, 706}); // a sliver of table: 120 px count as its width
    hud.set_countdown("Go !", 1.0f, true);
    const float px = hud.countdown().px;
    EXPECT_LT(px, 100.0f);
    EXPECT_LE(shaper.layout("Go !", px).width, 0.9f * 120.0f);
    EXPECT_GT(shaper.layout("Go !", px + 4.0f).width, 0.9f * 120.0f);
}

} // namespace
