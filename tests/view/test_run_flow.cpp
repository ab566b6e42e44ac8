// The chain of a run's screens driven without a window: what each screen
// shows, what each answer does, the duels it asks for, and what the profile
// holds once the run is over.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/zv_run_case.hpp"
#include "view/zv_run_flow.hpp"
#include "view_core/zv_saved_run.hpp"

namespace {
using Kind = ZVRunScreenKind;

// Fixture holding one flow over the profile, content and text that the tests read back. A test
// answers screens through choose, dismiss, begin_duel and duel_finished, then checks the returned
// step, the run, the profile and the queued cues. Taking the cues empties the queue, so tests
// often call take_cues just before an action to be sure that what they read next comes from it.
class RunFlow : public ZVRunCase {
protected:
    // Item id worn for a kind. The hook looks here at the time of the call, so a test can change
    // what is worn after the flow is built. The transparent comparator lets find take a
    // string_view without building a string.
    std::map<std::string, std::string, std::less<>> worn;
    ZVRunHooks hooks() {
        ZVRunHooks h;
        h.date = DAY;
        // A constant clock, so that nothing read from it varies between test runs.
        h.now = [] { return int64_t{1700000000}; };
        h.worn = [this](std::string_view kind) {
            auto it = worn.find(kind);
            // A kind with no entry gives an empty id, meaning nothing is worn.
            return it == worn.end() ? std::string() : it->second;
        };
        // One voice line exists and no other, which lets the boss test tell a boss's own line from
        // the shared one.
        h.has_voice = [](std::string_view name) { return name == "boss_talmorine_prime"; };
        return h;
    }
    // Initialised after the members it is given: the hooks capture this fixture, and worn is
    // declared above so that it already exists here.
    ZVRunFlow flow{content, text, profile, hooks()};

    // Looks for a cue anywhere in the list, whatever its order or number. A negative priority, the
    // default, accepts any priority; 0 or more must match exactly.
    static bool has_cue(const std::vector<ZVRunCue>& cues, ZVRunCue::Kind kind, std::string_view name,
                        int priority = -1) {
        return std::any_of(cues.begin(), cues.end(), [&](const ZVRunCue& c) {
            return c.kind == kind && c.name == name && (priority < 0 || c.priority == priority);
        });
    }
    // The position found is also the map row to pass to choose. With several nodes of the kind the
    // first one wins, and -1 means none is offered. A run must exist, since it is dereferenced.
    int node_index(ZVRun::NodeKind kind) const {
        const auto& nodes = flow.run()->offered_nodes;
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i] == kind) return static_cast<int>(i);
        return -1;
    }
    // Answers the screens until the run stands at a screen of that kind:
    // duels won (or lost, from the lose-th duel on), first draft card, events
    // acknowledged, the wanted node kind when offered.
    Kind play_until(Kind wanted, ZVRun::NodeKind prefer = ZVRun::NodeKind::DUEL, int lose_from = 1000) {
        // Counted before the comparison, so lose_from is the number of the first lost duel: with
        // 2, the first duel ends 3-1 and the second 1-3. The default of 1000 is beyond what the
        // loop can reach, so every duel is won.
        int duels = 0;
        // Bounds the walk: a flow that stops advancing fails the caller's check on the returned
        // kind instead of hanging the test.
        for (int guard = 0; guard < 400; ++guard) {
            ZVRunScreen s = flow.screen();
            // Tested before answering, so the wanted screen is left open for the caller to inspect
            // and answer.
            if (s.kind == wanted || s.kind == Kind::NONE) return s.kind;
            switch (s.kind) {
            case Kind::MAP: {
                // When the preferred kind is not on this map, the first node is taken so that the
                // run still moves on.
                int i = node_index(prefer);
                flow.choose(i < 0 ? 0 : i);
                break;
            }
            case Kind::DUEL:
                flow.begin_duel("neon");
                // Both scores last 1800 ticks, which the end screen's statistics depend on in the
                // lost-run test.
                flow.duel_finished(++duels >= lose_from ? ZVDuelScore{1, 3, 1800} : ZVDuelScore{3, 1, 1800});
                break;
            case Kind::DRAFT:
            case Kind::EVENT:
                flow.choose(0);
                break;
            case Kind::REVEAL:
            case Kind::SHOP:
                // Leaving the shop returns to the map, and dismissing a reveal moves on to the
                // next one or to the end screen.
                flow.dismiss();
                break;
            default:
                // The end screen lands here unanswered, so a caller waiting for a kind that never
                // came gets END back and can tell.
                return s.kind;
            }
        }
        return flow.screen().kind;
    }
    // A statistic that was never written reads as 0, the same as one that was counted and is still
    // zero.
    int64_t stat(const char* name) const { return zvjson::integer(profile.rewards["stats"], name, 0); }
};
} // namespace

