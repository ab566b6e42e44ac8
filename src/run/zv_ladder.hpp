#pragma once
// The score sheet of a ranked ladder: two teams race their own runs, made from
// one seed, and meet once per act in a crossing worth one point. When both
// runs are over, the crossings never played go to the team that got further.
// Rules and standings only: the ranked ladder server plays the matches.
#include <array>
#include <cstdint>

#include "run/zv_catalogue.hpp"
#include "run/zv_run.hpp"

class ZVLadder {
public:
    // Values travel in the RUN packet: never renumber.
    enum class Phase : int64_t { RUNNING = 0, CROSSING = 1, OVER = 2 };

    static constexpr int64_t CROSSINGS = 3; // one per act
    static constexpr int64_t TEAMS = 2;
    static constexpr int64_t NO_WINNER = -1;

    std::array<ZVRun, TEAMS> runs; // index = team
    std::array<int64_t, TEAMS> points = {0, 0};
    Phase phase = Phase::RUNNING;
    int64_t crossings_played = 0;
    int64_t winner = NO_WINNER; // also NO_WINNER for a draw once over

    // Both runs from the same seed, catalogue and ascension, two seats, edge 0,
    // written in text (kept alive by the caller as long as the ladder).
    static ZVLadder create(int64_t seed, const ZVContent& content, const ZVText& text, int64_t ascension = 0);

    // The team stands choosing at the last regular step of the act of the
    // current crossing, and its rival's run still goes on.
    bool waiting(int64_t team) const;
    bool ready_to_cross() const;
    // Each run duels the other team's powers; nothing unless ready.
    void begin_crossing();
    // Nothing outside a crossing or for a team that does not exist.
    void resolve_crossing(int64_t winning_team, int64_t margin);
    // Steps the team's run got through: every completed act's steps and its
    // boss, plus the current step (14 for a won run).
    int64_t progress(int64_t team) const;

    // Settle once both runs are over, then say whether the ladder is.
    bool is_over();
    void note_progress();

private:
    void _settle();
};
