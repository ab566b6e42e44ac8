#include "view_core/zv_mode_lines.hpp"

#include <algorithm>

#include "base/zv_format.hpp"
#include "run/zv_run.hpp"
#include "run/zv_text.hpp"
#include "run/zv_training.hpp"

std::string ZVModeLines::score(const ZVText& text, const ZVModeLinesInput& in) {
    if (in.training) return in.training->title(text);
    return ZVFormat::sprintf("%d — %d", in.score0, in.score1);
}

std::vector<std::string> ZVModeLines::lines(const ZVText& text, const ZVModeLinesInput& in) {
    std::vector<std::string> out;
    if (in.training) {
        out.push_back(in.training->hint(text));
        if (!in.training->finished())
            out.push_back(text.t("training.step", in.training->done, in.training->current().goal));
    } else if (in.series) {
        out.push_back(text.t("ui.room.series.score", in.series->mine, in.series->theirs,
                             2 * in.series->target_wins - 1));
    } else if (in.run) {
        out.push_back(in.run->progress());
        out.push_back(text.n("n.gold", in.run->gold));
        out.push_back(text.t("ui.hud.level", in.run->foe_name, in.run->foe_level));
    }
    if (in.show_fps) {
        out.push_back(text.t("ui.hud.speed", in.puck_speed, in.speed_cap));
        out.push_back(text.t("ui.hud.rally", std::min(in.rally, in.ramp_hits), in.ramp_hits));
        out.push_back(text.t("ui.hud.fps", static_cast<int64_t>(in.fps + 0.5)));
        if (in.net) {
            const double snaps = static_cast<double>(std::max<int64_t>(in.net->snapshots, 1));
            out.push_back(text.t("ui.hud.net", 100.0 * static_cast<double>(in.net->confirmed) / snaps,
                                 static_cast<double>(in.net->replayed) / snaps));
        }
    }
    if (in.mouse_free) out.push_back(text.t("ui.hud.mousefree"));
    return out;
}
