/*
 * Measures how much a power or a playing style is worth by having computer players fight many
 * seeded matches. Each seed is played twice with the measured side swapped, on parallel workers,
 * and the outcomes become a win rate over the decided matches. run() reads the command words, then
 * prints either the table of styles or the table of powers. The power table needs a reference
 * without powers first, because its rows are shown as differences from it.
 */
#include "tools/zv_balance.hpp"

#include <algorithm>
#include <cmath>

#include "base/zv_format.hpp"
#include "base/zv_parallel.hpp"
#include "run/zv_catalogue.hpp"
#include "run/zv_content.hpp"
#include "run/zv_sim_texts.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"

namespace {
// Goals of both teams at the end of one match between computer players.
struct Score {
    int64_t goals[2] = {0, 0};
};

// Plays until the match finishes or MAX_TICKS is reached; a match cut short is scored on its goals
// so far. Players are in seat order, one input each.
Score play(ZVState& s, std::vector<ZVAi>& players) {
    std::vector<ZVInput> inputs(players.size());
    for (int64_t t = 0; t < ZVBalance::MAX_TICKS && s.phase != Phase::FINISHED; ++t) {
        // Every player decides on the same state before it advances, so no seat sees another's
        // move of the current tick.
        for (size_t i = 0; i < players.size(); ++i) inputs[i] = players[i].think(s);
        ZVSim::step_all(s, inputs);
    }
    return Score{{s.score0, s.score1}};
}

// Draws leave both sides of the ratio: outcomes 1, 0, -1, 1 give 2 wins of 3 decided, 66.7 %. With
// nothing decided the rate is 0, so decided has to be read along with it.
ZVBalance::Rate tally(const std::vector<int>& outcomes) {
    ZVBalance::Rate r;
    for (int o : outcomes) {
        if (o < 0) continue; // a draw
        r.decided += 1;
        r.wins += o;
    }
    r.rate = 100.0 * static_cast<double>(r.wins) / static_cast<double>(std::max<int64_t>(r.decided, 1));
    return r;
}

// 1 won, 0 lost, -1 drawn, for the side of `team`.
int outcome(const Score& s, int64_t team) {
    if (s.goals[0] == s.goals[1]) return -1;
    // Teams are 0 and 1, so team ^ 1 is the opponent.
    return (s.goals[team] > s.goals[team ^ 1]) ? 1 : 0;
}

std::string row(const std::string& id, const ZVBalance::Rate& r, double reference) {
    return ZVFormat::pad_right(id, 22) +
           ZVFormat::sprintf(" %7.1f%% %+7.1f %7d", r.rate, r.rate - reference, r.decided);
}
} // namespace

// Half-width of the 95 % interval of a proportion, in percentage points, taken at an even 50 %
// where it is widest. 100 decided matches give 9.8 and 400 give 4.9, so halving it takes four
// times as many. Nothing decided gives 100, which also avoids the division by zero.
double ZVBalance::margin(int64_t decided) {
    if (decided <= 0) return 100.0;
    return 196.0 * std::sqrt(0.25 / static_cast<double>(decided));
}