// The shop is not one of the run's offered nodes: the screen adds it as the last row, so its index
// equals the number of nodes. With 3 nodes, rows 0 to 2 are nodes and row 3 is the shop.
TEST_F(RunFlow, TheMapOffersItsNodesAndTheShop) {
    flow.start(ZVRunFlow::CLOCK_SEED, 2);
    ASSERT_TRUE(flow.has_run());
    ZVRunScreen map = flow.screen();
    ASSERT_EQ(map.kind, Kind::MAP);
    EXPECT_FALSE(map.cards);
    EXPECT_TRUE(map.exit_label.empty());
    EXPECT_EQ(map.title, flow.run()->progress());
    EXPECT_EQ(map.subtitle, text.t("ui.map.gold", flow.run()->gold, int64_t{0}));
    const size_t offered = flow.run()->offered_nodes.size();
    ASSERT_EQ(map.options.size(), offered + 1) << "one more row than offered nodes";
    EXPECT_EQ(map.options.back().title, text.t("node.shop"));
    EXPECT_EQ(map.options[0].title, ZVRun::node_name(text, flow.run()->offered_nodes[0]));
    EXPECT_EQ(map.footer, text.t("ui.map.hint"));

    EXPECT_EQ(flow.dismiss().next, ZVRunNext::NOTHING) << "dismissing the map does nothing";
    // Drops the cues left by starting the run, otherwise front() below would not be the selection
    // sound.
    flow.take_cues();
    EXPECT_EQ(flow.choose(static_cast<int>(offered)).next, ZVRunNext::SCREEN);
    std::vector<ZVRunCue> cues = flow.take_cues();
    ASSERT_FALSE(cues.empty());
    EXPECT_EQ(cues.front(), (ZVRunCue{ZVRunCue::Kind::SOUND, "ui_select", 0})) << "the selection sound first";
    EXPECT_TRUE(has_cue(cues, ZVRunCue::Kind::VOICE, "shop", 1));
    EXPECT_EQ(flow.screen().kind, Kind::SHOP);
    EXPECT_EQ(flow.dismiss().next, ZVRunNext::SCREEN);
    EXPECT_EQ(flow.screen().kind, Kind::MAP);
}

