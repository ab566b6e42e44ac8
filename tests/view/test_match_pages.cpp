// The controller's pages without a window: which key does what on which page
// and row (room codes and shortcuts included), back one step at a time,
// settings committed and saved, touches that arrive twice, input held over
// from a match, and an idle page that allocates nothing.
#include <gtest/gtest.h>

#include <string>

#include "support/zv_alloc_counter.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_fake_platform.hpp"
#include "support/zv_input_events.hpp"
#include "support/zv_temp_dir.hpp"

#include "platform/zv_platform.hpp"
#include "run/zv_content.hpp"
#include "run/zv_options.hpp"
#include "run/zv_profile.hpp"
#include "run/zv_text.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/zv_draw2d.hpp"
#include "view/zv_match_controller.hpp"
#include "view/zv_renderer.hpp"

namespace {

using zvtest::key;

ZVInputEvent letter(char c) {
    ZVInputEvent e = key(static_cast<ZVKey>(c));
    e.key_label[0] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    e.key_label[1] = '\0';
    return e;
}

// Each case has its own user folder: a run under way stays in the profile.
struct Pages : ::testing::Test {
    // No game server is configured: going online dials nothing.
    ZVEnvGuard no_server{"ZV_GAME_SERVER", nullptr};
    ZVLogOpened log;
    ZVTempDir user;
    ZVEnvGuard user_env{"ZV_USER_DIR", user.path.c_str()};
    ZVFakePlatform platform{1280, 720};
    ZVRenderer renderer;
    ZVTextShaper shaper;
    ZVOptions options;
    ZVContent content = ZVContent::load();
    ZVClientContext context{platform, renderer, shaper, options, content, {}, false, ZVText(content.strings)};
    ZVMatchController c{context};

    void SetUp() override {
        ZVOptions::from_controls(ZVControls::load_default()).save(); // a fresh options file
        context.text.set_locale("fr");
        c.set_seed(4);
        c.start();
        context.text.set_locale("fr");
        options.locale = "fr";
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            platform.clock += 1.0 / 60.0;
            c.frame(1.0 / 60.0);
        }
    }
    void send(const ZVInputEvent& e) { c.on_event(e); }
    void tap(ZVKey k) {
        send(key(k));
        send(key(k, false));
    }
    // Moves the selection down to the row of that id.
    void select(std::string_view id) {
        for (int i = 0; i < 60 && c.menu().selected_id() != id; ++i) tap(ZVKey::DOWN);
        ASSERT_EQ(c.menu().selected_id(), id);
    }
    void open_settings() {
        select("settings");
        tap(ZVKey::RETURN);
        ASSERT_EQ(c.page(), "settings");
    }
};

// --- key routing ------------------------------------------------------------------------

struct RouteCase {
    const char* name;
    const char* page;  // "home" or "settings"
    const char* row;   // selected before the key
    char key;          // a letter, or 0 for `special`
    ZVKey special;     // when key is 0
    const char* code;  // the room code afterwards
    const char* after; // the selected row afterwards
    const char* locale = "fr";
};

class KeyRouting : public Pages, public testing::WithParamInterface<RouteCase> {};

