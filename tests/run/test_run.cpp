/*
 * Exercises ZVRun, a seeded state machine that moves through choosing, duel, draft, shop and event
 * phases until the run is won or lost. Many tests copy the run's generator, repeat by hand the
 * draws a call is expected to make, then compare both the visible result and the final generator
 * state, so an added, missing or reordered draw shows up. Others write phase, step or offers
 * straight into the public fields to reach one situation without playing up to it. The helpers at
 * the top turn a run into comparable text, play it with seeded choices and check rules that hold
 * after each call. The last tests cover the dictionary form, both in full and from damaged input.
 */
#include <gtest/gtest.h>

#include <set>

#include "run/zv_bosses.hpp"
#include "run/zv_catalogue.hpp"
#include "run/zv_power_dict.hpp"
#include "run/zv_power_levels.hpp"
#include "run/zv_run.hpp"
#include "run/zv_sim_texts.hpp"
#include "run/zv_text.hpp"
#include "support/zv_test_text.hpp"
#include "zv_run_fixtures.hpp"

namespace {
using Kind = ZVRun::NodeKind;
using Phase = ZVRun::Phase;

// Packaged catalogue, bosses and texts, French current.
class Run : public ZVPackagedRunCase {};

// Reduces powers to their ids in order, so a comparison through it ignores levels and modifiers.
// Tests that care about the level check it separately.
std::vector<std::string> ids(const std::vector<ZVPower>& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(p.id);
    return out;
}

// The run as it would travel, plus the generator it keeps to itself.
std::string snapshot(const ZVRun& r) {
    // The generator state is appended because to_dict does not carry it. Two runs with equal
    // fields but a different number of draws behind them would otherwise look the same until a
    // later roll.
    return ZVJsonIO::dump(r.to_dict(), -1) + " rng " + std::to_string(r.rng.state);
}

// Puts a choosing run one step before its act's boss, as an event just closed.
void before_boss(ZVRun& r, int64_t act) {
    // The step is set one short because acknowledge_event advances it and then rolls the offers.
    // For act 0, with three ordinary steps, step 2 becomes 3 and the only offer is the boss. Phase
    // must be EVENT first, since the call does nothing in any other phase.
    r.act = act;
    r.step = ZVRun::ACT_STEPS[static_cast<size_t>(act)] - 1;
    r.phase = Phase::EVENT;
    r.current_node = Kind::EVENT;
    r.acknowledge_event();
}

// One call chosen by the driver's own generator among those the phase allows.
void drive(ZVRun& r, ZVRng& pick) {
    // Each branch draws from pick, never from r.rng, so the driver's decisions do not disturb the
    // run's own sequence.
    switch (r.phase) {
    case Phase::CHOOSING: {
        // Zero, one value in ten, opens the shop; the others choose node 0 or 1 by parity. At a
        // boss step only one node is offered, so index 1 is then out of range, which choose
        // accepts.
        int64_t c = pick.next_range(0, 9);
        if (c == 0)
            r.open_shop();
        else
            r.choose(c % 2);
        break;
    }
    case Phase::DUEL:
        // Counters that duel resolution is not given are raised here, so that the compared
        // dictionaries hold changing values for them.
        r.goals_for += 5;
        r.ticks_played += 1000;
        // One duel in twelve is lost, which ends the run; the margin varies from 0 to 4 to vary
        // the gold.
        r.resolve_duel(pick.next_range(0, 11) != 0, pick.next_range(0, 4));
        break;
    case Phase::DRAFT:
        // One draft in five is skipped. Otherwise the index runs from 0 to 3: an ordinary draft
        // holds three powers, so 3 takes nothing there, while after a boss it is the fourth offer.
        if (pick.next_range(0, 4) == 0)
            r.skip_draft();
        else
            r.take_draft(pick.next_range(0, 3));
        break;
    case Phase::SHOP:
        // The driver keeps buying until a purchase is refused, for lack of gold or for an index
        // past the shrinking stock, and only then leaves. This guarantees that the shop phase
        // ends.
        if (!r.buy(pick.next_range(0, 2))) r.leave_shop();
        break;
    case Phase::EVENT:
        r.acknowledge_event();
        break;
    default:
        break;
    }
}

// Rules that must hold between any two calls: a power is owned once, at level 1 to 3, and one that
// can grow no further is in neither the draft nor the shop. The checks are EXPECTs, so a single
// call can report several broken rules.
void expect_invariants(const ZVRun& r) {
    std::set<std::string> seen;
    for (const ZVPower& p : r.powers) {
        EXPECT_TRUE(seen.insert(p.id).second) << p.id;
        EXPECT_GE(ZVPowerLevels::level(p), 1);
        EXPECT_LE(ZVPowerLevels::level(p), 3);
        // A power is finished either because it has no upgrade factors or because it reached level
        // 3. Powers below that may be offered again, as upgrades.
        bool maxed = !ZVPowerLevels::eligible(r.power_levels, p) || ZVPowerLevels::level(p) >= 3;
        if (!maxed) continue;
        for (const auto* list : {&r.offered_powers, &r.shop_stock})
            for (const ZVPower& o : *list)
                EXPECT_NE(o.id, p.id) << "a power that cannot grow is offered again";
    }
    // Choosing with no node, or drafting with no power, would leave the player with nothing to
    // pick, so these phases must not be entered empty.
    if (r.phase == Phase::CHOOSING) {
        EXPECT_FALSE(r.offered_nodes.empty());
    }
    if (r.phase == Phase::DRAFT) {
        EXPECT_FALSE(r.offered_powers.empty());
    }
}
} // namespace

// --- determinism -----------------------------------------------------------------------