// Compares the whole run before and after a refused purchase, then gives it gold and checks that a
// purchase goes through.
TEST_F(RunFlow, TheShopDimsWhatCannotBeBoughtAndAFailedPurchaseChangesNothing) {
    flow.start(5, 2);
    // The index just past the offered nodes is the shop's row.
    flow.choose(static_cast<int>(flow.run()->offered_nodes.size()));
    ZVRunScreen shop = flow.screen();
    ASSERT_EQ(shop.kind, Kind::SHOP);
    ASSERT_FALSE(shop.options.empty());
    EXPECT_TRUE(shop.cards);
    EXPECT_EQ(shop.exit_label, text.t("ui.online.back"));
    EXPECT_EQ(shop.preview_ids.size(), shop.options.size());
    for (size_t i = 0; i < shop.options.size(); ++i) {
        EXPECT_TRUE(shop.options[i].dim) << "no gold at the start";
        EXPECT_EQ(shop.options[i].price, text.n("n.gold", flow.run()->price_of(static_cast<int64_t>(i))));
        EXPECT_EQ(shop.preview_ids[i], flow.run()->shop_stock[i].id);
    }
    // The full serialised state is kept, so a change to gold, stock, powers or any other saved
    // field would show in the comparison.
    const ZVOrderedJson before = flow.run()->to_dict();
    flow.take_cues();
    EXPECT_EQ(flow.choose(0).next, ZVRunNext::NOTHING);
    EXPECT_EQ(flow.take_cues(), (std::vector<ZVRunCue>{{ZVRunCue::Kind::SOUND, "ui_select", 0}}))
        << "no sound other than the selection";
    EXPECT_EQ(flow.run()->to_dict(), before);

    // Gold is put straight into the run. The screen must be asked for again, because the one
    // already held still has its old dimmed flags.
    flow.run()->gold = 500;
    shop = flow.screen();
    EXPECT_FALSE(shop.options[0].dim);
    const size_t stock = flow.run()->shop_stock.size();
    EXPECT_EQ(flow.choose(0).next, ZVRunNext::SCREEN) << "the shop is shown again";
    EXPECT_EQ(flow.screen().kind, Kind::SHOP);
    // One card leaves the stock and one power joins the run, so later rows move up and an index
    // from the earlier screen no longer fits.
    EXPECT_EQ(flow.run()->shop_stock.size(), stock - 1);
    EXPECT_EQ(flow.run()->powers.size(), 1u);
    EXPECT_LT(flow.run()->gold, 500);
}

// Follows one duel from the map to the draft, then reports its end a second time to check that
// nothing is counted twice.
TEST_F(RunFlow, ADuelIsPreparedPlayedAndCountedOnce) {
    flow.start(31, 2);
    int i = node_index(ZVRun::NodeKind::DUEL);
    ASSERT_GE(i, 0);
    EXPECT_EQ(flow.choose(i).next, ZVRunNext::DUEL);
    EXPECT_EQ(flow.screen().kind, Kind::DUEL);
    flow.take_cues();
    // The run's counter is cumulative, and begin_duel must note where it stands. It is 2 here and
    // 5 at the end, so the profile should gain 5 - 2 = 3.
    flow.run()->supers_fired = 2;
    ZVDuelSetup d = flow.begin_duel("neon");
    const ZVRun& r = *flow.run();
    EXPECT_EQ(d.seats, 2);
    EXPECT_EQ(d.foe_level, r.foe_level);
    EXPECT_EQ(d.foe_style, r.foe_style);
    EXPECT_EQ(d.foe_name, r.foe_name);
    EXPECT_EQ(d.foe_powers.size(), r.foe_powers.size());
    EXPECT_FALSE(d.skin.empty());
    std::vector<ZVRunCue> cues = flow.take_cues();
    EXPECT_TRUE(has_cue(cues, ZVRunCue::Kind::FLASH, text.t("ui.flash.duel", r.foe_name, r.foe_level)));
    EXPECT_TRUE(has_cue(cues, ZVRunCue::Kind::VOICE, "duel_start", 1));

    flow.run()->supers_fired = 5;
    EXPECT_EQ(flow.duel_finished({3, 0, 2400}).next, ZVRunNext::SCREEN);
    cues = flow.take_cues();
    EXPECT_TRUE(has_cue(cues, ZVRunCue::Kind::VOICE, "draft", 1));
    EXPECT_EQ(stat("supers_fired"), 3) << "the supers of this duel only";
    ZVRunScreen draft = flow.screen();
    ASSERT_EQ(draft.kind, Kind::DRAFT);
    EXPECT_EQ(draft.options.size(), 3u);
    EXPECT_EQ(draft.preview_ids.size(), 3u);
    EXPECT_EQ(draft.exit_label, text.t("ui.draft.skip"));
    // Taken after the first report, so that the repeated one can be shown to add no experience.
    const int64_t xp = profile.xp();

    // The run is at its draft by now, so a duel result no longer applies and the goals, ticks and
    // wins stay as they were.
    EXPECT_EQ(flow.duel_finished({3, 0, 2400}).next, ZVRunNext::NOTHING) << "the end reported again";
    EXPECT_EQ(profile.xp(), xp);
    EXPECT_EQ(flow.run()->goals_for, 3);
    EXPECT_EQ(flow.run()->ticks_played, 2400);
    EXPECT_EQ(stat("duels_won"), 1);
    EXPECT_TRUE(flow.rewards().any);
    EXPECT_EQ(flow.rewards().total.xp, xp) << "a fresh profile: the run's rewards are all of it";

    const int64_t gold = flow.run()->gold;
    // Dismissing a draft is an answer in itself: no power is taken, gold is paid, and the run goes
    // back to the map.
    EXPECT_EQ(flow.dismiss().next, ZVRunNext::SCREEN);
    EXPECT_EQ(flow.run()->gold, gold + 20) << "skipping the draft pays 20 gold";
    EXPECT_EQ(flow.screen().kind, Kind::MAP);
}

