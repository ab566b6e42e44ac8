// The HUD's grey texts and glyphs stay readable on every skin's background:
// at least 4.5:1 (the WCAG ratio for small text).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "run/zv_content.hpp"
#include "run/zv_skin.hpp"
#include "view/zv_hud.hpp"

namespace {

// Converts one sRGB channel in 0..1 to linear light: a straight slope near black, a power curve
// above it. luminance() needs linear values for its weights to hold.
double channel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminance(double r, double g, double b) {
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

double contrast(uint32_t fg, const ZVColor& bg) {
    const double a = luminance(((fg >> 16) & 0xff) / 255.0, ((fg >> 8) & 0xff) / 255.0, (fg & 0xff) / 255.0);
    const double b = luminance(bg.r, bg.g, bg.b);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TEST(HudContrast, GreyTextsAndGlyphsReachFourAndAHalfToOne) {
    const ZVContent content = ZVContent::load();
    // An empty list would run the loop zero times and pass.
    ASSERT_FALSE(content.skins.order.empty());
    for (const std::string& id : content.skins.order) {
        const ZVColor bg = ZVSkin::load_skin(content.skins, id).background;
        for (uint32_t c : {ZVHud::NONE_TEXT, ZVHud::HINT_TEXT, ZVHud::QUEUED_ICON, ZVHud::DIM_ICON})
            EXPECT_GE(contrast(c, bg), 4.5) << id << " " << std::hex << c;
    }
}

} // namespace
