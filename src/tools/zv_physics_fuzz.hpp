#pragma once
// The physics fuzzer: many short matches between scripted players, every tick
// watched for non-finite values, a puck off the table, absurd speeds and a puck
// stuck too long. Prints its findings, writes a Markdown audit report.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class ZVState;
class ZVSuperTable;

class ZVPhysicsFuzz {
public:
    static constexpr int64_t DEFAULT_MATCHES = 20000;
    static constexpr int64_t MAX_TICKS_PER_MATCH = 1200;
    static constexpr int64_t PROGRESS_EVERY = 5000;
    static constexpr double SPEED_LIMIT = 42.0;
    static constexpr int64_t STALL_LIMIT = 360;
    static constexpr int64_t GOALS_TO_END = 3;
    static constexpr const char* REPORT_PATH = "docs/audit-fuzzing-physique.md";

    enum class Anomaly : int { NONE, NON_FINITE, SPEED, BOUNDS, SOFTLOCK };

    struct Match {
        int64_t ticks = 0;
        int64_t goals = 0;
        double top_speed = 0.0;
        Anomaly anomaly = Anomaly::NONE;
        std::string line; // the anomaly's console line
    };

    // The first rule a state after a step breaks, in the order they are checked.
    static Anomaly inspect(const ZVState& s);
    // One match, i from 0, with that super table.
    static Match play(int64_t index, const std::shared_ptr<const ZVSuperTable>& supers);

    struct Totals {
        int64_t matches = 0;
        int64_t ticks = 0;
        int64_t goals = 0;
        double top_speed = 0.0;
        int64_t counts[5] = {0, 0, 0, 0, 0}; // by Anomaly
        double seconds = 0.0;
        int64_t anomalies() const { return counts[1] + counts[2] + counts[3] + counts[4]; }
    };

    // The whole tool; returns the exit status. report_path empty: no report.
    static int run(const std::vector<std::string>& args, std::ostream& out,
                   const std::string& report_path = REPORT_PATH, int64_t workers = 0);
    static std::string report(const Totals& totals);
    // Writes the report, making its folder first; false when it could not.
    static bool write_report(const std::string& path, const std::string& text);
};