TEST_F(RunFlow, AnEventIsShownThenAcknowledged) {
    // The nodes on the first map depend on the seed, so seeds 1 to 59 are tried until one offers
    // an event. Each start replaces the previous run, and the assertion after the loop catches the
    // case where none did.
    for (int64_t seed = 1; seed < 60; ++seed) {
        flow.start(seed, 2);
        if (node_index(ZVRun::NodeKind::EVENT) >= 0) break;
    }
    int i = node_index(ZVRun::NodeKind::EVENT);
    ASSERT_GE(i, 0);
    EXPECT_EQ(flow.choose(i).next, ZVRunNext::SCREEN);
    ZVRunScreen e = flow.screen();
    ASSERT_EQ(e.kind, Kind::EVENT);
    EXPECT_EQ(e.title, flow.run()->event_title);
    ASSERT_EQ(e.options.size(), 1u);
    EXPECT_EQ(e.options[0].title, text.t("ui.event.continue"));
    EXPECT_EQ(e.options[0].detail, flow.run()->event_detail);
    EXPECT_EQ(flow.choose(0).next, ZVRunNext::SCREEN);
    EXPECT_EQ(flow.screen().kind, Kind::MAP);
    // The event used up the step: a new run stands at step 0, and acknowledging moves it to 1.
    EXPECT_EQ(flow.run()->step, 1);
}

TEST_F(RunFlow, ALostDuelEndsTheRunRecordedOnce) {
    flow.start(8, 2);
    // The second duel is the lost one, so the run ends with one win, the figure looked for in the
    // subtitle below.
    ASSERT_EQ(play_until(Kind::END, ZVRun::NodeKind::DUEL, 2), Kind::END);
    ZVRunScreen end = flow.screen();
    EXPECT_EQ(end.title, text.t("ui.end.lose"));
    EXPECT_TRUE(end.plain);
    EXPECT_EQ(end.options.size(), flow.run()->powers.size());
    for (const auto& o : end.options) EXPECT_TRUE(o.dim);
    EXPECT_NE(end.subtitle.find(text.n("n.duels", 1)), std::string::npos) << end.subtitle;
    // The last figure covers both duels, the won and the lost: 1800 + 1800 = 3600 ticks, shown as
    // 1.0.
    EXPECT_NE(end.subtitle.find(text.t("ui.end.stats", flow.run()->goals_for, flow.run()->goals_against,
                                       flow.run()->best_rally, flow.run()->supers_fired, 1.0)),
              std::string::npos)
        << end.subtitle;
    EXPECT_EQ(profile.runs_played, 1);
    EXPECT_EQ(profile.runs_won, 0);
    EXPECT_EQ(stat("runs_played"), 1);
    EXPECT_TRUE(reloaded().saved_run.is_null()) << "a finished run is no longer kept";

    EXPECT_EQ(flow.choose(0).next, ZVRunNext::NOTHING) << "choosing on the end screen does nothing";
    // A late duel result on a finished run must not reopen it or record it again; the counts are
    // checked once more after going home.
    EXPECT_EQ(flow.duel_finished({3, 0, 10}).next, ZVRunNext::NOTHING);
    EXPECT_EQ(flow.dismiss().next, ZVRunNext::HOME);
    EXPECT_FALSE(flow.has_run());
    EXPECT_EQ(reloaded().runs_played, 1);
    EXPECT_EQ(stat("runs_played"), 1);
}

