// The controller's local modes and the run kept in the profile, without a
// window: training's table and its still opponent, versus and local doubles
// with their end panels, the TV from the command line with nothing to show,
// a run taken up at start-up, one that cannot be, and one abandoned.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/zv_alloc_counter.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_fake_platform.hpp"
#include "support/zv_input_events.hpp"
#include "support/zv_temp_dir.hpp"

#include "base/zv_json.hpp"
#include "platform/zv_platform.hpp"
#include "run/zv_content.hpp"
#include "run/zv_options.hpp"
#include "run/zv_profile.hpp"
#include "run/zv_text.hpp"
#include "sim/zv_state.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/zv_draw2d.hpp"
#include "view/zv_match_controller.hpp"
#include "view/zv_renderer.hpp"
#include "view_core/zv_saved_run.hpp"

namespace {

using zvtest::key;

// One controller over a user folder that the case owns.
struct Client {
    ZVFakePlatform platform{1280, 720};
    ZVRenderer renderer; // never initialised: nothing is drawn
    ZVTextShaper shaper;
    ZVOptions options;
    const ZVContent& content;
    ZVClientContext context;
    ZVMatchController c{context};

    Client(const ZVContent& data, std::vector<std::string> args = {})
        : content(data), context{platform, renderer,        shaper, options,
                                 data,     std::move(args), false,  ZVText(data.strings)} {
        context.text.set_locale("fr");
        c.set_seed(100);
        c.start();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            platform.clock += 1.0 / 60.0;
            c.frame(1.0 / 60.0);
        }
    }
    void tap(ZVKey k) {
        c.on_event(key(k));
        c.on_event(key(k, false));
    }
    void tap(char letter) { tap(static_cast<ZVKey>(letter)); }
    void select(std::string_view id) {
        for (int i = 0; i < 60 && c.menu().selected_id() != id; ++i) tap(ZVKey::DOWN);
        ASSERT_EQ(c.menu().selected_id(), id);
    }
    // Plays on until the last goal, scored by team 0 when it wins.
    void finish(bool team0_wins) {
        frames(200);
        ZVState& s = c.flow().state();
        (team0_wins ? s.score0 : s.score1) = s.tuning->goals_to_win - 1;
        const double end = team0_wins ? s.tuning->half_h - 0.05 : 0.05 - s.tuning->half_h;
        for (int i = 0; i < 600 && !c.flow().finished(); ++i) {
            if (s.phase == Phase::PLAY) {
                s.puck_x = 0.0;
                s.puck_y = end;
                s.puck_vx = 0.0;
                s.puck_vy = team0_wins ? 4.0 : -4.0;
            }
            frames(1);
        }
        ASSERT_TRUE(c.flow().finished());
    }
};

struct Modes : ::testing::Test {
    ZVLogOpened log;
    ZVTempDir user;
    ZVEnvGuard user_env{"ZV_USER_DIR", user.path.c_str()};
    ZVContent content = ZVContent::load();
};

// --- the run rows ------------------------------------------------------------------------------

struct RunRow {
    const char* row;
    int64_t seats;
    bool daily;
};

class RunRows : public Modes, public ::testing::WithParamInterface<RunRow> {};

// "play", "duo" and "daily" start their runs on the map; its first duel is
// played with the run's seats, foe and (in doubles) the ally's level.
TEST_P(RunRows, StartOnTheMapAndPlayTheRunsDuel) {
    const RunRow& r = GetParam();
    Client t(content);
    t.select(r.row);
    t.tap(ZVKey::RETURN);
    ASSERT_EQ(t.c.overlay_screen(), ZVRunScreenKind::MAP);
    EXPECT_FALSE(t.c.menu().is_open());
    EXPECT_TRUE(t.c.mouse_free());
    const ZVRun* run = t.c.runs()->run();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->seats, r.seats);
    EXPECT_EQ(t.c.runs()->daily(), r.daily);
    if (r.daily) {
        EXPECT_EQ(t.c.banner().text, t.context.text.t("ui.flash.daily"));
    }
    EXPECT_EQ(t.c.overlay().option_count(), static_cast<int>(run->offered_nodes.size()) + 1); // and the shop
    int duel = -1;
    for (size_t i = 0; i < run->offered_nodes.size() && duel < 0; ++i)
        if (run->offered_nodes[i] != ZVRun::NodeKind::EVENT) duel = static_cast<int>(i);
    ASSERT_GE(duel, 0);
    t.tap(static_cast<char>('1' + duel));
    ASSERT_TRUE(t.c.flow().has_match());
    EXPECT_FALSE(t.c.overlay().is_open());
    EXPECT_FALSE(t.c.mouse_free());
    EXPECT_EQ(t.c.flow().state().player_count(), r.seats);
    EXPECT_EQ(t.c.flow().ai_level, run->foe_level);
    EXPECT_EQ(t.c.flow().ally_level.has_value(), r.seats > 2);
    EXPECT_FALSE(t.c.mode_lines().empty());
    EXPECT_TRUE(t.c.active_match());
}

