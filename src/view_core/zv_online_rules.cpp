/*
 * Holds the online match's rules that need no connection: the table as the local player sees it,
 * the wait and end texts, ladder scores, rewards, the local network list and the goal cues. The
 * functions work from their arguments alone; only ZVOnceGoals keeps something between calls, the
 * highest scores already cued. A mirrored view is a half turn of the table, so positions and
 * velocities change sign while seats and teams swap.
 */
#include "view_core/zv_online_rules.hpp"

// Contents: the displayed table · texts · local network · goals cued once.
#include <algorithm>
#include <charconv>

#include "base/zv_format.hpp"
#include "run/zv_text.hpp"
#include "sim/zv_state.hpp"

// --- the displayed table -------------------------------------------------------------------------

void ZVOnlineRules::mirror_copy(const ZVState& from, ZVState& to, bool mirrored) {
    // Both axes change sign, which makes a half turn and not a reflection; that is why the spin
    // below is copied with its sign unchanged.
    const double m = mirrored ? -1.0 : 1.0;
    to.tick = from.tick;
    to.puck_x = from.puck_x * m;
    to.puck_y = from.puck_y * m;
    to.puck_vx = from.puck_vx * m;
    to.puck_vy = from.puck_vy * m;
    to.puck_spin = from.puck_spin;
    to.super_vx = from.super_vx * m;
    to.super_vy = from.super_vy * m;
    const size_t seats = std::min(from.charges.size(), to.charges.size());
    for (size_t i = 0; i < seats; ++i) {
        // Flipping the lowest bit swaps seats 0 and 1, and 2 and 3, so each seat trades places
        // with one of the other team.
        const size_t src = mirrored ? (i ^ 1u) : i;
        // With an odd number of seats the last one has no partner: of 3 seats, seat 2 would read
        // seat 3, so it keeps what it had.
        if (src >= seats) continue;
        // A seat owns four numbers in a row, so mallets must hold four for each entry of charges
        // in both states.
        for (size_t k = 0; k < 4; ++k) to.mallets[i * 4 + k] = from.mallets[src * 4 + k] * m;
        to.charges[i] = from.charges[src];
        if (i < to.strike_charge.size() && src < from.strike_charge.size())
            to.strike_charge[i] = from.strike_charge[src];
    }
    for (size_t i = 0; i < std::min(from.goal_shrink.size(), to.goal_shrink.size()); ++i) {
        const size_t src = mirrored ? (i ^ 1u) : i;
        if (src < from.goal_shrink.size()) to.goal_shrink[i] = from.goal_shrink[src];
    }
    if (mirrored) {
        // from and to must be two different states: done in place, the second line would read a
        // score the first has already overwritten.
        to.score0 = from.score1;
        to.score1 = from.score0;
        // Negative means none and passes through unchanged. Teams swap by 1 - team, while seats
        // below use the low bit, since they can go past 1: seat 2 becomes seat 3.
        to.goal_event = from.goal_event >= 0 ? 1 - from.goal_event : from.goal_event;
        to.rewind_event = from.rewind_event >= 0 ? 1 - from.rewind_event : from.rewind_event;
        to.super_owner = from.super_owner >= 0 ? (from.super_owner ^ 1) : from.super_owner;
        to.last_touch = from.last_touch >= 0 ? (from.last_touch ^ 1) : from.last_touch;
    } else {
        to.score0 = from.score0;
        to.score1 = from.score1;
        to.goal_event = from.goal_event;
        to.rewind_event = from.rewind_event;
        to.super_owner = from.super_owner;
        to.last_touch = from.last_touch;
    }
    to.serve_event = from.serve_event;
    to.phase = from.phase;
    to.phase_timer = from.phase_timer;
    to.rally_hits = from.rally_hits;
    to.pressure = from.pressure;
    to.super_phase = from.super_phase;
    to.super_timer = from.super_timer;
    to.super_fast = from.super_fast;
    to.super_kind = from.super_kind;
    to.super_next = from.super_next;
    to.super_after = from.super_after;
    to.super_third = from.super_third;
    to.super_span = from.super_span;
    to.super_used = from.super_used;
    to.super_ghost_seat =
        from.super_ghost_seat >= 0 && mirrored ? (from.super_ghost_seat ^ 1) : from.super_ghost_seat;
    // The step's events carry puck points: the goal's ring is drawn there.
    to.events = from.events;
    // The copied events are turned in place in to, leaving from as it was. Only the first count
    // entries are in use.
    if (mirrored) {
        for (int64_t i = 0; i < to.events.count; ++i) {
            ZVStepEvent& e = to.events.list[static_cast<size_t>(i)];
            e.x *= m;
            e.y *= m;
            if (e.seat >= 0) e.seat ^= 1;
        }
    }
}

