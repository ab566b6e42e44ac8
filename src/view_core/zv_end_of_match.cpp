/*
 * Reduces a match's flags to one mode, derives from that mode alone what its end sets off, and
 * builds the JSON context kept with a replay. The mode chosen by mode_of() is what plan() and
 * Context take. Nothing is remembered between calls.
 */
#include "view_core/zv_end_of_match.hpp"

#include "run/zv_run.hpp"
#include "run/zv_text.hpp"

namespace {
ZVJson ids(const std::vector<ZVPower>* list) {
    ZVJson out = ZVJson::array();
    // A null list gives an empty array, so the key is present either way.
    if (list)
        for (const ZVPower& p : *list) out.push_back(p.id);
    return out;
}
} // namespace

ZVMatchMode ZVEndOfMatch::mode_of(bool online, bool tv, bool training, bool versus, bool has_run,
                                  int64_t seats) {
    if (online) return ZVMatchMode::ONLINE;
    if (tv) return ZVMatchMode::TV;
    if (training) return ZVMatchMode::TRAINING;
    if (versus) return ZVMatchMode::VERSUS;
    // Tested before the seats, so a four-seat duel of a run is RUN_DUEL and not LOCAL_DOUBLES.
    if (has_run) return ZVMatchMode::RUN_DUEL;
    if (seats > 2) return ZVMatchMode::LOCAL_DOUBLES;
    return ZVMatchMode::FREE;
}

ZVEndPlan ZVEndOfMatch::plan(ZVMatchMode mode) {
    ZVEndPlan p;
    if (mode == ZVMatchMode::ONLINE || mode == ZVMatchMode::TV) return p;
    p.finish_recording = true;
    p.survey_uploads = true;
    switch (mode) {
    case ZVMatchMode::VERSUS:
        p.local_match_reward = true;
        p.panel = ZVEndPlan::Panel::VERSUS;
        break;
    case ZVMatchMode::LOCAL_DOUBLES:
        p.local_match_reward = true;
        p.panel = ZVEndPlan::Panel::DOUBLES;
        break;
    case ZVMatchMode::RUN_DUEL:
        p.run_duel = true;
        break;
    // FREE and TRAINING keep just the recording and the survey set above.
    default:
        break;
    }
    return p;
}

ZVJson ZVEndOfMatch::context(const ZVText& text, const Context& c) {
    ZVJson out = ZVJson::object();
    out["mode"] = c.mode == ZVMatchMode::VERSUS ? "versus" : "solo";
    out["act"] = c.run ? c.run->act : -1;
    out["step"] = c.run ? c.run->step : -1;
    out["node"] = c.run ? ZVRun::node_name(text, c.run->current_node) : std::string("libre");
    out["foe_style"] = c.foe_style_label;
    out["foe_level"] = c.foe_level;
    out["powers"] = ids(c.powers);
    out["foe_powers"] = ids(c.foe_powers);
    out["rewards"] = c.rewards;
    if (c.mode == ZVMatchMode::TRAINING) out["lesson"] = c.lesson;
    return out;
}