TEST_F(Run, SameSeedAndSameCallsStayIdenticalCallForCall) {
    struct Case {
        int64_t seed, ascension, seats, edge;
    };
    // The cases mix low and high ascension, two and four seats, and zero and positive edge, since
    // each of these changes what is drawn or how strong foes are.
    for (Case c : {Case{1, 0, 2, 0}, Case{20261230, 0, 2, 0}, Case{77, 6, 2, 2}, Case{4242, 3, 4, 1},
                   Case{9, 5, 2, 0}}) {
        for (int64_t driver = 1; driver <= 6; ++driver) {
            ZVRun a = ZVRun::create(c.seed, content, zv_test_text(), c.ascension, c.seats);
            ZVRun b = ZVRun::create(c.seed, content, zv_test_text(), c.ascension, c.seats);
            // Edge is not a parameter of create and is not written by to_dict, so it has to be set
            // on both runs by hand; a difference would not show in the first snapshot.
            a.edge = b.edge = c.edge;
            // Two pickers with the same seed make the same decisions as long as the runs stay in
            // the same phases. A single shared picker would hand each run different calls.
            ZVRng pick_a(driver), pick_b(driver);
            ASSERT_EQ(snapshot(a), snapshot(b));
            // The limit of 300 calls keeps a run that never finishes from hanging the test.
            for (int calls = 0; calls < 300 && !a.is_over(); ++calls) {
                drive(a, pick_a);
                drive(b, pick_b);
                // ASSERT stops at the first difference, because each later call would differ as a
                // mere consequence. Only a needs the invariant check below, being identical to b
                // at this point.
                ASSERT_EQ(snapshot(a), snapshot(b))
                    << "seed " << c.seed << " driver " << driver << " call " << calls;
                expect_invariants(a);
            }
        }
    }
    // And another seed gives another run.
    EXPECT_NE(snapshot(ZVRun::create(1, content, zv_test_text())),
              snapshot(ZVRun::create(2, content, zv_test_text())));
}

// The same runs written in another language: only the texts differ.
TEST_F(Run, TheTextTakesNoPartInTheDraws) {
    const ZVText english(zv_test_strings(), "en");
    // Removes the four fields that hold written text and keeps the rest, including the generator
    // state. If a text lookup drew a number or influenced a choice, the remainder would differ
    // between languages.
    auto without_texts = [](const ZVRun& r) {
        ZVOrderedJson d = r.to_dict();
        for (const char* key : {"ally_name", "foe_name", "event_title", "event_detail"}) d.erase(key);
        return ZVJsonIO::dump(d, -1) + " rng " + std::to_string(r.rng.state);
    };
    bool names_differ = false;
    for (int64_t seed : {3, 4242, 20261230}) {
        ZVRun fr = ZVRun::create(seed, content, zv_test_text(), 2, 4);
        ZVRun en = ZVRun::create(seed, content, english, 2, 4);
        ZVRng pick_fr(seed), pick_en(seed);
        for (int calls = 0; calls < 300 && !fr.is_over(); ++calls) {
            ASSERT_EQ(without_texts(fr), without_texts(en)) << "seed " << seed << " call " << calls;
            // Gathered over all seeds and calls, since some single names could be spelled alike in
            // both languages. Without this check the test would also pass if both runs used the
            // same texts.
            names_differ = names_differ || fr.foe_name != en.foe_name || fr.ally_name != en.ally_name;
            drive(fr, pick_fr);
            drive(en, pick_en);
        }
    }
    EXPECT_TRUE(names_differ) << "the English run writes its own names";
}

// The acts have 3, 4 and 4 ordinary steps, plus one boss each: 11 + 3 = 14 nodes. The loop wins
// each duel and takes the first draft offer, and never opens the shop, so each choose call enters
// exactly one node.
TEST_F(Run, WinningEveryDuelPlaysFourteenNodesThenWins) {
    ZVRun r = ZVRun::create(5, content, zv_test_text());
    int64_t nodes = 0;
    for (int calls = 0; calls < 200 && !r.is_over(); ++calls) {
        if (r.phase == Phase::CHOOSING) {
            // Steps count from zero, so a step equal to the act's ordinary step count is the boss.
            // The displayed position is then the same as the displayed total: in act 0, step 3
            // reads as 4 of 4.
            if (r.step == ZVRun::act_steps(r.act)) {
                EXPECT_EQ(r.offered_nodes, std::vector<Kind>{Kind::BOSS});
                int64_t last = ZVRun::ACT_STEPS[static_cast<size_t>(r.act)] + 1;
                EXPECT_EQ(r.progress(), zv_test_text().t("ui.progress", r.act + 1, last, last));
            } else {
                // ASSERT rather than EXPECT, because the next lines index both entries.
                ASSERT_EQ(r.offered_nodes.size(), 2u);
                EXPECT_NE(r.offered_nodes[0], r.offered_nodes[1]);
                EXPECT_NE(r.offered_nodes[0], Kind::BOSS);
            }
            ++nodes;
            r.choose(0);
        } else if (r.phase == Phase::DUEL) {
            r.resolve_duel(true, 1);
        } else if (r.phase == Phase::DRAFT) {
            r.take_draft(0);
        } else if (r.phase == Phase::EVENT) {
            r.acknowledge_event();
        }
    }
    EXPECT_EQ(r.phase, Phase::WON);
    EXPECT_EQ(nodes, 14);
    // The act ends one past the last valid index, so code that indexes ACT_STEPS by act must not
    // do so on a won run.
    EXPECT_EQ(r.act, ZVRun::ACTS);
    EXPECT_TRUE(r.offered_nodes.empty());
    EXPECT_EQ(r.progress(), zv_test_text().t("ui.progress.done"));
    // Nothing changes a finished run.
    std::string before = snapshot(r);
    // Each of these calls belongs to a phase the finished run is not in. The snapshot includes the
    // generator, so even a draw without visible effect would be caught.
    r.choose(0);
    r.open_shop();
    r.enter_crossing({});
    r.resolve_duel(true, 3);
    EXPECT_EQ(snapshot(r), before);
}

// --- nodes -------------------------------------------------------------------------------

TEST_F(Run, NoEventRightAfterAnEventButAgainAfterABoss) {
    // Counted over all seeds, because a single seed may well offer no event after its boss. The
    // first half of the loop has to hold for every seed, the second only needs to happen at least
    // once.
    int64_t events_after_boss = 0;
    for (int64_t seed = 1; seed <= 60; ++seed) {
        ZVRun r = ZVRun::create(seed, content, zv_test_text());
        // Closing an event makes the run roll its next offers while current_node still says EVENT,
        // which is what bars a second event.
        r.phase = Phase::EVENT;
        r.current_node = Kind::EVENT;
        r.acknowledge_event();
        for (Kind k : r.offered_nodes) EXPECT_NE(k, Kind::EVENT) << seed;

        ZVRun b = ZVRun::create(seed, content, zv_test_text());
        // Leaving the draft of a boss node starts the next act at step 0. The node just closed is
        // a boss, not an event, so events are back in the pool.
        b.current_node = Kind::BOSS;
        b.phase = Phase::DRAFT;
        b.offered_powers = {*catalogue.by_id("grand_maillet")};
        b.skip_draft();
        EXPECT_EQ(b.act, 1);
        EXPECT_EQ(b.step, 0);
        for (Kind k : b.offered_nodes) events_after_boss += k == Kind::EVENT;
    }
    EXPECT_GT(events_after_boss, 0);
}