TEST_P(KeyRouting, GoesWhereThePageAndRowSay) {
    const RouteCase& r = GetParam();
    if (std::string_view(r.page) == "settings") open_settings();
    select(r.row);
    if (r.key != 0) {
        send(letter(r.key));
        send(key(static_cast<ZVKey>(r.key), false));
    } else {
        tap(r.special);
    }
    EXPECT_EQ(c.page(), r.page);
    EXPECT_EQ(c.room_typed(), r.code);
    EXPECT_EQ(c.menu().selected_id(), r.after);
    EXPECT_EQ(context.text.locale(), r.locale);
    EXPECT_FALSE(c.options().portrait);
    EXPECT_FALSE(c.hud().broadcast());
    EXPECT_FALSE(c.flow().has_match());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, KeyRouting,
    testing::Values(
        // On a room row the room alphabet is the code's, shortcuts and W, A, S, D included.
        RouteCase{"RoomRowTakesW", "home", "room_join", 'w', ZVKey::UNKNOWN, "W", "room_join"},
        RouteCase{"RoomRowTakesS", "home", "room_watch", 's', ZVKey::UNKNOWN, "S", "room_watch"},
        RouteCase{"RoomRowTakesL", "home", "room_join", 'l', ZVKey::UNKNOWN, "L", "room_join"},
        RouteCase{"RoomRowTakesP", "home", "room_join", 'p', ZVKey::UNKNOWN, "P", "room_join"},
        RouteCase{"RoomRowTakesB", "home", "room_join", 'b', ZVKey::UNKNOWN, "B", "room_join"},
        RouteCase{"RoomRowTakesR", "home", "room_join", 'r', ZVKey::UNKNOWN, "R", "room_join"},
        RouteCase{"RoomRowTakesADigit", "home", "room_join", '7', ZVKey::UNKNOWN, "7", "room_join"},
        RouteCase{"RoomRowRefusesI", "home", "room_join", 'i', ZVKey::UNKNOWN, "", "room_join"},
        RouteCase{"RoomRowArrowsNavigate", "home", "room_watch", 0, ZVKey::DOWN, "", "room_join"},
        RouteCase{"BackspaceOnAnEmptyCode", "home", "room_join", 0, ZVKey::BACKSPACE, "", "room_join"},
        // Elsewhere W and S move and the shortcuts work.
        RouteCase{"PlayRowWMovesUp", "home", "play", 'w', ZVKey::UNKNOWN, "", "quit"},
        RouteCase{"PlayRowLChangesLanguage", "home", "play", 'l', ZVKey::UNKNOWN, "", "play", "en"},
        RouteCase{"SettingsDMovesNothing", "settings", "master", 'd', ZVKey::UNKNOWN, "", "master"},
        RouteCase{"SettingsSMovesDown", "settings", "master", 's', ZVKey::UNKNOWN, "", "music"},
        // Escape on the home page with no match does nothing.
        RouteCase{"EscapeOnHomeDoesNothing", "home", "play", 0, ZVKey::ESCAPE, "", "play"}),
    [](const testing::TestParamInfo<RouteCase>& p) { return std::string(p.param.name); });

TEST_F(Pages, TypingAFullCodeThenBackspace) {
    select("room_join");
    for (char ch : std::string("ab2cd3e")) send(letter(ch));
    EXPECT_EQ(c.room_typed(), "AB2CD3");
    EXPECT_EQ(c.menu().rows()[static_cast<size_t>(c.menu().selected_index())].value, "AB2CD3");
    tap(ZVKey::BACKSPACE);
    EXPECT_EQ(c.room_typed(), "AB2CD");
    // With a full code, joining goes online; with no game server configured
    // that is all it says, and nothing is dialled.
    send(letter('x'));
    tap(ZVKey::RETURN);
    EXPECT_EQ(c.banner().text, context.text.t("ui.online.no_server"));
    EXPECT_EQ(c.session(), nullptr);
}

// Touch and pad players type on the code page's character row.
TEST_F(Pages, TheCodePageTypesWithoutAKeyboard) {
    select("room_watch");
    c.on_event(zvtest::pad(ZVPadButton::A));
    ASSERT_EQ(c.page(), "room_code");
    EXPECT_EQ(c.menu().selected_id(), "code_char");
    c.on_event(zvtest::pad(ZVPadButton::DPAD_RIGHT));
    c.on_event(zvtest::pad(ZVPadButton::DPAD_RIGHT, false));
    c.on_event(zvtest::pad(ZVPadButton::DPAD_DOWN)); // to "add"
    c.on_event(zvtest::pad(ZVPadButton::DPAD_DOWN, false));
    c.on_event(zvtest::pad(ZVPadButton::A));
    c.on_event(zvtest::pad(ZVPadButton::A));
    EXPECT_EQ(c.room_typed(), "BB");
    c.on_event(zvtest::pad(ZVPadButton::B));
    EXPECT_EQ(c.page(), "home");
    EXPECT_EQ(c.menu().selected_id(), "room_watch");
}

