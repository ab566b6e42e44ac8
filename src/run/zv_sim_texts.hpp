#pragma once
// The player-facing texts of simulation values (a power's title, a style's
// label), from the text table in the current language.
#include <string>

#include "sim/zv_ai.hpp"
#include "sim/zv_power.hpp"

class ZVSimTexts {
public:
    static std::string power_title(const ZVPower& power);       // "power.<id>.title"
    static std::string power_description(const ZVPower& power); // "power.<id>.desc"
    static std::string family_name(ZVPower::Family family);     // "family.<key>"
    // An unknown style number gives the balanced one's label.
    static std::string style_label(ZVAi::Style style);
};
