// One roguelike run: three acts of nodes, duels, drafts, the shop, events and crossings, and its
// dictionary form.
// Contents: creation and the daily seed · nodes and duels · results, drafts, shop, events · offers
//   and upgrades · texts · the dictionary form.
#include "run/zv_run.hpp"

#include <algorithm>
#include <ctime>

#include "run/zv_bosses.hpp"
#include "run/zv_content.hpp"
#include "run/zv_power_levels.hpp"
#include "run/zv_sim_texts.hpp"
#include "run/zv_text.hpp"

// Index
//   creation and the daily seed
//   nodes and duels
//   results, drafts, shop, events
//   offers and upgrades
//   texts
//   the dictionary form

namespace {
constexpr int64_t SKIP_LIMIT = 16; // draws for a second node different from the first

// Takes exactly one draw from the generator, so adding or removing a call shifts each later draw
// of the same seed.
ZVAi::Style draw_style(ZVRng& rng) {
    constexpr auto styles = ZVAi::all_styles();
    return styles[static_cast<size_t>(rng.next_range(0, static_cast<int64_t>(styles.size()) - 1))];
}

// Tells whether a power may still be offered as an upgrade. _offer and _acquire both rely on it,
// so the draft and the shop stop showing a power at the same point.
bool can_grow(const ZVPowerLevelTable& levels, const ZVPower& p) {
    return ZVPowerLevels::eligible(levels, p) && ZVPowerLevels::level(p) < ZVPowerLevels::MAX_LEVEL;
}

// Writes a level 1 power as its bare id and a higher one as an object, for example "a" against
// {"id": "a", "level": 3}. Only id and level are kept; powers_from rebuilds the rest from the
// content tables.
ZVOrderedJson powers_to(const std::vector<ZVPower>& list) {
    ZVOrderedJson out = ZVOrderedJson::array();
    for (const ZVPower& p : list) {
        int64_t level = ZVPowerLevels::level(p);
        if (level <= 1)
            out.push_back(p.id);
        else
            out.push_back(ZVOrderedJson{{"id", p.id}, {"level", level}});
    }
    return out;
}

// Reads both forms that powers_to writes. The run's catalogue, power_levels and bosses must be
// filled in first, since ids are resolved through them.
std::vector<ZVPower> powers_from(const ZVOrderedJson& dict, std::string_view key, const ZVRun& run) {
    std::vector<ZVPower> out;
    const ZVOrderedJson* list = zvjson::find(dict, key);
    if (!list || !list->is_array()) return out;
    for (const auto& entry : *list) {
        std::string id;
        int64_t level = 1;
        if (entry.is_string()) {
            id = entry.get<std::string>();
        } else if (entry.is_object()) {
            id = zvjson::string(entry, "id", "");
            level = zvjson::integer(entry, "level", 1);
        } else {
            continue;
        }
        // The catalogue is tried first, then the boss signatures. An id found in neither is
        // dropped, so content that has lost a power still loads the rest of the list.
        if (const ZVPower* base = run.catalogue.by_id(id))
            out.push_back(ZVPowerLevels::scaled(run.power_levels, *base, level));
        else if (auto sig = ZVBosses::known_signature(run.bosses, id))
            out.push_back(*sig);
    }
    return out;
}
} // namespace

// --- creation and the daily seed -----------------------------------------------------------------

ZVRun ZVRun::create(int64_t seed, const ZVContent& content, const ZVText& text, int64_t ascension,
                    int64_t seats) {
    ZVRun run;
    // The seed and the content tables must be in place before the first draw: _restock and
    // _offer_nodes below use both.
    run.rng.set_seed(seed);
    run.catalogue = content.catalogue;
    run.power_levels = content.power_levels;
    run.bosses = content.bosses;
    // Only the address is kept, so the text table must outlive the run.
    run.text = &text;
    run.ascension = std::clamp(ascension, int64_t{0}, MAX_ASCENSION);
    // There are only two table sizes: 3 or more seats become 4, anything else becomes 2.
    run.seats = seats > 2 ? 4 : 2;
    if (run.is_doubles()) {
        // Doubles spends one extra draw here, before the stock and the nodes, so the same seed can
        // open differently with 2 and with 4 seats.
        run.ally_style = draw_style(run.rng);
        run.ally_name = ZVSimTexts::style_label(text, run.ally_style);
    }
    run._restock();
    run._offer_nodes();
    return run;
}

