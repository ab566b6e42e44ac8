// The run screens as overlay and menu records.
// Contents: pieces and showing · the run's screens · the reveal · local modes' end panels · the rewards page
#include "view/zv_run_screens.hpp"

#include <algorithm>

#include "base/zv_format.hpp"
#include "run/zv_content.hpp"
#include "run/zv_power_levels.hpp"
#include "run/zv_profile.hpp"
#include "run/zv_run.hpp"
#include "run/zv_sim_texts.hpp"
#include "run/zv_text.hpp"
#include "text/zv_text_case.hpp"
#include "view/zv_style_preview.hpp"

namespace {

std::string upper(std::string_view s, std::string_view locale) { return ZVTextCase::upper(s, locale); }

// Fills only the two texts; callers that need a price, dimming or a preview set it on the result.
ZVOverlayOption row(std::string title, std::string detail) {
    ZVOverlayOption o;
    o.title = std::move(title);
    o.detail = std::move(detail);
    return o;
}

// There is no default case, so a compiler that checks switches can point out a new node kind.
// Until it has a case, such a kind gets the duel text.
std::string node_detail_key(ZVRun::NodeKind kind) {
    switch (kind) {
    case ZVRun::NodeKind::ELITE:
        return "node.elite.detail";
    case ZVRun::NodeKind::EVENT:
        return "node.event.detail";
    case ZVRun::NodeKind::BOSS:
        return "node.boss.detail";
    case ZVRun::NodeKind::SHOP:
        return "node.shop.detail";
    case ZVRun::NodeKind::DUEL:
        break;
    }
    return "node.duel.detail";
}

// A whole of 0 or less is treated as 1, which avoids dividing by zero: 0 of 0 gives 0. The result
// is not capped, so 15 of 10 gives 1.5.
float ratio(int64_t part, int64_t whole) {
    return static_cast<float>(static_cast<double>(part) / static_cast<double>(std::max<int64_t>(whole, 1)));
}
} // namespace

// --- pieces and showing --------------------------------------------------------------------------

std::string ZVScreenTexts::hint(std::string_view key) const {
    // On touch devices a text under the key plus ".touch" is preferred. Where there is none the
    // plain key is used, so only hints that differ need a second text.
    if (touch) {
        std::string touch_key = std::string(key) + ".touch";
        if (text.has(touch_key)) return text.t(touch_key);
    }
    return text.t(key);
}

// A screen that is not an overlay closes whatever is open. Cards and panels take the same
// arguments, so the flag changes only the layout.
void ZVRunScreen::show(ZVOverlay& overlay) const {
    if (!is_overlay()) {
        overlay.close();
        return;
    }
    if (cards)
        overlay.show_cards(title, subtitle, options, footer, exit_label, plain);
    else
        overlay.show_panel(title, subtitle, options, footer, exit_label, plain);
}

void ZVRewardsPage::show(ZVMenu& menu) const { menu.show_page(title, subtitle, rows, "", back_label); }

// Shared by the draft, the shop, the end screen and the foe's list in a duel setup, so a power
// reads the same in all four. Price and dimming are left to the caller.
ZVOverlayOption ZVRunScreens::power_row(const ZVText& text, const ZVPower& power) {
    ZVOverlayOption o;
    o.title = ZVPowerLevels::title(text, power);
    o.family = ZVSimTexts::family_name(text, power.family);
    o.detail = ZVPowerLevels::description(text, power);
    o.icon = power.icon;
    o.color = ZVRgba::hex(ZVPower::family_color(power.family));
    return o;
}

// --- the run's screens ---------------------------------------------------------------------------

ZVRunScreen ZVRunScreens::for_phase(const ZVScreenTexts& st, const ZVRun& run, const ZVRunRewards& rewards,
                                    std::string_view headline) {
    switch (run.phase) {
    case ZVRun::Phase::CHOOSING:
        return map(st, run);
    case ZVRun::Phase::DUEL: {
        ZVRunScreen s;
        // Only the kind is set, since a duel has no overlay. ZVRunFlow::_shown reads the kind to
        // return ZVRunNext::DUEL.
        s.kind = ZVRunScreenKind::DUEL;
        return s;
    }
    case ZVRun::Phase::DRAFT:
        return draft(st, run);
    case ZVRun::Phase::SHOP:
        return shop(st, run);
    case ZVRun::Phase::EVENT:
        return event(st, run);
    case ZVRun::Phase::WON:
    case ZVRun::Phase::LOST:
        return end(st, run, rewards, headline);
    }
    // Reached only by a phase value outside the cases above, which all return.
    return map(st, run);
}