// Repeats the draws of create outside the run. Any reordering there changes what every existing
// seed produces, even if each single roll stays fair.
TEST_F(Run, OffersFollowTheirDrawsInOrder) {
    // Two seats: restock, then the two nodes. Doubles: the ally's style first.
    for (int64_t seats : {2, 4}) {
        ZVRng rng(31);
        // With two seats there is no ally to roll for, so the style stays BALANCED and no number
        // is consumed. Rolling one anyway would shift the shop and nodes behind it.
        ZVAi::Style ally = ZVAi::Style::BALANCED;
        if (seats == 4) ally = ZVAi::all_styles()[static_cast<size_t>(rng.next_range(0, 7))];
        std::vector<ZVPower> stock = catalogue.draw(rng, ZVRun::SHOP_SIZE);
        // Repeated entries give the weights: a plain duel is three chances in five, an event and
        // an elite one each.
        std::vector<Kind> pool = {Kind::DUEL, Kind::DUEL, Kind::DUEL, Kind::EVENT, Kind::ELITE};
        Kind first = pool[static_cast<size_t>(rng.next_range(0, 4))];
        // Starting equal to first forces at least one roll. The second node is rolled again while
        // it matches the first, at most 16 times, so the number of draws depends on the results.
        Kind second = first;
        for (int i = 0; i < 16 && second == first; ++i)
            second = pool[static_cast<size_t>(rng.next_range(0, 4))];

        ZVRun r = ZVRun::create(31, content, zv_test_text(), 0, seats);
        EXPECT_EQ(r.seats, seats);
        EXPECT_EQ(r.ally_style, ally);
        EXPECT_EQ(r.ally_name, seats == 4 ? ZVSimTexts::style_label(zv_test_text(), ally) : "");
        EXPECT_EQ(ids(r.shop_stock), ids(stock));
        EXPECT_EQ(r.offered_nodes, (std::vector<Kind>{first, second}));
        EXPECT_EQ(r.rng.state, rng.state);
    }
    // Out-of-range settings are corrected instead of refused: 3 seats become 4, 1 becomes 2, and
    // ascension is held between 0 and 6.
    EXPECT_EQ(ZVRun::create(1, content, zv_test_text(), 0, 3).seats, 4);
    EXPECT_EQ(ZVRun::create(1, content, zv_test_text(), 9, 1).seats, 2);
    EXPECT_EQ(ZVRun::create(1, content, zv_test_text(), 9).ascension, 6);
    EXPECT_EQ(ZVRun::create(1, content, zv_test_text(), -2).ascension, 0);
}

// --- foes --------------------------------------------------------------------------------

TEST_F(Run, FoeLevelsAddHalfTheAscensionAndTheEdgeUpToSix) {
    // The level is base + ascension / 2 in whole numbers + edge, held between 0 and 6. Ascension 3
    // on base 1 gives 1 + 1 = 2; ascension 6 with edge 2 on base 4 gives 9, cut to 6; edge -3 on
    // base 1 gives -2, raised to 0.
    struct Case {
        int64_t ascension, edge, base, level;
    };
    for (Case c : {Case{0, 0, 0, 0}, Case{0, 0, 4, 4}, Case{1, 0, 0, 0}, Case{2, 0, 0, 1}, Case{3, 0, 1, 2},
                   Case{4, 0, 2, 4}, Case{5, 0, 2, 4}, Case{6, 0, 2, 5}, Case{6, 2, 2, 6}, Case{6, 2, 4, 6},
                   Case{0, 2, 0, 2}, Case{0, -3, 1, 0}}) {
        ZVRun r = ZVRun::create(1, content, zv_test_text(), c.ascension);
        r.edge = c.edge;
        EXPECT_EQ(r.level_for(c.base), c.level) << c.ascension << " " << c.edge << " " << c.base;
    }
}

// Fixes the order of the draws for a foe: skin, then style, then powers. The powers come last
// because their number varies with ascension and node kind, so they cannot shift the other two.
TEST_F(Run, DuelsAndElitesDrawSkinStyleThenPowers) {
    for (Kind kind : {Kind::DUEL, Kind::ELITE}) {
        for (int64_t ascension : {0, 4}) {
            ZVRun r = ZVRun::create(8, content, zv_test_text(), ascension);
            r.act = 1;
            r.edge = 1;
            r.powers = {*catalogue.by_id("grand_maillet"), *catalogue.by_id("rabot")};
            // Both offers are the same kind, so the chosen index cannot change which foe is built.
            r.offered_nodes = {kind, kind};
            // The clone advances on its own and leaves the run's generator where it was, ready to
            // make the same draws in choose.
            ZVRng rng = r.rng.clone();
            int64_t skin = rng.next_range(0, 100000);
            ZVAi::Style style = ZVAi::all_styles()[static_cast<size_t>(rng.next_range(0, 7))];
            // An elite brings one power more than a duel, and each ascension adds one: an elite at
            // ascension 4 has five, a duel at ascension 0 none. The ids of the player's own powers
            // are passed to the draw as well.
            int64_t count = (kind == Kind::ELITE ? 1 : 0) + ascension;
            std::vector<ZVPower> foes = catalogue.draw(rng, count, {"grand_maillet", "rabot"});
            r.choose(1);
            EXPECT_EQ(r.phase, Phase::DUEL);
            EXPECT_EQ(r.duel_skin_rank, skin);
            EXPECT_EQ(r.foe_style, style);
            EXPECT_EQ(r.foe_level, r.level_for(kind == Kind::ELITE ? 2 : 1));
            EXPECT_EQ(r.ally_level(), r.foe_level);
            EXPECT_EQ(r.foe_name,
                      kind == Kind::ELITE
                          ? zv_test_text().t("foe.elite", ZVSimTexts::style_label(zv_test_text(), style))
                          : ZVSimTexts::style_label(zv_test_text(), style));
            EXPECT_EQ(ids(r.foe_powers), ids(foes));
            EXPECT_EQ(static_cast<int64_t>(r.foe_powers.size()), count);
            EXPECT_EQ(r.rng.state, rng.state);
            EXPECT_EQ(r.boss_id, "");
        }
    }
}