int64_t ZVRun::daily_seed() { return daily_seed_at(static_cast<int64_t>(std::time(nullptr))); }

int64_t ZVRun::daily_seed_at(int64_t unix_seconds) {
    // Civil date of a day count (proleptic Gregorian), without the C library's
    // time zone machinery.
    int64_t days = unix_seconds >= 0 ? unix_seconds / 86400 : -((-unix_seconds + 86399) / 86400);
    // Shifts the count so that day 0 is 1 March of year 0. With years starting in March, the leap
    // day falls at the end of a year and the month lengths follow one formula.
    int64_t z = days + 719468;
    // An era is 400 years, or 146097 days. The adjustment for negative values makes the division
    // round down instead of towards zero.
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // Year of the era, with the leap days taken out first. For 1 January 1970, z is 719468, era 4,
    // doe 135080, yoe 369 and doy 306.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t day = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March, so 10 and 11 are January and February, which belong to the next
    // civil year. In the same example mp is 10, giving month 1, day 1 and year 369 + 1600 + 1 =
    // 1970.
    int64_t month = mp < 10 ? mp + 3 : mp - 9;
    int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    // The digits of the UTC date form the seed, here 19700101, so all times within one UTC day
    // give the same number. The mask keeps it non-negative and within 31 bits.
    return (year * 10000 + month * 100 + day) & 0x7FFFFFFF;
}

// --- nodes and duels -----------------------------------------------------------------------------

int64_t ZVRun::act_steps(int64_t a) {
    // The clamp matters after the last boss, when act equals ACTS and would index past the table.
    return ACT_STEPS[static_cast<size_t>(std::clamp(a, int64_t{0}, ACTS - 1))];
}

int64_t ZVRun::level_for(int64_t base) const {
    // Ascension counts by halves rounded down: 3 adds one level, 4 adds two.
    return std::clamp(base + ascension / 2 + edge, int64_t{0}, ZVAi::MAX_LEVEL);
}

// The ally plays at the foe's level once one is set; a negative foe_level falls back to the act's
// ordinary level.
int64_t ZVRun::ally_level() const { return foe_level >= 0 ? foe_level : level_for(act); }

void ZVRun::_offer_nodes() {
    phase = Phase::CHOOSING;
    offered_nodes.clear();
    // Uses >= because a crossing entered while the boss is on offer still adds a step, which takes
    // step beyond the act's count. The boss then stays the only node.
    if (step >= act_steps(act)) {
        offered_nodes.push_back(NodeKind::BOSS);
        return;
    }
    // Repeats in the pool act as weights. The first act holds 3 duels, 1 event and 1 elite; the
    // third holds 3 elites, so they grow more likely. The event is left out right after an event,
    // which prevents two in a row.
    std::vector<NodeKind> pool = {NodeKind::DUEL, NodeKind::DUEL, NodeKind::DUEL};
    if (current_node != NodeKind::EVENT) pool.push_back(NodeKind::EVENT);
    for (int64_t i = 0; i <= act; ++i) pool.push_back(NodeKind::ELITE);
    int64_t last = static_cast<int64_t>(pool.size()) - 1;
    NodeKind first = pool[static_cast<size_t>(rng.next_range(0, last))];
    NodeKind second = first;
    // Redraws until the kinds differ, but gives up at the limit, so both nodes can still be the
    // same kind.
    for (int64_t i = 0; i < SKIP_LIMIT && second == first; ++i)
        second = pool[static_cast<size_t>(rng.next_range(0, last))];
    offered_nodes = {first, second};
}

void ZVRun::choose(int64_t index) {
    if (phase != Phase::CHOOSING || offered_nodes.empty()) return;
    // An index out of range picks the nearest node rather than being refused.
    index = std::clamp(index, int64_t{0}, static_cast<int64_t>(offered_nodes.size()) - 1);
    current_node = offered_nodes[static_cast<size_t>(index)];
    if (current_node == NodeKind::EVENT)
        _resolve_event();
    else
        _prepare_duel();
}

