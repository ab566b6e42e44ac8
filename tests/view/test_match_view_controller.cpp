// The match controller without a window: a fake platform, a renderer that was
// never initialised (nothing is drawn) and the source tree's packaged data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/zv_env_guard.hpp"
#include "support/zv_fake_platform.hpp"
#include "support/zv_input_events.hpp"
#include "support/zv_temp_dir.hpp"

#include "platform/zv_platform.hpp"
#include "run/zv_content.hpp"
#include "run/zv_options.hpp"
#include "run/zv_text.hpp"
#include "sim/zv_state.hpp"
#include "support/zv_test_text.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/match_view.hpp"
#include "view/zv_match_controller.hpp"
#include "view/zv_renderer.hpp"

namespace {

// Builds a key press that is neither released nor marked as a repeat. It takes an int so that
// characters such as '2' and ZVKey values cast to int go through the same helper.
ZVInputEvent key(int code) {
    ZVInputEvent e;
    e.kind = ZVEventKind::KEY;
    e.key = static_cast<ZVKey>(code);
    e.pressed = true;
    return e;
}

// Each case has its own user folder: a run under way stays in the profile.
struct Controller : ::testing::Test {
    ZVLogOpened log;
    // The folder comes before the guard that takes its path, and both come before the options,
    // content and controller, which are thus built with the variable in place. Destruction runs in
    // reverse, so the controller is gone before the variable and the folder are.
    ZVTempDir user;
    ZVEnvGuard user_env{"ZV_USER_DIR", user.path.c_str()};
    ZVFakePlatform platform{1280, 720};
    ZVRenderer renderer; // never initialised: the controller draws nothing
    ZVTextShaper shaper;
    ZVOptions options;
    ZVContent content = ZVContent::load();
    ZVClientContext context{platform, renderer, shaper, options, content, {}, false, ZVText(content.strings)};
    ZVMatchController c{context};

    void SetUp() override {
        context.text.set_locale("fr");
        // Seeded before start(), so that each case plays the same run and the keys below lead to
        // the same duel.
        c.set_seed(SEED);
        c.start();
        // The home page's first row, "play", starts a run; the second row of
        // its map is a duel.
        press(static_cast<int>(ZVKey::RETURN));
        press('2');
    }
    static constexpr int64_t SEED = 4;
    // Moves the platform's clock along with dt. At the default step 60 calls make one second, and
    // once the countdown is over each frame of a running match is one tick.
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) {
            platform.clock += dt;
            c.frame(dt);
        }
    }
    void press(int code) { c.on_event(key(code)); }
    // Plays on until the last goal, scored by team 0 when the player wins.
    void finish(bool player_wins) {
        // 200 frames are 3.33 s, enough to get past the countdown and into play.
        frames(200);
        // A reference into the live match, so the writes below steer it directly. The scoring side
        // is set one goal short: with goals_to_win at 3 it starts from 2, and the next goal is the
        // last.
        ZVState& s = c.flow().state();
        (player_wins ? s.score0 : s.score1) = s.tuning->goals_to_win - 1;
        // Team 0 scores at +half_h and team 1 at -half_h. The puck is placed 0.05 inside that end,
        // and its velocity below has the matching sign.
        const double end = player_wins ? s.tuning->half_h - 0.05 : 0.05 - s.tuning->half_h;
        for (int i = 0; i < 600 && !c.flow().finished(); ++i) {
            // The puck is put back before each frame of play, so a mallet cannot keep it away for
            // long. Outside PLAY the state is left alone, so that the match can work through the
            // goal by itself.
            if (s.phase == Phase::PLAY) {
                s.puck_x = 0.0;
                s.puck_y = end;
                s.puck_vx = 0.0;
                s.puck_vy = player_wins ? 4.0 : -4.0;
            }
            frames(1);
        }
        // This leaves finish() alone when it fails; the calling test still runs its own checks.
        ASSERT_TRUE(c.flow().finished());
    }
};

