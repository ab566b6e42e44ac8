#pragma once
// The `run_trace` tool: a run driven headless by a seeded policy, one line per
// call with the run's dictionary after it.
//   run_trace --seed N [--ascension A] [--seats 2|4] [--edge E]
//             [--policy-seed P] [--max-calls M]
// The policy draws from its own generator, never from the run's, so a trace
// is a pure function of its options.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "run/zv_run.hpp"
#include "sim/zv_rng.hpp"

class ZVRunTrace {
public:
    static constexpr const char* USAGE =
        "Usage : run_trace --seed N [--ascension A] [--seats 2|4] [--edge E] "
        "[--policy-seed P] [--max-calls M]";

    struct Options {
        int64_t seed = 0;
        int64_t ascension = 0;
        int64_t seats = 2;
        int64_t edge = 0;
        int64_t policy_seed = 1;
        int64_t max_calls = 1000;
    };

    // One call on the run: its name and integer arguments, as printed.
    struct Call {
        std::string name;
        std::vector<int64_t> args;
        bool operator==(const Call&) const = default;
    };

    // Decides the calls; keeps what it needs to remember between them.
    class Policy {
    public:
        explicit Policy(int64_t seed) : _rng(seed) {}
        // The next call for a run that is not over.
        Call decide(const ZVRun& run);

    private:
        ZVRng _rng;
        // Where the shop was last opened, so that it opens once per step.
        int64_t _shop_act = -1;
        int64_t _shop_step = -1;
        int64_t _buys = 0; // buy calls during the current visit
    };

    // nullopt for anything but the known options with integer values in range.
    static std::optional<Options> parse_args(const std::vector<std::string>& args);
    // The run the trace starts from: the content given, written in text, edge
    // set.
    static ZVRun start(const Options& options, const ZVContent& content, const ZVText& text);
    // Makes the call on the run; an unknown name does nothing.
    static void apply(ZVRun& run, const Call& call);
    // "choose 1 {...}": the call, its arguments and the run's compact dictionary.
    static std::string line(const Call& call, const ZVRun& run);
    // Prints the create line and one line per call, until the run is over or
    // max_calls calls were made; returns the number of calls.
    static int64_t trace(const Options& options, const ZVContent& content, const ZVText& text,
                         std::ostream& out);
    // The whole tool: French texts, the packaged content. 0, or 2 after the usage
    // line on err for bad arguments.
    static int run_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};