// Sets up the opponent for the current node. The draws run in a fixed order, skin rank, then boss
// or style, then powers, and changing that order changes what a seed produces.
void ZVRun::_prepare_duel() {
    phase = Phase::DUEL;
    foe_powers.clear();
    boss_id.clear();
    duel_skin_rank = rng.next_range(0, SKIN_RANKS);
    int64_t extra = std::max(ascension, int64_t{0});
    // Powers the player owns are kept out of the foe's catalogue draw. The boss's signatures and
    // its copied power are added outside that draw.
    std::vector<std::string> excluded = _owned_ids();
    if (current_node == NodeKind::BOSS) {
        ZVOrderedJson boss = ZVBosses::pick(bosses, rng, act, ascension);
        // A negative bonus in the data must not reach the crossing's level.
        foe_level = std::clamp(level_for(2 + act) + ZVBosses::level_bonus(boss), int64_t{0}, ZVAi::MAX_LEVEL);
        foe_style = ZVBosses::style(boss);
        foe_name = _text().t(ZVBosses::name_key(boss, act));
        boss_id = ZVBosses::id(boss);
        // A boss draws two powers plus one per ascension: at ascension 3 that is five, before its
        // signatures.
        foe_powers = catalogue.draw(rng, 2 + extra, excluded);
        for (ZVPower& p : ZVBosses::signatures(bosses, boss, rng)) foe_powers.push_back(std::move(p));
        // powers.back() is the newest distinct power, because _acquire upgrades an owned one in
        // place and does not move it to the end.
        if (ZVBosses::copy_last(boss) && !powers.empty()) foe_powers.push_back(powers.back());
        return;
    }
    bool elite = current_node == NodeKind::ELITE;
    // With ascension and edge at 0, the first act gives level 0 for a duel, 1 for an elite and 2
    // for a boss before its bonus.
    foe_level = level_for(elite ? 1 + act : act);
    foe_style = draw_style(rng);
    std::string label = ZVSimTexts::style_label(_text(), foe_style);
    foe_name = elite ? _text().t("foe.elite", label) : label;
    foe_powers = catalogue.draw(rng, (elite ? 1 : 0) + extra, excluded);
}

// Starts a duel against a rival whose powers the caller supplies, in place of a choice of node. It
// works only while choosing, and is settled with resolve_crossing, where a defeat does not end the
// run.
void ZVRun::enter_crossing(const std::vector<ZVPower>& rival_powers) {
    if (phase != Phase::CHOOSING) return;
    phase = Phase::DUEL;
    // Marks the crossing as a plain duel, so that _move_on adds a step and does not close the act,
    // even if the boss was on offer.
    current_node = NodeKind::DUEL;
    foe_powers = rival_powers;
    foe_level = CROSSING_LEVEL;
    foe_name = _text().t("ui.ladder.rival");
}

// --- results, drafts, shop, events ---------------------------------------------------------------

int64_t ZVRun::reward(int64_t asc, int64_t margin, NodeKind kind) {
    // Each ascension takes 8% off the gold down to a floor of 55%, reached at ascension 6.
    double rate = std::max(1.0 - 0.08 * static_cast<double>(asc), 0.55);
    double base = static_cast<double>(25 + 6 * std::max(margin, int64_t{0}));
    // Base and bonus are cut to whole gold separately. A margin of 3 at ascension 2 gives 43 *
    // 0.84, so 36, and an elite adds 30 * 0.84, so 25, for 61 in all.
    int64_t gold = static_cast<int64_t>(base * rate);
    if (kind == NodeKind::ELITE)
        gold += static_cast<int64_t>(30.0 * rate);
    else if (kind == NodeKind::BOSS)
        gold += static_cast<int64_t>(60.0 * rate);
    return gold;
}

// A defeat here ends the run. The phase test makes a second call for the same duel do nothing, so
// the reward is not paid twice.
void ZVRun::resolve_duel(bool won, int64_t margin) {
    if (phase != Phase::DUEL) return;
    if (!won) {
        phase = Phase::LOST;
        return;
    }
    _win(margin, current_node);
}

void ZVRun::resolve_crossing(bool won, int64_t margin) {
    if (phase != Phase::DUEL) return;
    if (won)
        _win(margin, NodeKind::DUEL);
    else
        _move_on();
}