ZVBalance::Rate ZVBalance::power_rate(const std::shared_ptr<const ZVSuperTable>& supers,
                                      const std::vector<ZVPower>& powers, ZVAi::Style style, int64_t level,
                                      int64_t seats, int64_t duels, int64_t first, int64_t workers) {
    // One slot per match, written by its own job alone, so the workers need no lock. The vector
    // must keep its size while they run.
    std::vector<int> outcomes(static_cast<size_t>(duels * 2), -1);
    ZVParallel::for_each(
        0, duels * 2,
        [&](int64_t job) {
            // Two consecutive jobs share a seed and differ in the side measured: job 7 is duel 3
            // with camp 1, on seed first + 3. The seed comes from the job number, so the number of
            // workers does not change which matches are played.
            int64_t d = job / 2, camp = job % 2;
            int64_t seed = first + d;
            ZVState s = ZVState::create(seed, supers, nullptr, seats);
            // Indexed by team: the measured side receives the powers and the other list stays
            // empty. With no powers at all this gives the reference of run().
            std::vector<std::vector<ZVPower>> lists(2);
            lists[static_cast<size_t>(camp)] = powers;
            s.apply_powers_teams(lists);
            std::vector<ZVAi> players;
            for (int64_t i = 0; i < s.player_count(); ++i) {
                // Each seat gets its own seed: seat 0 uses seed * 7 + 1 and seat 1 uses seed * 13
                // + 3, the same values style_rate() writes out.
                players.push_back(ZVAi::make_style(seed * (7 + 6 * i) + 1 + 2 * i, i, style, level));
                // With four seats, 0 pairs with 2 and 1 with 3.
                if (s.player_count() > 2) players.back().partner = (i + 2) % s.player_count();
            }
            outcomes[static_cast<size_t>(job)] = outcome(play(s, players), camp);
        },
        workers > 0 ? workers : ZVParallel::threads());
    return tally(outcomes);
}

// The same scheme of paired matches as power_rate(), without powers and with two seats. The
// opponent plays BALANCED at the same level, so style is the one thing that differs between the
// sides.
ZVBalance::Rate ZVBalance::style_rate(const std::shared_ptr<const ZVSuperTable>& supers, ZVAi::Style style,
                                      int64_t level, int64_t duels, int64_t first, int64_t workers) {
    std::vector<int> outcomes(static_cast<size_t>(duels * 2), -1);
    ZVParallel::for_each(
        0, duels * 2,
        [&](int64_t job) {
            int64_t d = job / 2, camp = job % 2;
            int64_t seed = first + d;
            ZVState s = ZVState::create(seed, supers);
            ZVAi::Style seat0 = camp == 0 ? style : ZVAi::Style::BALANCED;
            ZVAi::Style seat1 = camp == 0 ? ZVAi::Style::BALANCED : style;
            std::vector<ZVAi> players = {ZVAi::make_style(seed * 7 + 1, 0, seat0, level),
                                         ZVAi::make_style(seed * 13 + 3, 1, seat1, level)};
            outcomes[static_cast<size_t>(job)] = outcome(play(s, players), camp);
        },
        workers > 0 ? workers : ZVParallel::threads());
    return tally(outcomes);
}

