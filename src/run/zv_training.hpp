#pragma once
// Training: a sequence of short lessons, each naming one rule (touch the puck,
// strike it toward the foe, bank a spinning puck...) and how many times it must
// happen. The lessons come from training.json in the packaged content; progress is watched tick by tick by
// comparing the state before a step with the state after it. The player is always seat 0.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/zv_json.hpp"
#include "run/zv_lesson.hpp"
#include "sim/zv_state.hpp"

class ZVText;

class ZVTraining {
public:
    static constexpr const char* FILE_NAME = "training.json";
    static constexpr std::array<std::string_view, 9> RULES = {"touch", "strike", "charge", "goal", "cushion",
                                                              "spin",  "bank",   "gauge",  "super"};
    // A puck velocity change above this within one tick is a contact.
    static constexpr double CHANGE_MIN = 0.35;
    // A contact within (puck radius + mallet radius) times this is the player's.
    static constexpr double TOUCH_REACH = 1.8;
    // The impact feedback's cushion test.
    static constexpr double CUSHION_SPEED = 2.0;
    static constexpr double CUSHION_RATIO = 0.55;

    std::vector<ZVLesson> lessons;
    int64_t index = 0; // current lesson
    int64_t done = 0;  // successes counted in the current lesson

    // A training over lessons, from the first one.
    static ZVTraining start(std::vector<ZVLesson> lessons);
    // The lessons of the file at path: the defaults' empty list and one
    // warning when it is missing or not an object.
    static std::vector<ZVLesson> read(const std::string& path);
    // Lessons from a parsed file: the array under "lessons", entries that are
    // not objects skipped.
    static std::vector<ZVLesson> parse(const ZVOrderedJson& doc);

    bool finished() const;
    // The current lesson, or an empty record once finished.
    ZVLesson current() const;
    // The current lesson's texts, or the texts of the end of training.
    std::string title(const ZVText& text) const;
    std::string hint(const ZVText& text) const;

    // Counts this tick for the current lesson; true when it completed the lesson.
    bool observe(const ZVState& before, const ZVState& after);
    // Whether rule happened in the tick from before to after.
    static bool fired(std::string_view rule, double value, const ZVState& before, const ZVState& after);

    // The puck's velocity changed suddenly in this tick.
    static bool changed(const ZVState& before, const ZVState& after);
    // Changed, with the puck close to seat 0's mallet after the step.
    static bool touched(const ZVState& before, const ZVState& after);

private:
    std::string _text(const ZVText& text, std::string_view which) const;
};
