#include "run/zv_sim_texts.hpp"

#include "run/zv_text.hpp"

std::string ZVSimTexts::power_title(const ZVPower& power) {
    return ZVText::t("power." + power.id + ".title");
}

std::string ZVSimTexts::power_description(const ZVPower& power) {
    return ZVText::t("power." + power.id + ".desc");
}

std::string ZVSimTexts::family_name(ZVPower::Family family) {
    return ZVText::t("family." + std::string(ZVPower::family_key(family)));
}

std::string ZVSimTexts::style_label(ZVAi::Style style) { return ZVText::t(ZVAi::style_key(style)); }
