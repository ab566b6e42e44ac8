/*
 * Runs the trace tool in-process and reads its text back as one record per line: a call name, its
 * arguments and the run's dictionary after that call. The central check is double. A second copy
 * of the call-choosing policy predicts the next call from the previous line's dictionary, and the
 * printed call is then applied to a separate run whose dump must equal the printed JSON byte for
 * byte. Both sides draw from generators seeded with the policy seed, so they agree only while they
 * draw the same numbers in the same order. The other tests cover argument parsing, shop limits,
 * stopping and foe levels.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "run/zv_bosses.hpp"
#include "run/zv_catalogue.hpp"
#include "run/zv_power_levels.hpp"
#include "run/zv_run.hpp"
#include "run/zv_run_fixtures.hpp"
#include "run/zv_sim_texts.hpp"
#include "run/zv_text.hpp"
#include "support/zv_test_text.hpp"
#include "tools/zv_run_trace.hpp"

namespace {
using Phase = ZVRun::Phase;
using Options = ZVRunTrace::Options;

class RunTrace : public ZVPackagedRunCase {};

// The line's JSON is kept twice: json holds the printed bytes for exact comparisons, dict the
// parsed value for reading fields.
struct Line {
    std::string name;
    std::vector<int64_t> args;
    std::string json;
    ZVOrderedJson dict;
};

// Spells out all six options, so a trace made from these arguments owes nothing to the tool's
// defaults.
std::vector<std::string> args_of(const Options& o) {
    return {"--seed",        std::to_string(o.seed),        "--ascension", std::to_string(o.ascension),
            "--seats",       std::to_string(o.seats),       "--edge",      std::to_string(o.edge),
            "--policy-seed", std::to_string(o.policy_seed), "--max-calls", std::to_string(o.max_calls)};
}

// For valid arguments only, since output on the error stream fails the test. The bad-argument test
// calls run_tool directly for that reason.
std::string tool_output(const std::vector<std::string>& args, int* status = nullptr) {
    std::ostringstream out, err;
    int s = ZVRunTrace::run_tool(args, out, err);
    if (status) *status = s;
    EXPECT_EQ(err.str(), "");
    return out.str();
}

// Splits the output into lines and checks each one's shape: a call name, its
// integer arguments, one space, then the dictionary as compact JSON with its
// UTF-8 left as it is (dumping the parsed value again gives the same bytes).
std::vector<Line> parse_trace(const std::string& text) {
    static const std::set<std::string> names = {"create",     "choose",     "open_shop",
                                                "buy",        "leave_shop", "resolve_duel",
                                                "take_draft", "skip_draft", "acknowledge_event"};
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        Line l;
        // The first space followed by a brace ends the head. In "choose 0 {...}" it is found at
        // index 8: the head is "choose 0" and the JSON starts at index 9, brace included.
        size_t brace = raw.find(" {");
        // ASSERT macros need a function returning void, so here a failed expectation is followed
        // by a plain break, and the lines read so far are returned.
        EXPECT_NE(brace, std::string::npos) << raw;
        if (brace == std::string::npos) break;
        std::istringstream head(raw.substr(0, brace));
        head >> l.name;
        EXPECT_TRUE(names.count(l.name)) << raw;
        for (std::string word; head >> word;) l.args.push_back(std::stoll(word));
        // Reading words with >> swallows extra spaces, so the head is rebuilt from the parsed
        // values and compared. "buy  2" with two spaces rebuilds as "buy 2" and fails, and so does
        // "buy 02".
        std::string rebuilt = l.name;
        for (int64_t a : l.args) rebuilt += " " + std::to_string(a);
        EXPECT_EQ(raw.substr(0, brace), rebuilt) << "single spaces";
        l.json = raw.substr(brace + 1);
        // The parse has to keep the order of the keys, or the dump below could not give the same
        // bytes again.
        auto parsed = ZVJsonIO::parse_ordered(l.json);
        EXPECT_TRUE(parsed && parsed->is_object()) << raw;
        if (!parsed) break;
        l.dict = *parsed;
        EXPECT_EQ(ZVJsonIO::dump(l.dict, -1), l.json) << "compact and unescaped";
        lines.push_back(std::move(l));
    }
    // getline returns a last line whether or not a newline ends it, so this has to be checked on
    // the whole text.
    EXPECT_TRUE(text.empty() || text.back() == '\n') << "every line ends with a newline";
    return lines;
}

// The fallback of -99 keeps an absent key from passing for a legitimate 0, such as ascension 0.
int64_t field(const ZVOrderedJson& d, const char* key) { return zvjson::integer(d, key, -99); }

// The tool's policy, read straight from its rules, deciding from the
// dictionary printed before the call.
struct Rules {
    // Has to stay in step with the tool's own generator: one draw too many or too few here shifts
    // the calls predicted after it.
    ZVRng rng;
    // The act and step where the shop was last opened, -1 before the first visit, and the number
    // of buys chosen in the current visit.
    int64_t shop_act = -1, shop_step = -1, buys = 0;
    explicit Rules(int64_t seed) : rng(seed) {}

    std::pair<std::string, std::vector<int64_t>> next(const ZVOrderedJson& d) {
        switch (static_cast<Phase>(field(d, "phase"))) {
        case Phase::CHOOSING: {
            // Drawn before the shop is considered, so this phase uses one number whichever way it
            // goes. 1 chooses option 0, 2 chooses option 1 and 3 chooses option 0. 0 asks for the
            // shop, and falls back to option 0 when the shop was already opened at this act and
            // step.
            int64_t r = rng.next_range(0, 3);
            if (r == 1 || r == 2) return {"choose", {r - 1}};
            if (r == 3) return {"choose", {0}};
            if (shop_act == field(d, "act") && shop_step == field(d, "step")) return {"choose", {0}};
            shop_act = field(d, "act");
            shop_step = field(d, "step");
            buys = 0;
            return {"open_shop", {}};
        }
        case Phase::SHOP: {
            // The fourth decision of a visit leaves without drawing. Moving the draw above this
            // test would use up an extra number and put the later predictions out of step.
            if (buys == 3) return {"leave_shop", {}};
            int64_t r = rng.next_range(0, 3);
            if (r == 3) return {"leave_shop", {}};
            // Counts the decision to buy, without looking at what the purchase did.
            ++buys;
            return {"buy", {r}};
        }
        case Phase::DUEL: {
            // Two draws in a fixed order: the result first, then the second argument. A first draw
            // of 0 loses the duel, and 1 or more wins it.
            int64_t won = rng.next_range(0, 4) > 0 ? 1 : 0;
            return {"resolve_duel", {won, rng.next_range(0, 5)}};
        }
        case Phase::DRAFT: {
            // 3 skips the draft; a lower number is itself the index taken.
            int64_t r = rng.next_range(0, 3);
            if (r == 3) return {"skip_draft", {}};
            return {"take_draft", {r}};
        }
        // There is nothing to choose, so no number is drawn.
        case Phase::EVENT:
            return {"acknowledge_event", {}};
        default:
            // Reached when the run is won or lost. The empty name matches none of the known calls,
            // so a line printed after the end fails the comparison.
            return {"", {}};
        }
    }
};
} // namespace

// --- arguments -------------------------------------------------------------------------------

TEST_F(RunTrace, ParsesOptionsWithTheirDefaults) {
    struct Case {
        std::vector<std::string> args;
        Options expected;
    };
    for (const Case& c : {
             // Expected values stand in the order seed, ascension, seats, edge, policy seed, call
             // limit. No arguments at all gives 0, 0, 2, 0, 1 and 1000.
             Case{{}, {0, 0, 2, 0, 1, 1000}}, Case{{"--seed", "42"}, {42, 0, 2, 0, 1, 1000}},
             Case{{"--seed", "-7", "--ascension", "6", "--seats", "4", "--edge", "2", "--policy-seed", "9",
                   "--max-calls", "0"},
                  {-7, 6, 4, 2, 9, 0}},
             Case{{"--max-calls", "5", "--seed", "3", "--seed", "4"},
                  {4, 0, 2, 0, 1, 5}}, // the last one counts
         }) {
        auto o = ZVRunTrace::parse_args(c.args);
        // Has to stop the test on failure, because the lines below dereference the result.
        ASSERT_TRUE(o) << ::testing::PrintToString(c.args);
        EXPECT_EQ(o->seed, c.expected.seed);
        EXPECT_EQ(o->ascension, c.expected.ascension);
        EXPECT_EQ(o->seats, c.expected.seats);
        EXPECT_EQ(o->edge, c.expected.edge);
        EXPECT_EQ(o->policy_seed, c.expected.policy_seed);
        EXPECT_EQ(o->max_calls, c.expected.max_calls);
    }
}

TEST_F(RunTrace, BadArgumentsPrintTheUsageLineAndExitWithTwo) {
    // Covers options without a value, text that is not wholly a number ("4x"), an empty value, a
    // bare word, unknown options, seat counts of 1 and 3, ascensions on either side of 0 to 6, a
    // negative call limit, and a number too large for 64 bits. One case starts with a good pair,
    // so an error further along must still refuse the whole list.
    const std::vector<std::vector<std::string>> bad = {
        {"--seed"},
        {"--seed", "x"},
        {"--seed", "4x"},
        {"--seed", ""},
        {"42"},
        {"--graine", "1"},
        {"--seats", "3"},
        {"--seats", "1"},
        {"--ascension", "7"},
        {"--ascension", "-1"},
        {"--max-calls", "-1"},
        {"--seed", "99999999999999999999"},
        {"--seed", "1", "--edge"},
        {"--help"},
    };
    for (const auto& args : bad) {
        std::ostringstream out, err;
        EXPECT_EQ(ZVRunTrace::run_tool(args, out, err), 2) << ::testing::PrintToString(args);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), std::string(ZVRunTrace::USAGE) + "\n");
    }
}

// --- output -----------------------------------------------------------------------------------

TEST_F(RunTrace, PrintsTheCreatedRunThenOneLinePerCallInFrench) {
    // Starts at a value the tool is not expected to return, so a status left unwritten shows up.
    int status = -1;
    std::string text = tool_output({"--seed", "42"}, &status);
    EXPECT_EQ(status, 0);
    const ZVText french(content.strings, "fr");
    std::vector<Line> lines = parse_trace(text);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].name, "create");
    EXPECT_TRUE(lines[0].args.empty());
    Options o;
    o.seed = 42;
    // The first line must be the starting run itself, before a call has touched it.
    EXPECT_EQ(lines[0].json, ZVJsonIO::dump(ZVRunTrace::start(o, content, french).to_dict(), -1));
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_NE(lines[i].name, "create");

    // French names ("Régulier", "Métronome"...), written as UTF-8 bytes rather than escapes.
    std::string all = text;
    // Several runs are joined to give accented names more chances to appear. This text is only
    // searched, not parsed.
    for (int64_t seed = 0; seed < 5; ++seed) all += tool_output({"--seed", std::to_string(seed)});
    EXPECT_EQ(all.find("\\u"), std::string::npos);
    EXPECT_NE(all.find("é"), std::string::npos);
    for (const Line& l : lines) {
        std::string name = zvjson::string(l.dict, "foe_name", "");
        // Lines without a foe, or with a boss, are left out: the name rule below is for ordinary
        // and elite foes.
        if (name.empty() || zvjson::string(l.dict, "boss_id", "") != "") continue;
        std::string label =
            ZVSimTexts::style_label(french, static_cast<ZVAi::Style>(field(l.dict, "foe_style")));
        EXPECT_TRUE(name == label || name == french.t("foe.elite", label)) << name;
    }
}

TEST_F(RunTrace, CallLinesFollowThePolicyAndReplayToThePrintedRuns) {
    struct Case {
        int64_t seed, ascension, seats, edge, policy_seed;
    };
    for (Case c : {Case{42, 0, 2, 0, 1}, Case{7, 3, 4, 1, 17}, Case{1234, 6, 2, 2, 5}, Case{99, 5, 4, 0, 29},
                   Case{0, 1, 2, 0, 13}}) {
        Options o{c.seed, c.ascension, c.seats, c.edge, c.policy_seed, 1000};
        std::vector<Line> lines = parse_trace(tool_output(args_of(o)));
        ASSERT_GE(lines.size(), 2u);
        Rules rules(c.policy_seed);
        // Names are part of the compared bytes, so this text must give the same French strings as
        // the tool's own.
        ZVRun run = ZVRunTrace::start(o, content, zv_test_text());
        for (size_t i = 1; i < lines.size(); ++i) {
            // Decides from the line before, which is the state the tool saw when it made this
            // call.
            auto [name, args] = rules.next(lines[i - 1].dict);
            // Stops at the first mismatch, since from there on the generator and the replayed run
            // would both have drifted from the trace.
            ASSERT_EQ(lines[i].name, name) << "seed " << c.seed << " line " << i;
            ASSERT_EQ(lines[i].args, args) << "seed " << c.seed << " line " << i;
            ZVRunTrace::apply(run, {lines[i].name, lines[i].args});
            ASSERT_EQ(ZVJsonIO::dump(run.to_dict(), -1), lines[i].json) << "seed " << c.seed << " line " << i;
        }
        // Also shows that the limit of 1000 calls did not cut the run short.
        EXPECT_TRUE(run.is_over()) << "the trace stops when the run is over";
        EXPECT_EQ(field(lines[0].dict, "ascension"), c.ascension);
        EXPECT_EQ(field(lines[0].dict, "seats"), c.seats);
        EXPECT_EQ(zvjson::string(lines[0].dict, "ally_name", "").empty(), c.seats == 2);
    }
}

TEST_F(RunTrace, TheShopOpensOncePerStepAndClosesAfterThreeBuys) {
    int64_t visits = 0, full_visits = 0, refused_reopens = 0;
    for (int64_t policy = 1; policy <= 15; ++policy) {
        std::vector<Line> lines =
            parse_trace(tool_output({"--seed", "8", "--policy-seed", std::to_string(policy)}));
        // The places whose shop was opened, as act and step pairs. It starts empty for each trace,
        // because another policy plays another run.
        std::set<std::pair<int64_t, int64_t>> opened;
        int64_t buys = 0;
        for (size_t i = 1; i < lines.size(); ++i) {
            const ZVOrderedJson& before = lines[i - 1].dict;
            std::pair<int64_t, int64_t> at{field(before, "act"), field(before, "step")};
            if (lines[i].name == "open_shop") {
                EXPECT_TRUE(opened.insert(at).second) << "the shop opens once per act and step";
                EXPECT_EQ(field(lines[i].dict, "phase"), static_cast<int64_t>(Phase::SHOP));
                ++visits;
                buys = 0;
            } else if (lines[i].name == "buy") {
                // The third buy of a visit brings the count to 3 and passes; a fourth would make
                // it 4 and fail.
                EXPECT_LT(++buys, 4);
            } else if (lines[i].name == "leave_shop") {
                full_visits += buys == 3;
                EXPECT_EQ(field(lines[i].dict, "phase"), static_cast<int64_t>(Phase::CHOOSING));
            } else if (lines[i].name == "choose" && opened.count(at) &&
                       field(before, "phase") == static_cast<int64_t>(Phase::CHOOSING)) {
                // Counts each choice made at a place whose shop was already opened, whichever draw
                // led to it.
                ++refused_reopens;
            }
        }
    }
    // Without these totals the test would pass even if no trace had ever entered a shop.
    EXPECT_GT(visits, 0);
    EXPECT_GT(full_visits, 0);
    EXPECT_GT(refused_reopens, 0);
}

TEST_F(RunTrace, StopsWhenTheRunIsOverOrAfterTheLastAllowedCall) {
    struct Case {
        std::vector<std::string> args;
        size_t lines;
    };
    // The created run takes a line but is not a call, so a limit of 3 gives 4 lines and a limit of
    // 0 still gives 1.
    for (const Case& c :
         {Case{{"--seed", "42", "--max-calls", "0"}, 1}, Case{{"--seed", "42", "--max-calls", "3"}, 4},
          Case{{"--seed", "42", "--max-calls", "1"}, 2}}) {
        EXPECT_EQ(parse_trace(tool_output(c.args)).size(), c.lines);
    }
    Options o;
    o.seed = 42;
    std::ostringstream out;
    int64_t calls = ZVRunTrace::trace(o, content, zv_test_text(), out);
    std::vector<Line> lines = parse_trace(out.str());
    EXPECT_EQ(static_cast<int64_t>(lines.size()), calls + 1);
    int64_t last = field(lines.back().dict, "phase");
    EXPECT_TRUE(last == static_cast<int64_t>(Phase::WON) || last == static_cast<int64_t>(Phase::LOST));
    // A limit past the end changes nothing.
    o.max_calls = calls;
    std::ostringstream again;
    // The limit now equals the length of the full run, the smallest value that must still leave
    // the text unchanged.
    EXPECT_EQ(ZVRunTrace::trace(o, content, zv_test_text(), again), calls);
    EXPECT_EQ(again.str(), out.str());
}

TEST_F(RunTrace, TheSameOptionsGiveTheSameTrace) {
    std::string a = tool_output({"--seed", "5", "--ascension", "2", "--seats", "4"});
    EXPECT_EQ(tool_output({"--seed", "5", "--ascension", "2", "--seats", "4"}), a);
    std::string b = tool_output({"--seed", "5", "--ascension", "2", "--seats", "4", "--policy-seed", "2"});
    EXPECT_NE(b, a);
    // The policy seed steers the calls and not the run's creation, so the first lines agree while
    // the whole traces differ.
    EXPECT_EQ(parse_trace(b)[0].json, parse_trace(a)[0].json);
}

TEST_F(RunTrace, EdgeAndAscensionRaiseTheFoes) {
    for (int64_t edge : {0, 1, 2}) {
        std::vector<Line> lines =
            parse_trace(tool_output({"--seed", "42", "--ascension", "4", "--edge", std::to_string(edge)}));
        for (const Line& l : lines) {
            // Looks at the moment a choice leads into a duel. The next test keeps plain duel
            // nodes, as the formula below is not meant for other kinds.
            if (l.name != "choose" || field(l.dict, "phase") != static_cast<int64_t>(Phase::DUEL)) continue;
            if (field(l.dict, "current_node") != static_cast<int64_t>(ZVRun::NodeKind::DUEL)) continue;
            // The level is act + 2 + edge, capped at 6: act 2 with edge 1 gives 5, while act 3
            // with edge 2 would give 7 and is held at 6.
            EXPECT_EQ(field(l.dict, "foe_level"), std::min<int64_t>(field(l.dict, "act") + 2 + edge, 6));
        }
    }
}
