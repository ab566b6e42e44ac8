#pragma once
// The HUD's lines of the mode in play (ZVHudFrame::mode_lines and
// lesson_title): a training lesson's hint and step, an online series' score,
// or a run's progress, gold and foe. The HUD adds the measuring lines and the
// free-pointer line itself. These build new strings: the controller makes
// them again when the mode's values change (a run call, a lesson's step, a
// series score), not every frame.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ZVRun;
class ZVText;
class ZVTraining;

// Where an online series stands.
struct ZVSeriesScore {
    int64_t mine = 0;
    int64_t theirs = 0;
    int64_t target_wins = 1;
};

// What the lines are made of; null or empty means absent.
struct ZVModeLinesInput {
    const ZVTraining* training = nullptr;
    std::optional<ZVSeriesScore> series;
    const ZVRun* run = nullptr;
};

class ZVModeLines {
public:
    // The lesson's title during training (it replaces the score), else "".
    static std::string lesson_title(const ZVText& text, const ZVModeLinesInput& in);
    // Training: the lesson hint and, until it is finished, "training.step";
    // else a series' score; else a run's progress, gold and foe.
    static std::vector<std::string> lines(const ZVText& text, const ZVModeLinesInput& in);
    // The lines joined by line breaks.
    static std::string joined(const ZVText& text, const ZVModeLinesInput& in);
};
