#pragma once
// Upgrade levels 1 to 3 of a power, scaled by the factors of power_levels.json
// (read once per process and kept, even when missing or malformed).
#include <string>
#include <vector>

#include "sim/zv_power.hpp"

class ZVPowerLevels {
public:
    static constexpr int64_t MAX_LEVEL = 3;
    static constexpr const char* FILE_NAME = "power_levels.json";

    static std::vector<double> factors(const std::string& id);
    static bool eligible(const ZVPower& power);
    static int64_t level(const ZVPower& power);
    // A new power at the requested level, always from the catalogue power.
    static ZVPower scaled(const ZVPower& base, int64_t requested);
    static std::string title(const ZVPower& power);
    static std::string description(const ZVPower& power);

    // Tests point the table at other text; the next lookup reads it.
    static void load_from_text(const std::string& text);
    static void reload();
};
