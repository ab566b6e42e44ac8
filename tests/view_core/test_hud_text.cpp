/*
 * Checks where a HUD line may wrap: spaces inside short items and before a middle dot become
 * no-break spaces, so a break falls after the dot.
 */
#include <gtest/gtest.h>

#include "view_core/zv_hud_text.hpp"

namespace {
// Written as UTF-8 bytes because a no-break space looks like an ordinary one in the source.
const std::string NB = "\xC2\xA0";
const std::string DOT = "\xC2\xB7";
} // namespace

TEST(HudText, Insecables) {
    struct Case {
        std::string in, out;
    };
    // The separator takes one space on each side; further spaces belong to the items and are
    // converted one by one. Text without a spaced dot is left alone, and each line of a multi-line
    // text is judged separately.
    const Case cases[] = {
        {"Acte 1 · Duel", "Acte" + NB + "1" + NB + DOT + " Duel"},
        {"a  ·   b", "a" + NB + NB + DOT + " " + NB + NB + "b"},
        {"no separator here at all, even a long line", "no separator here at all, even a long line"},
        {"dot·without spaces", "dot·without spaces"},
        // an item over 24 characters keeps its ordinary spaces
        {"a very long item that goes on and on · x",
         "a very long item that goes on and on" + NB + DOT + " x"},
        {"l1 · a b\nplain line\nc d · e",
         "l1" + NB + DOT + " a" + NB + "b\nplain line\nc" + NB + "d" + NB + DOT + " e"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ZVHudText::insecables(c.in), c.out) << c.in;
}

TEST(HudText, ShortItemCountsCharactersNotBytes) {
    auto e = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "é";
        return s;
    };
    // 24 characters (more than 24 bytes) is still a short item; 25 is not.
    EXPECT_EQ(ZVHudText::insecables(e(12) + " " + e(11) + " · x"), e(12) + NB + e(11) + NB + DOT + " x");
    // 12 + 1 + 12 is 25 characters, so the inner space stays ordinary, yet the one before the dot
    // is still bound.
    EXPECT_EQ(ZVHudText::insecables(e(12) + " " + e(12) + " · x"), e(12) + " " + e(12) + NB + DOT + " x");
}