TEST(ControllerStart, LandsOnTheHomePageWithNoMatch) {
    ZVFakePlatform platform{1280, 720};
    ZVRenderer renderer;
    ZVTextShaper shaper;
    ZVOptions options;
    ZVContent content = ZVContent::load();
    ZVClientContext context{platform, renderer, shaper, options, content, {}, false, ZVText(content.strings)};
    ZVMatchController c{context};
    c.start();
    EXPECT_FALSE(c.flow().has_match());
    EXPECT_TRUE(c.menu().is_open());
    EXPECT_EQ(c.page(), "home");
    EXPECT_EQ(c.menu().selected_id(), "play");
    EXPECT_TRUE(c.mouse_free());
    // Half a second of frames starts nothing: a match needs a choice on the page.
    for (int i = 0; i < 30; ++i) c.frame(1.0 / 60.0);
    EXPECT_FALSE(c.flow().has_match());
}

TEST_F(Controller, PlayStartsARunWhoseDuelHasTheCountdownAndTheMouseCaptured) {
    ASSERT_NE(c.runs()->run(), nullptr);
    EXPECT_EQ(c.runs()->run()->phase, ZVRun::Phase::DUEL);
    EXPECT_FALSE(c.menu().is_open());
    ASSERT_TRUE(c.flow().has_match());
    EXPECT_TRUE(c.flow().countdown().running());
    // The opponent's level comes from the run, not from the options or a default of the flow.
    EXPECT_EQ(c.flow().ai_level, c.runs()->run()->foe_level);
    ASSERT_NE(c.flow().ai(), nullptr);
    EXPECT_FALSE(c.overlay().is_open());
    EXPECT_FALSE(c.mouse_free());
    // captures keeps the history of the requests, so its last entry is the pointer's present
    // state.
    ASSERT_FALSE(platform.captures.empty());
    EXPECT_TRUE(platform.captures.back());
    EXPECT_TRUE(c.flow().recorder().recording());
    // 70 frames are 1.17 s: the countdown shows "2" and the simulation has not moved. By 190
    // frames, 3.17 s, it is ticking.
    frames(70);
    EXPECT_EQ(c.flow().state().tick, 0);
    EXPECT_TRUE(c.hud().countdown().visible);
    EXPECT_EQ(c.hud().countdown().text, "2");
    frames(120);
    EXPECT_GT(c.flow().state().tick, 0);
    // The recorder stores four values a tick and nothing for the countdown's frames: 10 ticks make
    // 40 entries.
    EXPECT_EQ(c.flow().recorder().replay().inputs.size(), static_cast<size_t>(c.flow().state().tick) * 4);
}

// A lost duel ends the run: its reveal (if any), the end screen over the
// final score, then the home page; the run is recorded once and forgotten.
TEST_F(Controller, ALostDuelEndsTheRunAndItsEndScreenGoesHome) {
    finish(false);
    const int64_t goals = c.flow().state().tuning->goals_to_win;
    EXPECT_EQ(c.flow().state().score1, goals);
    ASSERT_TRUE(c.overlay().is_open());
    EXPECT_TRUE(c.mouse_free());
    // There may be no reveal at all or several in a row. The loop stops at the first other screen,
    // and its limit of six keeps a stuck reveal from hanging the test.
    for (int i = 0; i < 6 && c.overlay_screen() == ZVRunScreenKind::REVEAL; ++i)
        press(static_cast<int>(ZVKey::SPACE));
    ASSERT_EQ(c.overlay_screen(), ZVRunScreenKind::END);
    // The run is counted by the time the end screen shows. The same check after going home proves
    // that leaving the screen does not count it twice.
    EXPECT_EQ(c.profile().runs_played, 1);
    EXPECT_FALSE(c.menu().is_open());
    press(static_cast<int>(ZVKey::SPACE));
    EXPECT_FALSE(c.overlay().is_open());
    EXPECT_EQ(c.page(), "home");
    EXPECT_TRUE(c.menu().is_open());
    EXPECT_FALSE(c.flow().has_match());
    EXPECT_FALSE(c.runs()->has_run());
    EXPECT_EQ(c.profile().runs_played, 1);
}

