#pragma once
// The player-facing texts of simulation values (a power's title, a style's
// label), from a text table in its current language.
#include <string>

#include "run/zv_text.hpp"
#include "sim/zv_ai.hpp"
#include "sim/zv_power.hpp"

class ZVSimTexts {
public:
    static std::string power_title(const ZVText& text, const ZVPower& power);       // "power.<id>.title"
    static std::string power_description(const ZVText& text, const ZVPower& power); // "power.<id>.desc"
    static std::string family_name(const ZVText& text, ZVPower::Family family);     // "family.<key>"
    // An unknown style number gives the balanced one's label.
    static std::string style_label(const ZVText& text, ZVAi::Style style);
};
