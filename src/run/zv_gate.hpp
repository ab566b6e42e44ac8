#pragma once
// The determinism gate: five fixed matches between scripted players whose final
// fingerprints must equal, on every machine and build, those recorded in
// gate.json on a reference machine.
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "sim/zv_super_table.hpp"

class ZVGate {
public:
    static constexpr std::array<int64_t, 5> SEEDS = {2026, 31337, 7, 999983, 424242};
    static constexpr int64_t TICKS = 3600;
    static constexpr const char* FILE_NAME = "gate.json";
    static constexpr const char* WRITE_PATH = "src/data/gate.json";

    // One test match on the built-in default tuning with that super table (the
    // packaged one for the reference).
    static uint32_t run_match(int64_t seed, std::shared_ptr<const ZVSuperTable> supers);
    // Operating system, " (navigateur)" in a browser, a space, the architecture.
    static std::string platform_text();
    static std::string reference_path();
    // The reference file's text for these fingerprints.
    static std::string reference_text(const std::vector<uint32_t>& fingerprints);

    // The command-line tool: prints to out and returns the exit status.
    static int run_tool(const std::vector<std::string>& args, std::ostream& out);
};