// --- back ---------------------------------------------------------------------------------

// One back request is one step: it never quits past an open page.
TEST_F(Pages, BackStepsOnePageAtATime) {
    open_settings();
    select("credits");
    tap(ZVKey::RETURN);
    ASSERT_EQ(c.page(), "credits");
    c.back_requested();
    EXPECT_EQ(c.page(), "settings");
    EXPECT_EQ(c.menu().selected_id(), "credits");
    EXPECT_FALSE(c.quit_requested());
    c.back_requested();
    EXPECT_EQ(c.page(), "home");
    EXPECT_EQ(c.menu().selected_id(), "settings");
    EXPECT_FALSE(c.quit_requested());
    // The same through the event queue.
    ZVInputEvent back;
    back.kind = ZVEventKind::BACK_REQUEST;
    open_settings();
    c.on_event(back);
    EXPECT_EQ(c.page(), "home");
    EXPECT_FALSE(c.quit_requested());
    c.on_event(back);
    EXPECT_TRUE(c.quit_requested());
}

TEST_F(Pages, EscapeGoesBackFromCreditsToSettingsToHome) {
    open_settings();
    select("credits");
    tap(ZVKey::RETURN);
    tap(ZVKey::ESCAPE);
    EXPECT_EQ(c.page(), "settings");
    tap(ZVKey::ESCAPE);
    EXPECT_EQ(c.page(), "home");
    tap(ZVKey::ESCAPE);
    EXPECT_EQ(c.page(), "home");
    EXPECT_TRUE(c.menu().is_open());
    EXPECT_FALSE(c.quit_requested());
}

// --- settings -------------------------------------------------------------------------------

TEST_F(Pages, AStepIsAppliedSavedAndKeepsTheRowSelected) {
    open_settings();
    select("master");
    const double before = c.options().volume_master;
    tap(ZVKey::LEFT);
    EXPECT_NEAR(c.options().volume_master, before - 0.05, 1e-9);
    EXPECT_EQ(c.menu().selected_id(), "master");
    // Written a moment later, once for a burst of steps.
    frames(70);
    ZVOptions saved = ZVOptions::load_or_new(ZVControls::load_default());
    EXPECT_NEAR(saved.volume_master, before - 0.05, 1e-9);
    // Vertical sync goes to the platform at once.
    select("vsync");
    const bool vsync = c.options().vsync;
    tap(ZVKey::RETURN);
    EXPECT_EQ(platform.state.vsync, !vsync);
}

TEST_F(Pages, ResetFromTheSettingsKeepsSendReplays) {
    open_settings();
    select("send_replays");
    tap(ZVKey::RETURN);
    ASSERT_FALSE(c.options().send_replays);
    select("master");
    tap(ZVKey::LEFT);
    select("reset");
    tap(ZVKey::RETURN);
    EXPECT_FALSE(c.options().send_replays);
    EXPECT_DOUBLE_EQ(c.options().volume_master, ZVOptions().volume_master);
    frames(70);
    EXPECT_FALSE(ZVOptions::load_or_new(ZVControls::load_default()).send_replays);
}

// The platform also sends a mouse event made from each touch: the page acts once.
TEST_F(Pages, ATouchAndTheMouseEventMadeFromItStepOnce) {
    open_settings();
    select("commentator_mood");
    const ZVMenuBox row = c.menu().row_rect(c.menu().selected_index());
    const double x = row.x + row.w * 0.75, y = row.y + row.h * 0.5;
    const bool before = c.options().commentator_mood;
    send(zvtest::touch(ZVEventKind::TOUCH_DOWN, 0, x, y));
    ZVInputEvent down = zvtest::mouse(ZVEventKind::MOUSE_BUTTON, x, y, true);
    down.from_touch = true;
    send(down);
    send(zvtest::touch(ZVEventKind::TOUCH_UP, 0, x, y));
    ZVInputEvent up = zvtest::mouse(ZVEventKind::MOUSE_BUTTON, x, y, false);
    up.from_touch = true;
    send(up);
    EXPECT_EQ(c.options().commentator_mood, !before);
}