// A won duel opens the draft; taking a power shows the map again.
TEST_F(Controller, AWonDuelOpensTheDraftWhoseChoiceShowsTheMap) {
    finish(true);
    ASSERT_EQ(c.overlay_screen(), ZVRunScreenKind::DRAFT);
    EXPECT_TRUE(c.mouse_free());
    // Escape leaves the pointer free over the cards.
    press(static_cast<int>(ZVKey::ESCAPE));
    EXPECT_TRUE(c.mouse_free());
    EXPECT_TRUE(c.overlay().is_cards());
    EXPECT_GT(c.overlay().option_count(), 0);
    EXPECT_EQ(c.runs()->run()->wins, 1);
    // '1' takes the first card, and the run then holds exactly one power.
    press('1');
    EXPECT_EQ(c.overlay_screen(), ZVRunScreenKind::MAP);
    EXPECT_EQ(c.runs()->run()->powers.size(), 1u);
}

// A click held from the match and let go over a draft card takes nothing; a
// fresh click takes it.
TEST_F(Controller, AClickHeldFromTheDuelChoosesNothingOnTheDraft) {
    // Pressed while the duel still runs. Its release comes after the draft has opened, so the
    // overlay sees a release without having seen the press.
    c.on_event(zvtest::mouse(ZVEventKind::MOUSE_BUTTON, 640, 360, true));
    finish(true);
    ASSERT_EQ(c.overlay_screen(), ZVRunScreenKind::DRAFT);
    // The cards can be measured now that the draft is open. Aiming at the centre makes sure the
    // clicks hit the card, so a refused one is refused for its missing press and not for its
    // position.
    const ZVMenuBox card = c.overlay().option_rect(0);
    const double x = card.x + card.w / 2, y = card.y + card.h / 2;
    c.on_event(zvtest::mouse_motion(x, y, 0, 0));
    c.on_event(zvtest::mouse(ZVEventKind::MOUSE_BUTTON, x, y, false));
    EXPECT_EQ(c.overlay_screen(), ZVRunScreenKind::DRAFT);
    EXPECT_TRUE(c.runs()->run()->powers.empty());
    // A press and a release both over the card make a full click, which does choose.
    c.on_event(zvtest::mouse(ZVEventKind::MOUSE_BUTTON, x, y, true));
    c.on_event(zvtest::mouse(ZVEventKind::MOUSE_BUTTON, x, y, false));
    EXPECT_EQ(c.overlay_screen(), ZVRunScreenKind::MAP);
    EXPECT_EQ(c.runs()->run()->powers.size(), 1u);
}

TEST_F(Controller, RGoesHome) {
    frames(200);
    // Leaves a running match at once, with no question asked and no pause page in between.
    press('r');
    EXPECT_FALSE(c.flow().has_match());
    EXPECT_TRUE(c.menu().is_open());
    EXPECT_EQ(c.page(), "home");
    EXPECT_TRUE(c.mouse_free());
}

TEST_F(Controller, TheWinningGoalEndsTheMatchAndStoresItsReplay) {
    namespace fs = std::filesystem;
    frames(200);
    // The same steering as finish(true), written out here because this case is about what the last
    // goal leaves behind: the score, the run's win and the stored replay.
    ZVState& s = c.flow().state();
    const int64_t goals = s.tuning->goals_to_win;
    s.score0 = goals - 1;
    for (int i = 0; i < 600 && !c.flow().finished(); ++i) {
        if (s.phase == Phase::PLAY) {
            // The puck flies into the far goal.
            s.puck_x = 0.0;
            s.puck_y = s.tuning->half_h - 0.05;
            s.puck_vx = 0.0;
            s.puck_vy = 4.0;
        }
        frames(1);
    }
    ASSERT_TRUE(c.flow().finished());
    EXPECT_EQ(c.flow().state().score0, goals);
    EXPECT_EQ(c.runs()->run()->wins, 1);
    EXPECT_FALSE(c.flow().recorder().recording());
    // Recording has stopped by now, so the replay must already be on disk without any further
    // frame.
    int replays = 0;
    for (const auto& entry : fs::directory_iterator(ZVRecorder::folder()))
        if (entry.path().extension() == ".zvr") ++replays;
    EXPECT_GE(replays, 1);
    // A won run duel opens the draft.
    EXPECT_EQ(c.overlay_screen(), ZVRunScreenKind::DRAFT);
}

