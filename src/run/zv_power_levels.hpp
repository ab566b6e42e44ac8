#pragma once
// Upgrade levels 1 to 3 of a power, scaled by the factors of power_levels.json
// (part of the packaged content; empty when the file is missing or malformed).
#include <map>
#include <string>
#include <vector>

#include "sim/zv_power.hpp"

class ZVText;

// Power id -> the factor of each level, from level 1.
struct ZVPowerLevelTable {
    std::map<std::string, std::vector<double>> factors;

    // The "factors" object of the file's text; empty for anything else.
    static ZVPowerLevelTable parse(const std::string& text);
};

class ZVPowerLevels {
public:
    static constexpr int64_t MAX_LEVEL = 3;
    static constexpr const char* FILE_NAME = "power_levels.json";

    static std::vector<double> factors(const ZVPowerLevelTable& table, const std::string& id);
    static bool eligible(const ZVPowerLevelTable& table, const ZVPower& power);
    static int64_t level(const ZVPower& power);
    // A new power at the requested level, always from the catalogue power.
    static ZVPower scaled(const ZVPowerLevelTable& table, const ZVPower& base, int64_t requested);
    // The power's title and description in text; above level 1 the title
    // names the level and the description lists the scaled effects.
    static std::string title(const ZVText& text, const ZVPower& power);
    static std::string description(const ZVText& text, const ZVPower& power);
};
