/*
 * Builds a text key from a power's id, a family or a style and looks it up in the given table,
 * keeping no state.
 */
#include "run/zv_sim_texts.hpp"

std::string ZVSimTexts::power_title(const ZVText& text, const ZVPower& power) {
    return text.t("power." + power.id + ".title");
}

std::string ZVSimTexts::power_description(const ZVText& text, const ZVPower& power) {
    return text.t("power." + power.id + ".desc");
}

std::string ZVSimTexts::family_name(const ZVText& text, ZVPower::Family family) {
    return text.t("family." + std::string(ZVPower::family_key(family)));
}

// The style's key is used whole, with no prefix added here.
std::string ZVSimTexts::style_label(const ZVText& text, ZVAi::Style style) {
    return text.t(ZVAi::style_key(style));
}