// --- input held over from a match -----------------------------------------------------------

TEST_F(Pages, InputHeldFromTheMatchChoosesNothingOnThePauseMenu) {
    tap(ZVKey::RETURN); // play: a run's map
    send(letter('2'));  // its duel
    ASSERT_TRUE(c.flow().has_match());
    frames(200);
    // Enter and the left button go down during play, then Escape pauses.
    send(key(ZVKey::RETURN));
    send(zvtest::mouse(ZVEventKind::MOUSE_BUTTON, 640, 360, true));
    tap(ZVKey::ESCAPE);
    ASSERT_TRUE(c.menu().is_open());
    ASSERT_EQ(c.menu().selected_id(), "resume");
    // Their repeats and releases arrive on the open page.
    send(key(ZVKey::RETURN, true, true));
    send(key(ZVKey::RETURN, false));
    send(zvtest::mouse(ZVEventKind::MOUSE_BUTTON, 640, 360, false));
    EXPECT_TRUE(c.menu().is_open());
    EXPECT_TRUE(c.flow().has_match());
    // A fresh press does choose.
    tap(ZVKey::RETURN);
    EXPECT_FALSE(c.menu().is_open());
}

// A button pressed on one page and still held over the next one slides nothing there.
TEST_F(Pages, AButtonHeldFromThePreviousPageSlidesNothing) {
    select("settings");
    const ZVMenuBox row = c.menu().row_rect(c.menu().selected_index());
    send(zvtest::mouse(ZVEventKind::MOUSE_BUTTON, row.x + 20, row.y + 10, true));
    ASSERT_EQ(c.page(), "settings");
    const double before = c.options().volume_master;
    // Over the master volume's slider, button still down.
    for (int i = 0; i < static_cast<int>(c.menu().rows().size()); ++i) {
        if (c.menu().rows()[static_cast<size_t>(i)].id != "master") continue;
        const ZVMenuBox m = c.menu().row_rect(i);
        send(zvtest::mouse_motion(m.x + m.w * 0.1, m.y + m.h * 0.5, 1, 0));
        send(zvtest::mouse_motion(m.x + m.w * 0.2, m.y + m.h * 0.5, 1, 0));
    }
    EXPECT_DOUBLE_EQ(c.options().volume_master, before);
    send(zvtest::mouse(ZVEventKind::MOUSE_BUTTON, 10, 10, false));
}

// --- pickers ---------------------------------------------------------------------------------

TEST_F(Pages, TheSkinPickerLocksWhatIsNotOwnedAndAppliesAPick) {
    open_settings();
    select("skin");
    tap(ZVKey::RETURN);
    ASSERT_TRUE(c.style_picker().is_open());
    EXPECT_EQ(c.style_picker().items().size(), content.skins.order.size());
    EXPECT_EQ(c.style_picker().selected_id(), c.options().skin);
    int locked = 0;
    for (const ZVGridItem& item : c.style_picker().items()) {
        EXPECT_EQ(item.locked, !c.profile().owns("skin", item.id)) << item.id;
        if (item.locked) {
            ++locked;
            EXPECT_FALSE(item.hint.empty()) << item.id;
        }
    }
    EXPECT_GT(locked, 0);
    // The menu takes no keys meanwhile: Down moves in the grid, not on the page.
    tap(ZVKey::DOWN);
    EXPECT_EQ(c.menu().selected_id(), "skin");
    tap(ZVKey::UP);
    // The second skin is a starter: owned.
    tap(ZVKey::RIGHT);
    const std::string second(c.style_picker().selected_id());
    ASSERT_TRUE(c.profile().owns("skin", second)) << second;
    tap(ZVKey::RETURN);
    EXPECT_FALSE(c.style_picker().is_open());
    EXPECT_EQ(c.options().skin, second);
    // The keys are the menu's again.
    tap(ZVKey::DOWN);
    EXPECT_EQ(c.menu().selected_id(), "impact");
}