// The run screens on show, drawn frame after frame, allocate nothing.
TEST_F(Modes, ARunScreenOnShowAllocatesNothingPerFrame) {
    Client t(content);
    ZVDraw2D draw;
    auto quiet = [&](ZVRunScreenKind kind) {
        ASSERT_EQ(t.c.overlay_screen(), kind);
        // Past the delayed write of the kept run, a one-off after each change.
        for (int i = 0; i < 70; ++i) {
            t.frames(1);
            draw.begin(1280, 720);
            t.c.draw_2d(draw);
        }
        ZVAllocCounter counter;
        for (int i = 0; i < 60; ++i) {
            t.frames(1);
            draw.begin(1280, 720);
            t.c.draw_2d(draw);
        }
        EXPECT_EQ(counter.allocations(), 0) << static_cast<int>(kind);
    };
    t.tap(ZVKey::RETURN);
    quiet(ZVRunScreenKind::MAP);
    t.tap(static_cast<char>('1' + t.c.runs()->run()->offered_nodes.size())); // the shop
    quiet(ZVRunScreenKind::SHOP);
}

INSTANTIATE_TEST_SUITE_P(Modes, RunRows,
                         ::testing::Values(RunRow{"play", 2, false}, RunRow{"duo", 4, false},
                                           RunRow{"daily", 2, true}),
                         [](const ::testing::TestParamInfo<RunRow>& p) { return std::string(p.param.row); });

// --- a whole run ---------------------------------------------------------------------------------

// The autopilot plays every duel of a run on a short table (three goals, wide
// mouths) and the player takes the first offer of each screen, to the end:
// the run is counted once, and the experience the profile holds is what the
// run's reports gathered, no more.
TEST_F(Modes, AWholeRunToItsEndIsRecordedOnce) {
    namespace fs = std::filesystem;
    ZVTempDir data;
    fs::copy(ZV_SOURCE_DATADIR, data.path, fs::copy_options::recursive);
    std::ofstream(data.file("tuning_default"), std::ios::trunc)
        << R"({"goals_to_win": 3, "goal_half_w": 0.5, "goal_pause_ticks": 20})";
    ZVEnvGuard data_env("ZV_DATA_DIR", data.path.c_str());
    const ZVContent short_table = ZVContent::load();
    Client t(short_table);
    t.c.set_autopilot(6);
    t.tap(ZVKey::RETURN); // "play"
    int duels = 0;
    bool ended = false;
    for (int i = 0; i < 4000 && !ended; ++i) {
        switch (t.c.overlay_screen()) {
        case ZVRunScreenKind::MAP:
        case ZVRunScreenKind::DRAFT:
            if (t.c.overlay_screen() == ZVRunScreenKind::MAP) ++duels;
            t.tap('1');
            break;
        case ZVRunScreenKind::SHOP:
        case ZVRunScreenKind::EVENT:
        case ZVRunScreenKind::REVEAL:
            t.tap(ZVKey::SPACE);
            break;
        case ZVRunScreenKind::END:
            ended = true;
            break;
        default:
            t.frames(30);
            break;
        }
    }
    ASSERT_TRUE(ended) << duels << " nodes";
    const ZVRun& run = *t.c.runs()->run();
    EXPECT_TRUE(run.is_over());
    const ZVProfile& profile = t.c.profile();
    EXPECT_EQ(profile.runs_played, 1);
    EXPECT_EQ(profile.runs_won, run.phase == ZVRun::Phase::WON ? 1 : 0);
    EXPECT_EQ(profile.xp(), t.c.runs()->rewards().total.xp);
    EXPECT_GT(profile.xp(), 0);
    // Leaving the end screen records nothing more.
    t.tap(ZVKey::SPACE);
    EXPECT_EQ(t.c.page(), "home");
    EXPECT_EQ(t.c.profile().runs_played, 1);
    std::optional<ZVOrderedJson> saved = ZVJsonIO::read_file_ordered(user.file("profile.json"));
    ASSERT_TRUE(saved && saved->is_object());
    EXPECT_EQ(zvjson::integer(*saved, "runs_played", -1), 1);
    EXPECT_TRUE(!saved->contains("run") || (*saved)["run"].is_null());
}

// --- training --------------------------------------------------------------------------------

