/*
 * Plays whole runs to prove that a seed fixes everything that follows, and that a run rebuilt from
 * its dictionary shows the same content. A policy chooses each call from the current run, the call
 * is applied, and the state is compared after it, so a failure names the first call that went
 * wrong. The random generator's state is compared apart, since the dictionary leaves it out. The
 * last tests cover the secret boss, whose signature is known but kept out of the common pool.
 */
#include <gtest/gtest.h>

#include <map>

#include "run/zv_bosses.hpp"
#include "run/zv_catalogue.hpp"
#include "run/zv_power_levels.hpp"
#include "run/zv_run.hpp"
#include "run/zv_run_fixtures.hpp"
#include "run/zv_text.hpp"
#include "tools/zv_run_trace.hpp"

namespace {
using Kind = ZVRun::NodeKind;
using Phase = ZVRun::Phase;
using Call = ZVRunTrace::Call;

// Whole runs driven by the trace tool's policy, with the packaged tables.
class RunDeterminism : public ZVPackagedRunCase {};

// The settings of one whole run. The policy number seeds the player's choices and is separate from
// the run's own seed.
struct RunCase {
    int64_t seed, ascension, seats, edge, policy;
    bool win_all; // every duel won, so that runs reach their last boss
};

std::string describe(const RunCase& s) {
    return "seed " + std::to_string(s.seed) + " asc " + std::to_string(s.ascension) + " seats " +
           std::to_string(s.seats) + " edge " + std::to_string(s.edge) + " policy " +
           std::to_string(s.policy) + (s.win_all ? " winning" : "");
}

// Builds 4 seeds * 7 ascensions * 2 seat counts * 2 win modes = 112 runs. Edge and policy are
// derived, not crossed, which varies them without adding runs: edge stays in 0 to 2 and policy in
// 1 to 7. Seed 42, ascension 0 and 2 seats give edge 0 and policy 1 + 44 % 7 = 3.
std::vector<RunCase> cases() {
    std::vector<RunCase> out;
    for (int64_t seed : {1, 42, 20261230, 987654321})
        for (int64_t asc = 0; asc <= 6; ++asc)
            for (int64_t seats : {2, 4})
                for (bool win_all : {false, true})
                    out.push_back(
                        {seed, asc, seats, (seed + asc) % 3, 1 + (seed + asc + seats) % 7, win_all});
    return out;
}

ZVRun start(const RunCase& s, const ZVContent& content) {
    ZVRunTrace::Options o;
    o.seed = s.seed;
    o.ascension = s.ascension;
    o.seats = s.seats;
    o.edge = s.edge;
    return ZVRunTrace::start(o, content, zv_test_text());
}

// The policy decides first even when the result is forced, so it is consulted at every call in
// both modes. Only the argument of resolve_duel is replaced, with 1 for a win.
Call next_call(ZVRunTrace::Policy& policy, const ZVRun& run, bool win_all) {
    Call c = policy.decide(run);
    if (win_all && c.name == "resolve_duel") c.args[0] = 1;
    return c;
}

// Everything the dictionary shows, plus the generator it keeps to itself.
std::string snapshot(const ZVRun& r) {
    return ZVJsonIO::dump(r.to_dict(), -1) + " rng " + std::to_string(r.rng.state);
}

// Every field of every power, not only ids and levels. A level-1 power may
// or may not carry its level tag: both mean level 1.
bool same_mods(const std::vector<ZVPower::Mod>& a, const std::vector<ZVPower::Mod>& b) {
    // Sizes are compared first because the loop indexes both lists by the same position. Order
    // counts, and values must be exactly equal, with no tolerance.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].scope != b[i].scope || a[i].field != b[i].field || a[i].op != b[i].op ||
            a[i].value != b[i].value)
            return false;
    return true;
}

// Levels are compared through ZVPowerLevels::level and not by the raw tag, so an untagged power
// equals one tagged level 1. The duo modifiers are checked as strictly as the ordinary ones.
bool same_powers(const std::vector<ZVPower>& a, const std::vector<ZVPower>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const ZVPower &p = a[i], &q = b[i];
        if (p.id != q.id || p.family != q.family || p.icon != q.icon || p.rarity != q.rarity ||
            ZVPowerLevels::level(p) != ZVPowerLevels::level(q) || !same_mods(p.mods, q.mods) ||
            !same_mods(p.duo_mods, q.duo_mods))
            return false;
    }
    return true;
}

bool has(const std::vector<ZVPower>& list, const std::string& id) {
    for (const ZVPower& p : list)
        if (p.id == id) return true;
    return false;
}

// A cap on the calls of one run. A run that never ends leaves the loop and fails the is_over check
// instead of hanging the test.
constexpr int MAX_CALLS = 1000;
} // namespace