// Uses a small two-boss table so both paths are reached: one boss with a style, name, level bonus
// and copied power, the other relying on defaults.
TEST_F(Run, BossDrawsSkinPickPowersSignaturesThenCopiesTheLastPower) {
    content.bosses = ZVBossTable::parse(R"({"acts": [[
        {"id": "copycat", "name_key": "boss.sosie", "style": "EEL", "level_bonus": 1, "copy_last": true,
         "signature": {"id": "sig_a", "rarity": "EPIC"}},
        {"id": "other", "signatures": 1, "signature": {"id": "sig_b"}}]]})");
    ZVRun r = ZVRun::create(12, content, zv_test_text(), 2);
    // Level 2 is chosen so the copy can be told apart from a fresh catalogue power; the check
    // further down expects the copied power to keep that level.
    ZVPower last = ZVPowerLevels::scaled(content.power_levels, *catalogue.by_id("rabot"), 2);
    r.powers = {*catalogue.by_id("grand_maillet"), last};
    for (int64_t seed = 1; seed <= 12; ++seed) {
        // The same run is reused for all seeds. The seed is set before before_boss, and the clone
        // taken after it, so the prediction starts exactly where choose will.
        r.rng.set_seed(seed);
        before_boss(r, 0);
        ASSERT_EQ(r.offered_nodes, std::vector<Kind>{Kind::BOSS});
        ZVRng rng = r.rng.clone();
        int64_t skin = rng.next_range(0, 100000);
        ZVOrderedJson boss = ZVBosses::pick(content.bosses, rng, 0, 2);
        // Two powers come with any boss and one with each ascension, here 2 + 2 = 4. Signatures
        // follow, then the copy, which needs no draw because it is simply the player's most recent
        // power.
        std::vector<ZVPower> expected = catalogue.draw(rng, 2 + 2, {"grand_maillet", "rabot"});
        for (const ZVPower& p : ZVBosses::signatures(content.bosses, boss, rng)) expected.push_back(p);
        bool copy = ZVBosses::id(boss) == "copycat";
        if (copy) expected.push_back(last);
        r.choose(3);
        EXPECT_TRUE(r.is_boss_duel());
        EXPECT_EQ(r.duel_skin_rank, skin);
        EXPECT_EQ(r.boss_id, ZVBosses::id(boss));
        // A boss entry without a style fights BALANCED, and one without a name key takes the act's
        // own text, boss.0 here.
        EXPECT_EQ(r.foe_style, copy ? ZVAi::Style::EEL : ZVAi::Style::BALANCED);
        EXPECT_EQ(r.foe_level, copy ? 4 : 3); // 2 + ascension 2 / 2, plus the bonus
        EXPECT_EQ(r.foe_name, copy ? zv_test_text().t("boss.sosie") : zv_test_text().t("boss.0"));
        EXPECT_EQ(ids(r.foe_powers), ids(expected));
        if (copy) {
            EXPECT_EQ(ZVPowerLevels::level(r.foe_powers.back()), 2);
        }
        EXPECT_EQ(r.rng.state, rng.state);
    }
}

// Unreadable boss data must not block the act. The duel falls back to a BALANCED foe named after
// the act, with the usual 2 + 6 = 8 catalogue powers, no signature and no boss id.
TEST_F(Run, EmptyBossTableStillGivesABossDuel) {
    content.bosses = ZVBossTable::parse("not json");
    ZVRun r = ZVRun::create(3, content, zv_test_text(), 6);
    r.edge = 2;
    before_boss(r, 2);
    r.choose(0);
    EXPECT_EQ(r.boss_id, "");
    EXPECT_EQ(r.foe_style, ZVAi::Style::BALANCED);
    EXPECT_EQ(r.foe_name, zv_test_text().t("boss.2"));
    EXPECT_EQ(r.foe_level, 6);
    EXPECT_EQ(r.foe_powers.size(), 8u);
}

// Ascension 4 is the last value at which the last act has another boss; from 5 on the fixed one
// replaces it for each seed tried. The boss id must be filled in either way.
TEST_F(Run, SecretBossClosesTheLastActFromAscensionFive) {
    for (int64_t ascension : {4, 5, 6}) {
        for (int64_t seed = 1; seed <= 8; ++seed) {
            ZVRun r = ZVRun::create(seed, content, zv_test_text(), ascension);
            before_boss(r, 2);
            r.choose(0);
            if (ascension >= 5)
                EXPECT_EQ(r.boss_id, ZVBosses::PRIME_ID);
            else
                EXPECT_NE(r.boss_id, ZVBosses::PRIME_ID);
            EXPECT_FALSE(r.boss_id.empty());
        }
    }
}

// --- gold ----------------------------------------------------------------------------------

TEST_F(Run, GoldRewardsByAscensionAndMargin) {
    // The expected values fit (25 + 6 × margin) × rate, rounded down, with rate = 1 - 0.08 ×
    // ascension but no less than 0.55. Ascension 2 with margin 1 gives 31 × 0.84 = 26.04, so 26.
    struct Case {
        int64_t ascension;
        std::array<int64_t, 5> base; // margins 0, 1, 2, 3, 5
        int64_t elite, boss;
    };
    const int64_t margins[] = {0, 1, 2, 3, 5};
    for (Case c : {Case{0, {25, 31, 37, 43, 55}, 30, 60}, Case{1, {23, 28, 34, 39, 50}, 27, 55},
                   Case{2, {21, 26, 31, 36, 46}, 25, 50}, Case{3, {19, 23, 28, 32, 41}, 22, 45},
                   Case{4, {17, 21, 25, 29, 37}, 20, 40}, Case{5, {15, 18, 22, 25, 33}, 18, 36},
                   Case{6, {13, 17, 20, 23, 30}, 16, 33}}) {
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(ZVRun::reward(c.ascension, margins[i], Kind::DUEL), c.base[i])
                << c.ascension << " " << margins[i];
            // The elite or boss extra, 30 or 60 before the rate, is rounded down apart from the
            // base. At ascension 6 and margin 0 an elite pays 13 + 16 = 29, whereas rounding 55 ×
            // 0.55 once would give 30.
            EXPECT_EQ(ZVRun::reward(c.ascension, margins[i], Kind::ELITE), c.base[i] + c.elite)
                << c.ascension;
            EXPECT_EQ(ZVRun::reward(c.ascension, margins[i], Kind::BOSS), c.base[i] + c.boss) << c.ascension;
        }
        EXPECT_EQ(ZVRun::reward(c.ascension, -4, Kind::DUEL), c.base[0]) << "a negative margin counts as 0";
    }
    EXPECT_EQ(ZVRun::reward(9, 1, Kind::BOSS), 50) << "the rate never falls below 0.55";
}

