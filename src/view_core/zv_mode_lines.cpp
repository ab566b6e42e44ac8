/*
 * Picks the HUD lines for the mode in play from whichever input is present: training first, then a
 * series, then a run. With none of them the list is empty and joined() gives "".
 */
#include "view_core/zv_mode_lines.hpp"

#include "run/zv_run.hpp"
#include "run/zv_text.hpp"
#include "run/zv_training.hpp"

std::string ZVModeLines::lesson_title(const ZVText& text, const ZVModeLinesInput& in) {
    return in.training ? in.training->title(text) : std::string();
}

std::vector<std::string> ZVModeLines::lines(const ZVText& text, const ZVModeLinesInput& in) {
    std::vector<std::string> out;
    if (in.training) {
        out.push_back(in.training->hint(text));
        // current() is asked only while the lesson is unfinished.
        if (!in.training->finished())
            out.push_back(text.t("training.step", in.training->done, in.training->current().goal));
    } else if (in.series) {
        // The last value is the most games a series can take: 3 wins to reach means at most 5
        // games.
        out.push_back(text.t("ui.room.series.score", in.series->mine, in.series->theirs,
                             2 * in.series->target_wins - 1));
    } else if (in.run) {
        out.push_back(in.run->progress());
        out.push_back(text.n("n.gold", in.run->gold));
        out.push_back(text.t("ui.hud.level", in.run->foe_name, in.run->foe_level));
    }
    return out;
}

std::string ZVModeLines::joined(const ZVText& text, const ZVModeLinesInput& in) {
    std::string out;
    for (const std::string& line : lines(text, in)) {
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}