TEST_F(Controller, BracketKeysClampTheLevelAndFlashIt) {
    // More presses than the range needs: from any level between 0 and 4, five steps up end at 4
    // and seven steps down at 0, so both ends are hit and then pushed against.
    for (int i = 0; i < 5; ++i) press(']');
    EXPECT_EQ(c.flow().ai_level, 4);
    EXPECT_EQ(c.banner().text, context.text.t("ui.flash.level", 4));
    for (int i = 0; i < 7; ++i) press('[');
    EXPECT_EQ(c.flow().ai_level, 0);
    EXPECT_EQ(c.banner().text, context.text.t("ui.flash.level", 0));
    // Repeats do nothing.
    ZVInputEvent repeat = key(']');
    // Sent with the level at 0, where an accepted ']' would show as 1. At the top the clamp would
    // have hidden it.
    repeat.repeat = true;
    c.on_event(repeat);
    EXPECT_EQ(c.flow().ai_level, 0);
}

TEST_F(Controller, LosingFocusFreesThePointerButTheMatchGoesOn) {
    frames(200);
    const int64_t tick = c.flow().state().tick;
    ZVInputEvent lost;
    lost.kind = ZVEventKind::FOCUS_LOST;
    c.on_event(lost);
    EXPECT_FALSE(c.focused());
    EXPECT_TRUE(c.mouse_free());
    EXPECT_EQ(c.source().mode, ZVInputSource::Mode::POINTER);
    // 30 frames still give exactly 30 ticks: losing focus changes the input mode, not the pace of
    // the match.
    frames(30);
    EXPECT_EQ(c.flow().state().tick, tick + 30);
    // Regaining focus is checked by itself. The capture is checked after the click below, which is
    // what hands the mallet back to the mouse.
    c.focus_gained();
    EXPECT_TRUE(c.focused());
    // A click on the window takes the mallet back.
    ZVInputEvent click;
    click.kind = ZVEventKind::MOUSE_BUTTON;
    click.button = 1;
    click.pressed = true;
    c.on_event(click);
    EXPECT_FALSE(c.mouse_free());
    EXPECT_EQ(c.source().mode, ZVInputSource::Mode::CAPTURED);
}

TEST_F(Controller, EscapePausesTheRunsDuelAndEscapeAgainResumes) {
    frames(200);
    const int64_t tick = c.flow().state().tick;
    press(static_cast<int>(ZVKey::ESCAPE));
    EXPECT_TRUE(c.mouse_free());
    EXPECT_FALSE(platform.captures.back());
    ASSERT_TRUE(c.menu().is_open());
    EXPECT_EQ(c.page(), "home");
    EXPECT_EQ(c.menu().selected_id(), "resume");
    // The controller's frames go on while the menu is open, and the simulation's tick must stay
    // put.
    frames(30);
    EXPECT_EQ(c.flow().state().tick, tick); // frozen
    press(static_cast<int>(ZVKey::ESCAPE));
    EXPECT_FALSE(c.menu().is_open());
    EXPECT_FALSE(c.mouse_free());
    EXPECT_TRUE(platform.captures.back());
    // Exactly 10 ticks for 10 frames: resuming neither runs a new countdown nor catches up on the
    // 30 paused frames.
    frames(10);
    EXPECT_EQ(c.flow().state().tick, tick + 10);
}

TEST_F(Controller, ThePadsStartPausesAndResumes) {
    frames(200);
    const int64_t tick = c.flow().state().tick;
    c.on_event(zvtest::pad(ZVPadButton::START));
    ASSERT_TRUE(c.menu().is_open());
    frames(10);
    EXPECT_EQ(c.flow().state().tick, tick);
    // The button is let go before it is pressed again, so the second START is a new press and not
    // the first one still held.
    c.on_event(zvtest::pad(ZVPadButton::START, false));
    c.on_event(zvtest::pad(ZVPadButton::START));
    EXPECT_FALSE(c.menu().is_open());
}

