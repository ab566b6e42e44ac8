#pragma once
// The local modes' rules that need no window: the TV's tapes and their
// playback, the frame bench, the training match's table, and who sits where
// in versus and local doubles.
//
// Contents
//   ZVTvTable        a table as the arena sees it (tuning and side arrays)
//   ZVTvPlayback     the TV: next tape, waiting, playback by fixed steps
//   ZVTvBench        frame counts and the report line of --tv-bench
//   ZVTrainingSetup  the lesson's table, applied before the recorder starts
//   ZVSeatPlan       who steers each seat in versus and local doubles
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/zv_ai.hpp"
#include "sim/zv_replay.hpp"
#include "sim/zv_state.hpp"

struct ZVTvTable {
    std::vector<double> tuning;
    std::vector<std::vector<double>> sides;

    static ZVTvTable of(const ZVState& state);
    bool operator==(const ZVTvTable&) const = default;
};

// The TV's programme, played a step of 1/60 s at a time. The replay files come
// from a source (the TV channel in the game) and are read by a loader, so
// tests give both.
class ZVTvPlayback {
public:
    static constexpr double EMPTY_WAIT = 5.0; // no replay stored: try again after
    static constexpr double BAD_WAIT = 1.0;   // an unreadable replay: next one after
    static constexpr double MAX_FRAME = 0.25;
    static constexpr int MAX_STEPS = 8;

    // The next replay path, "" when there is none.
    using Source = std::function<std::string()>;
    // A replay file's bytes, or nothing.
    using Reader = std::function<std::optional<std::vector<uint8_t>>(const std::string&)>;

    enum class Loaded : int { TAPE = 0, EMPTY = 1, BAD = 2 };

    // What one frame did.
    struct Frame {
        int steps = 0;
        bool render = true;   // false: a tape ended this frame, nothing is drawn
        double alpha = 0.0;   // interpolation between previous() and state()
        bool loaded = false;  // a new tape was loaded: clear the trail, play "duel_start"
        bool rebuild = false; // the new tape's table differs: rebuild the arena and fit the camera
        bool empty = false;   // nothing to show: flash "ui.tv.empty"
    };

    ZVTvPlayback(Source source, Reader reader, std::shared_ptr<const ZVSuperTable> supers);

    // Loads the next tape (_tv_next). Sets the flags of the frame it happens in.
    Loaded next(Frame* frame = nullptr);
    // One displayed frame: waits without a tape, plays with one. stepped runs
    // after every step (the event detection).
    Frame update(double frame_time, const std::function<void()>& stepped = {});
    // Forgets the shown match (the home-page request); the TV keeps its
    // programme and loads the next tape when its wait runs out.
    void clear_match();

    bool has_tape() const { return _tape.has_value(); }
    bool has_state() const { return _state.has_value(); }
    const ZVState& state() const { return *_state; }
    const ZVState& previous() const { return _previous; }
    const ZVReplay* tape() const { return _tape ? &*_tape : nullptr; }
    int64_t tick() const { return _tick; }
    double wait() const { return _wait; }

private:
    Source _source;
    Reader _reader;
    std::shared_ptr<const ZVSuperTable> _supers;
    std::optional<ZVReplay> _tape;
    std::optional<ZVState> _state;
    ZVState _previous;
    std::vector<ZVInput> _inputs;
    int64_t _tick = 0;
    double _accumulator = 0.0;
    double _wait = 0.0;
};

// --tv-bench: counts the frames shown while a tape is loaded and, once the
// duration is used up, gives the report line and the program quits.
class ZVTvBench {
public:
    static constexpr double DEFAULT_SECONDS = 20.0;
    static constexpr double MIN_SECONDS = 1.0;
    static constexpr double LATE = 0.033;

    // The argument after --tv-bench when it reads as a number of at least
    // 1 s, else 20 s.
    static double duration_from(const std::vector<std::string>& args);

    explicit ZVTvBench(double seconds = DEFAULT_SECONDS) : _seconds(seconds), _left(seconds) {}
    // Before anything else in a frame; frames without a tape are not counted.
    // True once the time has run out (the report is due).
    bool frame(double frame_time, bool tape_loaded);
    bool done() const { return _left <= 0.0; }
    // "%d images en %.0f s — %.1f images/s en moyenne, %d au-delà de 33 ms, pire %.0f ms"
    std::string report() const;

    int64_t frames() const { return _frames; }
    int64_t late() const { return _late; }
    double worst() const { return _worst; }

private:
    double _seconds;
    double _left;
    int64_t _frames = 0;
    int64_t _late = 0;
    double _worst = 0.0;
};

class ZVTrainingSetup {
public:
    static constexpr int64_t GOALS_TO_WIN = 30;
    static constexpr double OWN_GOAL_HALF_W = 0.02;

    // The lesson's table on a new match: 30 goals to win and side 0's goal
    // almost closed. Applied before the recorder starts, so the stored replay
    // replays the match that was played.
    // The replay context keeps the mode "solo" (the TV counts any other mode
    // as a human match) and names the lesson (ZVEndOfMatch::context).
    static void apply(ZVState& state);
};

// Who steers each seat of a local match.
struct ZVSeatPlan {
    enum class Driver : int { PLAYER = 0, SECOND_PLAYER = 1, ALLY = 2, FOE = 3 };
    struct Seat {
        Driver driver = Driver::FOE;
        ZVAi::Style style = ZVAi::Style::BALANCED;
        int64_t level = 0;
        // The local players' input sources: the half of the screen a source
        // owns (-1 all of it, 0 the lower, 1 the upper), stick mode, and the
        // touch offset turned toward the top of the screen.
        int touch_half = -1;
        bool stick = false;
        bool negated_offset = false;
    };
    std::vector<Seat> seats;

    // Two seats: the player below, the second player above (a versus started
    // from a four-seat duel is still a two-seat match).
    static ZVSeatPlan versus();
    // Four seats: seats 1 and 3 computer foes of the foe style, seat 2 the
    // player's computer ally, whose style becomes the foe style; all at level.
    static ZVSeatPlan doubles(ZVAi::Style foe_style, int64_t level);
};