// Wins a whole run, then walks through the reveals in order: the rank first, the unlocked items
// one by one, and the end screen last. The run is recorded before the first reveal appears, so the
// profile is already up to date there.
TEST_F(RunFlow, WinningTheLastBossRevealsTheRankAndItemsThenTheEnd) {
    flow.start(17, 2);
    ASSERT_EQ(flow.chosen_ascension, 0);
    Kind k = play_until(Kind::REVEAL);
    ASSERT_EQ(flow.run()->phase, ZVRun::Phase::WON);
    EXPECT_EQ(profile.runs_won, 1);
    EXPECT_EQ(profile.unlocked, 1);
    EXPECT_EQ(flow.chosen_ascension, 1) << "the next run offers the new level";
    EXPECT_EQ(stat("acts_cleared"), 3);

    // Built from the same rewards as the flow's own list, so the expected order and count follow
    // the content and are not fixed here.
    std::vector<ZVRevealEntry> expected = ZVRunRecord::reveal(flow.rewards());
    ASSERT_EQ(k, expected.empty() ? Kind::END : Kind::REVEAL);
    ASSERT_TRUE(expected.front().rank) << "a whole run raises the rank";
    ZVRunScreen rank = flow.screen();
    EXPECT_TRUE(rank.plain);
    EXPECT_EQ(rank.title, text.t("ui.rewards.levelup", flow.rewards().total.level_after));
    ASSERT_EQ(rank.options.size(), 1u);
    const ZVLevelInfo info = profile.level_info();
    EXPECT_EQ(rank.options[0].detail, ZVFormat::sprintf("%d / %d XP", info.into, info.need));
    flow.dismiss();

    // The first entry is the rank, which the numbering leaves out: with 4 entries the items read 1
    // / 3, 2 / 3 and 3 / 3, and item n sits at index n.
    const int64_t items = static_cast<int64_t>(expected.size()) - 1;
    ASSERT_GE(items, 2) << "a whole run unlocks items of the track";
    for (int64_t n = 1; n <= items; ++n) {
        const ZVRewardItem& item = expected[static_cast<size_t>(n)].item;
        ZVRunScreen s = flow.screen();
        ASSERT_EQ(s.kind, Kind::REVEAL);
        EXPECT_FALSE(s.plain);
        EXPECT_EQ(s.subtitle, ZVFormat::sprintf("%s   ·   %d / %d",
                                                ZVRewardsText::kind_label(text, item.kind), n, items));
        ASSERT_EQ(s.options.size(), 2u);
        EXPECT_EQ(s.options[0].title, text.t("ui.rewards.equip"));
        EXPECT_FALSE(s.options[0].dim);
        // Music is the one kind with nothing to draw, so its card has no preview.
        EXPECT_EQ(static_cast<bool>(s.options[0].preview), item.kind != "music");
        if (n == 1) {
            // Option 0 asks the caller to equip the item by returning its kind and id. The test
            // plays the caller's part by noting it in worn, which the hook then reports.
            ZVRunStep step = flow.choose(0);
            EXPECT_EQ(step.equip_kind, item.kind);
            EXPECT_EQ(step.equip_id, item.id);
            worn[item.kind] = item.id;
        } else {
            // Option 1 goes on without equipping, so the step carries no id.
            EXPECT_TRUE(flow.choose(1).equip_id.empty());
        }
    }
    ZVRunScreen end = flow.screen();
    ASSERT_EQ(end.kind, Kind::END);
    EXPECT_EQ(end.title, text.t("ui.end.win", int64_t{0}));
    EXPECT_NE(end.subtitle.find(text.t("ui.end.unlocked", int64_t{1})), std::string::npos);
    EXPECT_NE(end.subtitle.find(text.n("n.duels", 14)), std::string::npos) << end.subtitle;
    EXPECT_EQ(profile.runs_played, 1) << "recorded once";
    EXPECT_EQ(stat("runs_won"), 1);
    EXPECT_EQ(flow.dismiss().next, ZVRunNext::HOME);
    EXPECT_EQ(reloaded().runs_won, 1);
    EXPECT_EQ(reloaded().unlocked, 1);
    flow.start(18, 2);
    // Winning moved the chosen level up by itself; start was not told of it.
    EXPECT_EQ(flow.run()->ascension, 1) << "the next run starts at the unlocked level";
}