TEST_F(Pages, ALockedStyleIsRefusedAndSaysWhereItIsEarned) {
    open_settings();
    select("trail");
    tap(ZVKey::RETURN);
    ASSERT_TRUE(c.style_picker().is_open());
    const std::string before = c.options().trail_style;
    int locked = -1;
    for (int i = 0; i < static_cast<int>(c.style_picker().items().size()); ++i)
        if (c.style_picker().items()[static_cast<size_t>(i)].locked) locked = i;
    ASSERT_GE(locked, 0);
    while (c.style_picker().selected_index() < locked) tap(ZVKey::RIGHT);
    tap(ZVKey::RETURN);
    EXPECT_TRUE(c.style_picker().is_open());
    EXPECT_EQ(c.options().trail_style, before);
    EXPECT_EQ(c.banner().text, c.style_picker().items()[static_cast<size_t>(locked)].hint);
}

// One back press closes the picker and nothing more; Escape likewise.
TEST_F(Pages, BackClosesThePickerOnly) {
    open_settings();
    select("impact");
    tap(ZVKey::RETURN);
    ASSERT_TRUE(c.style_picker().is_open());
    c.back_requested();
    EXPECT_FALSE(c.style_picker().is_open());
    EXPECT_EQ(c.page(), "settings");
    tap(ZVKey::RETURN);
    ASSERT_TRUE(c.style_picker().is_open());
    tap(ZVKey::ESCAPE);
    EXPECT_FALSE(c.style_picker().is_open());
    EXPECT_EQ(c.page(), "settings");
    EXPECT_FALSE(c.quit_requested());
}

TEST_F(Pages, TheLanguagePickerChangesTheLanguageAndRedrawsThePage) {
    open_settings();
    tap(ZVKey::RETURN); // "locale", the first row
    ASSERT_TRUE(c.language_picker().is_open());
    EXPECT_EQ(static_cast<const ZVGridPicker&>(c.language_picker()).items().size(), ZVText::LOCALES.size());
    tap(ZVKey::RIGHT);
    tap(ZVKey::RETURN);
    EXPECT_FALSE(c.language_picker().is_open());
    EXPECT_EQ(context.text.locale(), "en");
    EXPECT_EQ(c.options().locale, "en");
    EXPECT_EQ(c.menu().rows()[0].value, "English");
    EXPECT_EQ(c.banner().text, context.text.t("ui.flash.language", std::string("English")));
    context.text.set_locale("fr");
}

// --tout-ouvert: every cosmetic item counts as owned, so nothing is locked.
TEST(PagesAllOpen, TheSwitchReachesTheProfile) {
    ZVFakePlatform platform{1280, 720};
    ZVRenderer renderer;
    ZVTextShaper shaper;
    ZVOptions options;
    ZVContent content = ZVContent::load();
    ZVClientContext context{platform, renderer,          shaper, options,
                            content,  {"--tout-ouvert"}, false,  ZVText(content.strings)};
    ZVMatchController c{context};
    c.start();
    for (const std::string& id : content.skins.order) EXPECT_TRUE(c.profile().owns("skin", id)) << id;
    ZVProfile::set_args({});
}

// --- the window changes shape ----------------------------------------------------------------

TEST_F(Pages, PortraitPausesTheMatchWhileTheWindowChangesShape) {
    tap(ZVKey::RETURN);
    send(letter('2'));
    frames(200);
    const int64_t tick = c.flow().state().tick;
    send(letter('p'));
    EXPECT_TRUE(c.options().portrait);
    EXPECT_TRUE(c.menu().is_open());
    frames(5);
    EXPECT_EQ(c.flow().state().tick, tick);
    send(letter('p'));
    EXPECT_FALSE(c.options().portrait);
}