ZVRunScreen ZVRunScreens::map(const ZVScreenTexts& st, const ZVRun& run) {
    ZVRunScreen s;
    s.kind = ZVRunScreenKind::MAP;
    s.title = run.progress();
    s.subtitle = st.text.t("ui.map.gold", run.gold, static_cast<int64_t>(run.powers.size()));
    for (ZVRun::NodeKind kind : run.offered_nodes)
        s.options.push_back(row(ZVRun::node_name(st.text, kind), st.text.t(node_detail_key(kind))));
    // Must stay the last row: ZVRunFlow::choose takes an index equal to the number of offered
    // nodes as the shop. A row added before it would shift the answers.
    s.options.push_back(row(st.text.t("node.shop"), st.text.t("node.shop.detail")));
    s.footer = st.hint("ui.map.hint");
    return s;
}

ZVRunScreen ZVRunScreens::draft(const ZVScreenTexts& st, const ZVRun& run) {
    ZVRunScreen s;
    s.kind = ZVRunScreenKind::DRAFT;
    s.cards = true;
    s.title = st.text.t("ui.draft.title");
    s.subtitle = st.text.t("ui.draft.gold", run.gold);
    // Options keep the order of offered_powers because the chosen index goes straight to
    // take_draft. preview_ids runs parallel to them.
    for (const ZVPower& p : run.offered_powers) {
        s.options.push_back(power_row(st.text, p));
        s.preview_ids.push_back(p.id);
    }
    s.footer = st.hint("ui.draft.hint");
    // Leaving by this label is a dismissal, which skips the draft.
    s.exit_label = st.text.t("ui.draft.skip");
    return s;
}

ZVRunScreen ZVRunScreens::shop(const ZVScreenTexts& st, const ZVRun& run) {
    ZVRunScreen s;
    s.kind = ZVRunScreenKind::SHOP;
    s.cards = true;
    s.title = st.text.t("ui.shop.title");
    s.subtitle = st.text.t("ui.draft.gold", run.gold);
    for (size_t i = 0; i < run.shop_stock.size(); ++i) {
        const int64_t index = static_cast<int64_t>(i);
        ZVOverlayOption o = power_row(st.text, run.shop_stock[i]);
        o.price = st.text.n("n.gold", run.price_of(index));
        // An item that cannot be bought is dimmed but not left out, so that a row's index remains
        // its index in shop_stock, which is what buy() receives.
        o.dim = !run.can_buy(index);
        s.options.push_back(std::move(o));
        s.preview_ids.push_back(run.shop_stock[i].id);
    }
    s.footer = st.hint("ui.shop.hint");
    s.exit_label = st.text.t("ui.online.back");
    return s;
}

ZVRunScreen ZVRunScreens::event(const ZVScreenTexts& st, const ZVRun& run) {
    ZVRunScreen s;
    s.kind = ZVRunScreenKind::EVENT;
    s.title = run.event_title;
    s.subtitle = st.text.t("ui.map.gold", run.gold, static_cast<int64_t>(run.powers.size()));
    // The event has already set its own texts on the run. Choosing this row and dismissing the
    // screen both acknowledge the event, and the index is not looked at.
    s.options.push_back(row(st.text.t("ui.event.continue"), run.event_detail));
    s.footer = st.hint("ui.event.hint");
    return s;
}