TEST_F(RunDeterminism, TwoRunsFromOneSeedStayIdenticalThroughWholeRuns) {
    int64_t won = 0, lost = 0;
    for (const RunCase& s : cases()) {
        ZVRun a = start(s, content);
        ZVRun b = start(s, content);
        // One policy looks only at the first run, and its call goes to both. The second run
        // therefore has no say in the choices, and any drift comes from the runs themselves.
        ZVRunTrace::Policy policy(s.policy);
        ASSERT_EQ(snapshot(a), snapshot(b)) << describe(s);
        int calls = 0;
        for (; calls < MAX_CALLS && !a.is_over(); ++calls) {
            Call c = next_call(policy, a, s.win_all);
            ZVRunTrace::apply(a, c);
            ZVRunTrace::apply(b, c);
            ASSERT_EQ(a.to_dict(), b.to_dict()) << describe(s) << " call " << calls << " " << c.name;
            // Two runs can show the same dictionary and still be about to draw differently;
            // comparing the generator catches that at the call that caused it.
            ASSERT_EQ(a.rng.state, b.rng.state) << describe(s) << " call " << calls;
        }
        ASSERT_TRUE(a.is_over()) << describe(s);
        // Forced wins must end in victory. The other runs may end either way, and the totals below
        // make sure both endings occurred.
        if (s.win_all) {
            EXPECT_EQ(a.phase, Phase::WON) << describe(s);
        }
        (a.phase == Phase::WON ? won : lost) += 1;
    }
    EXPECT_GT(won, 0);
    EXPECT_GT(lost, 0);
}

TEST_F(RunDeterminism, OtherSeedsAscensionsOrSeatsGiveOtherRuns) {
    // The same calls on runs that differ only by seed, ascension or seats drift apart.
    auto first_duel = [&](int64_t seed, int64_t asc, int64_t seats) {
        ZVRun r = ZVRun::create(seed, content, zv_test_text(), asc, seats);
        // Both offers are set to the same kind, so choosing 0 enters an elite duel in every run,
        // whatever nodes the seed had drawn.
        r.offered_nodes = {Kind::ELITE, Kind::ELITE};
        r.choose(0);
        return snapshot(r);
    };
    std::string base = first_duel(42, 0, 2);
    EXPECT_NE(first_duel(43, 0, 2), base);
    EXPECT_NE(first_duel(42, 2, 2), base);
    EXPECT_NE(first_duel(42, 0, 4), base);
}

TEST_F(RunDeterminism, EveryPhaseIsReached) {
    std::map<Phase, int64_t> seen;
    for (int64_t seed = 0; seed < 10; ++seed) {
        for (int64_t policy_seed = 1; policy_seed <= 20; ++policy_seed) {
            ZVRunTrace::Options o;
            o.seed = seed;
            o.policy_seed = policy_seed;
            ZVRun run = ZVRunTrace::start(o, content, zv_test_text());
            ZVRunTrace::Policy policy(policy_seed);
            // The starting phase is counted before any call; the loop only counts phases reached
            // after one. Wins are not forced here, so WON has to come from the policy's own play
            // over these 200 runs.
            seen[run.phase] += 1;
            int calls = 0;
            for (; calls < MAX_CALLS && !run.is_over(); ++calls) {
                ZVRunTrace::apply(run, policy.decide(run));
                seen[run.phase] += 1;
            }
            ASSERT_TRUE(run.is_over()) << "seed " << seed << " policy " << policy_seed;
        }
    }
    // Indexing the map creates a zero for a phase that was never seen, so a gap shows up as a
    // failed comparison naming the phase.
    for (Phase p :
         {Phase::CHOOSING, Phase::DUEL, Phase::DRAFT, Phase::SHOP, Phase::EVENT, Phase::WON, Phase::LOST})
        EXPECT_GT(seen[p], 0) << "phase " << static_cast<int64_t>(p);
}