// A win restocks the shop before drawing the draft, from the same generator, so swapping the two
// would change both lists. At ascension 6 a boss won by 1 pays 17 + 33 = 50, and skipping the
// draft adds 20.
TEST_F(Run, WinsPayRestockAndOpenTheDraft) {
    ZVRun r = ZVRun::create(40, content, zv_test_text(), 6);
    before_boss(r, 0);
    r.choose(0);
    // Cloned after choose, since the foe's own draws must already be spent when the reward draws
    // begin.
    ZVRng rng = r.rng.clone();
    std::vector<ZVPower> stock = catalogue.draw(rng, 3);
    // A boss draft offers four powers, an ordinary one three.
    std::vector<ZVPower> draft = catalogue.draw(rng, 4);
    r.resolve_duel(true, 1);
    EXPECT_EQ(r.gold, 50);
    EXPECT_EQ(r.wins, 1);
    EXPECT_EQ(r.phase, Phase::DRAFT);
    EXPECT_EQ(ids(r.shop_stock), ids(stock));
    EXPECT_EQ(ids(r.offered_powers), ids(draft));
    r.skip_draft();
    EXPECT_EQ(r.gold, 70);
    EXPECT_EQ(r.act, 1);
    EXPECT_EQ(r.step, 0);
    EXPECT_EQ(r.phase, Phase::CHOOSING);
}

TEST_F(Run, SkippingADraftPaysTwentyAtAnyAscension) {
    for (int64_t ascension : {0, 3, 6}) {
        ZVRun r = ZVRun::create(2, content, zv_test_text(), ascension);
        r.offered_nodes = {Kind::DUEL, Kind::DUEL};
        r.choose(0);
        r.resolve_duel(true, 0);
        // The duel's own pay shrinks with ascension, so gold is read after it to isolate the flat
        // 20.
        int64_t gold = r.gold;
        ASSERT_EQ(r.offered_powers.size(), 3u);
        r.skip_draft();
        EXPECT_EQ(r.gold, gold + 20);
        EXPECT_TRUE(r.offered_powers.empty());
        EXPECT_EQ(r.step, 1);
    }
}

// The margin of 4 shows that a lost duel pays nothing, however large the number passed with it.
TEST_F(Run, LossEndsTheRun) {
    ZVRun r = ZVRun::create(2, content, zv_test_text());
    r.offered_nodes = {Kind::ELITE, Kind::ELITE};
    r.choose(0);
    r.resolve_duel(false, 4);
    EXPECT_EQ(r.phase, Phase::LOST);
    EXPECT_TRUE(r.is_over());
    EXPECT_EQ(r.gold, 0);
}

// --- drafts, shop, upgrades -----------------------------------------------------------------

TEST_F(Run, AcquiringUpgradesOrRemovesTheShopCopy) {
    const ZVPower& grow = *catalogue.by_id("grand_maillet");
    const ZVPower& flat = *catalogue.by_id("but_eclair"); // no upgrade factors
    ASSERT_FALSE(ZVPowerLevels::eligible(content.power_levels, flat));
    struct Case {
        const ZVPower* power;
        int64_t owned; // 0: not owned
        int64_t new_level;
        int64_t shop_level; // 0: removed from the shop
    };
    for (Case c : {Case{&grow, 0, 1, 2}, Case{&grow, 1, 2, 3}, Case{&grow, 2, 3, 0}, Case{&flat, 0, 1, 0}}) {
        // Draft picks and event gifts are both tried, because the two ways of gaining a power must
        // leave the same state behind.
        for (bool by_event : {false, true}) {
            ZVRun r = ZVRun::create(6, content, zv_test_text());
            ZVPower other = *catalogue.by_id("rabot");
            r.powers = {other};
            // The owned copy goes in front of the other power. An upgrade must keep that place,
            // while a new power goes behind, so the first id tells which one happened.
            if (c.owned)
                r.powers.insert(r.powers.begin(),
                                ZVPowerLevels::scaled(content.power_levels, *c.power, c.owned));
            ZVPower offered = ZVPowerLevels::scaled(content.power_levels, *c.power, c.owned + 1);
            // Two copies surround an unrelated power, which shows that every copy is updated and
            // that the neighbour and the order stay untouched.
            r.shop_stock = {
                offered, ZVPowerLevels::scaled(content.power_levels, *catalogue.by_id("pulsar"), 1), offered};
            if (by_event) {
                // With a one-power catalogue, a seed whose event draw is a gift gives that power.
                r.catalogue =
                    ZVCatalogue::parse("[" + ZVJsonIO::dump(ZVPowerDict::to_dict(*c.power), -1) + "]");
                // Searches for a seed whose first number from 0 to 2 is 0, the value that makes an
                // event a gift. The event must be the first thing drawn after set_seed, so nothing
                // may roll in between.
                int64_t seed = 1;
                while (ZVRng(seed).next_range(0, 2) != 0) ++seed;
                r.rng.set_seed(seed);
                r.offered_nodes = {Kind::EVENT, Kind::EVENT};
                r.choose(0);
                ASSERT_EQ(r.event_title, zv_test_text().t("event.gift.title"));
            } else {
                r.phase = Phase::DRAFT;
                r.offered_powers = {offered};
                r.take_draft(0);
            }
            const ZVPower* owned = nullptr;
            for (const auto& p : r.powers)
                if (p.id == c.power->id) owned = &p;
            // Stops here if the power is not owned, as the pointer is read right after.
            ASSERT_TRUE(owned);
            EXPECT_EQ(ZVPowerLevels::level(*owned), c.new_level);
            EXPECT_EQ(r.powers.front().id, c.owned ? c.power->id : "rabot") << "an upgrade keeps its place";
            std::vector<std::string> expected_ids = {"pulsar"};
            if (c.shop_level) expected_ids = {c.power->id, "pulsar", c.power->id};
            EXPECT_EQ(ids(r.shop_stock), expected_ids);
            for (const auto& p : r.shop_stock)
                if (p.id == c.power->id) {
                    EXPECT_EQ(ZVPowerLevels::level(p), c.shop_level);
                }
        }
    }
}