ZVRunScreen ZVRunScreens::end(const ZVScreenTexts& st, const ZVRun& run, const ZVRunRewards& rewards,
                              std::string_view headline) {
    ZVRunScreen s;
    s.kind = ZVRunScreenKind::END;
    s.plain = true;
    s.title =
        run.phase == ZVRun::Phase::WON ? st.text.t("ui.end.win", run.ascension) : st.text.t("ui.end.lose");
    // The headline is filled only when the run unlocked a new ascension; otherwise an empty text
    // goes into the summary.
    const std::string summary =
        st.text.t("ui.end.summary", st.text.n("n.duels", run.wins), st.text.n("n.gold", run.gold), headline);
    // Divides by 3600 ticks to the minute, which is 60 a second: 5400 ticks give 1.5 minutes.
    const double minutes = static_cast<double>(run.ticks_played) / 3600.0;
    const std::string stats = st.text.t("ui.end.stats", run.goals_for, run.goals_against, run.best_rally,
                                        run.supers_fired, minutes);
    const std::string earned =
        rewards.any ? ZVRewardsText::run_rewards_text(st.content, st.text, rewards.total, st.music_title)
                    : "";
    // The rewards text is joined on without a separator, and is empty when the run earned nothing.
    s.subtitle = summary + "\n" + stats + earned;
    for (const ZVPower& p : run.powers) {
        ZVOverlayOption o = power_row(st.text, p);
        // The powers are listed only to be looked at. Choosing one does nothing in the WON and
        // LOST phases; the screen is left by dismissing it.
        o.dim = true;
        s.options.push_back(std::move(o));
    }
    s.footer = st.hint("ui.end.hint");
    s.exit_label = st.text.t("ui.online.back");
    return s;
}

// --- the reveal ----------------------------------------------------------------------------------

ZVRunScreen ZVRunScreens::reveal_rank(const ZVScreenTexts& st, const ZVProfile& profile,
                                      const ZVRunRewards& rewards) {
    ZVRunScreen s;
    s.kind = ZVRunScreenKind::REVEAL;
    s.cards = true;
    s.plain = true;
    // The level and the gained XP come from the run's gathered rewards, while the progress below
    // is read from the profile as it stands now.
    const int64_t level = rewards.total.level_after;
    s.title = st.text.t("ui.rewards.levelup", level);
    s.subtitle = st.text.t("ui.rewards.gained", rewards.total.xp);
    const ZVLevelInfo info = profile.level_info();
    // The one row shows progress within the level, such as "40 / 100 XP". Any answer to it moves
    // the reveal on.
    s.options.push_back(
        row(st.text.t("ui.rewards.rank", level), ZVFormat::sprintf("%d / %d XP", info.into, info.need)));
    s.footer = st.hint("ui.event.hint");
    return s;
}

// position counts from 1 and, like count, leaves out rank entries. worn says that the options
// already hold this item.
ZVRunScreen ZVRunScreens::reveal_item(const ZVScreenTexts& st, const ZVRewardItem& item, int64_t position,
                                      int64_t count, bool worn) {
    ZVRunScreen s;
    s.kind = ZVRunScreenKind::REVEAL;
    s.cards = true;
    const std::string title = ZVRewardsText::item_title(st.content, item.kind, item.id, st.music_title);
    s.title = st.text.t("ui.rewards.new", title);
    s.subtitle =
        ZVFormat::sprintf("%s   ·   %d / %d", ZVRewardsText::kind_label(st.text, item.kind), position, count);
    // This row has to be the first and "continue" the second, because ZVRunFlow::choose reads
    // index 0 as the wish to wear the item.
    ZVOverlayOption equip =
        row(worn ? st.text.t("ui.rewards.equipped", title) : st.text.t("ui.rewards.equip"), title);
    equip.dim = worn;
    // The preview functions may run after this call has returned and the reveal entry has been
    // erased. They therefore hold their own copy of the id and a pointer to the content, which
    // must outlive them.
    const ZVContent* content = &st.content;
    const std::string id = item.id;
    if (item.kind == "skin")
        equip.preview = [content, id] {
            return std::make_unique<ZVStylePreviewView>(ZVStylePreview::skin(*content, id));
        };
    else if (item.kind == "trail")
        equip.preview = [content, id] {
            return std::make_unique<ZVStylePreviewView>(ZVStylePreview::trail(*content, id));
        };
    else if (item.kind == "impact")
        equip.preview = [content, id] {
            return std::make_unique<ZVStylePreviewView>(ZVStylePreview::impact(*content, id));
        };
    // Kinds other than skin, trail and impact, such as music, have no preview and keep the default
    // scale.
    if (equip.preview) equip.preview_scale = REVEAL_PREVIEW_SCALE;
    s.options.push_back(std::move(equip));
    s.options.push_back(row(st.text.t("ui.event.continue"), ""));
    // Parallel to the two options; the empty id belongs to the "continue" row.
    s.preview_ids = {item.id, ""};
    s.footer = st.hint("ui.rewards.equip.hint");
    return s;
}