// Builds the reveal directly with its last argument true, the case of an item already worn: the
// equip option is dimmed and names the item instead of offering it.
TEST_F(RunFlow, AWornItemIsShownAsEquipped) {
    ZVScreenTexts st{text, content};
    ZVRunScreen s = ZVRunScreens::reveal_item(st, {"skin", "magma_vif"}, 2, 3, true);
    EXPECT_TRUE(s.options[0].dim);
    EXPECT_EQ(s.options[0].title,
              text.t("ui.rewards.equipped", ZVRewardsText::item_title(content, "skin", "magma_vif", {})));
    EXPECT_FLOAT_EQ(s.options[0].preview_scale, 2.5f);
}

TEST_F(RunFlow, BossesAndDoublesAnnounceTheirDuels) {
    // Four seats make it doubles, so the setup also needs an ally level and the flash names the
    // ally.
    flow.start(44, 4);
    ASSERT_EQ(play_until(Kind::DUEL), Kind::DUEL);
    flow.take_cues();
    ZVDuelSetup d = flow.begin_duel("neon");
    EXPECT_EQ(d.seats, 4);
    EXPECT_EQ(d.ally_level, flow.run()->ally_level());
    const ZVRun& r = *flow.run();
    std::vector<ZVRunCue> cues = flow.take_cues();
    EXPECT_TRUE(has_cue(cues, ZVRunCue::Kind::FLASH,
                        text.t("ui.flash.duel.duo", r.foe_name, r.foe_level, r.ally_name)));
    // The first duel may be an elite one depending on the nodes drawn, so the expected voice is
    // chosen from the run's state.
    EXPECT_TRUE(has_cue(cues, ZVRunCue::Kind::VOICE, r.is_elite_duel() ? "elite" : "duo_start"));

    // The boss of the first act: its own line when the engine has one.
    for (int guard = 0;
         guard < 40 && !(flow.run()->phase == ZVRun::Phase::DUEL && flow.run()->is_boss_duel()); ++guard) {
        // Wins each duel 3-0 and takes the first row of anything else until the boss duel is up.
        // The guard of 40 stops a run that never gets there, and the assertion after the loop
        // reports it.
        if (flow.screen().kind == Kind::DUEL) {
            flow.begin_duel("neon");
            flow.duel_finished({3, 0, 60});
        } else {
            flow.choose(0);
        }
    }
    ASSERT_TRUE(flow.run()->is_boss_duel());
    {
        // The boss map: one node and the shop; key 2 opens the shop.
        ZVRunFlow boss_map(content, text, profile, hooks());
        // The boss map is staged in a flow of its own, with phase and nodes set by hand, because
        // the main flow is already past it and waiting at the duel.
        boss_map.follow(*flow.run(), false);
        boss_map.run()->phase = ZVRun::Phase::CHOOSING;
        boss_map.run()->offered_nodes = {ZVRun::NodeKind::BOSS};
        EXPECT_EQ(boss_map.screen().options.size(), 2u);
        EXPECT_EQ(boss_map.screen().options[0].detail, text.t("node.boss.detail"));
        boss_map.choose(1);
        EXPECT_EQ(boss_map.screen().kind, Kind::SHOP);
    }
    flow.take_cues();
    d = flow.begin_duel("neon");
    cues = flow.take_cues();
    const std::string own = "boss_" + flow.run()->boss_id;
    // Which boss was drawn is left open: the one with a recorded line must use it, and another
    // falls back to the shared "boss" line. Both have priority 3, above the 1 of an ordinary duel
    // start.
    EXPECT_TRUE(has_cue(cues, ZVRunCue::Kind::VOICE, own == "boss_talmorine_prime" ? own : "boss", 3));
    EXPECT_EQ(d.skin, ZVSkin::duel_skin(content.skins, true, 0, flow.run()->duel_skin_rank, "neon"));
}

