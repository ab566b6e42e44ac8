#pragma once
// The rules of the client's online and local-network screens that need no
// window and no socket: the mirror copy that always shows the local player at
// the bottom, the waiting panel's text, the pause countdown, the ladder line
// and the end titles, the room page's formats, the local-network page's
// signature and the goal that is cued once.
//
// Contents
//   ZVWaitFacts, ZVStayEnd       what the texts are made from
//   ZVLanEntry                   one host found on the local network
//   ZVOnlineRules                the rules, as statics
//   ZVOnceGoals                  the goals already cued in the match shown
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/zv_json.hpp"

class ZVState;
class ZVText;

// What the waiting panel says is made of these.
struct ZVWaitFacts {
    bool lost = false;    // the link is lost and being dialled again
    bool reached = false; // at least one packet ever arrived
    int64_t attempts = 0; // re-dials over the stay
    std::string_view room;
    bool queued = false;
    std::string_view server_text;
};

// How a stay ended, as the session says it.
enum class ZVStayEnd : int {
    NONE = 0,
    FINISHED = 1,
    WON_BY_FORFEIT = 2,
    REJECTED = 3,
    GAVE_UP = 4,
    OUTDATED = 5,
};

struct ZVLanEntry {
    std::string host;
    int64_t port = 0;
};

class ZVOnlineRules {
public:
    static constexpr std::array<int64_t, 5> ROOM_SERIES_FORMATS{1, 2, 5, 7, 10};
    static constexpr size_t DEFAULT_FORMAT = 1; // two wins, best of three
    static constexpr int64_t NET_REPORT_EVERY = 300;
    static constexpr int64_t TICKS_PER_SECOND = 60;
    static constexpr int64_t DRAFT_SECONDS = 10; // a series draft's time left when the host says none
    static constexpr const char* SEPARATOR = "   \u00B7   ";
    // The operator's setting that names the default game server ("host" or
    // "host:port"); empty by default, and then nothing is dialled.
    static constexpr const char* SERVER_SETTING = "ZV_GAME_SERVER";

    // --- the displayed table ---------------------------------------------------------
    // Copies the view's state into the displayed one (same seat count): puck,
    // mallets, scores and events, turned half a turn when mirrored (seats
    // swapped in pairs, coordinates negated, teams exchanged).
    static void mirror_copy(const ZVState& from, ZVState& to, bool mirrored);
    // A target read on the displayed table, in the host's coordinates.
    static std::array<double, 2> to_table(double x, double y, bool mirrored);
    // The seat the HUD and the cues treat as the player's on the shown table.
    static int64_t local_seat(int64_t view_player, bool mirrored) {
        return mirrored ? (view_player ^ 1) : view_player;
    }

    // --- texts -----------------------------------------------------------------------
    static std::string waiting_text(const ZVText& text, const ZVWaitFacts& facts);
    // Whole seconds left for an absent player, -1 when nobody is awaited.
    static int64_t paused_seconds(int64_t back_in_ticks);
    // The room page's format value for that many wins.
    static std::string format_value(const ZVText& text, int64_t wins);
    static size_t next_format(size_t index);
    static int64_t format_wins(size_t index);
    // The points of each side in the ladder member: mine at seat, theirs at the other.
    static std::array<int64_t, 2> ladder_points(const ZVJson& ladder, int64_t seat);
    static std::string ladder_line(const ZVText& text, const ZVJson& ladder, int64_t seat, bool series,
                                   int64_t target_wins);
    static const char* ladder_end_title(const ZVJson& ladder, int64_t seat, bool series);
    // The end panel's title key for a stay that ended without a run.
    static const char* end_title(ZVStayEnd end, int64_t mine, int64_t theirs);
    // The rewards of a finished online duel ({"xp": ..., "stats": ...}).
    static ZVOrderedJson reward_events(bool won, int64_t mine);
    // In ranked doubles and series the member "my_turn" (true when absent); else true.
    static bool my_turn(const ZVJson& ladder, bool ranked_doubles, bool series);
    // The series draft's subtitle for a waiting player: the waiting text and the time left.
    static std::string draft_wait(const ZVText& text, const ZVJson& ladder);
    // The network report's line: snapshots, confirmed, their share, replays per snapshot.
    static std::string net_report(int64_t snapshots, int64_t confirmed, int64_t replayed);

    // --- local network ---------------------------------------------------------------
    // Every host as "%s:%d " in list order.
    static std::string lan_signature(std::span<const ZVLanEntry> hosts);
    static std::string lan_subtitle(const ZVText& text, std::string_view own_address);
    // "lan_join_N" gives N; -1 for any other id.
    static int64_t lan_join_index(std::string_view id);
};

// Goals are cued from the score of the match shown, once each: a
// re-prediction that takes a goal back and scores it again cues nothing more.
struct ZVOnceGoals {
    std::array<int64_t, 2> cued{0, 0};
    bool end_cued = false;

    void reset() { *this = ZVOnceGoals{}; }
    // The team whose score rose above what was cued (team 0 first), or -1;
    // remembers the new scores.
    int64_t take(int64_t score0, int64_t score1);
};
