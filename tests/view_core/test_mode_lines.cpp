// The HUD's score text and information lines for each mode.
#include <gtest/gtest.h>

#include "run/zv_training.hpp"
#include "support/zv_run_case.hpp"
#include "view_core/zv_mode_lines.hpp"

namespace {
class ModeLines : public ZVRunCase {};
} // namespace

TEST_F(ModeLines, EachModeHasItsLines) {
    ZVTraining lesson = ZVTraining::start(content.lessons);
    ASSERT_FALSE(lesson.finished());
    lesson.done = 2;
    ZVTraining over = ZVTraining::start(content.lessons);
    over.index = static_cast<int64_t>(over.lessons.size());
    ZVRun run = ZVRun::create(3, content, text, 1);
    reach_duel(run, ZVRun::NodeKind::DUEL);
    run.gold = 41;

    struct Case {
        const char* name;
        ZVModeLinesInput in;
        std::string score;
        std::vector<std::string> lines;
    };
    ZVModeLinesInput training;
    training.training = &lesson;
    ZVModeLinesInput finished;
    finished.training = &over;
    ZVModeLinesInput series;
    series.series = ZVSeriesScore{1, 2, 3};
    series.run = &run; // a series' score wins over the run behind it
    series.score0 = 4;
    series.score1 = 2;
    ZVModeLinesInput in_run;
    in_run.run = &run;
    in_run.mouse_free = true;
    ZVModeLinesInput free_duel;
    free_duel.show_fps = true;
    free_duel.puck_speed = 3.25;
    free_duel.speed_cap = 7.0;
    free_duel.rally = 12;
    free_duel.ramp_hits = 8;
    free_duel.fps = 59.6;
    free_duel.net = ZVNetFigures{45, 50, 5};

    const Case cases[] = {
        {"a lesson",
         training,
         lesson.title(text),
         {lesson.hint(text), text.t("training.step", 2, lesson.current().goal)}},
        {"training finished", finished, over.title(text), {over.hint(text)}},
        {"a series", series, "4 — 2", {text.t("ui.room.series.score", 1, 2, 5)}},
        {"a run",
         in_run,
         "0 — 0",
         {run.progress(), text.n("n.gold", 41), text.t("ui.hud.level", run.foe_name, run.foe_level),
          text.t("ui.hud.mousefree")}},
        {"measures online",
         free_duel,
         "0 — 0",
         {text.t("ui.hud.speed", 3.25, 7.0), text.t("ui.hud.rally", 8, 8), text.t("ui.hud.fps", 60),
          text.t("ui.hud.net", 90.0, 0.1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZVModeLines::score(text, c.in), c.score);
        EXPECT_EQ(ZVModeLines::lines(text, c.in), c.lines);
    }
}