void ZVRun::_win(int64_t margin, NodeKind kind) {
    wins += 1;
    gold += reward(ascension, margin, kind);
    // The stock is replaced on each win, and drawn before the draft. The two draws are separate,
    // so the same power can appear in both; _acquire then brings the stock up to date.
    _restock();
    bool big = kind == NodeKind::ELITE || kind == NodeKind::BOSS;
    _open_draft(big ? DRAFT_SIZE + 1 : DRAFT_SIZE);
}

void ZVRun::_open_draft(int64_t size) {
    offered_powers = _offer(size);
    // The offer is empty when there is nothing left to draw. Moving on at once avoids a draft
    // screen with no choice on it.
    if (offered_powers.empty())
        _move_on();
    else
        phase = Phase::DRAFT;
}

void ZVRun::take_draft(int64_t index) {
    if (phase != Phase::DRAFT) return;
    // An index out of range takes nothing and earns no SKIP_GOLD, yet the draft still closes and
    // the run moves on.
    if (index >= 0 && index < static_cast<int64_t>(offered_powers.size()))
        _acquire(offered_powers[static_cast<size_t>(index)]);
    offered_powers.clear();
    _move_on();
}

void ZVRun::skip_draft() {
    if (phase != Phase::DRAFT) return;
    gold += SKIP_GOLD;
    offered_powers.clear();
    _move_on();
}

// Closes the current node. Beating a boss opens the next act at step 0, or wins the run after the
// last act; any other node adds one step. In the won state act equals ACTS, which progress checks
// for.
void ZVRun::_move_on() {
    if (current_node == NodeKind::BOSS) {
        act += 1;
        step = 0;
        if (act >= ACTS) {
            phase = Phase::WON;
            offered_nodes.clear();
            return;
        }
    } else {
        step += 1;
    }
    _offer_nodes();
}

void ZVRun::_restock() { shop_stock = _offer(SHOP_SIZE); }

void ZVRun::open_shop() {
    // The shop is a detour from choosing: the offered nodes are left alone, so leave_shop returns
    // to the same choice.
    if (phase == Phase::CHOOSING) phase = Phase::SHOP;
}

void ZVRun::leave_shop() {
    if (phase == Phase::SHOP) phase = Phase::CHOOSING;
}

int64_t ZVRun::price_of(int64_t index) const {
    // The 0 for a bad index is not a free item, since can_buy tests the range itself.
    if (index < 0 || index >= static_cast<int64_t>(shop_stock.size())) return 0;
    // Rarity comes from the data and indexes a table, so it is held to 0..2. Level plays no part:
    // an upgrade costs the same as the first copy.
    int64_t rarity = std::clamp(static_cast<int64_t>(shop_stock[static_cast<size_t>(index)].rarity),
                                int64_t{0}, int64_t{2});
    return SHOP_PRICE[static_cast<size_t>(rarity)];
}

bool ZVRun::can_buy(int64_t index) const {
    return phase == Phase::SHOP && index >= 0 && index < static_cast<int64_t>(shop_stock.size()) &&
           gold >= price_of(index);
}

bool ZVRun::buy(int64_t index) {
    if (!can_buy(index)) return false;
    // Paid before the item is removed, because price_of reads the stock at that index.
    gold -= price_of(index);
    // A copy is needed: the erase below removes the entry, and _acquire edits the stock again.
    ZVPower bought = shop_stock[static_cast<size_t>(index)];
    shop_stock.erase(shop_stock.begin() + index);
    _acquire(bought);
    return true;
}

void ZVRun::_resolve_event() {
    phase = Phase::EVENT;
    // One chance in three of a gift. If no power can be offered, the code falls through to gold,
    // so the event still gives something.
    if (rng.next_range(0, 2) == 0) {
        std::vector<ZVPower> gift = _offer(1);
        if (!gift.empty()) {
            _acquire(gift.front());
            // Looked up again after _acquire, so that the text describes the power at the level
            // now owned.
            const ZVPower& got = *_owned(gift.front().id);
            event_title = _text().t("event.gift.title");
            event_detail = _text().t("event.gift.detail", ZVPowerLevels::title(_text(), got),
                                     ZVPowerLevels::description(_text(), got));
            return;
        }
    }
    // Between 40 and 70 gold, both ends included.
    int64_t found = 40 + rng.next_range(0, 30);
    gold += found;
    event_title = _text().t("event.gold.title");
    event_detail = _text().t("event.gold.detail", _text().n("n.gold", found));
}

