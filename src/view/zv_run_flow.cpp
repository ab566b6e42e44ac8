// The chain of a run's screens.
// Contents: starting · the screens · the player's answers · duels and rewards · the end and the reveal
#include "view/zv_run_flow.hpp"

#include <ctime>

#include "run/zv_content.hpp"
#include "run/zv_power_levels.hpp"
#include "run/zv_profile.hpp"
#include "run/zv_sim_texts.hpp"
#include "run/zv_skin.hpp"
#include "run/zv_text.hpp"
#include "view_core/zv_saved_run.hpp"

namespace {
// Keeping the low 31 bits puts a clock seed in 0 to 2147483647, so it can never equal CLOCK_SEED
// (-1).
constexpr int64_t SEED_MASK = 0x7FFFFFFF;

// Gives 0 for a power the run does not hold, so a test for "> 1" is true only for a held power
// that has been raised above its first level.
int64_t level_of(const std::vector<ZVPower>& powers, const std::string& id) {
    for (const ZVPower& p : powers)
        if (p.id == id) return ZVPowerLevels::level(p);
    return 0;
}
} // namespace

// Content, text and profile are kept as references and must outlive the flow. The unlocked level
// is read once here; after that only _enter_end changes chosen_ascension from inside.
ZVRunFlow::ZVRunFlow(const ZVContent& content, const ZVText& text, ZVProfile& profile, ZVRunHooks hooks)
    : chosen_ascension(profile.unlocked), _content(content), _text(text), _profile(profile),
      _hooks(std::move(hooks)) {}

ZVScreenTexts ZVRunFlow::_texts() const {
    return ZVScreenTexts{_text, _content, _hooks.touch, _hooks.music_title};
}

// Swapping empties the queue, so a cue is handed out once. Cues that are not collected stay and
// come out, in order, with the next call.
std::vector<ZVRunCue> ZVRunFlow::take_cues() {
    std::vector<ZVRunCue> out;
    out.swap(_cues);
    return out;
}

// --- starting ------------------------------------------------------------------------------------

void ZVRunFlow::_reset(bool daily) {
    // Clears what belongs to one run, while _run, _local, chosen_ascension and the waiting cues
    // stay. Unless _end_recorded and _reveal_done go back to false, the next run's end would be
    // neither recorded nor revealed.
    _daily = daily;
    _rewards = ZVRunRewards{};
    _duel_supers_start = 0;
    _end_recorded = false;
    _headline.clear();
    _reveal_done = false;
    _reveal.clear();
    _reveal_items = 0;
}

void ZVRunFlow::start(int64_t seed, int64_t seats, bool daily) {
    if (seed == CLOCK_SEED) {
        const int64_t now = _hooks.now ? _hooks.now() : static_cast<int64_t>(std::time(nullptr));
        // For example, a clock of 2147483648 becomes seed 0.
        seed = now & SEED_MASK;
    }
    _run = ZVRun::create(seed, _content, _text, chosen_ascension, seats);
    // The edge has to be on the run before _settle, which stores the run in the profile.
    _run->edge = _profile.edge();
    _local = true;
    _reset(daily);
    if (daily) _flash(_text.t("ui.flash.daily"));
    // Comes after _reset, because the stored copy includes the daily flag and the rewards, which
    // must be this run's and not the last one's.
    _settle();
}

bool ZVRunFlow::resume() {
    std::optional<ZVSavedRun> saved = ZVSavedRunStore::take(_profile, _content, _text);
    if (!saved) return false;
    _run = std::move(saved->run);
    _local = true;
    // _reset wipes the rewards and the supers count, so the saved values are put back after it.
    // Nothing is stored here; the next change that reaches _keep does that.
    _reset(saved->daily);
    _rewards = saved->rewards;
    _duel_supers_start = saved->duel_supers_start;
    return true;
}

void ZVRunFlow::follow(ZVRun run, bool same) {
    // A newer copy of the same run keeps its rewards, its reveal and _end_recorded, so a finished
    // run that arrives several times has its end recorded once.
    if (!same || !_run) _reset(false);
    _run = std::move(run);
    _local = false;
    _settle();
}

void ZVRunFlow::abandon() {
    // Tested while _run is still set. A followed run has no copy of its own in the profile, so
    // abandoning it leaves a kept local run alone.
    if (_local && _run) ZVSavedRunStore::forget(_profile);
    _run.reset();
    _reset(false);
}

void ZVRunFlow::_keep() {
    if (!_local || !_run) return;
    // A run that is over leaves the profile at once: taken up again after a
    // crash, its end would be recorded twice.
    if (_run->is_over()) {
        ZVSavedRunStore::forget(_profile);
        return;
    }
    const bool now = !_hooks.save_later;
    // The profile is changed before save_later is called, so a client that saves from within the
    // hook already finds the new state.
    ZVSavedRunStore::store(_profile, ZVSavedRun{*_run, _daily, _rewards, _duel_supers_start}, now);
    if (!now) _hooks.save_later();
}

