// The HUD's lines for each mode.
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
    // A progress of 2 makes the second lesson line carry a real count: training.step is filled
    // with 2 and the current lesson's goal.
    lesson.done = 2;
    ZVTraining over = ZVTraining::start(content.lessons);
    // An index equal to the number of lessons stands one past the last one. The over state then
    // gives only a title and a hint, with no step line, since there is no current lesson to count.
    over.index = static_cast<int64_t>(over.lessons.size());
    ZVRun run = ZVRun::create(3, content, text, 1);
    reach_duel(run, ZVRun::NodeKind::DUEL);
    run.gold = 41;

    struct Case {
        const char* name;
        ZVModeLinesInput in;
        std::string title;
        std::vector<std::string> lines;
    };
    ZVModeLinesInput training{&lesson, std::nullopt, nullptr};
    ZVModeLinesInput finished{&over, std::nullopt, nullptr};
    // A series' score wins over the run behind it.
    ZVModeLinesInput series{nullptr, ZVSeriesScore{1, 2, 3}, &run};
    // reach_duel has already brought this run to a duel, so the expected lines can read foe_name
    // and foe_level from it.
    ZVModeLinesInput in_run{nullptr, std::nullopt, &run};
    // The series row holds 3 as the wins needed, which is shown as a best-of count: 2 x 3 - 1 = 5.
    const Case cases[] = {
        {"a lesson",
         training,
         lesson.title(text),
         {lesson.hint(text), text.t("training.step", 2, lesson.current().goal)}},
        {"training finished", finished, over.title(text), {over.hint(text)}},
        {"a series", series, "", {text.t("ui.room.series.score", 1, 2, 5)}},
        {"a run",
         in_run,
         "",
         {run.progress(), text.n("n.gold", 41), text.t("ui.hud.level", run.foe_name, run.foe_level)}},
        {"a free duel", ZVModeLinesInput{}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZVModeLines::lesson_title(text, c.in), c.title);
        EXPECT_EQ(ZVModeLines::lines(text, c.in), c.lines);
    }
    // joined puts a line break between the lines and none after the last.
    EXPECT_EQ(ZVModeLines::joined(text, in_run), run.progress() + "\n" + text.n("n.gold", 41) + "\n" +
                                                     text.t("ui.hud.level", run.foe_name, run.foe_level));
}