// A half turn undoes itself, so the same call converts from screen to table and back.
std::array<double, 2> ZVOnlineRules::to_table(double x, double y, bool mirrored) {
    return mirrored ? std::array<double, 2>{-x, -y} : std::array<double, 2>{x, y};
}

// --- texts ---------------------------------------------------------------------------------------

std::string ZVOnlineRules::waiting_text(const ZVText& text, const ZVWaitFacts& f) {
    // A lost connection comes before the room and the queue, whose values may still be set.
    // Attempts count from 0, hence the + 1 in the text.
    if (f.lost) return text.t(f.reached ? "ui.online.reconnecting" : "ui.online.unreachable", f.attempts + 1);
    if (!f.room.empty()) return text.t("ui.room.waiting", f.room);
    if (f.queued) return text.t("ui.online.searching");
    return text.t("ui.online.connecting", f.server_text);
}

int64_t ZVOnlineRules::paused_seconds(int64_t back_in_ticks) {
    // -1 is kept apart from 0, which also stands for a pause with less than a second left.
    if (back_in_ticks < 0) return -1;
    return back_in_ticks / TICKS_PER_SECOND;
}

std::string ZVOnlineRules::format_value(const ZVText& text, int64_t wins) {
    if (wins <= 1) return text.t("ui.room.create.single");
    // 2 wins needed means a best of 3, 3 wins a best of 5.
    return text.t("ui.room.create.wins", wins, 2 * wins - 1);
}

size_t ZVOnlineRules::next_format(size_t index) { return (index + 1) % ROOM_SERIES_FORMATS.size(); }

int64_t ZVOnlineRules::format_wins(size_t index) {
    // An index past the end gives the last format instead of reading outside the table.
    return ROOM_SERIES_FORMATS[std::min(index, ROOM_SERIES_FORMATS.size() - 1)];
}

std::array<int64_t, 2> ZVOnlineRules::ladder_points(const ZVJson& ladder, int64_t seat) {
    std::array<int64_t, 2> out{0, 0};
    const ZVJson* points = zvjson::find(ladder, "points");
    if (!points || !points->is_array()) return out;
    // A seat out of range or a value that is not a number counts as 0 points, so an incomplete
    // message still gives a score.
    auto at = [&](int64_t i) -> int64_t {
        if (i < 0 || static_cast<size_t>(i) >= points->size()) return 0;
        const ZVJson& v = (*points)[static_cast<size_t>(i)];
        return v.is_number() ? v.get<int64_t>() : 0;
    };
    out[0] = at(seat);
    // The local score comes first: seat 1 with points [4, 7] gives {7, 4}.
    out[1] = at(seat == 0 ? 1 : 0);
    return out;
}

std::string ZVOnlineRules::ladder_line(const ZVText& text, const ZVJson& ladder, int64_t seat, bool series,
                                       int64_t target_wins) {
    const std::array<int64_t, 2> p = ladder_points(ladder, seat);
    if (series) return text.t("ui.room.series.score", p[0], p[1], 2 * target_wins - 1);
    std::string line =
        text.t(zvjson::boolean(ladder, "rival_waiting", false) ? "ui.ladder.waiting" : "ui.ladder.crossing");
    line += '\n';
    line += text.t("ui.ladder.score", p[0], p[1]);
    return line;
}

const char* ZVOnlineRules::ladder_end_title(const ZVJson& ladder, int64_t seat, bool series) {
    const int64_t winner = zvjson::integer(ladder, "winner", -1);
    // Tested before the seat is compared; a message without a winner also reads as a draw.
    if (winner == -1) return "ui.ladder.draw";
    const bool won = winner == seat;
    if (series) return won ? "ui.room.series.won" : "ui.room.series.lost";
    return won ? "ui.ladder.won" : "ui.ladder.lost";
}