void ZVRunFlow::_settle() {
    // The end is recorded before _keep drops the finished run from the profile. _end_recorded
    // makes repeated calls harmless, and _shown relies on that after start.
    if (_run && _run->is_over() && !_end_recorded) _enter_end();
    _keep();
}

// --- the screens ---------------------------------------------------------------------------------

ZVRunScreen ZVRunFlow::screen() const {
    if (!_run) return ZVRunScreen{};
    const ZVScreenTexts st = _texts();
    // The reveal comes before the phase: a won run shows its END screen only when the last entry
    // has been answered.
    if (!_reveal.empty()) {
        const ZVRevealEntry& e = _reveal.front();
        if (e.rank) return ZVRunScreens::reveal_rank(st, _profile, _rewards);
        // Counts the items still to be answered, the front one included and rank entries left out.
        // With 3 items and 2 left, the position is 3 - 2 + 1 = 2, shown as "2 / 3".
        int64_t left = 0;
        for (const ZVRevealEntry& r : _reveal) left += r.rank ? 0 : 1;
        const bool worn = _hooks.worn && _hooks.worn(e.item.kind) == e.item.id;
        return ZVRunScreens::reveal_item(st, e.item, _reveal_items - left + 1, _reveal_items, worn);
    }
    return ZVRunScreens::for_phase(st, *_run, _rewards, _headline);
}

// Queues the cue for a screen that is about to appear. DUEL stays silent here because begin_duel
// says its own line.
void ZVRunFlow::_announce(const ZVRunScreen& s) {
    switch (s.kind) {
    case ZVRunScreenKind::DRAFT:
        _voice("draft", 1);
        break;
    case ZVRunScreenKind::SHOP:
        _voice("shop", 1);
        break;
    case ZVRunScreenKind::REVEAL:
        if (!_reveal.empty() && _reveal.front().rank)
            _voice("unlock", 5);
        else
            _sound("ui_move");
        break;
    default:
        break;
    }
}

ZVRunStep ZVRunFlow::_shown() {
    // Settling can end the run and fill the reveal, so it must happen before screen() is asked.
    _settle();
    if (!_run) return ZVRunStep{ZVRunNext::HOME, {}, {}};
    ZVRunScreen s = screen();
    _announce(s);
    return ZVRunStep{s.kind == ZVRunScreenKind::DUEL ? ZVRunNext::DUEL : ZVRunNext::SCREEN, {}, {}};
}

// --- the player's answers ------------------------------------------------------------------------

ZVRunStep ZVRunFlow::choose(int index) {
    _sound("ui_select");
    // On an item's screen row 0 is "equip"; any other index just moves on.
    if (!_reveal.empty()) return _reveal_answer(index == 0);
    if (!_run) return {};
    ZVRun& r = *_run;
    switch (r.phase) {
    case ZVRun::Phase::CHOOSING:
        // The map lists the offered nodes and then one extra shop row. With 3 nodes, indexes 0 to
        // 2 choose a node and 3 opens the shop.
        if (index >= static_cast<int>(r.offered_nodes.size()))
            r.open_shop();
        else
            r.choose(index);
        return _shown();
    case ZVRun::Phase::DRAFT: {
        // Read before take_draft, while the offer the index refers to is still in place. An index
        // outside the offer counts as no upgrade.
        const bool upgrade = index >= 0 && index < static_cast<int>(r.offered_powers.size()) &&
                             ZVPowerLevels::level(r.offered_powers[static_cast<size_t>(index)]) > 1;
        r.take_draft(index);
        if (upgrade) _voice("level_up", 2);
        return _shown();
    }
    case ZVRun::Phase::EVENT:
        r.acknowledge_event();
        return _shown();
    case ZVRun::Phase::SHOP: {
        // The id is copied before buying, since afterwards the index need not point at the same
        // item.
        const std::string id = index >= 0 && index < static_cast<int>(r.shop_stock.size())
                                   ? r.shop_stock[static_cast<size_t>(index)].id
                                   : "";
        // A refused purchase returns NOTHING: the screen stays and nothing is stored.
        if (!r.buy(index)) return {};
        if (level_of(r.powers, id) > 1) _voice("level_up", 2);
        // Stores directly instead of going through _shown, which would repeat the "shop" voice
        // line after each purchase.
        _keep();
        return ZVRunStep{ZVRunNext::SCREEN, {}, {}};
    }
    default:
        return {};
    }
}

ZVRunStep ZVRunFlow::dismiss() {
    if (!_reveal.empty()) return _reveal_answer(false);
    if (!_run) {
        // With no run, dismissing starts a two-seat run from the clock.
        start(CLOCK_SEED, 2);
        return _shown();
    }
    ZVRun& r = *_run;
    switch (r.phase) {
    case ZVRun::Phase::EVENT:
        r.acknowledge_event();
        return _shown();
    case ZVRun::Phase::DRAFT:
        r.skip_draft();
        return _shown();
    case ZVRun::Phase::SHOP:
        r.leave_shop();
        return _shown();
    case ZVRun::Phase::WON:
    case ZVRun::Phase::LOST:
        // The end was already recorded by _settle, so dropping the run here loses no rewards.
        abandon();
        return ZVRunStep{ZVRunNext::HOME, {}, {}};
    default:
        return {};
    }
}