TEST_F(Run, EventGiftsAreOneInThreeAndGoldOtherwise) {
    int64_t gifts = 0, golds = 0;
    for (int64_t seed = 1; seed <= 60; ++seed) {
        ZVRun r = ZVRun::create(seed, content, zv_test_text());
        r.offered_nodes = {Kind::EVENT, Kind::EVENT};
        ZVRng rng = r.rng.clone();
        // Zero out of 0, 1 and 2 is a gift. Otherwise a second draw from 0 to 30 is added to 40,
        // giving 40 to 70 gold.
        bool gift = rng.next_range(0, 2) == 0;
        int64_t found = 0;
        std::vector<ZVPower> given;
        if (gift)
            given = catalogue.draw(rng, 1);
        else
            found = 40 + rng.next_range(0, 30);
        r.choose(0);
        EXPECT_EQ(r.phase, Phase::EVENT);
        // Compared before the event is acknowledged, because closing it rolls the next nodes and
        // moves the generator on.
        EXPECT_EQ(r.rng.state, rng.state);
        if (gift) {
            ++gifts;
            ASSERT_EQ(ids(r.powers), ids(given));
            EXPECT_EQ(r.event_title, zv_test_text().t("event.gift.title"));
            EXPECT_EQ(r.event_detail,
                      zv_test_text().t("event.gift.detail", ZVPowerLevels::title(zv_test_text(), r.powers[0]),
                                       ZVPowerLevels::description(zv_test_text(), r.powers[0])));
            EXPECT_EQ(r.gold, 0);
        } else {
            ++golds;
            EXPECT_GE(found, 40);
            EXPECT_LE(found, 70);
            EXPECT_EQ(r.gold, found);
            EXPECT_EQ(r.event_detail,
                      zv_test_text().t("event.gold.detail", zv_test_text().n("n.gold", found)));
        }
        r.acknowledge_event();
        EXPECT_EQ(r.event_title, "");
        EXPECT_EQ(r.event_detail, "");
        EXPECT_EQ(r.step, 1);
        EXPECT_EQ(r.phase, Phase::CHOOSING);
    }
    EXPECT_GT(gifts, 0);
    // Gifts are expected about 20 times in 60 seeds, so gold should clearly lead; the seeds are
    // fixed and the outcome does not vary between runs of the test.
    EXPECT_GT(golds, gifts);
}

TEST_F(Run, PowersThatCannotGrowAreNeverOfferedAgain) {
    // A catalogue of one growing power owned at 3 and one without factors.
    ZVRun r = ZVRun::create(9, content, zv_test_text());
    // Both catalogue entries are finished for this player, one by level and one for lack of
    // factors, so every draw for the player has to come back empty.
    r.catalogue = ZVCatalogue::parse(
        "[" + ZVJsonIO::dump(ZVPowerDict::to_dict(*catalogue.by_id("grand_maillet")), -1) + "," +
        ZVJsonIO::dump(ZVPowerDict::to_dict(*catalogue.by_id("but_eclair")), -1) + "]");
    r.powers = {ZVPowerLevels::scaled(content.power_levels, *r.catalogue.by_id("grand_maillet"), 3),
                *r.catalogue.by_id("but_eclair")};
    for (int64_t seed = 1; seed <= 10; ++seed) {
        r.rng.set_seed(seed);
        // Puts the run back at the start of act 0 for each seed. Powers and gold carry over, which
        // is why gold is compared with its value just before the event.
        r.phase = Phase::CHOOSING;
        r.step = 0;
        r.act = 0;
        r.offered_nodes = {Kind::EVENT, Kind::EVENT};
        r.current_node = Kind::DUEL;
        int64_t gold = r.gold;
        r.choose(0);
        EXPECT_GE(r.gold, gold + 40) << "an event with nothing to give gives gold";
        EXPECT_EQ(r.powers.size(), 2u);
        r.acknowledge_event();
        r.offered_nodes = {Kind::DUEL, Kind::DUEL};
        r.choose(0);
        EXPECT_TRUE(r.foe_powers.empty());
        r.resolve_duel(true, 0);
        // With nothing to offer, a won duel goes straight on to the next choice instead of
        // stopping in an empty draft. The event and the duel count one step each, hence step 2.
        EXPECT_EQ(r.phase, Phase::CHOOSING) << "no draft when nothing can be offered";
        EXPECT_EQ(r.step, 2);
        EXPECT_TRUE(r.shop_stock.empty());
    }
}

TEST_F(Run, ShopPricesByRarityAndBuysOnlyWhatGoldAllows) {
    ZVRun r = ZVRun::create(14, content, zv_test_text());
    // All three are copies of one power with the id and rarity changed, so the price can only
    // follow the rarity.
    ZVPower common = *catalogue.by_id("grand_maillet"), rare = common, epic = common;
    rare.id = "rabot";
    rare.rarity = ZVPower::Rarity::RARE;
    epic.id = "pulsar";
    epic.rarity = ZVPower::Rarity::EPIC;
    r.shop_stock = {common, rare, epic};
    EXPECT_EQ(r.price_of(0), 45);
    EXPECT_EQ(r.price_of(1), 70);
    EXPECT_EQ(r.price_of(2), 110);
    // An index outside the stock has price 0, but that does not make it free: the purchase of
    // index 3 below is refused with 100 gold in hand.
    EXPECT_EQ(r.price_of(3), 0);
    EXPECT_EQ(r.price_of(-1), 0);
    r.gold = 100;
    EXPECT_FALSE(r.can_buy(0)) << "only inside the shop";
    EXPECT_FALSE(r.buy(0));
    r.open_shop();
    EXPECT_EQ(r.phase, Phase::SHOP);
    // A refused purchase must leave everything as it was. Index 2 costs 110 against 100 gold, and
    // index 3 does not exist.
    std::string before = snapshot(r);
    EXPECT_FALSE(r.buy(2));
    EXPECT_FALSE(r.buy(3));
    EXPECT_EQ(snapshot(r), before);
    // The rare one costs 70, leaving 30. It leaves the stock without being replaced, so later
    // indexes move down by one.
    EXPECT_TRUE(r.buy(1));
    EXPECT_EQ(r.gold, 30);
    EXPECT_EQ(ids(r.shop_stock), (std::vector<std::string>{"grand_maillet", "pulsar"}));
    EXPECT_EQ(ids(r.powers), std::vector<std::string>{"rabot"});
    // A visit to the shop is not a node: the same offers must be there afterwards, or opening it
    // would be a way to reroll them.
    std::vector<Kind> offers = r.offered_nodes;
    r.leave_shop();
    EXPECT_EQ(r.phase, Phase::CHOOSING);
    EXPECT_EQ(r.offered_nodes, offers);
}