// The window moves and changes shape under a pointer at rest: the motions the
// platform reports for it select no row.
TEST_F(Pages, AWindowChangingShapeUnderThePointerSelectsNothing) {
    send(letter('p'));
    send(zvtest::mouse_motion(640, 360, 0, 0)); // the window moved
    ZVInputEvent resized;
    resized.kind = ZVEventKind::WINDOW_RESIZED;
    send(resized);
    send(zvtest::mouse_motion(210, 338, 0, 0));
    EXPECT_EQ(c.menu().selected_id(), "play");
    tap(ZVKey::RETURN);
    EXPECT_EQ(c.overlay_screen(), ZVRunScreenKind::MAP);
}

// --- allocations --------------------------------------------------------------------------------

TEST_F(Pages, APageOnShowAllocatesNothingPerFrame) {
    ZVDraw2D draw;
    auto quiet = [&](const char* page) {
        for (int i = 0; i < 3; ++i) {
            frames(1);
            draw.begin(1280, 720);
            c.draw_2d(draw);
        }
        long allocated = 0;
        {
            ZVAllocCounter counter;
            for (int i = 0; i < 60; ++i) {
                platform.clock += 1.0 / 60.0;
                c.frame(1.0 / 60.0);
                draw.begin(1280, 720);
                c.draw_2d(draw);
            }
            allocated = counter.allocations();
        }
        EXPECT_EQ(allocated, 0) << page;
    };
    quiet("home");
    open_settings();
    quiet("settings");
    select("credits");
    tap(ZVKey::RETURN);
    quiet("credits");
}

} // namespace

// --- hints of the device in use ------------------------------------------------------------------

TEST(InputKinds, EventsSayWhichDeviceIsInUse) {
    using K = ZVInputKind;
    struct Case {
        ZVInputEvent event;
        std::optional<K> want;
    };
    ZVInputEvent from_finger = zvtest::mouse(ZVEventKind::MOUSE_BUTTON, 10.0f, 10.0f, true);
    from_finger.from_touch = true;
    const Case cases[] = {
        {key(ZVKey::DOWN), K::KEYBOARD_MOUSE},
        {key(ZVKey::DOWN, false), std::nullopt}, // a release says nothing new
        {zvtest::mouse(ZVEventKind::MOUSE_MOTION, 5.0f, 5.0f), K::KEYBOARD_MOUSE},
        {from_finger, std::nullopt},
        {zvtest::touch(ZVEventKind::TOUCH_DOWN, 0, 5.0f, 5.0f), K::TOUCH},
        {zvtest::pad(ZVPadButton::A), K::PAD},
        {zvtest::pad(ZVPadButton::A, false), std::nullopt},
        {zvtest::stick(ZVPadAxis::LEFT_Y, 0.8), K::PAD},
        {zvtest::stick(ZVPadAxis::LEFT_Y, 0.1), std::nullopt}, // a stick at rest
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ZVInputKinds::of(cases[i].event), cases[i].want) << i;
}

TEST_F(Pages, TheFooterSpeaksOfThePadAfterPadInputAndOfKeysAfterKeys) {
    const std::string keys = context.text.t("ui.home.hint");
    const std::string pad = context.text.t("ui.home.hint.pad");
    ASSERT_NE(keys, pad);
    EXPECT_EQ(c.menu().footer(), keys);
    send(zvtest::pad(ZVPadButton::DPAD_DOWN));
    send(zvtest::pad(ZVPadButton::DPAD_DOWN, false));
    EXPECT_EQ(c.menu().footer(), pad);
    // The page kept its place, and the pad's press moved it.
    const std::string after_pad(c.menu().selected_id());
    EXPECT_NE(after_pad, "play");
    tap(ZVKey::DOWN);
    EXPECT_EQ(c.menu().footer(), keys);
    // The settings page and the HUD follow too.
    send(zvtest::pad(ZVPadButton::DPAD_UP));
    open_settings();
    EXPECT_EQ(c.menu().footer(), context.text.t("ui.settings.hint"));
    send(zvtest::pad(ZVPadButton::DPAD_DOWN));
    EXPECT_EQ(c.menu().footer(), context.text.t("ui.settings.hint.pad"));
}