// Resumes from a reloaded profile in a second flow, so nothing can carry over in memory from the
// first. The run, the rewards earned so far and the daily flag must all come back from what was
// saved.
TEST_F(RunFlow, ARunTakenUpAgainStandsWhereItWas) {
    flow.start(23, 2, true);
    EXPECT_TRUE(has_cue(flow.take_cues(), ZVRunCue::Kind::FLASH, text.t("ui.flash.daily")));
    ASSERT_EQ(play_until(Kind::DRAFT), Kind::DRAFT);
    const ZVRunScreen before = flow.screen();

    ZVProfile again = reloaded();
    ZVRunFlow later(content, text, again, hooks());
    ASSERT_TRUE(later.resume());
    EXPECT_TRUE(later.daily());
    EXPECT_EQ(later.run()->to_dict(), flow.run()->to_dict());
    EXPECT_EQ(later.rewards(), flow.rewards());
    const ZVRunScreen after = later.screen();
    EXPECT_EQ(after.kind, Kind::DRAFT);
    EXPECT_EQ(after.title, before.title);
    // The same three cards must return, otherwise reloading would give the player a new draw.
    EXPECT_EQ(after.preview_ids, before.preview_ids);
    EXPECT_EQ(zvjson::integer(again.rewards["stats"], "daily_challenges", 0), 0) << "only once it ends";

    // An unknown power id makes the saved run unreadable. Resuming must then fail as a whole,
    // leaving no run and a warning, and not a run with the power dropped.
    again.saved_run["run"]["powers"] = {"inconnu"};
    ZVRunFlow broken(content, text, again, hooks());
    EXPECT_FALSE(broken.resume());
    EXPECT_FALSE(broken.has_run());
    EXPECT_EQ(broken.screen().kind, Kind::NONE);
    EXPECT_NE(warnings().find("Course en cours illisible"), std::string::npos);
}

// A followed run comes from a host: it counts in this profile's totals when it ends, but is not
// saved for resuming.
TEST_F(RunFlow, AFollowedRunIsRecordedOnceWhenItEnds) {
    ZVRun hosted = ZVRun::create(3, content, text);
    flow.follow(hosted, false);
    EXPECT_EQ(profile.runs_played, 0);
    EXPECT_TRUE(profile.saved_run.is_null()) << "a run from the host is never kept here";
    hosted.phase = ZVRun::Phase::WON;
    // Acts count from 0, so ACTS is one past the last, the state of a run whose acts are all
    // cleared.
    hosted.act = ZVRun::ACTS;
    hosted.wins = 14;
    // The round trip through to_dict and hydrate gives a separate run object, as when state
    // arrives from another machine.
    ZVRun copy = ZVRun::hydrate(hosted.to_dict(), content, text);
    flow.follow(copy, true);
    // The same finished state is given twice on purpose; the counts below must stay at 1.
    flow.follow(copy, true);
    EXPECT_EQ(profile.runs_played, 1);
    EXPECT_EQ(profile.runs_won, 1);
    EXPECT_EQ(profile.unlocked, 1) << "ascensions unlock from another machine's runs too";
    EXPECT_TRUE(profile.saved_run.is_null());
}

// With no run there is nothing to choose, but dismissing starts one with two seats. Abandoning it
// must also clear the saved copy, or it could be resumed later.
TEST_F(RunFlow, DismissingWithoutARunStartsASoloRun) {
    EXPECT_EQ(flow.screen().kind, Kind::NONE);
    EXPECT_EQ(flow.choose(0).next, ZVRunNext::NOTHING);
    EXPECT_EQ(flow.dismiss().next, ZVRunNext::SCREEN);
    ASSERT_TRUE(flow.has_run());
    EXPECT_EQ(flow.run()->seats, 2);
    EXPECT_EQ(flow.screen().kind, Kind::MAP);
    flow.abandon();
    EXPECT_FALSE(flow.has_run());
    EXPECT_TRUE(reloaded().saved_run.is_null());
}