TEST_F(RunDeterminism, HydrateRoundTripsAtEveryCallBossSignaturesIncluded) {
    int64_t boss_duels = 0, secret_duels = 0;
    for (const RunCase& s : cases()) {
        // Keeps seed 1 in both win modes and seed 42 in winning mode only: 28 + 14 = 42 runs.
        if (s.seed > 100 || (!s.win_all && s.seed != 1)) continue; // enough to meet every boss
        ZVRun run = start(s, content);
        ZVRunTrace::Policy policy(s.policy);
        // The round trip is checked before the test for the end, so the untouched starting state
        // and the finished one are both covered.
        for (int calls = 0; calls <= MAX_CALLS; ++calls) {
            ZVOrderedJson d = run.to_dict();
            ZVRun h = ZVRun::hydrate(d, content, zv_test_text());
            ASSERT_EQ(ZVJsonIO::dump(h.to_dict(), -1), ZVJsonIO::dump(d, -1))
                << describe(s) << " call " << calls;
            // Equal dictionaries do not prove equal powers in memory, as a field left out of the
            // text could be lost unseen. The four lists are therefore compared field by field.
            ASSERT_TRUE(same_powers(h.foe_powers, run.foe_powers)) << describe(s);
            ASSERT_TRUE(same_powers(h.powers, run.powers)) << describe(s);
            ASSERT_TRUE(same_powers(h.offered_powers, run.offered_powers)) << describe(s);
            ASSERT_TRUE(same_powers(h.shop_stock, run.shop_stock)) << describe(s);
            // The copy gets neither the run's generator nor its edge: they hold 1 and 0 whatever
            // the source had. It is fit for display, not for playing on, which is why the loop
            // advances the original.
            EXPECT_EQ(h.rng.state, 1);
            EXPECT_EQ(h.edge, 0);
            if (run.phase == Phase::DUEL && run.is_boss_duel()) {
                ++boss_duels;
                // The comparison adds 1 for the secret boss and 0 for another.
                secret_duels += run.boss_id == ZVBosses::PRIME_ID;
            }
            if (run.is_over()) break;
            ZVRunTrace::apply(run, next_call(policy, run, s.win_all));
        }
    }
    EXPECT_GT(boss_duels, 50);
    EXPECT_GT(secret_duels, 0) << "the secret boss was met";
}

// --- the secret boss in a display copy ----------------------------------------------------------

TEST_F(RunDeterminism, TheSecretBossKeepsItsOwnSignatureInADisplayCopy) {
    for (int64_t ascension : {5, 6}) {
        ZVRun r = ZVRun::create(3, content, zv_test_text(), ascension);
        r.powers = {ZVPowerLevels::scaled(content.power_levels, *catalogue.by_id("grand_maillet"), 2)};
        // Puts the run in an event one step before the end of the act at index 2. Acknowledging
        // the event has to come first, as it leads to the choice that opens the boss duel.
        r.act = 2;
        r.step = ZVRun::ACT_STEPS[2] - 1;
        r.phase = Phase::EVENT;
        r.current_node = Kind::EVENT;
        r.acknowledge_event();
        r.choose(0);
        // Both facts are asserted before the copy is made; with another boss the comparison below
        // would not test the crown at all.
        ASSERT_EQ(r.boss_id, ZVBosses::PRIME_ID);
        ASSERT_TRUE(has(r.foe_powers, "couronne_prime"));
        ZVRun h = ZVRun::hydrate(r.to_dict(), content, zv_test_text());
        EXPECT_TRUE(has(h.foe_powers, "couronne_prime"));
        EXPECT_TRUE(same_powers(h.foe_powers, r.foe_powers));
    }
}

TEST_F(RunDeterminism, KnownSignaturesAddTheSecretsOwnButNotToTheDrawPool) {
    EXPECT_TRUE(ZVBosses::known_signature(content.bosses, "rempart"));
    auto crown = ZVBosses::known_signature(content.bosses, "couronne_prime");
    ASSERT_TRUE(crown);
    EXPECT_EQ(crown->mods.size(), 3u);
    // Level 1 is expressed by the absence of a tag, so a signature must not carry one.
    EXPECT_FALSE(crown->level_tag) << "signatures are level 1";
    EXPECT_FALSE(ZVBosses::known_signature(content.bosses, "grand_maillet"))
        << "a catalogue power is no signature";
    EXPECT_FALSE(ZVBosses::known_signature(content.bosses, ""));
    // The secret's crown never joins the signatures the bosses draw from.
    EXPECT_FALSE(ZVBosses::signature(content.bosses, "couronne_prime"));
    // Because the crown is missing from this list, a lookup limited to it could not restore the
    // secret boss's powers.
    EXPECT_FALSE(has(ZVBosses::all_signatures(content.bosses), "couronne_prime"));

    struct Case {
        const char* table;
        bool found;
    };
    // The signature is found under the secret boss or within an act. A missing signature, a plain
    // string in its place or another id gives no result, and so does text that is not JSON.
    for (Case c : {Case{R"({"acts": [], "secret": {"id": "s", "signature": {"id": "crown"}}})", true},
                   Case{R"({"acts": [], "secret": {"id": "s"}})", false},
                   Case{R"({"acts": [], "secret": {"id": "s", "signature": "crown"}})", false},
                   Case{R"({"acts": [], "secret": {"id": "s", "signature": {"id": "other"}}})", false},
                   Case{R"({"acts": [[{"signature": {"id": "crown"}}]]})", true}, Case{"broken", false}}) {
        // Replaces the fixture's packaged table, so the checks on the real bosses have to come
        // before this loop.
        content.bosses = ZVBossTable::parse(c.table);
        EXPECT_EQ(ZVBosses::known_signature(content.bosses, "crown").has_value(), c.found) << c.table;
    }
}