TEST_F(Modes, TrainingSetsItsTableBeforeTheRecordingAndHoldsTheOpponentStill) {
    Client t(content);
    t.select("training");
    t.tap(ZVKey::RETURN);
    ASSERT_TRUE(t.c.flow().has_match());
    EXPECT_TRUE(t.c.flow().training);
    ASSERT_TRUE(t.c.lesson().has_value());
    const ZVState& s = t.c.flow().state();
    EXPECT_EQ(s.tuning->goals_to_win, ZVTrainingSetup::GOALS_TO_WIN);
    EXPECT_DOUBLE_EQ(s.sides[0]->goal_half_w, ZVTrainingSetup::OWN_GOAL_HALF_W);
    // The recording starts from the lesson's table, so its replay replays this match.
    ASSERT_TRUE(t.c.flow().recorder().replay().tuning.has_value());
    EXPECT_EQ(t.c.flow().recorder().replay().tuning->goals_to_win, ZVTrainingSetup::GOALS_TO_WIN);
    EXPECT_EQ(t.c.banner().text, t.context.text.t("training.title"));
    EXPECT_FALSE(t.c.mode_lines().empty());
    t.frames(300);
    ASSERT_GT(t.c.flow().state().tick, 60);
    EXPECT_NEAR(t.c.flow().state().mallets[4], s.home_x(1), 1e-9);
    EXPECT_NEAR(t.c.flow().state().mallets[5], s.home_y(1), 1e-9);
    // A lesson is an active match: Escape pauses it.
    t.tap(ZVKey::ESCAPE);
    EXPECT_TRUE(t.c.menu().is_open());
}

// --- versus and local doubles ------------------------------------------------------------------

TEST_F(Modes, VersusEndsOnItsPanelWhoseRowsPlayAgainOrGoHome) {
    Client t(content);
    t.select("versus");
    t.tap(ZVKey::RETURN);
    ASSERT_TRUE(t.c.flow().has_match());
    EXPECT_TRUE(t.c.flow().versus);
    EXPECT_EQ(t.c.flow().state().player_count(), 2);
    EXPECT_TRUE(t.c.mouse_free());
    const int64_t xp = t.c.profile().xp();
    t.finish(false);
    ASSERT_EQ(t.c.overlay_screen(), ZVRunScreenKind::VERSUS_END);
    EXPECT_EQ(t.c.overlay().option_count(), 2);
    EXPECT_EQ(t.c.overlay().title(), t.context.text.t("ui.versus.won", 2));
    EXPECT_GT(t.c.profile().xp(), xp); // the local match's reward
    t.tap('1');
    EXPECT_FALSE(t.c.overlay().is_open());
    EXPECT_TRUE(t.c.flow().versus);
    EXPECT_EQ(t.c.flow().state().tick, 0);
    EXPECT_TRUE(t.c.flow().countdown().running());
    t.finish(true);
    ASSERT_EQ(t.c.overlay_screen(), ZVRunScreenKind::VERSUS_END);
    EXPECT_EQ(t.c.overlay().title(), t.context.text.t("ui.versus.won", 1));
    t.tap(ZVKey::SPACE);
    EXPECT_EQ(t.c.page(), "home");
    EXPECT_TRUE(t.c.menu().is_open());
    EXPECT_FALSE(t.c.flow().versus);
}

TEST_F(Modes, LocalDoublesSeatsFourAndItsPanelGoesHome) {
    Client t(content);
    t.select("doubles");
    t.tap(ZVKey::RETURN);
    ASSERT_TRUE(t.c.flow().has_match());
    EXPECT_EQ(t.c.flow().state().player_count(), 4);
    const auto& bots = t.c.flow().bots();
    ASSERT_EQ(bots.size(), 4u);
    EXPECT_FALSE(bots[0].has_value());
    for (size_t i = 1; i < 4; ++i) ASSERT_TRUE(bots[i].has_value()) << i;
    EXPECT_EQ(t.c.flow().ally_style, t.c.flow().foe_style);
    EXPECT_EQ(bots[2]->partner, 0);
    // Not an active match: Escape frees the pointer instead of pausing.
    t.frames(10);
    t.tap(ZVKey::ESCAPE);
    EXPECT_FALSE(t.c.menu().is_open());
    t.finish(true);
    ASSERT_EQ(t.c.overlay_screen(), ZVRunScreenKind::DOUBLES_END);
    EXPECT_EQ(t.c.overlay().title(), t.context.text.t("ui.flash.win"));
    t.tap('2');
    EXPECT_EQ(t.c.page(), "home");
    EXPECT_FALSE(t.c.flow().has_match());
}

// --- the TV ------------------------------------------------------------------------------------