TEST_F(Controller, AbandonFromThePauseMenuDropsTheMatch) {
    frames(200);
    press(static_cast<int>(ZVKey::ESCAPE));
    press(static_cast<int>(ZVKey::UP)); // wraps from "resume" to the last row, "quit"
    // "abandon" sits just above "quit", which is why the test also checks that the application was
    // not asked to close.
    press(static_cast<int>(ZVKey::UP));
    EXPECT_EQ(c.menu().selected_id(), "abandon");
    press(static_cast<int>(ZVKey::RETURN));
    EXPECT_FALSE(c.flow().has_match());
    EXPECT_EQ(c.page(), "home");
    EXPECT_FALSE(c.quit_requested());
}

TEST_F(Controller, BroadcastKeyTogglesTheLayout) {
    press('b');
    EXPECT_TRUE(c.hud().broadcast());
    EXPECT_EQ(c.banner().text, context.text.t("ui.broadcast.on"));
    // The banner and the flag are read right after the key, but which score is visible is read
    // once a frame has updated the HUD.
    frames(1);
    EXPECT_TRUE(c.hud().big_score().visible);
    EXPECT_FALSE(c.hud().score().visible);
    press('b');
    EXPECT_FALSE(c.hud().broadcast());
    EXPECT_EQ(c.banner().text, context.text.t("ui.broadcast.off"));
    EXPECT_TRUE(c.hud().super_bar().visible);
    EXPECT_TRUE(c.hud().foe_bar().visible);
}

TEST_F(Controller, PortraitKeyRefitsForATallWindow) {
    press('p');
    EXPECT_TRUE(c.options().portrait);
    EXPECT_EQ(c.banner().text, context.text.t("ui.flash.portrait"));
    // The 1280 by 720 window is now 720 wide: the key resizes the platform's window, and the HUD
    // and the camera follow without waiting for a frame.
    EXPECT_EQ(platform.window().width, 720);
    EXPECT_FALSE(c.hud().side_mode());
    EXPECT_FLOAT_EQ(c.camera().viewport_width, 720.0f);
    press('p');
    EXPECT_FALSE(c.options().portrait);
    EXPECT_TRUE(c.hud().side_mode());
}

TEST_F(Controller, LKeySwitchesToTheNextLanguage) {
    frames(1);
    press('l');
    EXPECT_EQ(context.text.locale(), "en");
    EXPECT_EQ(c.options().locale, "en");
    // The text has already switched, so the expected banner is built in the new language as well.
    EXPECT_EQ(c.banner().text, context.text.t("ui.flash.language", std::string("English")));
    frames(1);
    EXPECT_EQ(c.hud().hints().text.substr(0, 6), "Mouse:");
    // Back to French for the tests that follow (the options file is shared).
    options.locale = "fr";
    options.save();
    context.text.set_locale("fr");
}

TEST_F(Controller, TuningReloadStartsANewMatch) {
    frames(240);
    // Without this, a tick of 0 after the key would prove nothing.
    ASSERT_GT(c.flow().state().tick, 0);
    press('t');
    EXPECT_EQ(c.flow().state().tick, 0);
    EXPECT_EQ(c.banner().text, context.text.t("ui.flash.tuning"));
}

TEST_F(Controller, BackPausesTheDuelThenResumesIt) {
    frames(200);
    c.back_requested();
    EXPECT_TRUE(c.menu().is_open());
    EXPECT_FALSE(c.quit_requested());
    // The same call undoes the pause. With a duel under way, neither call asks to quit.
    c.back_requested();
    EXPECT_FALSE(c.menu().is_open());
    EXPECT_FALSE(c.quit_requested());
}

