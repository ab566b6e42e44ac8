#pragma once
// One open table of the game host: who sits where, their resume tokens and
// silences, the watchers, and the table's match, series or ranked ladder.
// A plain record; ZVNetHost drives it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/zv_host_ladder.hpp"
#include "net/zv_host_endpoint.hpp"
#include "net/zv_match_server.hpp"
#include "sim/zv_power.hpp"

struct ZVContent;
struct ZVTuning;

class ZVHostDuel {
public:
    // Fixed values, as for every enumeration of the project.
    enum class SeriesPhase : int64_t { NONE = 0, MATCH = 1, DRAFT = 2, OVER = 3 };

    struct Setup {
        int64_t seed = 0;
        bool record = false;
        bool ranked = false;
        const ZVContent* content = nullptr;
        int64_t seats = 2;
        const ZVTuning* tuning = nullptr; // null: defaults
        int64_t target_wins = 1;
        bool draft_bonus = false;
        const ZVLadderFactory* ladders = nullptr; // ranked tables only
    };

    // Plain tables and series.
    std::unique_ptr<ZVMatchServer> server;
    // Ranked tables.
    std::unique_ptr<ZVHostLadder> ladder;

    int64_t seats = 2;
    std::vector<ZVPeerId> peers;    // 0 while the seat's player is away
    std::vector<ZVBytes> tokens;    // given at pairing
    std::vector<int64_t> silence;   // host ticks since the seat's last packet
    std::vector<int64_t> announced; // ranked: match serial last introduced by a HELLO
    std::vector<ZVPeerId> watchers;
    int64_t resumes = 0;
    int64_t away = 0; // ranked tables and series drafts: consecutive ticks with a seat missing
    std::string room;

    int64_t target_wins = 1;
    bool draft_bonus = false;
    SeriesPhase series_phase = SeriesPhase::NONE;
    std::vector<int64_t> series_wins;
    std::vector<std::vector<ZVPower>> series_powers;
    int64_t series_winner = -1;
    int64_t draft_timer = 0;
    int64_t draft_turn = 0;
    std::vector<std::vector<ZVPower>> draft_options;
    std::vector<int64_t> draft_picks;
    // A seat's out-of-turn PICK was already answered this turn (drafts seat two).
    std::array<bool, 2> draft_answered{};

    // Both players of a plain match stayed away too long and nobody forfeited.
    bool abandoned = false;

    // A ranked table asks the factory for its ladder and has no match server
    // (ladder stays null when there is no factory or it made none). Any other
    // table gets its first match, and a recorder on it when recording.
    explicit ZVHostDuel(const Setup& setup);

    bool ranked() const { return ladder != nullptr; }
    bool is_series() const { return target_wins > 1 || draft_bonus; }
    // Ranked: the ladder is over; series: OVER; plain: the match is over.
    bool is_over() const;
    bool drafting() const { return series_phase == SeriesPhase::DRAFT; }

    // A fresh match server with a recorder started on it when asked.
    static std::unique_ptr<ZVMatchServer> open_match(int64_t seed, std::shared_ptr<const ZVSuperTable> supers,
                                                     const ZVTuning* tuning,
                                                     const std::vector<ZVPower>& powers0,
                                                     const std::vector<ZVPower>& powers1, int64_t seats,
                                                     bool record);
};