void ZVRun::acknowledge_event() {
    if (phase != Phase::EVENT) return;
    event_title.clear();
    event_detail.clear();
    _move_on();
}

// --- offers and upgrades -------------------------------------------------------------------------

const ZVPower* ZVRun::_owned(const std::string& id) const {
    for (const ZVPower& p : powers)
        if (p.id == id) return &p;
    return nullptr;
}

std::vector<std::string> ZVRun::_owned_ids() const {
    std::vector<std::string> ids;
    for (const ZVPower& p : powers) ids.push_back(p.id);
    return ids;
}

// Scales from the catalogue's base power and not from the owned copy, so level effects do not pile
// up on one another. A new power comes out at level 1, one owned at level 2 comes out at level 3.
ZVPower ZVRun::_next_level(const ZVPower& power) const {
    const ZVPower* base = catalogue.by_id(power.id);
    const ZVPower* owned = _owned(power.id);
    return ZVPowerLevels::scaled(power_levels, base ? *base : power,
                                 owned ? ZVPowerLevels::level(*owned) + 1 : 1);
}

// Draws up to count powers for the draft, the shop or a gift. Owned powers that can't grow are
// excluded; those that can are offered, shown at the level they would reach.
std::vector<ZVPower> ZVRun::_offer(int64_t count) {
    std::vector<std::string> excluded;
    for (const ZVPower& p : powers)
        if (!can_grow(power_levels, p)) excluded.push_back(p.id);
    std::vector<ZVPower> out = catalogue.draw(rng, count, excluded);
    for (ZVPower& p : out) p = _next_level(p);
    return out;
}

void ZVRun::_acquire(const ZVPower& power) {
    // The level is worked out afresh from what is owned now, so the one carried by the argument is
    // not used.
    ZVPower next = _next_level(power);
    auto it = std::find_if(powers.begin(), powers.end(), [&](const ZVPower& p) { return p.id == next.id; });
    if (it != powers.end())
        *it = next;
    else
        powers.push_back(next);
    const ZVPower* base = catalogue.by_id(next.id);
    // Other copies in the shop must follow the new level: if the power just reached level 2, its
    // entry becomes level 3, or goes away if it can't grow. Walking backwards keeps the remaining
    // indexes valid after an erase.
    for (size_t i = shop_stock.size(); i-- > 0;) {
        if (shop_stock[i].id != next.id) continue;
        if (!can_grow(power_levels, next))
            shop_stock.erase(shop_stock.begin() + static_cast<std::ptrdiff_t>(i));
        else
            shop_stock[i] =
                ZVPowerLevels::scaled(power_levels, base ? *base : next, ZVPowerLevels::level(next) + 1);
    }
}

// --- texts ---------------------------------------------------------------------------------------

const ZVText& ZVRun::_text() const {
    // Stands in when no text table is set. Being static, it outlives the call, so the returned
    // reference stays valid.
    static const ZVText NONE;
    return text ? *text : NONE;
}

std::string ZVRun::node_name(const ZVText& text, NodeKind kind) {
    switch (kind) {
    case NodeKind::DUEL:
        return text.t("node.duel");
    case NodeKind::ELITE:
        return text.t("node.elite");
    case NodeKind::SHOP:
        return text.t("node.shop");
    case NodeKind::EVENT:
        return text.t("node.event");
    case NodeKind::BOSS:
        return text.t("node.boss");
    }
    // Reached only by a value outside the enum, which hydrate can produce because it casts the
    // stored number unchecked.
    return text.t("node.duel");
}

std::string ZVRun::progress() const {
    if (act >= ACTS) return _text().t("ui.progress.done");
    int64_t steps = act_steps(act);
    // Counts from 1 and includes the boss as the last step: an act of 5 steps shows 1 of 6 up to 6
    // of 6. The min holds it there when a crossing has pushed step further.
    std::string line = _text().t("ui.progress", act + 1, std::min(step + 1, steps + 1), steps + 1);
    if (ascension > 0) line = _text().t("ui.progress.asc", line, ascension);
    return line;
}

// --- the dictionary form -------------------------------------------------------------------------

