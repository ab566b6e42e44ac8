/*
 * Builds a French text report from a folder of stored matches. The metadata files become Duel
 * records, which run() sorts into solo, ranked and human groups before printing the sections of
 * each non-empty group. Tallies, pacing and the human summary come from the metadata alone, while
 * points_report() steps the simulation through the replay beside each metadata file. The groups
 * hold pointers into one vector of duels, so that vector must not change while they are in use.
 * The super table is loaded once and shared by the re-simulations.
 */
#include "tools/zv_analysis.hpp"

// Contents: reading the store · tallies · pacing · the human summary · inside the points · the
//   report.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_format.hpp"
#include "base/zv_json.hpp"
#include "base/zv_paths.hpp"
#include "run/zv_content.hpp"
#include "sim/zv_replay.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"

namespace fs = std::filesystem;

namespace {
// --- reading the store ---------------------------------------------------------------------------

// One stored match: its metadata, with "file" added, and where its replay is.
struct Duel {
    ZVJson meta;
    // Derived from the metadata file's name without testing that the replay exists; watch_group()
    // skips one it cannot read.
    std::string replay_path;

    std::string mode() const { return zvjson::string(meta, "mode", "solo"); }
    bool won() const { return zvjson::boolean(meta, "won", false); }
    // With the default fallback of 0 a missing key adds nothing to a sum. Where 0 is a real value
    // the caller passes another one, as human_summary() does for "forfeited_by".
    int64_t number(std::string_view key, int64_t fallback = 0) const {
        return zvjson::integer(meta, key, fallback);
    }
};

enum class Group { SOLO, RANKED, HUMAN };

// Modes are compared with the exact French names stored in the metadata. Whatever is not listed
// falls to SOLO, so each duel lands in one group and the three counts printed by run() add up to
// the total.
Group group_of(const std::string& mode) {
    if (mode == "en ligne" || mode == "croisement" || mode == "réseau local" || mode == "versus")
        return Group::HUMAN;
    if (mode == "classé") return Group::RANKED;
    return Group::SOLO;
}

bool ends_with(std::string_view text, std::string_view tail) {
    // The size test must come first: with a shorter text the unsigned subtraction would wrap and
    // substr() would throw.
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Every metadata file of the folder that parses as an object, by file name (the
// store names files by the time they were written). A missing folder has none.
std::vector<Duel> read_duels(const std::string& folder) {
    std::vector<std::string> names;
    try {
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        // Errors are reported through ec. A folder that cannot be opened skips the loop, and a
        // failure midway ends the listing but keeps the names gathered so far.
        for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            if (ends_with(name, ".json")) names.push_back(name);
        }
    } catch (...) {
        return {};
    }
    // Directory iteration has no specified order. Sorting makes the report repeatable and settles
    // which spelling of a number tally_by() meets first.
    std::sort(names.begin(), names.end());
    std::vector<Duel> duels;
    for (const std::string& name : names) {
        std::optional<ZVJson> doc = ZVJsonIO::read_file((fs::path(folder) / name).string());
        // A file that cannot be read or holds something other than an object is passed over, so
        // one damaged file does not cost the rest of the report.
        if (!doc || !doc->is_object()) continue;
        (*doc)["file"] = name;
        // The five characters of ".json" give way to ".zvr": "a12.json" is paired with "a12.zvr"
        // in the same folder.
        std::string replay = name.substr(0, name.size() - 5) + ".zvr";
        duels.push_back(Duel{std::move(*doc), (fs::path(folder) / replay).string()});
    }
    return duels;
}

// Integer division drops the fraction, so 2 of 3 gives 66. An empty whole gives 0 instead of
// dividing by zero.
int64_t percent(int64_t part, int64_t whole) { return whole > 0 ? part * 100 / whole : 0; }

// --- tallies -------------------------------------------------------------------------------------

// A value of a tallied key. Numbers come first, in numeric order; then every
// other value by its text in byte order, a missing key (or null) as "?".
struct Value {
    bool is_number = false;
    double number = 0.0;
    std::string text;

    // The map in tally_by() uses this both to sort and to decide equality. Numbers compare by
    // value, putting 2 before 10 where text order would not, and their text is ignored so that 3
    // and 3.0 are one key.
    bool operator<(const Value& o) const {
        if (is_number != o.is_number) return is_number;
        if (is_number) return number < o.number;
        return text < o.text;
    }
};

// For numbers the text serves as the printed label; for the rest it is also the sort key. A string
// "?" therefore shares its row with missing and null values.
Value value_of(const ZVJson& meta, std::string_view key) {
    const ZVJson* v = zvjson::find(meta, key);
    if (!v || v->is_null()) return Value{false, 0.0, "?"};
    if (v->is_number()) return Value{true, v->get<double>(), ZVJsonIO::dump(*v, -1)};
    if (v->is_string()) return Value{false, 0.0, v->get<std::string>()};
    return Value{false, 0.0, ZVJsonIO::dump(*v, -1)};
}

struct Count {
    int64_t duels = 0;
    int64_t wins = 0;

    void add(bool won) {
        duels += 1;
        if (won) wins += 1;
    }
};

std::string tally_line(const std::string& label, const Count& c) {
    return "  " + ZVFormat::pad_right(label, 22) +
           ZVFormat::sprintf(" %2d duels   %2d gagnés   %3d %%", c.duels, c.wins, percent(c.wins, c.duels)) +
           "\n";
}

// Each duel adds to exactly one row, the "?" row included, so the duels of a table sum to the size
// of the group.
void tally_by(std::ostream& out, const std::vector<const Duel*>& duels, std::string_view key,
              const std::string& title) {
    // Two numbers of equal value (3 and 3.0) share a line, labelled as first met.
    std::map<Value, std::pair<std::string, Count>> rows;
    for (const Duel* d : duels) {
        Value v = value_of(d->meta, key);
        auto it = rows.try_emplace(v, v.text, Count{}).first;
        it->second.second.add(d->won());
    }
    out << ZVAnalysis::section_header(title);
    for (const auto& [value, row] : rows) out << tally_line(row.first, row.second);
}

// The ids of a duel's "powers", each once; entries that are not texts are skipped.
std::set<std::string> powers_of(const Duel& d) {
    std::set<std::string> ids;
    const ZVJson* list = zvjson::find(d.meta, "powers");
    if (!list || !list->is_array()) return ids;
    for (const ZVJson& id : *list)
        if (id.is_string()) ids.insert(id.get<std::string>());
    return ids;
}

// By decreasing number of duels; powers owned in as many duels by id.
void tally_powers(std::ostream& out, const std::vector<const Duel*>& duels) {
    // A duel counts once for each different power it lists, so these rows can sum to more than the
    // group's duels, and a duel without powers appears in none.
    std::map<std::string, Count> by_id;
    for (const Duel* d : duels)
        for (const std::string& id : powers_of(*d)) by_id[id].add(d->won());
    std::vector<std::pair<std::string, Count>> rows(by_id.begin(), by_id.end());
    // The rows come out of the map in id order, and a stable sort keeps that order among equal
    // counts; a plain sort would leave ties in no fixed order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.second.duels > b.second.duels; });
    out << ZVAnalysis::section_header("Par pouvoir possédé");
    if (rows.empty()) out << "  aucun pouvoir enregistré\n";
    for (const auto& [id, count] : rows) out << tally_line(id, count);
}

// --- pacing --------------------------------------------------------------------------------------

void pacing(std::ostream& out, const std::vector<const Duel*>& duels) {
    int64_t ticks = 0, goals = 0;
    int64_t longest = duels.empty() ? 0 : duels.front()->number("ticks");
    for (const Duel* d : duels) {
        int64_t t = d->number("ticks");
        ticks += t;
        goals += d->number("score0") + d->number("score1");
        longest = std::max(longest, t);
    }
    // At least 1, so that an empty list yields zeros and not a division by zero.
    double count = static_cast<double>(std::max<size_t>(duels.size(), 1));
    double rate = static_cast<double>(ZVConfig::TICK_RATE);
    out << ZVAnalysis::section_header("Rythme");
    out << ZVFormat::sprintf("  durée moyenne d'un duel   %.0f s", static_cast<double>(ticks) / count / rate)
        << "\n";
    out << ZVFormat::sprintf("  duel le plus long         %.0f s", static_cast<double>(longest) / rate)
        << "\n";
    // Total ticks over total goals, not a mean of each duel's own mean: 6000 ticks with 10 goals
    // and 2000 ticks with 2 goals give 8000 / 12, about 667 ticks a point, not 800. Without goals
    // the whole time counts as one point.
    out << ZVFormat::sprintf("  durée moyenne d'un point  %.1f s",
                             static_cast<double>(ticks) / static_cast<double>(std::max<int64_t>(goals, 1)) /
                                 rate)
        << "\n";
}

// --- the human summary ---------------------------------------------------------------------------

void human_summary(std::ostream& out, const std::vector<const Duel*>& duels) {
    // Online duels have no line of their own: they show in the total, while crossings, local
    // network and versus are counted apart.
    int64_t crossings = 0, lan = 0, versus = 0, finished = 0, resumes = 0, forfeits = 0, gaps = 0;
    for (const Duel* d : duels) {
        std::string mode = d->mode();
        if (mode == "croisement") crossings += 1;
        if (mode == "réseau local") lan += 1;
        if (mode == "versus") versus += 1;
        int64_t s0 = d->number("score0"), s1 = d->number("score1");
        // Judged by the score reached, not by who won: a duel in which neither side got to
        // GOALS_TO_WIN is left out.
        if (std::max(s0, s1) >= ZVConfig::GOALS_TO_WIN) finished += 1;
        // The gap is taken without sign, so wins and losses do not cancel out: 7-3 and 2-5 add 4
        // and 3, for a mean of 3.5.
        gaps += s0 > s1 ? s0 - s1 : s1 - s0;
        resumes += d->number("resumes");
        // The fallback is -1 because 0 is a valid seat; with 0 as the default, a duel without the
        // key would count as forfeited.
        if (d->number("forfeited_by", -1) >= 0) forfeits += 1;
    }
    int64_t n = static_cast<int64_t>(duels.size());
    double mean_gap = static_cast<double>(gaps) / static_cast<double>(std::max<int64_t>(n, 1));
    out << ZVAnalysis::section_header("Contre un humain");
    out << ZVFormat::sprintf("  duels joués               %d", n) << "\n";
    out << ZVFormat::sprintf("  dont croisements classés  %d", crossings) << "\n";
    out << ZVFormat::sprintf("  dont réseau local         %d", lan) << "\n";
    out << ZVFormat::sprintf("  dont versus sur un écran  %d", versus) << "\n";
    out << ZVFormat::sprintf("  menés à leur terme        %d", finished) << "\n";
    out << ZVFormat::sprintf("  écart moyen au score      %.1f but(s)", mean_gap) << "\n";
    out << ZVFormat::sprintf("  reprises après coupure    %d", resumes) << "\n";
    out << ZVFormat::sprintf("  abandons                  %d", forfeits) << "\n";
}

// --- inside the points ---------------------------------------------------------------------------

// What the re-simulations of a group's replays saw, summed over its points.
struct Points {
    int64_t points = 0;
    int64_t rally_total = 0, rally_max = 0;
    int64_t at_top = 0; // peak rally at the top of the speed ramp
    double speed_sum = 0.0, speed_peak = 0.0;
    int64_t speed_samples = 0;
    double depth_sum = 0.0;
    // Kept apart from speed_samples because a tick is skipped here when half_h is not positive.
    int64_t depth_samples = 0;
    // Goals by team 1, the ones seat 0 let in.
    int64_t conceded = 0, left = 0, centre = 0, right = 0;
    // A re-served point restarted its rally count, so its hits say nothing.
    int64_t set_aside = 0;
    int64_t untouched = 0;
    // For conceded goals not set aside, split by kind of serve: straight + angled equals conceded
    // - set_aside, and the two untouched parts sum to untouched.
    int64_t straight = 0, straight_untouched = 0;
    int64_t angled = 0, angled_untouched = 0;
};

// Replays one match from its start state, feeding the recorded inputs tick by tick, and adds what
// it sees to p. The peak rally and the stall flag describe the point in progress and are cleared
// at each goal; the sums in p carry on from one replay to the next.
void watch_replay(const ZVReplay& replay, const std::shared_ptr<const ZVSuperTable>& supers, Points& p) {
    ZVState s = replay.start_state(supers);
    // Read once from the start state, so all the goals of a replay are filed under the same kind
    // of serve.
    const bool angled = s.tuning->serve_spread > 0.0;
    std::vector<ZVInput> inputs;
    int64_t peak = 0;
    bool stalled = false;
    for (int64_t tick = 0, ticks = replay.tick_count(); tick < ticks; ++tick) {
        replay.inputs_at(tick, inputs);
        // Position and phase are taken before the step. A goal is thus placed by where the puck
        // stood going into the scoring tick, whatever the step then does to it.
        const double x = s.puck_x;
        const Phase before = s.phase;
        ZVSim::step_all(s, inputs);
        // Only the stall watch (or a cancelled goal) pauses play without a goal.
        if (before == Phase::PLAY && s.phase == Phase::GOAL_PAUSE && s.goal_event == -1) stalled = true;
        // The highest count since the last goal is kept, so a rally counter that drops back during
        // a step does not lose the point's peak.
        peak = std::max(peak, s.rally_hits);
        // Pauses are left out, since ticks outside play would distort the mean speed and position.
        if (s.phase == Phase::PLAY) {
            double speed = std::sqrt(s.puck_vx * s.puck_vx + s.puck_vy * s.puck_vy);
            p.speed_sum += speed;
            p.speed_peak = std::max(p.speed_peak, speed);
            p.speed_samples += 1;
            if (s.tuning->half_h > 0.0) {
                // Maps the mallet's y to a share of the half table: -half_h gives 0 (own goal
                // line), half of that gives 0.5, and 0, the centre line, gives 1.
                p.depth_sum += 1.0 + s.mallets[1] / s.tuning->half_h;
                p.depth_samples += 1;
            }
        }
        // From here on the tick is a goal. The point count relies on goal_event being non-negative
        // for one tick per goal.
        if (s.goal_event < 0) continue;

        p.points += 1;
        p.rally_total += peak;
        p.rally_max = std::max(p.rally_max, peak);
        if (peak >= s.tuning->rally_ramp_hits) p.at_top += 1;
        if (s.goal_event == 1) {
            p.conceded += 1;
            // Both comparisons are strict, so an x of exactly 0.06 or -0.06 is centre, while 0.07
            // is right. Goals after a stall are placed too, so the three thirds sum to conceded.
            int64_t& third = x < -ZVAnalysis::THIRD_EDGE  ? p.left
                             : x > ZVAnalysis::THIRD_EDGE ? p.right
                                                          : p.centre;
            third += 1;
            const bool untouched = peak == 0;
            if (stalled) {
                p.set_aside += 1;
            } else {
                if (untouched) p.untouched += 1;
                (angled ? p.angled : p.straight) += 1;
                if (untouched) (angled ? p.angled_untouched : p.straight_untouched) += 1;
            }
        }
        peak = 0;
        stalled = false;
    }
}

// Duels whose replay is missing or cannot be decoded contribute nothing, so these figures may
// cover fewer matches than the tallies printed above them.
Points watch_group(const std::vector<const Duel*>& duels, const std::shared_ptr<const ZVSuperTable>& supers) {
    Points p;
    for (const Duel* d : duels) {
        std::optional<std::string> bytes = ZVFiles::read_text(d->replay_path);
        if (!bytes) continue;
        // A view into bytes, not a copy; bytes lives until the end of the loop body, after the
        // replay has been used.
        std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
        std::optional<ZVReplay> replay = ZVReplay::from_bytes(data);
        if (replay) watch_replay(*replay, supers, p);
    }
    return p;
}

double mean(double sum, int64_t count) { return count > 0 ? sum / static_cast<double>(count) : 0.0; }

void points_report(std::ostream& out, const std::vector<const Duel*>& duels,
                   const std::shared_ptr<const ZVSuperTable>& supers) {
    Points p = watch_group(duels, supers);
    // Without a single replayed goal the section is left out, header included.
    if (p.points == 0) return;
    out << ZVAnalysis::section_header("Ce qui se passe pendant les points");
    out << ZVFormat::sprintf("  frappes par point       %.1f en moyenne, %d au maximum",
                             mean(static_cast<double>(p.rally_total), p.points), p.rally_max)
        << "\n";
    out << ZVFormat::sprintf("  points atteignant le    %d sur %d  (%d %%)", p.at_top, p.points,
                             percent(p.at_top, p.points))
        << "\n";
    out << "  haut de la rampe\n";
    out << ZVFormat::sprintf("  vitesse du palet        %.1f m/s en moyenne, pointe à %.1f",
                             mean(p.speed_sum, p.speed_samples), p.speed_peak)
        << "\n";
    out << ZVFormat::sprintf("  votre position moyenne  %.2f  (0 = collé à votre cage, 1 = ligne médiane)",
                             mean(p.depth_sum, p.depth_samples))
        << "\n";
    if (p.conceded == 0) return;
    // Goals after a stall leave the denominator as well: with 12 conceded, 2 set aside and 3
    // untouched, the line reads 3 of 10, 30 %.
    int64_t counted = p.conceded - p.set_aside;
    out << ZVFormat::sprintf("  buts encaissés          %d à gauche, %d au centre, %d à droite", p.left,
                             p.centre, p.right)
        << "\n";
    out << ZVFormat::sprintf("  dont sans aucune        %d sur %d  (%d %%)", p.untouched, counted,
                             percent(p.untouched, counted))
        << "\n";
    out << "  frappe depuis l'engagement\n";
    if (p.set_aside > 0) {
        out << ZVFormat::sprintf("  (%d buts écartés du compte : le point avait été relancé", p.set_aside)
            << "\n";
        out << "   en cours de route, ce qui remet le compteur de frappes à zéro)\n";
    }
    // Shown when both kinds of serve occur. With just one kind the split would repeat the
    // untouched figure above.
    if (p.straight > 0 && p.angled > 0) {
        out << ZVFormat::sprintf("    engagement droit      %d sur %d  (%d %%)", p.straight_untouched,
                                 p.straight, percent(p.straight_untouched, p.straight))
            << "\n";
        out << ZVFormat::sprintf("    engagement de biais   %d sur %d  (%d %%)", p.angled_untouched, p.angled,
                                 percent(p.angled_untouched, p.angled))
            << "\n";
    }
}

// --- the report ----------------------------------------------------------------------------------

// Solo and ranked matches: against the computer, with the run's context.
void computer_group(std::ostream& out, const std::string& title, const std::vector<const Duel*>& duels,
                    const std::shared_ptr<const ZVSuperTable>& supers) {
    out << ZVAnalysis::section_header(title);
    tally_by(out, duels, "act", "Par acte");
    tally_by(out, duels, "foe_style", "Par adversaire");
    tally_by(out, duels, "foe_level", "Par niveau");
    tally_powers(out, duels);
    pacing(out, duels);
    points_report(out, duels, supers);
}

// Serves the printed path alone; files are opened through the folder as given. Normalising is done
// on the text, turning "a/./b/../c" into "a/c", and on failure the folder is shown as it was
// passed.
std::string absolute_text(const std::string& folder) {
    try {
        std::error_code ec;
        fs::path path = fs::absolute(folder, ec);
        if (ec) return folder;
        return path.lexically_normal().string();
    } catch (...) {
        return folder;
    }
}
} // namespace

std::string ZVAnalysis::section_header(const std::string& title) {
    size_t length = ZVFormat::length(title);
    // The title and its rule share RULE_WIDTH: "Rythme" has 6 characters and gets 40 strokes. The
    // test keeps the unsigned subtraction from wrapping for a longer title, which gets no rule.
    size_t rule = length < static_cast<size_t>(RULE_WIDTH) ? static_cast<size_t>(RULE_WIDTH) - length : 0;
    std::string text = "\n── " + title + " ";
    for (size_t i = 0; i < rule; ++i) text += "─";
    return text + "\n";
}

int ZVAnalysis::run(std::ostream& out) { return run(out, ZVPaths::user_file(FOLDER)); }

int ZVAnalysis::run(std::ostream& out, const std::string& folder) {
    try {
        std::string where = absolute_text(folder);
        std::vector<Duel> duels = read_duels(folder);
        if (duels.empty()) {
            out << ZVFormat::sprintf("Aucun duel enregistré dans %s", where) << "\n";
            out << "Joue quelques duels, puis relance cette commande.\n";
            return 0;
        }
        // The re-simulations draw supers from the table the matches were played with.
        const std::shared_ptr<const ZVSuperTable> supers = ZVContent::load().supers;
        // Pointers to the elements of duels, which is complete by now; adding to it later could
        // move the elements and leave these dangling.
        std::vector<const Duel*> solo, ranked, human;
        for (const Duel& d : duels) {
            switch (group_of(d.mode())) {
            case Group::SOLO:
                solo.push_back(&d);
                break;
            case Group::RANKED:
                ranked.push_back(&d);
                break;
            case Group::HUMAN:
                human.push_back(&d);
                break;
            }
        }
        out << "\n";
        out << ZVFormat::sprintf("%d duels enregistrés — %d en solo, %d en classé, %d contre un humain",
                                 duels.size(), solo.size(), ranked.size(), human.size())
            << "\n";
        out << where << "\n";
        if (!solo.empty()) computer_group(out, "SOLO", solo, supers);
        if (!ranked.empty()) computer_group(out, "CLASSÉ", ranked, supers);
        // Human matches get the summary in place of the tallies by act, opponent, level and power,
        // then share the pacing and points sections with the other groups.
        if (!human.empty()) {
            human_summary(out, human);
            pacing(out, human);
            points_report(out, human, supers);
        }
        out << "\n";
    } catch (...) {
        // Nothing leaves the tool: what was printed stays, the status is still 0.
    }
    return 0;
}
