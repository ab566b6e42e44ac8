/*
 * Plays an ordered list of lessons and decides, from the states on either side of a step, whether
 * the current lesson's rule has just happened. read loads text and passes the document to parse,
 * start wraps the resulting list with both counters at zero, and observe moves done and index
 * forward on what fired reports. fired keeps no state of its own; its contact rules go through
 * touched, which in turn needs changed. Once index leaves the list, observe no longer changes
 * anything.
 */
#include "run/zv_training.hpp"

#include <cmath>
#include <optional>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "run/zv_text.hpp"

namespace {
double length(double x, double y) { return std::sqrt(x * x + y * y); }
double puck_speed(const ZVState& s) { return length(s.puck_vx, s.puck_vy); }

// Seat 0's super gauge; nullopt for a state without seats.
std::optional<double> gauge0(const ZVState& s) {
    if (s.charges.empty()) return std::nullopt;
    return s.charges[0];
}
} // namespace

ZVTraining ZVTraining::start(std::vector<ZVLesson> lessons) {
    ZVTraining t;
    t.lessons = std::move(lessons);
    return t;
}

std::vector<ZVLesson> ZVTraining::read(const std::string& path) {
    std::optional<std::string> text = ZVFiles::read_text(path);
    if (!text) {
        ZVLog::warnf("Leçons introuvables : %s", path);
        return {};
    }
    std::optional<ZVOrderedJson> doc = ZVJsonIO::parse_ordered(*text);
    if (!doc || !doc->is_object()) {
        ZVLog::warnf("Leçons illisibles : %s", path);
        return {};
    }
    return parse(*doc);
}

std::vector<ZVLesson> ZVTraining::parse(const ZVOrderedJson& doc) {
    std::vector<ZVLesson> out;
    const ZVOrderedJson* list = zvjson::find(doc, "lessons");
    // With no array the list is empty, and a training started on it is finished at once.
    if (!list || !list->is_array()) return out;
    for (const ZVOrderedJson& entry : *list) {
        if (!entry.is_object()) continue;
        ZVLesson l;
        l.id = zvjson::string(entry, "id", "");
        l.rule = zvjson::string(entry, "rule", "");
        l.goal = zvjson::integer(entry, "goal", 1);
        if (l.goal < 1) l.goal = 1;
        l.value = zvjson::number(entry, "value", 0.0);
        out.push_back(std::move(l));
    }
    return out;
}

// Also the bounds check that must precede each cast of index to size_t.
bool ZVTraining::finished() const { return index < 0 || index >= static_cast<int64_t>(lessons.size()); }

ZVLesson ZVTraining::current() const {
    if (finished()) return {};
    return lessons[static_cast<size_t>(index)];
}

std::string ZVTraining::title(const ZVText& text) const { return _text(text, "title"); }
std::string ZVTraining::hint(const ZVText& text) const { return _text(text, "hint"); }

std::string ZVTraining::_text(const ZVText& text, std::string_view which) const {
    // An id of "a" gives the key "training.a.title"; after the last lesson the id is "done".
    std::string id = finished() ? std::string("done") : current().id;
    return text.t("training." + id + "." + std::string(which));
}

bool ZVTraining::observe(const ZVState& before, const ZVState& after) {
    if (finished()) return false;
    const ZVLesson& lesson = lessons[static_cast<size_t>(index)];
    if (!fired(lesson.rule, lesson.value, before, after)) return false;
    done += 1;
    // With goal 3, two successes return false; the third moves index on and clears done for the
    // next lesson.
    if (done < lesson.goal) return false;
    index += 1;
    done = 0;
    return true;
}

bool ZVTraining::changed(const ZVState& before, const ZVState& after) {
    // Measures the change of the vector, not of the speed: going from (0, 2) to (0, -2) counts as
    // 4.
    return length(after.puck_vx - before.puck_vx, after.puck_vy - before.puck_vy) > CHANGE_MIN;
}

bool ZVTraining::touched(const ZVState& before, const ZVState& after) {
    if (!changed(before, after)) return false;
    if (after.mallets.size() < 2 || after.sides.empty() || !after.tuning) return false;
    // Radii of 0.04 and 0.052 give a reach of 0.1656; the slack is there because the puck may have
    // left the mallet by the end of the tick.
    double reach = (after.tuning->puck_r + after.side(0).mallet_r) * TOUCH_REACH;
    return length(after.puck_x - after.mallets[0], after.puck_y - after.mallets[1]) <= reach;
}

bool ZVTraining::fired(std::string_view rule, double value, const ZVState& before, const ZVState& after) {
    if (rule == "touch") return touched(before, after);
    if (rule == "strike") return touched(before, after) && puck_speed(after) >= value && after.puck_vy > 0.0;
    if (rule == "charge") {
        std::optional<double> gauge = gauge0(before);
        return gauge && touched(before, after) && *gauge >= value;
    }
    if (rule == "goal") return after.score0 > before.score0;
    if (rule == "cushion") {
        double speed_before = puck_speed(before);
        // value plays no part here: a puck arriving at 4.0 must leave at 2.2 or less.
        return touched(before, after) && speed_before >= CUSHION_SPEED &&
               puck_speed(after) <= speed_before * CUSHION_RATIO;
    }
    if (rule == "spin") return touched(before, after) && std::abs(after.puck_spin) >= value;
    if (rule == "bank") {
        return !touched(before, after) && changed(before, after) && std::abs(before.puck_spin) >= value;
    }
    if (rule == "gauge") {
        std::optional<double> was = gauge0(before), now = gauge0(after);
        // Only the crossing counts, so a gauge that stays full does not fire again on later ticks.
        return was && now && *now >= 1.0 && *was < 1.0;
    }
    if (rule == "super") {
        return before.super_phase == Super::NONE && after.super_phase != Super::NONE &&
               after.super_owner == 0;
    }
    return false;
}