ZVOrderedJson ZVRun::to_dict() const {
    // Enums are stored as their numbers, here and below, so renumbering an enumerator changes the
    // meaning of runs already saved.
    ZVOrderedJson nodes = ZVOrderedJson::array();
    for (NodeKind k : offered_nodes) nodes.push_back(static_cast<int64_t>(k));
    ZVOrderedJson d;
    d["ascension"] = ascension;
    d["seats"] = seats;
    d["ally_style"] = static_cast<int64_t>(ally_style);
    d["ally_name"] = ally_name;
    d["act"] = act;
    d["step"] = step;
    d["phase"] = static_cast<int64_t>(phase);
    d["gold"] = gold;
    d["wins"] = wins;
    d["powers"] = powers_to(powers);
    d["offered_nodes"] = nodes;
    d["offered_powers"] = powers_to(offered_powers);
    d["shop_stock"] = powers_to(shop_stock);
    d["current_node"] = static_cast<int64_t>(current_node);
    d["foe_powers"] = powers_to(foe_powers);
    d["foe_level"] = foe_level;
    d["supers_fired"] = supers_fired;
    d["best_rally"] = best_rally;
    d["ticks_played"] = ticks_played;
    d["goals_for"] = goals_for;
    d["goals_against"] = goals_against;
    d["foe_style"] = static_cast<int64_t>(foe_style);
    d["foe_name"] = foe_name;
    d["boss_id"] = boss_id;
    d["duel_skin_rank"] = duel_skin_rank;
    d["event_title"] = event_title;
    d["event_detail"] = event_detail;
    return d;
}

ZVRun ZVRun::hydrate(const ZVOrderedJson& d, const ZVContent& content, const ZVText& text) {
    ZVRun run;
    // The dictionary holds no generator state, so a restored run starts from this fixed seed and
    // does not continue the saved run's sequence.
    run.rng.set_seed(1);
    // The tables come before any call to powers_from, which looks ids up in them through run; with
    // an empty catalogue the saved powers would not be found.
    run.catalogue = content.catalogue;
    run.power_levels = content.power_levels;
    run.bosses = content.bosses;
    run.text = &text;
    auto num = [&](std::string_view key, int64_t fallback) {
        return static_cast<int64_t>(zvjson::integer(d, key, fallback));
    };
    run.ascension = num("ascension", 0);
    // Applies the same rule as create, so an odd stored count still ends as 2 or 4.
    run.seats = num("seats", 2) > 2 ? 4 : 2;
    run.ally_style = static_cast<ZVAi::Style>(num("ally_style", 0));
    run.ally_name = zvjson::string(d, "ally_name", "");
    run.act = num("act", 0);
    run.step = num("step", 0);
    run.phase = static_cast<Phase>(num("phase", 0));
    run.gold = num("gold", 0);
    run.wins = num("wins", 0);
    run.powers = powers_from(d, "powers", run);
    // Entries that are not numbers are skipped. Each number is wrapped in a small object because
    // zvjson::integer reads by key.
    if (const ZVOrderedJson* nodes = zvjson::find(d, "offered_nodes"); nodes && nodes->is_array()) {
        for (const auto& n : *nodes)
            if (n.is_number())
                run.offered_nodes.push_back(
                    static_cast<NodeKind>(zvjson::integer(ZVOrderedJson{{"n", n}}, "n", 0)));
    }
    run.offered_powers = powers_from(d, "offered_powers", run);
    run.shop_stock = powers_from(d, "shop_stock", run);
    run.current_node = static_cast<NodeKind>(num("current_node", 0));
    run.foe_powers = powers_from(d, "foe_powers", run);
    run.foe_level = num("foe_level", 1);
    run.supers_fired = num("supers_fired", 0);
    run.best_rally = num("best_rally", 0);
    run.ticks_played = num("ticks_played", 0);
    run.goals_for = num("goals_for", 0);
    run.goals_against = num("goals_against", 0);
    run.foe_style = static_cast<ZVAi::Style>(num("foe_style", 0));
    run.foe_name = zvjson::string(d, "foe_name", "");
    run.boss_id = zvjson::string(d, "boss_id", "");
    run.duel_skin_rank = num("duel_skin_rank", 0);
    run.event_title = zvjson::string(d, "event_title", "");
    run.event_detail = zvjson::string(d, "event_detail", "");
    return run;
}
