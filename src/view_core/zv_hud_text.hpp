#pragma once
// Line-breaking hints for the HUD's information lines.
#include <string>
#include <string_view>

class ZVHudText {
public:
    static constexpr size_t SHORT_ITEM = 24; // code points

    // In each line, items are separated by spaces, a middle dot and spaces.
    // Rewrites every separator so a line may break only just after its dot,
    // and turns the spaces of every item of at most SHORT_ITEM characters into
    // no-break spaces. Lines without a separator are unchanged.
    static std::string insecables(std::string_view text);
};
