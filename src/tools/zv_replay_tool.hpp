#pragma once
// The `replay` command: reads replay files, re-simulates each one and prints one
// line per file with its header and the final score and fingerprint.
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "sim/zv_super_table.hpp"

class ZVReplayTool {
public:
    // The line for one file's content (name as given), re-simulated with that
    // super table, or nullopt when the content is not a readable replay.
    static std::optional<std::string> describe(const std::string& name, std::span<const uint8_t> bytes,
                                               const std::shared_ptr<const ZVSuperTable>& supers);
    // `replay FILE...`: prints to out; 0 when every file read, 2 otherwise (and
    // with no file, after the usage line). Re-simulates with the packaged
    // super table.
    static int run_tool(const std::vector<std::string>& args, std::ostream& out);
};