TEST_F(Modes, TheTvFromTheCommandLineSaysWhenThereIsNothingToShow) {
    Client t(content, {"--tv"});
    ASSERT_NE(t.c.tv(), nullptr);
    EXPECT_FALSE(t.c.menu().is_open());
    EXPECT_TRUE(t.c.hud().broadcast());
    EXPECT_EQ(t.c.banner().text, t.context.text.t("ui.tv.empty"));
    EXPECT_FALSE(t.c.flow().has_match());
    t.frames(60);
    EXPECT_FALSE(t.c.flow().has_match());
    EXPECT_FALSE(t.c.quit_requested());
    // The home-page request leaves the TV for the home page.
    t.tap('r');
    EXPECT_EQ(t.c.tv(), nullptr);
    EXPECT_EQ(t.c.page(), "home");
}

// A versus match leaves a replay; the bench plays it on the TV, counts one
// second of its frames, prints its line and asks to quit.
TEST_F(Modes, TheBenchPlaysAStoredReplayAndQuitsWithItsLine) {
    {
        Client t(content);
        t.select("versus");
        t.tap(ZVKey::RETURN);
        t.finish(true);
    }
    Client b(content, {"--tv-bench", "1"});
    ASSERT_NE(b.c.tv(), nullptr);
    ASSERT_TRUE(b.c.tv()->has_tape());
    ASSERT_TRUE(b.c.flow().has_match());
    EXPECT_EQ(b.c.flow().state().player_count(), 2);
    b.frames(30);
    EXPECT_FALSE(b.c.quit_requested());
    EXPECT_GT(b.c.flow().state().tick, 0);
    ::testing::internal::CaptureStdout();
    b.frames(40);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(b.c.quit_requested());
    EXPECT_NE(out.find(" images en 1 s — "), std::string::npos) << out;
    EXPECT_NE(out.find(" au-delà de 33 ms, pire "), std::string::npos) << out;
    // Watching records nothing.
    int replays = 0;
    for (const auto& entry : std::filesystem::directory_iterator(user.path / "replays"))
        if (entry.path().extension() == ".zvr") ++replays;
    EXPECT_EQ(replays, 1);
}

// --- the run kept in the profile ---------------------------------------------------------------

TEST_F(Modes, ARunUnderWayIsTakenUpAtStartUp) {
    {
        Client first(content);
        first.tap(ZVKey::RETURN); // "play"
        ASSERT_EQ(first.c.overlay_screen(), ZVRunScreenKind::MAP);
    }
    Client again(content);
    EXPECT_FALSE(again.c.menu().is_open());
    EXPECT_EQ(again.c.overlay_screen(), ZVRunScreenKind::MAP);
    ASSERT_NE(again.c.runs()->run(), nullptr);
    // Its duel, then the pause menu's abandon: the profile forgets it.
    again.tap('1');
    ASSERT_TRUE(again.c.flow().has_match());
    again.frames(200);
    again.tap(ZVKey::ESCAPE);
    again.select("abandon");
    again.tap(ZVKey::RETURN);
    EXPECT_EQ(again.c.page(), "home");
    EXPECT_FALSE(again.c.runs()->has_run());
    Client third(content);
    EXPECT_TRUE(third.c.menu().is_open());
    EXPECT_EQ(third.c.page(), "home");
    EXPECT_EQ(third.c.overlay_screen(), ZVRunScreenKind::NONE);
}

// The kept run reaches the disk a moment after its last change, outside the
// frame that opened the screen.
TEST_F(Modes, TheKeptRunIsWrittenOnceTheSaveDelayRunsOut) {
    Client t(content);
    auto on_disk = [&] {
        std::optional<ZVOrderedJson> doc = ZVJsonIO::read_file_ordered(user.file("profile.json"));
        return doc && doc->is_object() && doc->contains("run") && !(*doc)["run"].is_null();
    };
    t.tap(ZVKey::RETURN); // "play"
    ASSERT_EQ(t.c.overlay_screen(), ZVRunScreenKind::MAP);
    EXPECT_FALSE(on_disk());
    t.frames(static_cast<int>(ZVMatchController::SAVE_DELAY * 60.0) + 2);
    EXPECT_TRUE(on_disk());
}

TEST_F(Modes, ASavedRunThatCannotBeRestoredIsSetAsideAndTheHomePageShows) {
    {
        Client first(content);
        first.tap(ZVKey::RETURN);
    }
    // A hand-edited profile: a power no catalogue knows.
    const std::string path = user.file("profile.json");
    std::optional<ZVOrderedJson> doc = ZVJsonIO::read_file_ordered(path);
    ASSERT_TRUE(doc && doc->contains("run"));
    (*doc)["run"]["run"]["powers"] = ZVOrderedJson::array({"pouvoir_inconnu"});
    std::ofstream(path, std::ios::trunc) << doc->dump();
    Client again(content);
    EXPECT_TRUE(again.c.menu().is_open());
    EXPECT_EQ(again.c.page(), "home");
    EXPECT_FALSE(again.c.runs()->has_run());
    EXPECT_TRUE(std::filesystem::exists(ZVSavedRunStore::aside_path()));
}

} // namespace