// The hot reload, over a copy of the packaged data whose files the test touches.
TEST(MatchControllerReload, ChangedFilesReloadAndUnreadableOnesNever) {
    namespace fs = std::filesystem;
    // Both folders and their variables are set up before the content and the controller are built,
    // so the watched files are the copies and the source tree is never written to.
    ZVTempDir data;
    fs::copy(ZV_SOURCE_DATADIR, data.path, fs::copy_options::recursive);
    ZVEnvGuard data_env("ZV_DATA_DIR", data.path.c_str());
    ZVLogOpened log;
    ZVTempDir user;
    ZVEnvGuard user_env("ZV_USER_DIR", user.path.c_str());
    ZVFakePlatform platform{1280, 720};
    ZVRenderer renderer;
    ZVTextShaper shaper;
    ZVOptions options;
    ZVContent content = ZVContent::load();
    ZVClientContext context{platform, renderer, shaper, options, content, {}, false, ZVText(content.strings)};
    context.text.set_locale("fr");
    ZVMatchController c(context);
    c.set_seed(4);
    c.start();
    c.on_event(zvtest::key(ZVKey::RETURN));           // "play": a run's map
    c.on_event(zvtest::key(static_cast<ZVKey>('2'))); // its duel
    // Passes dt without moving platform.clock, unlike the fixture's helper, so the wait between
    // two looks at the files has to be covered by the dt given here.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) c.frame(1.0 / 60.0);
    };
    // Writes the file, then pushes its time 5 s past the old one, so the change shows even when
    // both writes fall within the file system's time resolution. The temporary stream closes at
    // the end of its statement; were it still open, a late write could reset the time.
    auto touch = [&](const std::string& name, const std::string& text) {
        const fs::path file = data.path / name;
        const auto before = fs::exists(file) ? fs::last_write_time(file) : fs::file_time_type::clock::now();
        std::ofstream(file) << text;
        fs::last_write_time(file, before + std::chrono::seconds(5));
    };
    frames(200);
    ASSERT_GT(c.flow().state().tick, 0);

    touch("tuning_default", R"({"goals_to_win": 3})");
    // 31 frames are 0.517 s, just over one interval. The tick was above 0 before them, so a match
    // that had simply gone on would be at 32 or more; a tick under 31 shows a new one.
    frames(31); // a look every 0.5 s
    EXPECT_EQ(c.flow().state().tuning->goals_to_win, 3);
    EXPECT_LT(c.flow().state().tick, 31);
    EXPECT_EQ(c.banner().text, context.text.t("ui.flash.tuning.auto"));

    // A file that can no longer be read never reloads.
    fs::remove(data.path / "tuning_default");
    // 40 frames are 0.67 s, so at least one look finds the file gone. The next 40 must add exactly
    // 40 ticks, which a restart would break, and the tuning read earlier stays in force.
    frames(40);
    const int64_t tick = c.flow().state().tick;
    frames(40);
    EXPECT_EQ(c.flow().state().tick, tick + 40);
    EXPECT_EQ(c.flow().state().tuning->goals_to_win, 3);

    touch("controls", R"({"mouse_sensitivity": 0.004, "camera_margin": 0.1})");
    // Unlike the tuning, new controls apply to the match under way, so the tick has to keep
    // growing from where it was.
    frames(31);
    EXPECT_EQ(c.banner().text, context.text.t("ui.flash.controls"));
    EXPECT_GT(c.flow().state().tick, tick + 40); // the match goes on
}

TEST(MatchView, RunsFramesWithoutARenderer) {
    ZVFakePlatform platform{1280, 720};
    ZVRenderer renderer;
    ZVTextShaper shaper;
    ZVOptions options;
    ZVContent content = ZVContent::load();
    // The true differs from the other contexts here, and goes with the empty capture list checked
    // at the end.
    ZVClientContext context{platform, renderer, shaper, options, content, {}, true, ZVText(content.strings)};
    ZVMatchView view(context);
    view.start();
    // Five seconds of frames through the view, long enough to cover the countdown and some play,
    // with a renderer that was never initialised.
    for (int i = 0; i < 300; ++i) view.frame(1.0 / 60.0);
    view.set_broadcast(true);
    view.frame(1.0 / 60.0);
    EXPECT_FALSE(view.finished());
    // Capture runs never touch the pointer.
    EXPECT_TRUE(platform.captures.empty());
}

} // namespace