// --- duels and rewards ---------------------------------------------------------------------------

ZVDuelSetup ZVRunFlow::begin_duel(std::string_view options_skin) {
    ZVDuelSetup d;
    // Outside the DUEL phase the caller gets a default setup, with no cues and no change to the
    // run.
    if (!_run || _run->phase != ZVRun::Phase::DUEL) return d;
    const ZVRun& r = *_run;
    // The baseline handed to record_duel when the duel ends. It is stored with the run below, so a
    // resumed run still has it.
    _duel_supers_start = r.supers_fired;
    d.loadout = r.powers;
    d.foe_loadout = r.foe_powers;
    d.seats = r.seats;
    d.foe_level = r.foe_level;
    d.foe_style = r.foe_style;
    d.ally_style = r.ally_style;
    d.ally_level = r.ally_level();
    d.skin = ZVSkin::duel_skin(_content.skins, r.is_boss_duel(), r.act, r.duel_skin_rank, options_skin);
    d.foe_name = r.foe_name;
    d.foe_style_label = ZVSimTexts::style_label(_text, r.foe_style);
    for (const ZVPower& p : r.foe_powers) d.foe_powers.push_back(ZVRunScreens::power_row(_text, p));

    if (r.is_doubles())
        _flash(_text.t("ui.flash.duel.duo", r.foe_name, r.foe_level, r.ally_name));
    else
        _flash(_text.t("ui.flash.duel", r.foe_name, r.foe_level));
    if (r.is_boss_duel()) {
        const std::string own = "boss_" + r.boss_id;
        // A boss's own line is used only when the has_voice hook confirms it; without the hook, or
        // without the line, the general "boss" is said.
        _voice(_hooks.has_voice && _hooks.has_voice(own) ? own : "boss", 3);
    } else if (r.is_elite_duel()) {
        _voice("elite", 2);
    } else {
        _voice(r.is_doubles() ? "duo_start" : "duel_start", 1);
    }
    _keep();
    return d;
}

ZVRunStep ZVRunFlow::duel_finished(const ZVDuelScore& score) {
    if (!_run) return {};
    std::optional<ZVRewardsReport> report =
        ZVRunRecord::record_duel(*_run, _profile, score, _duel_supers_start, _hooks.date);
    if (!report) return {};
    // The duel's rewards must be gathered before _shown, because that may end the run and build
    // the reveal from _rewards.
    reward(*report);
    return _shown();
}

void ZVRunFlow::reward(const ZVRewardsReport& report) {
    if (ZVRunRecord::is_empty(report)) return;
    // Without a run the report is still announced, just not gathered. Nothing is stored here, so a
    // gathered report reaches the saved copy at the next _keep.
    if (_run) _rewards.add(report);
    bool many = false;
    std::string line = ZVRunRecord::announcement(_content, _text, report, _hooks.music_title, &many);
    if (many) _voice("unlock", 5);
    if (!line.empty()) _flash(std::move(line));
}

// --- the end and the reveal ----------------------------------------------------------------------

void ZVRunFlow::_enter_end() {
    // Set first, so an end for which record_end gives nothing is not tried again.
    _end_recorded = true;
    const bool won = _run->phase == ZVRun::Phase::WON;
    std::optional<ZVRunEnd> end = ZVRunRecord::record_end(*_run, _profile, _daily, _hooks.date);
    if (!end) return;
    // Added before the reveal is built below, so that what the end itself earned is revealed too.
    reward(end->report);
    if (end->unlocked) {
        _headline = _text.t("ui.end.unlocked", end->new_unlocked);
        chosen_ascension = end->new_unlocked;
        // An unlock takes the place of the win or lose voice line, but the sound below plays
        // either way.
        _voice("unlock", 5);
    } else {
        _headline.clear();
        _voice(won ? "run_win" : "run_lose", 4);
    }
    _sound(won ? "run_win" : "run_lose");
    if (!_reveal_done) {
        _reveal_done = true;
        _reveal = ZVRunRecord::reveal(_rewards);
        _reveal_items = 0;
        for (const ZVRevealEntry& e : _reveal) _reveal_items += e.rank ? 0 : 1;
    }
}

ZVRunStep ZVRunFlow::_reveal_answer(bool chose_first) {
    ZVRunStep step{ZVRunNext::SCREEN, {}, {}};
    // A copy, because the erase below would leave a reference dangling. Both callers check that
    // the reveal is not empty.
    const ZVRevealEntry entry = _reveal.front();
    // A rank entry has nothing to wear, so row 0 merely moves on. For an item the step only names
    // the choice; changing the options is left to the controller.
    if (!entry.rank && chose_first) {
        step.equip_kind = entry.item.kind;
        step.equip_id = entry.item.id;
        _flash(_text.t("ui.rewards.equipped", ZVRewardsText::item_title(_content, entry.item.kind,
                                                                        entry.item.id, _hooks.music_title)));
    }
    // After the last entry is removed, screen() falls through to the run's END screen.
    _reveal.erase(_reveal.begin());
    if (!_reveal.empty()) _announce(screen());
    return step;
}