// --- local modes' end panels ---------------------------------------------------------------------

ZVRunScreen ZVRunScreens::versus_end(const ZVScreenTexts& st, int64_t score0, int64_t score1) {
    ZVRunScreen s;
    s.kind = ZVRunScreenKind::VERSUS_END;
    // Expects a decided match: 11 to 7 names player 1 and 7 to 11 names player 2.
    s.title = st.text.t("ui.versus.won", static_cast<int64_t>(score0 > score1 ? 1 : 2));
    s.subtitle = st.text.t("ui.versus.summary", score0, score1);
    s.options.push_back(row(st.text.t("ui.versus.again"), st.text.t("ui.start.versus.detail")));
    s.options.push_back(row(st.text.t("ui.versus.back"), st.text.t("ui.online.cancel.detail")));
    s.footer = st.hint("ui.versus.hint");
    return s;
}

ZVRunScreen ZVRunScreens::doubles_end(const ZVScreenTexts& st, int64_t score0, int64_t score1) {
    ZVRunScreen s;
    s.kind = ZVRunScreenKind::DOUBLES_END;
    // Told from the side of score0, which wins only with the strictly higher score.
    s.title = st.text.t(score0 > score1 ? "ui.flash.win" : "ui.flash.lose");
    s.subtitle = st.text.t("ui.versus.summary", score0, score1);
    s.options.push_back(row(st.text.t("ui.versus.again"), st.text.t("ui.start.doubles")));
    s.options.push_back(row(st.text.t("ui.versus.back"), st.text.t("ui.online.cancel.detail")));
    s.footer = st.hint("ui.versus.hint");
    return s;
}

// --- the rewards page ----------------------------------------------------------------------------