TEST_F(RunFlow, LocalEndPanels) {
    ZVScreenTexts st{text, content};
    // At 2 to 7 the second side has more goals, so the title names player 2. The doubles panel
    // below gets 7 to 2, a win.
    ZVRunScreen v = ZVRunScreens::versus_end(st, 2, 7);
    EXPECT_EQ(v.title, text.t("ui.versus.won", int64_t{2}));
    EXPECT_EQ(v.subtitle, text.t("ui.versus.summary", 2, 7));
    ASSERT_EQ(v.options.size(), 2u);
    EXPECT_EQ(v.options[0].detail, text.t("ui.start.versus.detail"));
    ZVRunScreen d = ZVRunScreens::doubles_end(st, 7, 2);
    EXPECT_EQ(d.title, text.t("ui.flash.win"));
    EXPECT_EQ(d.options[0].detail, text.t("ui.start.doubles"));
}

// Plays a run of two wins and a loss so that the page has progress to show, then checks the order
// of its sections and the text of its rows.
TEST_F(RunFlow, TheRewardsPageRows) {
    ZVScreenTexts st{text, content};
    flow.start(8, 2);
    play_until(Kind::END, ZVRun::NodeKind::DUEL, 3);
    ZVRewardsPage page = ZVRunScreens::rewards_page(st, profile, "v1.2", DAY);
    EXPECT_EQ(page.title, "RÉCOMPENSES");
    EXPECT_EQ(page.subtitle, "v1.2");
    std::vector<std::string> ids;
    for (const ZVMenuRow& r : page.rows) ids.push_back(r.id);
    ASSERT_GE(ids.size(), 8u);
    EXPECT_EQ(ids[0], "h_rank");
    EXPECT_EQ(ids[1], "r_xp");
    EXPECT_EQ(ids[2], "r_next");
    EXPECT_EQ(ids[3], "h_daily");
    // Gives a row's position in the page, or ids.size() when the id is absent.
    auto at = [&](std::string_view id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
    EXPECT_LT(at("r_streak"), at("h_ach"));
    EXPECT_LT(at("h_ach"), at("h_col"));
    EXPECT_EQ(ids.back(), "c_music");
    const ZVMenuRow& xp = page.rows[1];
    const ZVLevelInfo info = profile.level_info();
    EXPECT_EQ(xp.value, ZVFormat::sprintf("%d / %d", info.into, info.need));
    EXPECT_FLOAT_EQ(xp.ratio,
                    static_cast<float>(static_cast<double>(info.into) / static_cast<double>(info.need)));
    const std::vector<ZVQuestStatus> quests = profile.todays_quests(DAY);
    ASSERT_FALSE(quests.empty());
    for (size_t q = 0; q < quests.size(); ++q) {
        // The rows checked above, h_rank, r_xp, r_next and h_daily, fill indices 0 to 3, so quests
        // start at 4. With 3 quests they take 4 to 6 and r_streak follows at 7.
        const ZVMenuRow& row = page.rows[4 + q];
        EXPECT_EQ(row.id, "q_" + quests[q].id);
        EXPECT_FALSE(row.label.empty());
        // A finished quest shows a tick in place of its count.
        EXPECT_EQ(row.value, quests[q].done
                                 ? std::string("✓")
                                 : ZVFormat::sprintf("%d / %d", quests[q].progress, quests[q].target));
    }
    EXPECT_EQ(page.rows[4 + quests.size()].id, "r_streak");
    const ZVMenuRow& played = page.rows[static_cast<size_t>(at("a_premiers_pas"))];
    EXPECT_EQ(played.value, "1 / 10   (1 / 5)");
    // A row with a negative ratio has no proportion to check. For the others 1 is the ceiling,
    // even where progress has gone past its target.
    for (const ZVMenuRow& r : page.rows)
        if (r.kind == ZVMenuRowKind::VALUE && r.ratio >= 0.0f) {
            EXPECT_LE(r.ratio, 1.0f) << r.id;
        }
}
