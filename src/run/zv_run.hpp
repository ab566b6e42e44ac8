#pragma once
// One roguelike run: three acts of duels against computer foes, each closed by
// a boss, a choice of two nodes at every step, events, a draft after every won
// duel and a shop. Pure logic: everything follows from the seed, the
// ascension, edge and the calls made, drawn from the run's own generator, so
// two runs from one seed given the same calls stay identical (the daily run,
// the ladder's two teams). It never plays a match: the caller reads the
// prepared foe, plays it and reports the result. Its names and event texts
// are written in the text it is given, which takes no part in any draw.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/zv_json.hpp"
#include "run/zv_bosses.hpp"
#include "run/zv_catalogue.hpp"
#include "run/zv_power_levels.hpp"
#include "sim/zv_ai.hpp"
#include "sim/zv_power.hpp"
#include "sim/zv_rng.hpp"

struct ZVContent;
class ZVText;

class ZVRun {
public:
    // Values travel in the dictionary form: never renumber.
    enum class NodeKind : int64_t { DUEL = 0, ELITE = 1, SHOP = 2, EVENT = 3, BOSS = 4 };
    enum class Phase : int64_t { CHOOSING = 0, DUEL = 1, DRAFT = 2, SHOP = 3, EVENT = 4, WON = 5, LOST = 6 };

    static constexpr int64_t ACTS = 3;
    static constexpr std::array<int64_t, ACTS> ACT_STEPS = {3, 4, 4};
    static constexpr int64_t DRAFT_SIZE = 3;
    static constexpr int64_t SHOP_SIZE = 3;
    static constexpr std::array<int64_t, 3> SHOP_PRICE = {45, 70, 110}; // by rarity
    static constexpr int64_t MAX_ASCENSION = 6;
    static constexpr int64_t SKIP_GOLD = 20;
    static constexpr int64_t SKIN_RANKS = 100000;
    static constexpr int64_t CROSSING_LEVEL = -1;

    ZVRng rng;
    // The content's tables a run draws from, copied at creation.
    ZVCatalogue catalogue;
    ZVPowerLevelTable power_levels;
    ZVBossTable bosses;
    // The text the run writes its foe, ally and event texts in (null: every
    // text is its key). Whoever creates the run keeps it alive as long as the
    // run; copies share it.
    const ZVText* text = nullptr;
    int64_t ascension = 0;
    int64_t seats = 2;
    ZVAi::Style ally_style = ZVAi::Style::BALANCED;
    std::string ally_name;
    int64_t act = 0;  // ACTS once the run is won
    int64_t step = 0; // ACT_STEPS[act] is the boss step
    Phase phase = Phase::CHOOSING;
    int64_t gold = 0;
    int64_t wins = 0;
    int64_t supers_fired = 0; // kept by the match controller
    int64_t best_rally = 0;   // kept by the match controller
    int64_t ticks_played = 0;
    int64_t goals_for = 0;
    int64_t goals_against = 0;
    std::vector<ZVPower> powers; // one per id, in the order first acquired
    std::vector<NodeKind> offered_nodes;
    std::vector<ZVPower> offered_powers;
    std::vector<ZVPower> shop_stock;
    NodeKind current_node = NodeKind::DUEL;
    std::vector<ZVPower> foe_powers;
    int64_t foe_level = 1; // CROSSING_LEVEL in a ladder crossing
    ZVAi::Style foe_style = ZVAi::Style::BALANCED;
    std::string foe_name;
    std::string boss_id;
    int64_t duel_skin_rank = 0;
    std::string event_title;
    std::string event_detail;
    int64_t edge = 0; // set by the caller after create

    // --- making runs -----------------------------------------------------------
    static ZVRun create(int64_t seed, const ZVContent& content, const ZVText& text, int64_t ascension = 0,
                        int64_t seats = 2);
    // Today's UTC date as yyyymmdd, masked to 31 bits.
    static int64_t daily_seed();
    static int64_t daily_seed_at(int64_t unix_seconds);
    // A display copy: fresh generator seeded with 1, edge 0.
    static ZVRun hydrate(const ZVOrderedJson& dict, const ZVContent& content, const ZVText& text);
    ZVOrderedJson to_dict() const;

    // --- reading ---------------------------------------------------------------
    bool is_doubles() const { return seats > 2; }
    int64_t ally_level() const;
    bool is_boss_duel() const { return current_node == NodeKind::BOSS; }
    bool is_elite_duel() const { return current_node == NodeKind::ELITE; }
    bool is_over() const { return phase == Phase::WON || phase == Phase::LOST; }
    int64_t price_of(int64_t index) const;
    bool can_buy(int64_t index) const;
    static std::string node_name(const ZVText& text, NodeKind kind);
    std::string progress() const;
    // Regular steps of an act (the last act's for anything past it).
    static int64_t act_steps(int64_t act);
    // Foe level for a base: base + ascension / 2 + edge, within 0..6.
    int64_t level_for(int64_t base) const;
    // Gold for a won duel of that kind and goal margin at an ascension.
    static int64_t reward(int64_t ascension, int64_t margin, NodeKind kind);

    // --- playing (each does nothing outside its phase) -----------------------------
    void choose(int64_t index);
    void resolve_duel(bool won, int64_t margin);
    void enter_crossing(const std::vector<ZVPower>& rival_powers);
    void resolve_crossing(bool won, int64_t margin);
    void take_draft(int64_t index);
    void skip_draft();
    void open_shop();
    void leave_shop();
    bool buy(int64_t index);
    void acknowledge_event();

private:
    // The run's text, or one without a table.
    const ZVText& _text() const;
    void _offer_nodes();
    void _prepare_duel();
    void _resolve_event();
    void _win(int64_t margin, NodeKind kind);
    void _open_draft(int64_t size);
    void _move_on();
    void _restock();
    // A catalogue draw of count powers, each at the level the player would get.
    std::vector<ZVPower> _offer(int64_t count);
    void _acquire(const ZVPower& power);
    ZVPower _next_level(const ZVPower& power) const;
    const ZVPower* _owned(const std::string& id) const;
    std::vector<std::string> _owned_ids() const;
};
