/*
 * Checks the text report that ZVAnalysis prints for a folder of recorded matches, where a .json
 * file holds a match's metadata and a .zvr file of the same base name holds its replay. Each test
 * fills a folder, runs the report and compares its text, whole or by section. Matches are played
 * live by record, which stores the inputs and keeps its own tallies at the same time. Those
 * tallies are the independent figures that the report's re-simulated goals and rallies must equal.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "base/zv_format.hpp"
#include "base/zv_json.hpp"
#include "run/zv_content.hpp"
#include "sim/zv_power.hpp"
#include "sim/zv_replay.hpp"
#include "sim/zv_scripted_player.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_temp_dir.hpp"
#include "tools/zv_analysis.hpp"

namespace fs = std::filesystem;

namespace {
// A replay folder of one test.
struct Store {
    ZVTempDir dir;
    // Built from dir, so it has to stay declared after it: members are initialised in declaration
    // order.
    std::string folder = dir.file("replays");

    // An output stream does not create missing folders; without this the writes in put would fail
    // silently.
    Store() { fs::create_directories(folder); }
    void put(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // a report reads them. Binary mode keeps replay bytes unchanged on every platform.
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    }
    void put_replay(const std::string& base, const ZVReplay& replay) const {
        std::vector<uint8_t> bytes = replay.to_bytes();
        put(base + ".zvr", std::string(bytes.begin(), bytes.end()));
    }
    std::string report() const {
        std::ostringstream out;
        // The tool must return 0 in each use of this helper, including those with no folder or
        // nothing readable in it.
        EXPECT_EQ(ZVAnalysis::run(out, folder), 0);
        return out.str();
    }
};

// The rule length is passed in rather than computed, so the expected header does not repeat the
// tool's own arithmetic.
std::string head(const std::string& title, int rule) {
    std::string text = "\n── " + title + " ";
    for (int i = 0; i < rule; ++i) text += "─";
    return text + "\n";
}

// The lines of the report from the line that starts with `from` (included) to
// the next section header or the end.
std::string section_at(const std::string& report, const std::string& from) {
    size_t at = report.find(from);
    if (at == std::string::npos) return "";
    // A header starts with a line break, so the blank line before it marks the end of a section.
    // end + 1 keeps the last line's own break: in "A\nB\n\nC" the section from "A" is "A\nB\n".
    size_t end = report.find("\n\n", at);
    return report.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

// Where each seat wants its mallet at a tick of the match.
using Policy = std::function<ZVInput(const ZVState&, int64_t tick)>;

// Each seat waits at its own end, off to the side at x 0.5, whatever the state or tick. The seat
// is captured by value because the lambda outlives this call.
Policy parked(int64_t seat) {
    return [seat](const ZVState&, int64_t) { return seat == 0 ? ZVInput{0.5, -1.0} : ZVInput{0.5, 1.0}; };
}

// A match recorded as the game records one, with what the live match showed:
// its score, the puck's x before each step in which team 1 scored, the
// highest rally count it reached and how often play paused with no score.
struct Match {
    // Stays the first member: record builds a Match from a replay alone by aggregate
    // initialisation, and the tallies keep their defaults.
    ZVReplay replay;
    int64_t score0 = 0, score1 = 0;
    std::vector<double> conceded_x;
    int64_t top_rally = 0;
    int64_t re_serves = 0;

    // Takes the caller's keys and sets the live figures over them, so the metadata agrees with the
    // replay. A draw counts as not won. With no extra keys there is no mode, which the report
    // files under solo.
    ZVJson meta(ZVJson extra = ZVJson::object()) const {
        extra["ticks"] = replay.tick_count();
        extra["score0"] = score0;
        extra["score1"] = score1;
        extra["won"] = score0 > score1;
        return extra;
    }
    int64_t conceded_in(int third) const { // -1 left, 0 centre, 1 right
        int64_t n = 0;
        // The limits themselves belong to the centre: x = 0.06 counts as 0 and x = 0.07 as 1.
        for (double x : conceded_x) n += (x < -0.06 ? -1 : x > 0.06 ? 1 : 0) == third;
        return n;
    }
};

// Plays until the match finishes, max_ticks steps have run, or both seats together have scored the
// given number of goals.
Match record(int64_t seed, const ZVTuning& tuning, const Policy& p0, const Policy& p1,
             const std::vector<ZVPower>& powers = {}, int64_t max_ticks = 20000, int64_t goals = 99) {
    ZVState s = ZVState::create(seed, ZVContent::load().supers, &tuning);
    // Powers come before the replay is created and its start captured, so the recording begins
    // from the state the match is really played with.
    if (!powers.empty()) s.apply_powers(powers, {});
    Match m{ZVReplay::create(seed, s.tuning.get(), s.player_count())};
    m.replay.capture_sides(s);
    m.replay.capture_start(s);
    std::vector<ZVInput> in(2);
    for (int64_t t = 0; t < max_ticks && s.phase != Phase::FINISHED && s.score0 + s.score1 < goals; ++t) {
        in[0] = p0(s, t);
        in[1] = p1(s, t);
        // The same inputs are recorded and then stepped, once per tick. Recording after a skipped
        // or extra step would shift the replay against the live match.
        m.replay.record_all(in);
        // Read before the step, since once a goal has been handled the puck need not be where it
        // went in.
        double x = s.puck_x;
        int64_t before0 = s.score0, before1 = s.score1;
        bool playing = s.phase == Phase::PLAY;
        ZVSim::step_all(s, in);
        if (s.score1 > before1) m.conceded_x.push_back(x);
        bool scored = s.score0 > before0 || s.score1 > before1;
        // Play that turns into a goal pause while both scores stand still is a re-serve, such as
        // the one after a stall.
        if (playing && s.phase == Phase::GOAL_PAUSE && !scored) m.re_serves += 1;
        // Followed tick by tick because the count does not last: a re-serve puts it back to zero,
        // so the value at the end would miss the peak.
        m.top_rally = std::max(m.top_rally, s.rally_hits);
    }
    m.score0 = s.score0;
    m.score1 = s.score1;
    return m;
}

// Each seat gets its own player and a seed derived from the match seed. A Policy must be copyable,
// so the players are held by shared_ptr and copies of the lambda go on using the same player.
Match scripted(int64_t seed, const ZVTuning& tuning = ZVTuning(), const std::vector<ZVPower>& powers = {}) {
    auto p0 = std::make_shared<ZVScriptedPlayer>(ZVScriptedPlayer::seed_for(seed, 0), 0);
    auto p1 = std::make_shared<ZVScriptedPlayer>(ZVScriptedPlayer::seed_for(seed, 1), 1);
    return record(
        seed, tuning, [p0](const ZVState& s, int64_t) { return p0->think(s); },
        [p1](const ZVState& s, int64_t) { return p1->think(s); }, powers);
}

// Both mallets parked out of the puck's way: every serve runs into a goal.
Match untouched_serves(double serve_spread) {
    ZVTuning t;
    t.serve_spread = serve_spread;
    return record(5, t, parked(0), parked(1));
}

// A slow puck that trips the stall watch, is re-served toward seat 1, and
// seat 1 drives it into seat 0's goal. The match stops at that goal.
Match stalled_then_conceded() {
    // Serves leave at 0.1, half the stall speed of 0.2, so a serve is already slow enough for the
    // stall watch.
    ZVTuning t;
    t.serve_speed = 0.1;
    t.puck_stall_speed = 0.2;
    // Seat 0 first sends the slow serve back into seat 1's half, then leaves.
    Policy p0 = [](const ZVState&, int64_t tick) {
        return tick < 240 ? ZVInput{0.0, -0.15} : ZVInput{0.5, -1.0};
    };
    // Seat 1 keeps aside until tick 380, moves in behind the puck at y 0.4, and from tick 420 aims
    // at y -0.3, beyond the centre line, which pushes the puck toward seat 0's goal. These ticks
    // depend on the seed and the tuning above.
    Policy p1 = [](const ZVState&, int64_t tick) {
        if (tick < 380) return ZVInput{0.4, 0.9};
        return tick < 420 ? ZVInput{0.0, 0.4} : ZVInput{0.0, -0.3};
    };
    // The last argument ends the match at the first goal; the tick limit is spelled out only to
    // reach it.
    return record(5, t, p0, p1, {}, 20000, 1);
}

std::string n(int64_t v) { return std::to_string(v); }

// Text lines, each ended by a line break.
std::string lines(std::initializer_list<std::string> each) {
    std::string text;
    for (const std::string& line : each) text += line + "\n";
    return text;
}
} // namespace

TEST(Analysis, WithoutMetadataOnlyTwoLinesArePrinted) {
    struct Case {
        const char* name;
        std::function<void(const Store&)> fill; // nullptr: no folder at all
    };
    const std::vector<Case> cases = {
        {"no folder", nullptr},
        {"empty folder", [](const Store&) {}},
        {"unreadable metadata and a lone replay",
         [](const Store& s) {
             // None of these gives a usable match: broken JSON, valid JSON that is not an object,
             // a replay without metadata, another extension, and a folder whose name ends in
             // .json.
             s.put("a.json", "{not json");
             s.put("b.json", "[1, 2]");
             s.put("c.json", "\"text\"");
             s.put("d.zvr", "ZVR5");
             s.put("e.txt", "{}");
             fs::create_directories(s.folder + "/f.json");
         }},
    };
    for (const Case& c : cases) {
        Store store;
        // A null std::function tests false; that case removes the folder which Store has just
        // created.
        if (c.fill)
            c.fill(store);
        else
            fs::remove_all(store.folder);
        EXPECT_EQ(store.report(), "Aucun duel enregistré dans " + store.folder +
                                      "\nJoue quelques duels, puis relance cette commande.\n")
            << c.name;
    }
}

TEST(Analysis, ToolReadsTheReplaysFolderOfTheUserDirectory) {
    ZVTempDir user;
    // Without a folder argument the report reads "replays" under this directory. The guard is
    // declared after the directory, so it is destroyed before it.
    ZVEnvGuard env("ZV_USER_DIR", user.path.c_str());
    std::ostringstream empty;
    EXPECT_EQ(ZVAnalysis::run(empty), 0);
    EXPECT_EQ(empty.str(), "Aucun duel enregistré dans " + user.file("replays") +
                               "\nJoue quelques duels, puis relance cette commande.\n");

    // The first run saw no replays folder at all; now it exists and holds one match.
    fs::create_directories(user.file("replays"));
    std::ofstream(user.file("replays/x.json")) << R"({"mode": "versus", "ticks": 60})";
    std::ostringstream one;
    EXPECT_EQ(ZVAnalysis::run(one), 0);
    // rfind with position 0 can match only at the very start, so this is a prefix check and the
    // rest of the report is left open.
    EXPECT_EQ(one.str().rfind("\n1 duels enregistrés — 0 en solo, 0 en classé, 1 contre un humain\n" +
                                  user.file("replays") + "\n",
                              0),
              0u)
        << one.str();
}

TEST(Analysis, SectionHeaderRuleFillsTitleToFortySixCharacters) {
    struct Case {
        std::string title;
        int rule;
    };
    // The rule is 46 less the title's characters and never negative: "SOLO" leaves 42, a title of
    // 46 or 50 leaves none. Counting the bytes of "CLASSÉ" would give 39 instead of 40.
    const std::vector<Case> cases = {
        {"SOLO", 42},
        {"CLASSÉ", 40}, // seven bytes, six characters
        {"Ce qui se passe pendant les points", 12},
        {std::string(46, 'x'), 0},
        {std::string(50, 'x'), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZVAnalysis::section_header(c.title), head(c.title, c.rule)) << c.title;
}

// Metadata without replays: every group's tallies, pacing and the human
// summary, and no points analysis at all.
TEST(Analysis, MetadataAloneGivesTalliesPacingAndTheHumanSummary) {
    Store store;
    store.put("s1.json", R"({"mode": "solo", "act": 1, "foe_style": "Régulier", "foe_level": 3, "won": true,
                            "powers": ["vitesse", "lourd"], "ticks": 3600, "score0": 7, "score1": 4})");
    // No mode is solo; ids that are not texts are skipped, an id twice counts once.
    store.put("s2.json", R"({"act": 2, "foe_style": "Anguille", "foe_level": 3, "won": false,
                            "powers": ["lourd", 5, "lourd"], "ticks": 4200, "score0": 5, "score1": 7})");
    // The mode "libre" is counted with solo. Act 10 must be listed after 2, so acts sort as
    // numbers and not as texts.
    store.put("s3.json", R"({"mode": "libre", "act": 10, "foe_style": "Régulier", "foe_level": 5, "won": true,
                            "powers": ["aimant"], "ticks": 1800, "score0": 7, "score1": 0})");
    // Wrong types fall back: solo, not won, no power, 0 ticks; no act is "?".
    store.put("s4.json", R"({"mode": 7, "foe_style": "Régulier", "foe_level": "fort", "won": "true",
                            "powers": "vitesse", "ticks": "900", "score0": 7, "score1": 1})");
    store.put("r1.json", R"({"mode": "classé", "act": 1, "foe_style": "Humain", "won": true, "ticks": 3000,
                            "score0": 7, "score1": 5})");
    // Act, opponent and level are absent here and each falls under "?". An empty power list adds
    // no power line.
    store.put("r2.json",
              R"({"mode": "classé", "won": false, "ticks": 2000, "score0": 3, "score1": 7, "powers": []})");
    // A forfeited_by of -1 means that nobody gave up, so this match counts as played to its end,
    // just like h3, which has no such key.
    store.put("h1.json", R"({"mode": "en ligne", "ticks": 3000, "score0": 7, "score1": 2, "resumes": 1,
                            "forfeited_by": -1})");
    store.put("h2.json",
              R"({"mode": "croisement", "ticks": 1200, "score0": 2, "score1": 3, "forfeited_by": 1})");
    store.put("h3.json",
              R"({"mode": "réseau local", "ticks": 2400, "score0": 7, "score1": 6, "resumes": 2})");
    // Seat 0 is a valid forfeiter: 0 must count as a forfeit and not be taken for a missing value.
    store.put("h4.json", R"({"mode": "versus", "ticks": 600, "score0": 0, "score1": 3, "forfeited_by": 0})");
    // Unreadable metadata is left out of every count, so the total stays 4 + 2 + 4 = 10.
    store.put("broken.json", "{");

    // Times assume 60 ticks a second. Solo has 9600 ticks over 4 matches, so 40 s each, and over
    // 38 goals, so 4.2 s a point. Percentages drop their fraction (2 of 3 is 66) while seconds are
    // rounded (2500 ticks is 42 s). Powers go by count, then by name. The mean score gap includes
    // forfeited matches: (5 + 1 + 1 + 3) / 4 = 2.5.
    const std::string expected =
        "\n10 duels enregistrés — 4 en solo, 2 en classé, 4 contre un humain\n" + store.folder + "\n" +
        head("SOLO", 42) + head("Par acte", 38) +
        "  1                       1 duels    1 gagnés   100 %\n"
        "  2                       1 duels    0 gagnés     0 %\n"
        "  10                      1 duels    1 gagnés   100 %\n"
        "  ?                       1 duels    0 gagnés     0 %\n" +
        head("Par adversaire", 32) +
        "  Anguille                1 duels    0 gagnés     0 %\n"
        "  Régulier                3 duels    2 gagnés    66 %\n" +
        head("Par niveau", 36) +
        "  3                       2 duels    1 gagnés    50 %\n"
        "  5                       1 duels    1 gagnés   100 %\n"
        "  fort                    1 duels    0 gagnés     0 %\n" +
        head("Par pouvoir possédé", 27) +
        "  lourd                   2 duels    1 gagnés    50 %\n"
        "  aimant                  1 duels    1 gagnés   100 %\n"
        "  vitesse                 1 duels    1 gagnés   100 %\n" +
        head("Rythme", 40) +
        "  durée moyenne d'un duel   40 s\n"
        "  duel le plus long         70 s\n"
        "  durée moyenne d'un point  4.2 s\n" +
        head("CLASSÉ", 40) + head("Par acte", 38) +
        "  1                       1 duels    1 gagnés   100 %\n"
        "  ?                       1 duels    0 gagnés     0 %\n" +
        head("Par adversaire", 32) +
        "  ?                       1 duels    0 gagnés     0 %\n" // a text, before capitals in byte order
        "  Humain                  1 duels    1 gagnés   100 %\n" +
        head("Par niveau", 36) + "  ?                       2 duels    1 gagnés    50 %\n" +
        head("Par pouvoir possédé", 27) + "  aucun pouvoir enregistré\n" + head("Rythme", 40) +
        "  durée moyenne d'un duel   42 s\n"
        "  duel le plus long         50 s\n"
        "  durée moyenne d'un point  3.8 s\n" +
        head("Contre un humain", 30) +
        "  duels joués               4\n"
        "  dont croisements classés  1\n"
        "  dont réseau local         1\n"
        "  dont versus sur un écran  1\n"
        "  menés à leur terme        2\n"
        "  écart moyen au score      2.5 but(s)\n"
        "  reprises après coupure    3\n"
        "  abandons                  2\n" +
        head("Rythme", 40) +
        "  durée moyenne d'un duel   30 s\n"
        "  duel le plus long         50 s\n"
        "  durée moyenne d'un point  4.0 s\n"
        "\n";
    EXPECT_EQ(store.report(), expected);
}

// Each crafted match has a known inside: the live match's own goals and rally
// count against what the report finds by re-simulating the stored replays.
TEST(Analysis, PointsMatchWhatTheLiveMatchesShowed) {
    const Match straight = untouched_serves(0.0);
    const Match slanted = untouched_serves(0.1);
    const Match stalled = stalled_then_conceded();
    // The expected texts below rest on these facts about the live matches. If the simulation or
    // its tuning changes them, the test stops here instead of failing on a confusing text
    // difference.
    ASSERT_EQ(straight.top_rally, 0);
    ASSERT_EQ(slanted.top_rally, 0);
    ASSERT_GT(straight.score1, 0);
    ASSERT_GT(slanted.conceded_in(-1) + slanted.conceded_in(1), 0); // slanted serves go in off centre
    ASSERT_EQ(stalled.score0, 0);
    ASSERT_EQ(stalled.score1, 1);
    // With no re-serve in the other two matches, the single goal that the report sets aside can
    // come only from the stalled one.
    ASSERT_EQ(straight.re_serves + slanted.re_serves, 0);
    ASSERT_EQ(stalled.re_serves, 1);
    // Without a hit somewhere, the mean and the maximum checked below would be zero and prove
    // little.
    ASSERT_GT(stalled.top_rally, 0);

    {
        // Straight serves alone: no serve-kind lines, nothing set aside.
        Store store;
        store.put("a.json", straight.meta().dump());
        store.put_replay("a", straight.replay);
        // Points count the goals of both seats, conceded goals only those of seat 1, because the
        // report speaks to the player in seat 0.
        int64_t points = straight.score0 + straight.score1, conceded = straight.score1;
        // Speeds and mean position are fixed figures that follow from the seed and the tuning, so
        // a change in the physics can alter them. Straight serves enter at the centre, and as
        // nobody touches the puck, every conceded goal comes without a hit.
        EXPECT_EQ(section_at(store.report(), "── Ce qui se passe"),
                  lines({"── Ce qui se passe pendant les points ────────────",
                         "  frappes par point       0.0 en moyenne, 0 au maximum",
                         "  points atteignant le    0 sur " + n(points) + "  (0 %)", "  haut de la rampe",
                         "  vitesse du palet        0.8 m/s en moyenne, pointe à 0.9",
                         "  votre position moyenne  0.09  (0 = collé à votre cage, 1 = ligne médiane)",
                         "  buts encaissés          0 à gauche, " + n(conceded) + " au centre, 0 à droite",
                         "  dont sans aucune        " + n(conceded) + " sur " + n(conceded) + "  (100 %)",
                         "  frappe depuis l'engagement"}));
    }

    Store store;
    store.put("a.json", straight.meta().dump());
    store.put_replay("a", straight.replay);
    store.put("b.json", slanted.meta().dump());
    store.put_replay("b", slanted.replay);
    store.put("c.json", stalled.meta().dump());
    store.put_replay("c", stalled.replay);
    // Seat 0's score in the stalled match is left out because it was asserted to be 0.
    int64_t points = straight.score0 + straight.score1 + slanted.score0 + slanted.score1 + stalled.score1;
    int64_t left = slanted.conceded_in(-1) + stalled.conceded_in(-1);
    int64_t centre = straight.score1 + slanted.conceded_in(0) + stalled.conceded_in(0);
    int64_t right = slanted.conceded_in(1) + stalled.conceded_in(1);
    // The stalled goal still belongs to the points and to the left, centre and right counts; it is
    // missing only from the share conceded without a hit.
    int64_t counted = straight.score1 + slanted.score1; // the stalled point is set aside
    std::string text = section_at(store.report(), "── Ce qui se passe");
    std::smatch mean;
    const std::regex rally("frappes par point       (\\d+\\.\\d) en moyenne, (\\d+) au");
    ASSERT_TRUE(std::regex_search(text, mean, rally)) << text;
    // Only the stalled match has hits, and it has a single point, so its top rally is also the sum
    // over all points. Dividing by the points of the three matches gives the mean.
    EXPECT_EQ(mean[1], ZVFormat::sprintf("%.1f", static_cast<double>(stalled.top_rally) /
                                                     static_cast<double>(points)));
    EXPECT_EQ(mean[2], n(stalled.top_rally));
    EXPECT_NE(
        text.find(lines({"  points atteignant le    0 sur " + n(points) + "  (0 %)", "  haut de la rampe"})),
        std::string::npos)
        << text;
    // Searched as one block, so the order of these lines matters as well as their numbers. The two
    // serve kinds add up to the counted goals: straight serves from the first match, angled ones
    // from the second.
    const std::string conceded = lines({
        "  buts encaissés          " + n(left) + " à gauche, " + n(centre) + " au centre, " + n(right) +
            " à droite",
        "  dont sans aucune        " + n(counted) + " sur " + n(counted) + "  (100 %)",
        "  frappe depuis l'engagement",
        "  (1 buts écartés du compte : le point avait été relancé",
        "   en cours de route, ce qui remet le compteur de frappes à zéro)",
        "    engagement droit      " + n(straight.score1) + " sur " + n(straight.score1) + "  (100 %)",
        "    engagement de biais   " + n(slanted.score1) + " sur " + n(slanted.score1) + "  (100 %)",
    });
    EXPECT_NE(text.find(conceded), std::string::npos) << text;
}

TEST(Analysis, MetadataWithoutAReadableReplayCountsInTalliesOnly) {
    const Match straight = untouched_serves(0.0);
    Store alone;
    alone.put("a.json", straight.meta().dump());
    alone.put_replay("a", straight.replay);

    Store store;
    store.put("a.json", straight.meta().dump());
    store.put_replay("a", straight.replay);
    // The same match with a longer duration, so that its metadata can be recognised in the pacing
    // lines although it has no replay.
    ZVJson longest = straight.meta();
    longest["ticks"] = 60000;
    store.put("b.json", longest.dump()); // no b.zvr
    store.put("c.json", straight.meta().dump());
    store.put("c.zvr", "ZVR9 not a replay");
    std::string report = store.report();

    EXPECT_NE(report.find("\n3 duels enregistrés — 3 en solo, 0 en classé, 0 contre un humain\n"),
              std::string::npos);
    EXPECT_NE(report.find("  ?                       3 duels    0 gagnés     0 %\n"), std::string::npos)
        << report;
    // 60000 ticks at 60 a second are 1000 s, which shows that a match without a replay still
    // enters the pacing.
    EXPECT_NE(report.find("  duel le plus long         1000 s\n"), std::string::npos) << report;
    // The section must equal that of the one readable replay: the other two matches add nothing to
    // it, not even to the number of points.
    EXPECT_EQ(section_at(report, "── Ce qui se passe"), section_at(alone.report(), "── Ce qui se passe"));
    // section_at returns an empty text when the header is missing, and two empty texts would pass
    // the comparison above.
    EXPECT_NE(section_at(report, "── Ce qui se passe"), "");

    // With metadata but not one readable replay, the section is left out altogether instead of
    // being printed with zeros.
    Store unreadable;
    unreadable.put("b.json", straight.meta().dump());
    unreadable.put("c.json", straight.meta().dump());
    unreadable.put("c.zvr", "ZVR9 not a replay");
    EXPECT_EQ(unreadable.report().find("Ce qui se passe"), std::string::npos);
}

// Scripted matches in all three groups, one set up with a power and angled
// serves: every group finds in its replays exactly the goals its live matches
// scored.
TEST(Analysis, EveryGroupReplaysTheGoalsItsMatchesScored) {
    ZVTuning spread;
    spread.serve_spread = 0.4;
    ZVPower quick;
    quick.id = "vitesse";
    // Changes a tuning value for one match, so re-simulating it gives the right goals only if the
    // replay carries the altered tuning.
    quick.mods = {{ZVPower::Scope::SELF, "mallet_max_speed", ZVPower::Op::MUL, 1.3}};
    struct Entry {
        std::string base;
        Match match;
        ZVJson extra;
    };
    // The extra keys place each match in its group. a1 names a power it was not played with: the
    // power tallies come from the metadata, not from the replay.
    std::vector<Entry> entries = {
        {"a1", scripted(11), {{"mode", "solo"}, {"act", 1}, {"powers", {"vitesse"}}}},
        {"a2", scripted(12, spread, {quick}), {{"mode", "solo"}, {"act", 2}, {"powers", {"vitesse"}}}},
        {"b1", scripted(13), {{"mode", "classé"}, {"foe_level", 4}}},
        {"c1", scripted(14, spread), {{"mode", "versus"}, {"resumes", 1}}},
        {"c2", scripted(15), {{"mode", "en ligne"}, {"forfeited_by", 1}}},
    };
    Store store;
    for (const Entry& e : entries) {
        store.put(e.base + ".json", e.match.meta(e.extra).dump());
        store.put_replay(e.base, e.match.replay);
    }
    std::string report = store.report();

    EXPECT_EQ(report.rfind("\n5 duels enregistrés — 2 en solo, 1 en classé, 2 contre un humain\n" +
                               store.folder + "\n" + head("SOLO", 42) + head("Par acte", 38),
                           0),
              0u)
        << report;
    size_t solo = report.find(head("SOLO", 42)), ranked = report.find(head("CLASSÉ", 40));
    size_t human = report.find(head("Contre un humain", 30));
    // npos is the largest size_t, so this chain also fails when one of the three headers is
    // missing. The substr calls below need the positions in this order.
    ASSERT_TRUE(solo < ranked && ranked < human && human != std::string::npos) << report;
    std::vector<std::string> groups = {report.substr(solo, ranked - solo),
                                       report.substr(ranked, human - ranked), report.substr(human)};
    // Indexes into entries, in the order of groups; an entry added or moved above has to be
    // followed here.
    const std::vector<std::vector<size_t>> members = {{0, 1}, {2}, {3, 4}};

    // Captures the number of points and the goals conceded left, centre and right. The other
    // figures depend on play and are checked for shape only. Accented letters and rules appear as
    // plain literals, outside brackets, so matching byte by byte works on UTF-8.
    const std::regex points(
        "── Ce qui se passe pendant les points ────────────\n"
        "  frappes par point       \\d+\\.\\d en moyenne, \\d+ au maximum\n"
        "  points atteignant le    \\d+ sur (\\d+)  \\(\\d+ %\\)\n"
        "  haut de la rampe\n"
        "  vitesse du palet        \\d+\\.\\d m/s en moyenne, pointe à \\d+\\.\\d\n"
        "  votre position moyenne  [01]\\.\\d\\d  \\(0 = collé à votre cage, 1 = ligne médiane\\)\n"
        "  buts encaissés          (\\d+) à gauche, (\\d+) au centre, (\\d+) à droite\n"
        "  dont sans aucune        \\d+ sur \\d+  \\(\\d+ %\\)\n"
        "  frappe depuis l'engagement\n");
    // Each group is checked against its own matches alone, so a match filed under the wrong group
    // shows as a wrong sum.
    for (size_t g = 0; g < groups.size(); ++g) {
        int64_t goals = 0, conceded = 0;
        for (size_t i : members[g]) {
            goals += entries[i].match.score0 + entries[i].match.score1;
            conceded += entries[i].match.score1;
        }
        std::smatch m;
        ASSERT_TRUE(std::regex_search(groups[g], m, points)) << groups[g];
        EXPECT_EQ(m[1], n(goals)) << groups[g];
        // The three thirds together must account for each goal that seat 1 scored; how they divide
        // is not checked here.
        EXPECT_EQ(std::stoll(m[2]) + std::stoll(m[3]) + std::stoll(m[4]), conceded) << groups[g];
    }
    EXPECT_NE(groups[0].find("  vitesse                 2 duels"), std::string::npos) << groups[0];
    EXPECT_NE(groups[1].find(head("Par pouvoir possédé", 27) + "  aucun pouvoir enregistré\n"),
              std::string::npos);
    EXPECT_NE(groups[2].find("  dont versus sur un écran  1\n"), std::string::npos) << groups[2];
    // The resume comes from c1 and the forfeit from c2, so both lines add up over the group's
    // matches.
    EXPECT_NE(groups[2].find("  reprises après coupure    1\n  abandons                  1\n"),
              std::string::npos);
    // The report closes with an empty line after its last section.
    EXPECT_EQ(report.substr(report.size() - 2), "\n\n");
}