// Each call checks the phase before acting, and a wrong one is ignored without a draw. The first
// group runs while choosing, the second inside the shop, where choosing, crossing and reopening
// are ignored too.
TEST_F(Run, CallsOutsideTheirPhaseChangeNothing) {
    ZVRun r = ZVRun::create(21, content, zv_test_text());
    std::string before = snapshot(r);
    r.resolve_duel(true, 3);
    r.resolve_crossing(true, 3);
    r.take_draft(0);
    r.skip_draft();
    r.leave_shop();
    r.acknowledge_event();
    EXPECT_FALSE(r.buy(0));
    EXPECT_EQ(snapshot(r), before);
    r.open_shop();
    before = snapshot(r);
    r.choose(0);
    r.enter_crossing({});
    r.open_shop();
    EXPECT_EQ(snapshot(r), before);
}

// With three offers, 3 is the first index past the end. The draft still closes, but without the 20
// gold that skip_draft pays. The choose(-5) call shows that a bad node index enters an offered
// node all the same.
TEST_F(Run, TakingAnIndexOutOfRangeTakesNothingAndMovesOn) {
    for (int64_t index : {-1, 3, 99}) {
        ZVRun r = ZVRun::create(2, content, zv_test_text());
        r.offered_nodes = {Kind::DUEL, Kind::DUEL};
        r.choose(-5);
        r.resolve_duel(true, 0);
        int64_t gold = r.gold;
        r.take_draft(index);
        EXPECT_TRUE(r.powers.empty());
        EXPECT_EQ(r.gold, gold);
        EXPECT_EQ(r.step, 1);
        EXPECT_EQ(r.phase, Phase::CHOOSING);
    }
}

// --- crossings ------------------------------------------------------------------------------

TEST_F(Run, CrossingLostMovesOnToTheBossAndWonPaysLikeADuel) {
    std::vector<ZVPower> rival = {*catalogue.by_id("pulsar"),
                                  ZVPowerLevels::scaled(content.power_levels, *catalogue.by_id("rabot"), 3)};
    for (bool won : {false, true}) {
        ZVRun r = ZVRun::create(17, content, zv_test_text(), 2);
        // The last ordinary step of act 0, so closing the crossing by either path must bring up
        // the boss.
        r.step = ZVRun::ACT_STEPS[0] - 1;
        int64_t skin = r.duel_skin_rank;
        ZVRng rng = r.rng.clone();
        r.enter_crossing(rival);
        EXPECT_EQ(r.phase, Phase::DUEL);
        EXPECT_EQ(r.current_node, Kind::DUEL);
        // A foe level of -1 stands apart from the 0 to 6 of normal foes. The ally therefore cannot
        // copy it and takes level_for(0), which is 1 at ascension 2.
        EXPECT_EQ(r.foe_level, -1);
        EXPECT_EQ(r.foe_name, zv_test_text().t("ui.ladder.rival"));
        EXPECT_EQ(ids(r.foe_powers), ids(rival));
        EXPECT_EQ(r.duel_skin_rank, skin);
        EXPECT_EQ(r.rng.state, rng.state) << "a crossing draws nothing";
        EXPECT_EQ(r.ally_level(), r.level_for(0));
        r.resolve_crossing(won, 2);
        if (won) {
            // Paid by the same table as a plain duel: 37 × 0.84 = 31.08, so 31 gold.
            EXPECT_EQ(r.gold, ZVRun::reward(2, 2, Kind::DUEL));
            EXPECT_EQ(r.phase, Phase::DRAFT);
            EXPECT_EQ(r.offered_powers.size(), 3u);
            r.take_draft(0);
        } else {
            EXPECT_EQ(r.gold, 0);
            EXPECT_EQ(r.wins, 0);
        }
        EXPECT_EQ(r.phase, Phase::CHOOSING);
        EXPECT_EQ(r.offered_nodes, std::vector<Kind>{Kind::BOSS});
    }
}

// --- texts ----------------------------------------------------------------------------------

TEST_F(Run, ProgressAndNodeNames) {
    ZVRun r = ZVRun::create(1, content, zv_test_text());
    // Act and step are shown counting from one, and the total includes the boss: act 2, step 2
    // below reads as act 3, place 3 of 5. Above ascension 0 that text is wrapped in a second one.
    EXPECT_EQ(r.progress(), zv_test_text().t("ui.progress", 1, 1, 4));
    r.act = 2;
    r.step = 2;
    r.ascension = 3;
    EXPECT_EQ(r.progress(), zv_test_text().t("ui.progress.asc", zv_test_text().t("ui.progress", 3, 3, 5), 3));
    EXPECT_EQ(ZVRun::node_name(zv_test_text(), Kind::SHOP), zv_test_text().t("node.shop"));
    EXPECT_EQ(ZVRun::node_name(zv_test_text(), Kind::BOSS), zv_test_text().t("node.boss"));
    EXPECT_NE(ZVRun::node_name(zv_test_text(), Kind::ELITE), "node.elite") << "the key has a text";
}