const char* ZVOnlineRules::end_title(ZVStayEnd end, int64_t mine, int64_t theirs) {
    switch (end) {
    case ZVStayEnd::WON_BY_FORFEIT:
        return "ui.online.forfeit";
    case ZVStayEnd::REJECTED:
        return "ui.online.rejected";
    case ZVStayEnd::OUTDATED:
        return "ui.update.install";
    case ZVStayEnd::GAVE_UP:
        return "ui.online.gaveup";
    default:
        return mine > theirs ? "ui.online.won" : "ui.online.beaten";
    }
}

ZVOrderedJson ZVOnlineRules::reward_events(bool won, int64_t mine) {
    ZVOrderedJson events = ZVOrderedJson::object();
    // Both outcome keys are written, one at 1 and the other at 0; a win with 5 goals gives 1, 0
    // and 5.
    events["xp"] = {{"online_won", won ? 1 : 0}, {"online_lost", won ? 0 : 1}, {"goal", mine}};
    events["stats"] = {{"online_played", 1}, {"online_won", won ? 1 : 0}, {"goals", mine}};
    return events;
}

bool ZVOnlineRules::my_turn(const ZVJson& ladder, bool ranked_doubles, bool series) {
    // Outside ranked doubles and series nobody waits for a turn, whatever the message says.
    if (!ranked_doubles && !series) return true;
    return zvjson::boolean(ladder, "my_turn", true);
}

std::string ZVOnlineRules::draft_wait(const ZVText& text, const ZVJson& ladder) {
    return ZVFormat::sprintf("%s%s%d s", text.t("ui.ladder.waiting"), SEPARATOR,
                             zvjson::integer(ladder, "time_left", DRAFT_SECONDS));
}

std::string ZVOnlineRules::net_report(int64_t snapshots, int64_t confirmed, int64_t replayed) {
    // At least 1, so a report before any snapshot shows zeros and does not divide by zero. 200
    // snapshots with 150 confirmed and 500 steps replayed read as 75 % and 2.5.
    const double n = static_cast<double>(std::max<int64_t>(snapshots, 1));
    return ZVFormat::sprintf(
        "[réseau] %d instantanés · %d confirmés (%.0f %%) · %.1f pas rejoués par instantané", snapshots,
        confirmed, 100.0 * static_cast<double>(confirmed) / n, static_cast<double>(replayed) / n);
}

// --- local network -------------------------------------------------------------------------------

std::string ZVOnlineRules::lan_signature(std::span<const ZVLanEntry> hosts) {
    std::string out;
    // The order counts too: the same hosts listed differently give another signature.
    for (const ZVLanEntry& h : hosts) out += ZVFormat::sprintf("%s:%d ", h.host, h.port);
    return out;
}

std::string ZVOnlineRules::lan_subtitle(const ZVText& text, std::string_view own_address) {
    std::string out;
    if (!own_address.empty()) {
        out.assign(own_address);
        out += SEPARATOR;
    }
    out += text.t("ui.lan.searching");
    return out;
}

int64_t ZVOnlineRules::lan_join_index(std::string_view id) {
    constexpr std::string_view PREFIX = "lan_join_";
    if (id.size() <= PREFIX.size() || id.substr(0, PREFIX.size()) != PREFIX) return -1;
    const std::string_view digits = id.substr(PREFIX.size());
    int64_t n = -1;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The digits must run to the end of the identifier: "lan_join_2" gives 2, while "lan_join_2x",
    // "lan_join_-1" and a number too large for 64 bits give -1.
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || n < 0) return -1;
    return n;
}

// --- goals cued once -----------------------------------------------------------------------------

int64_t ZVOnceGoals::take(int64_t score0, int64_t score1) {
    // Reports a team only when its score passes the highest one cued so far. After 2-1 is cued, a
    // score taken back to 1-1 and raised to 2-1 again gives -1 both times, and 3-1 gives team 0.
    int64_t team = -1;
    if (score0 > cued[0])
        team = 0;
    else if (score1 > cued[1])
        team = 1;
    // The marks never go down. Both are raised even when one team is returned, so if both scores
    // rise in one call only team 0 is cued.
    cued[0] = std::max(cued[0], score0);
    cued[1] = std::max(cued[1], score1);
    return team;
}
