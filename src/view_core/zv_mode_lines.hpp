#pragma once
// The HUD's score text and information lines for the mode in play: a training
// lesson, an online series, a run, and the measuring lines of show_fps.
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

// The predicting client's counters behind "ui.hud.net".
struct ZVNetFigures {
    int64_t confirmed = 0;
    int64_t snapshots = 0;
    int64_t replayed = 0;
};

// What the lines are made of this frame; null or empty means absent.
struct ZVModeLinesInput {
    const ZVTraining* training = nullptr;
    std::optional<ZVSeriesScore> series;
    const ZVRun* run = nullptr;
    int64_t score0 = 0, score1 = 0;
    bool show_fps = false;
    double puck_speed = 0.0, speed_cap = 0.0;
    int64_t rally = 0, ramp_hits = 0;
    double fps = 0.0;
    std::optional<ZVNetFigures> net; // online only
    bool mouse_free = false;
};

class ZVModeLines {
public:
    // The lesson's title during training, else "%d — %d".
    static std::string score(const ZVText& text, const ZVModeLinesInput& in);
    // Training: the lesson hint and, until it is finished, "training.step";
    // else a series' score, else a run's progress, gold and foe; then the
    // measuring lines, then "ui.hud.mousefree" while the pointer is free.
    static std::vector<std::string> lines(const ZVText& text, const ZVModeLinesInput& in);
};