TEST_F(Run, DailySeedIsTheUtcDateAsDigits) {
    struct Case {
        int64_t unix_seconds, seed;
    };
    // The seed is year × 10000 + month × 100 + day. The cases sit on both sides of midnight and of
    // a new year, on two leap days, and one second before 1970, which must fall on the previous
    // day instead of rounding up to the first.
    for (Case c : {Case{0, 19700101}, Case{86399, 19700101}, Case{86400, 19700102}, Case{951782400, 20000229},
                   Case{1709164800, 20240229}, Case{1798761599, 20261231}, Case{1798761600, 20270101},
                   Case{-1, 19691231}}) {
        EXPECT_EQ(ZVRun::daily_seed_at(c.unix_seconds), c.seed) << c.unix_seconds;
    }
    // Reads the real clock, so only wide bounds can be checked.
    int64_t today = ZVRun::daily_seed();
    EXPECT_GE(today, 20240101);
    EXPECT_LT(today, 21000101);
}

// --- the dictionary form ----------------------------------------------------------------------

TEST_F(Run, HydrateKeepsEveryFieldLevelsAndSignatures) {
    // Four seats and values other than the defaults are used, so a field lost on the way would not
    // pass by matching its default.
    ZVRun r = ZVRun::create(33, content, zv_test_text(), 4, 4);
    r.powers = {ZVPowerLevels::scaled(content.power_levels, *catalogue.by_id("grand_maillet"), 2),
                *catalogue.by_id("rabot")};
    r.gold = 123;
    r.supers_fired = 4;
    r.best_rally = 17;
    r.ticks_played = 9000;
    r.goals_for = 12;
    r.goals_against = 7;
    before_boss(r, 2);
    r.choose(0);
    ASSERT_FALSE(r.boss_id.empty());
    // At ascension 4 a boss has 2 + 4 = 6 catalogue powers, so signatures start at index 6 and
    // there must be at least one for this test to cover them.
    ASSERT_GE(r.foe_powers.size(), 7u);
    for (size_t i = 6; i < r.foe_powers.size(); ++i)
        ASSERT_TRUE(ZVBosses::signature(content.bosses, r.foe_powers[i].id))
            << "signatures come after the catalogue draws";

    ZVOrderedJson d = r.to_dict();
    std::vector<std::string> keys;
    for (const auto& [k, v] : d.items()) keys.push_back(k);
    // The exact list in its order is part of the check, so adding, renaming or moving a key has to
    // be matched here. Neither the generator nor edge is among them.
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "ascension",     "seats",          "ally_style", "ally_name",    "act",
                        "step",          "phase",          "gold",       "wins",         "powers",
                        "offered_nodes", "offered_powers", "shop_stock", "current_node", "foe_powers",
                        "foe_level",     "supers_fired",   "best_rally", "ticks_played", "goals_for",
                        "goals_against", "foe_style",      "foe_name",   "boss_id",      "duel_skin_rank",
                        "event_title",   "event_detail"}));
    // A power at level 1 is written as its bare id, and a higher one as an object with id and
    // level.
    EXPECT_EQ(d["powers"], ZVOrderedJson::parse(R"([{"id": "grand_maillet", "level": 2}, "rabot"])"));

    ZVRun h = ZVRun::hydrate(d, content, zv_test_text());
    EXPECT_EQ(h.to_dict(), d);
    // The generator and edge do not travel, so a hydrated run starts them from fixed values and
    // will not repeat the source run's next draws.
    EXPECT_EQ(h.rng.state, 1);
    EXPECT_EQ(h.edge, 0);
    EXPECT_EQ(ids(h.foe_powers), ids(r.foe_powers));
    // Only id and level are stored, so the scaled modifier values have to be worked out again from
    // them.
    EXPECT_EQ(h.powers[0].mods[0].value, r.powers[0].mods[0].value);
}

TEST_F(Run, HydrateToleratesMissingKeysAndUnknownPowers) {
    // An array in place of an object counts as having no keys, which shows the default of each
    // field.
    ZVRun empty = ZVRun::hydrate(ZVOrderedJson::parse("[1]"), content, zv_test_text());
    EXPECT_EQ(empty.phase, Phase::CHOOSING);
    EXPECT_EQ(empty.current_node, Kind::DUEL);
    EXPECT_EQ(empty.foe_level, 1);
    EXPECT_EQ(empty.seats, 2);
    EXPECT_TRUE(empty.powers.empty());

    // Each bad value is handled alone, without giving up the rest. Fractions are cut toward zero,
    // 12.9 to 12 and -1.5 to -1; text where a number belongs gives the default; and lists of the
    // wrong type become empty.
    ZVRun h = ZVRun::hydrate(ZVOrderedJson::parse(R"({
        "ascension": 9, "seats": 3, "gold": 12.9, "act": -1.5, "foe_level": "high",
        "powers": ["rabot", "no_such_power", {"id": "pulsar", "level": 7}, {"level": 2}, 5, null,
                   {"id": "grand_maillet", "level": 2.8}],
        "offered_powers": "rabot", "shop_stock": {"id": "rabot"},
        "offered_nodes": [4, "x", 1e300, 0],
        "foe_powers": ["rempart"], "boss_id": 3})"),
                             content, zv_test_text());
    EXPECT_EQ(h.ascension, 9) << "not clamped";
    EXPECT_EQ(h.seats, 4);
    EXPECT_EQ(h.gold, 12);
    EXPECT_EQ(h.act, -1);
    EXPECT_EQ(h.foe_level, 1);
    EXPECT_EQ(h.boss_id, "");
    // Of seven entries three survive: the unknown id, the object without an id, the number and the
    // null are dropped. Level 7 is held to 3 and 2.8 becomes 2.
    EXPECT_EQ(ids(h.powers), (std::vector<std::string>{"rabot", "pulsar", "grand_maillet"}));
    EXPECT_EQ(ZVPowerLevels::level(h.powers[1]), 3);
    EXPECT_EQ(ZVPowerLevels::level(h.powers[2]), 2);
    EXPECT_TRUE(h.offered_powers.empty());
    EXPECT_TRUE(h.shop_stock.empty());
    // Four entries come back as three nodes: 4 reads as BOSS, and the unusable values shorten the
    // list or become DUEL instead of making the call fail.
    EXPECT_EQ(h.offered_nodes, (std::vector<Kind>{Kind::BOSS, Kind::DUEL, Kind::DUEL}));
    EXPECT_EQ(ids(h.foe_powers), std::vector<std::string>{"rempart"});
}