int ZVBalance::run(const std::vector<std::string>& args, std::ostream& out, int64_t workers) {
    const ZVContent content = ZVContent::load();
    const ZVText text(content.strings);
    int64_t duels = DUELS, first = FIRST_SEED;
    bool styles = false, duo = false, duo4 = false;
    std::vector<std::string> named;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "fin")
            duels = DUELS_FIN;
        else if (a == "styles")
            styles = true;
        else if (a == "duo")
            duo = true;
        else if (a == "duo4")
            duo4 = true;
        else if (a == "depuis") {
            if (i + 1 < args.size()) {
                try {
                    first = std::stoll(args[i + 1]);
                } catch (...) {
                }
                // The word after "depuis" is consumed even when it is not a number, otherwise it
                // would be taken for the id of a power. In that case the first seed stays as it
                // was.
                ++i;
            }
        } else if (a != "--")
            named.push_back(a);
    }

    // This mode returns before the power bench, so "duo", "duo4" and power ids have no effect on
    // it.
    if (styles) {
        out << "\n"
            << ZVFormat::sprintf("Styles — %d duels chacun contre Régulier, niveau %d", duels * 2, LEVEL)
            << "\n\n";
        struct Entry {
            std::string label;
            Rate rate;
        };
        std::vector<Entry> entries;
        for (ZVAi::Style st : ZVAi::all_styles()) {
            std::string label = ZVSimTexts::style_label(text, st);
            if (st == ZVAi::Style::BALANCED) label += "  (étalon)";
            entries.push_back({label, style_rate(content.supers, st, LEVEL, duels, first, workers)});
        }
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.rate.rate > b.rate.rate; });
        out << ZVFormat::pad_right("style", 22) << ZVFormat::sprintf(" %8s", "victoire") << "\n";
        for (const auto& e : entries)
            out << ZVFormat::pad_right(e.label, 22) << ZVFormat::sprintf(" %7.1f%%", e.rate.rate) << "\n";
        out << "\n";
        return 0;
    }

    int64_t seats = duo || duo4 ? 4 : 2;
    const ZVCatalogue& catalogue = content.catalogue;
    for (const auto& e : catalogue.errors) out << e << "\n";
    // Same style, level, seats and seeds as the measurements below, so that a row's difference
    // comes from the power.
    Rate reference =
        power_rate(content.supers, {}, ZVAi::Style::BALANCED, LEVEL, seats, duels, first, workers);
    out << "\n";
    out << ZVFormat::sprintf("Banc d'équilibrage — %d %s par pouvoir, camps inversés, niveau %d", duels * 2,
                             seats > 2 ? "matchs à quatre" : "duels", LEVEL)
        << "\n";
    out << ZVFormat::sprintf("Référence sans pouvoir : %.1f %% sur %d décidés", reference.rate,
                             reference.decided)
        << "\n";
    out << ZVFormat::sprintf("Graines %d à %d — « -- depuis N » en donne d'autres, donc une mesure NEUVE",
                             first, first + duels - 1)
        << "\n";
    out << ZVFormat::sprintf("MARGE D'ERREUR : ±%.1f points. En deçà, un écart ne veut RIEN dire.",
                             margin(reference.decided))
        << "\n";
    if (duels != DUELS_FIN)
        out << ZVFormat::sprintf("(« -- fin » monte à %d duels et ramène la marge sous ±4 points)", DUELS_FIN)
            << "\n";
    out << "\n";

    out << "au fil de l'eau (le tableau trié suit) :"
        << "\n";
    struct Entry {
        std::string id;
        Rate rate;
    };
    std::vector<Entry> entries;
    bool any_named = false;
    // Set when at least one word matches a power of the catalogue. Words that match none do not
    // narrow the list, so a mistyped id alone measures the whole catalogue in the two-seat mode.
    for (const auto& p : catalogue.powers())
        if (std::find(named.begin(), named.end(), p.id) != named.end()) any_named = true;
    for (const auto& p : catalogue.powers()) {
        bool is_named = std::find(named.begin(), named.end(), p.id) != named.end();
        // "duo" measures every power and ignores names, and wins if "duo4" is given too. "duo4"
        // takes the named powers alone, so without a name its table is empty. Otherwise names
        // restrict the list when there are some.
        bool measured = duo ? true : duo4 ? is_named : (!any_named || is_named);
        if (!measured) continue;
        Rate r = power_rate(content.supers, {p}, ZVAi::Style::BALANCED, LEVEL, seats, duels, first, workers);
        entries.push_back({p.id, r});
        // Flushed at each row, so the result shows while the next power is still being played.
        out << "   " << row(p.id, r, reference.rate) << std::endl;
    }
    out << "\n";
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.rate.rate > b.rate.rate; });
    out << ZVFormat::pad_right("pouvoir", 22)
        << ZVFormat::sprintf(" %8s %8s %9s", "victoire", "écart", "décidés") << "\n";
    for (const auto& e : entries) {
        std::string mark;
        // "?" comes first: fewer than half of the duels * 2 matches were decided. "~" marks a gap
        // inside the margin: with 400 decided, 53 % against a reference of 50 % is within 4.9
        // points and gets it, while 56 % does not.
        if (e.rate.decided < duels)
            mark = "  ?";
        else if (std::fabs(e.rate.rate - reference.rate) < margin(e.rate.decided))
            mark = "  ~";
        out << row(e.id, e.rate, reference.rate) << mark << "\n";
    }
    out << "\n";
    return 0;
}