ZVRewardsPage ZVRunScreens::rewards_page(const ZVScreenTexts& st, ZVProfile& profile,
                                         std::string_view version, std::string_view date) {
    const ZVText& text = st.text;
    const ZVOrderedJson& cfg = st.content.rewards;
    ZVRewardsPage page;
    page.title = upper(text.t("ui.rewards"), text.locale());
    page.subtitle = std::string(version);
    page.back_label = text.t("ui.online.back");
    // Both helpers append to page.rows, so the order of the calls below is the order on the page.
    auto header = [&](std::string id, std::string label) {
        ZVMenuRow r;
        r.id = std::move(id);
        r.label = std::move(label);
        r.kind = ZVMenuRowKind::HEADER;
        page.rows.push_back(std::move(r));
    };
    // fill is the share of the row's bar, normally from ratio(). Rows with no share to show pass
    // -1.
    auto value = [&](std::string id, std::string label, std::string shown, float fill) {
        ZVMenuRow r;
        r.id = std::move(id);
        r.label = std::move(label);
        r.kind = ZVMenuRowKind::VALUE;
        r.value = std::move(shown);
        r.ratio = fill;
        page.rows.push_back(std::move(r));
    };

    const std::vector<ZVQuestStatus> quests = profile.todays_quests(date);
    const ZVLevelInfo info = profile.level_info();
    header("h_rank", text.t("ui.rewards.rank", info.level));
    value("r_xp", "XP", ZVFormat::sprintf("%d / %d", info.into, info.need), ratio(info.into, info.need));
    // When no reward lies ahead, the row stays and says that all have been reached.
    if (auto next = ZVRewards::next_reward(profile.xp(), cfg, st.content.reward_catalog)) {
        std::string what = ZVFormat::sprintf(
            "%s — %s", ZVRewardsText::kind_label(text, next->item.kind),
            ZVRewardsText::item_title(st.content, next->item.kind, next->item.id, st.music_title));
        value("r_next", text.t("ui.rewards.next", what), text.t("ui.rewards.rank", next->at_level), -1.0f);
    } else {
        value("r_next", text.t("ui.rewards.all"), "", -1.0f);
    }

    header("h_daily", text.t("ui.rewards.daily"));
    const ZVOrderedJson& stats_obj = profile.rewards["stats"];
    // An empty date means today. It is resolved here because the quest pool is drawn by day, and
    // the pool must be that of the same day as the quests above.
    const std::string day = date.empty() ? ZVProfile::today() : std::string(date);
    const std::vector<ZVQuest> pool = ZVRewards::daily_quests(day, cfg);
    for (const ZVQuestStatus& q : quests) {
        std::string stat;
        // The stat that labels a quest is taken from the day's pool by matching ids. A quest that
        // is not in the pool keeps an empty stat.
        for (const ZVQuest& pooled : pool)
            if (pooled.id == q.id) stat = pooled.stat;
        // A finished quest shows the tick and a full bar whatever its counters say; an open one at
        // 3 of 5 shows "3 / 5" and 0.6.
        value("q_" + q.id, ZVRewardsText::stat_label(text, stat),
              q.done ? std::string("✓") : ZVFormat::sprintf("%d / %d", q.progress, q.target),
              q.done ? 1.0f : ratio(q.progress, q.target));
    }
    // The current streak comes first and the best one in brackets, which is 0 while none is
    // recorded.
    value("r_streak", text.t("ui.rewards.streak"),
          ZVFormat::sprintf("%d   (%d)", profile.streak(date), zvjson::integer(stats_obj, "best_streak", 0)),
          -1.0f);

    header("h_ach", text.t("ui.rewards.achievements"));
    // If the list is absent or not an array, the section is just its header.
    if (const ZVOrderedJson* list = zvjson::find(cfg, "achievements"); list && list->is_array()) {
        for (const ZVOrderedJson& a : *list) {
            if (!a.is_object()) continue;
            const std::string id = zvjson::string(a, "id", "");
            const std::string stat = zvjson::string(a, "stat", "");
            std::vector<int64_t> tiers;
            if (const ZVOrderedJson* t = zvjson::find(a, "tiers"); t && t->is_array())
                for (const ZVOrderedJson& v : *t)
                    if (v.is_number()) tiers.push_back(v.get<int64_t>());
            const int64_t reached = ZVRewards::tier_of(a, stats_obj);
            const int64_t count = static_cast<int64_t>(tiers.size());
            const int64_t have = zvjson::integer(stats_obj, stat, 0);
            std::string label = ZVRewardsText::stat_label(text, stat);
            // Besides finished achievements this catches one without tiers (0 of 0), which must
            // not get as far as the indexing below.
            if (reached >= count) {
                value("a_" + id, label, ZVFormat::sprintf("✓ %d / %d", reached, count), 1.0f);
                continue;
            }
            // The number of tiers reached is also the index of the next one. With tiers 10, 50,
            // 100 and one reached, the target is 50; the max keeps a negative count from indexing
            // before the start.
            const int64_t target = tiers[static_cast<size_t>(std::max<int64_t>(reached, 0))];
            if (const ZVOrderedJson* rw = zvjson::find(a, "rewards"); rw && rw->is_object()) {
                // Rewards are keyed by the tier's target written as text, so target 50 looks up
                // "50". A tier without an entry keeps the plain label.
                if (const ZVOrderedJson* item = zvjson::find(*rw, std::to_string(target));
                    item && item->is_object())
                    label +=
                        "   ★ " + ZVRewardsText::item_title(st.content, zvjson::string(*item, "kind", ""),
                                                            zvjson::string(*item, "id", ""), st.music_title);
            }
            // With 30 gathered towards 50 and one of three tiers reached, this shows "30 / 50   (1
            // / 3)" and fills the bar to 0.6.
            value("a_" + id, label, ZVFormat::sprintf("%d / %d   (%d / %d)", have, target, reached, count),
                  ratio(have, target));
        }
    }

    header("h_col", text.t("ui.rewards.collection"));
    for (std::string_view kind : ZVRewards::KINDS) {
        auto it = st.content.reward_catalog.find(kind);
        // A kind missing from the catalog still gets its row, with a size of 0, which ratio()
        // accepts.
        const int64_t size =
            it == st.content.reward_catalog.end() ? 0 : static_cast<int64_t>(it->second.size());
        const int64_t owned = profile.owned_count(kind);
        value("c_" + std::string(kind), ZVRewardsText::kind_label(text, kind),
              ZVFormat::sprintf("%d / %d", owned, size), ratio(owned, size));
    }
    return page;
}
