/*
 * Builds the state of one host table and opens matches for it. The per-seat lists are sized here
 * from the seat count; a ranked table then takes its ladder from the factory, while any other
 * opens its first match through open_match(), the same helper later series matches use.
 */
#include "host/zv_host_duel.hpp"

#include "run/zv_content.hpp"
#include "sim/zv_tuning.hpp"

// Two table sizes exist: a setup of 3 seats yields 2, one of 6 yields 4.
ZVHostDuel::ZVHostDuel(const Setup& setup) : seats(setup.seats < 4 ? 2 : 4) {
    const size_t n = static_cast<size_t>(seats);
    peers.assign(n, 0);
    tokens.assign(n, ZVBytes());
    silence.assign(n, 0);
    announced.assign(n, 0);
    series_wins.assign(n, 0);
    series_powers.assign(n, {});
    draft_options.assign(n, {});
    draft_picks.assign(n, -1);
    target_wins = setup.target_wins;
    draft_bonus = setup.draft_bonus;
    if (setup.ranked) {
        if (setup.ladders && *setup.ladders) {
            ZVLadderSetup ls;
            ls.seed = setup.seed;
            ls.content = setup.content;
            ls.ascension = 0;
            ls.per_team = seats / 2;
            ls.tuning = setup.tuning;
            ls.record_replays = setup.record;
            ladder = (*setup.ladders)(ls);
        }
        return;
    }
    if (is_series()) series_phase = SeriesPhase::MATCH;
    server = open_match(setup.seed, setup.content ? setup.content->supers : ZVSuperTable::empty(),
                        setup.tuning, series_powers[0], series_powers[1], seats, setup.record);
}

bool ZVHostDuel::is_over() const {
    if (ladder) return ladder->is_over();
    if (is_series()) return series_phase == SeriesPhase::OVER;
    // A plain table without a server counts as over, so server is dereferenced only when it is
    // there.
    return abandoned || !server || server->is_over();
}

std::unique_ptr<ZVMatchServer>
ZVHostDuel::open_match(int64_t seed, std::shared_ptr<const ZVSuperTable> supers, const ZVTuning* tuning,
                       const std::vector<ZVPower>& powers0, const std::vector<ZVPower>& powers1,
                       int64_t seats, bool record) {
    auto server = std::make_unique<ZVMatchServer>(seed, std::move(supers), tuning, powers0, powers1, seats);
    if (record) {
        server->recorder().emplace();
        // The recorder needs the opening state, so it starts before anything steps the match.
        server->recorder()->start(server->state(), server->seed_value());
    }
    return server;
}
