/*
 * Drives a run without a screen and prints its whole state after each call, so that two traces can
 * be compared line by line. The options seed both the run and a separate policy; the policy looks
 * at the run's phase and names a call, apply() makes it, and line() prints the call with the
 * resulting dictionary. The loop ends when the run is over or the call limit is reached.
 */
#include "tools/zv_run_trace.hpp"

#include <charconv>

#include "base/zv_json.hpp"
#include "run/zv_content.hpp"
#include "run/zv_text.hpp"

namespace {
constexpr int64_t SHOP_BUYS = 3; // buy calls per visit before leaving

std::optional<int64_t> parse_integer(const std::string& text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be a number: "12" passes, "12x" and "+12" don't.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}
} // namespace

// The draws come from one generator in sequence, so adding, removing or reordering one changes the
// rest of the trace for a given policy seed.
ZVRunTrace::Call ZVRunTrace::Policy::decide(const ZVRun& run) {
    using RunPhase = ZVRun::Phase;
    switch (run.phase) {
    case RunPhase::CHOOSING: {
        int64_t r = _rng.next_range(0, 3);
        if (r == 0) {
            // The shop was already opened at this act and step, so the draw becomes a plain
            // choice; otherwise the run could circle through the shop without advancing.
            if (_shop_act == run.act && _shop_step == run.step) return {"choose", {0}};
            _shop_act = run.act;
            _shop_step = run.step;
            _buys = 0;
            return {"open_shop", {}};
        }
        // Draws 1, 2 and 3 map to choices 0, 1 and 0, so the first choice comes up more often.
        return {"choose", {r == 3 ? 0 : r - 1}};
    }
    case RunPhase::SHOP: {
        if (_buys >= SHOP_BUYS) return {"leave_shop", {}};
        int64_t r = _rng.next_range(0, 3);
        if (r == 3) return {"leave_shop", {}};
        // Counts calls, whether or not the purchase succeeds, so a visit ends even when nothing
        // can be bought.
        _buys += 1;
        return {"buy", {r}};
    }
    case RunPhase::DUEL: {
        // A draw of 0 loses the duel; anything higher wins it.
        bool won = _rng.next_range(0, 4) > 0;
        int64_t margin = _rng.next_range(0, 5);
        return {"resolve_duel", {won ? 1 : 0, margin}};
    }
    case RunPhase::DRAFT: {
        int64_t r = _rng.next_range(0, 3);
        if (r == 3) return {"skip_draft", {}};
        return {"take_draft", {r}};
    }
    case RunPhase::EVENT:
        return {"acknowledge_event", {}};
    case RunPhase::WON:
    case RunPhase::LOST:
        break;
    }
    // A finished run gets an empty name, which apply() ignores.
    return {};
}

std::optional<ZVRunTrace::Options> ZVRunTrace::parse_args(const std::vector<std::string>& args) {
    Options o;
    // Options come as name and value pairs; a name without a value rejects the whole line.
    for (size_t i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return std::nullopt;
        const std::string& name = args[i];
        std::optional<int64_t> value = parse_integer(args[i + 1]);
        if (!value) return std::nullopt;
        if (name == "--seed") {
            o.seed = *value;
        } else if (name == "--ascension") {
            if (*value < 0 || *value > ZVRun::MAX_ASCENSION) return std::nullopt;
            o.ascension = *value;
        } else if (name == "--seats") {
            if (*value != 2 && *value != 4) return std::nullopt;
            o.seats = *value;
        } else if (name == "--edge") {
            o.edge = *value;
        } else if (name == "--policy-seed") {
            o.policy_seed = *value;
        } else if (name == "--max-calls") {
            if (*value < 0) return std::nullopt;
            o.max_calls = *value;
        } else {
            return std::nullopt;
        }
    }
    return o;
}

ZVRun ZVRunTrace::start(const Options& options, const ZVContent& content, const ZVText& text) {
    ZVRun run = ZVRun::create(options.seed, content, text, options.ascension, options.seats);
    run.edge = options.edge;
    return run;
}

void ZVRunTrace::apply(ZVRun& run, const Call& call) {
    // A missing argument reads as 0.
    auto arg = [&](size_t i) { return i < call.args.size() ? call.args[i] : 0; };
    if (call.name == "choose")
        run.choose(arg(0));
    else if (call.name == "open_shop")
        run.open_shop();
    else if (call.name == "buy")
        run.buy(arg(0));
    else if (call.name == "leave_shop")
        run.leave_shop();
    else if (call.name == "resolve_duel")
        run.resolve_duel(arg(0) != 0, arg(1));
    else if (call.name == "take_draft")
        run.take_draft(arg(0));
    else if (call.name == "skip_draft")
        run.skip_draft();
    else if (call.name == "acknowledge_event")
        run.acknowledge_event();
}

std::string ZVRunTrace::line(const Call& call, const ZVRun& run) {
    std::string out = call.name;
    for (int64_t a : call.args) out += " " + std::to_string(a);
    return out + " " + ZVJsonIO::dump(run.to_dict(), -1);
}

int64_t ZVRunTrace::trace(const Options& options, const ZVContent& content, const ZVText& text,
                          std::ostream& out) {
    ZVRun run = start(options, content, text);
    // The create line shows the starting state and isn't counted, so a limit of 0 calls still
    // prints it.
    out << line(Call{"create", {}}, run) << '\n';
    Policy policy(options.policy_seed);
    int64_t calls = 0;
    while (!run.is_over() && calls < options.max_calls) {
        Call call = policy.decide(run);
        apply(run, call);
        ++calls;
        out << line(call, run) << '\n';
    }
    return calls;
}

int ZVRunTrace::run_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::optional<Options> options = parse_args(args);
    if (!options) {
        err << USAGE << '\n';
        return 2;
    }
    // The trace speaks French whatever language the caller reads.
    const ZVContent content = ZVContent::load();
    const ZVText french(content.strings, "fr");
    trace(*options, content, french, out);
    return 0;
}
