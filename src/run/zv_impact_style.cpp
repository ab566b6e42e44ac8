/*
 * Builds impact ring styles from the packaged table and works out their shake, scale and reach.
 * load_style ends in a complete style whatever the table holds, since from_json gives each key a
 * default. The figures depend only on the style's fields and the arguments.
 */
#include "run/zv_impact_style.hpp"

#include <algorithm>

std::string ZVImpactStyle::title_of(const ZVStyleTable& styles, std::string_view id) {
    // load_style can still supply this style from the built-in defaults when the table lacks it,
    // so it needs a title here.
    if (id == FALLBACK && !styles.has(id)) return FALLBACK_TITLE;
    return styles.title_of(id);
}

ZVImpactStyle ZVImpactStyle::load_style(const ZVStyleTable& t, std::string_view id) {
    if (const ZVOrderedJson* description = t.find(id)) return from_json(id, *description);
    if (const ZVOrderedJson* description = t.find(FALLBACK)) return from_json(FALLBACK, *description);
    return ZVImpactStyle{};
}

ZVImpactStyle ZVImpactStyle::from_json(std::string_view id, const ZVOrderedJson& d) {
    ZVImpactStyle s;
    s.id = std::string(id);
    s.title = zvjson::string(d, "title", id);
    s.accent = ZVColor::hex_or(zvjson::string(d, "accent", "ffffff"), "ffffff");
    s.mix = zvjson::number(d, "mix", 0.0);
    s.burst = std::max<long long>(zvjson::integer(d, "burst", 1), 0);
    s.decay = zvjson::number(d, "decay", 3.4);
    s.scale_min = zvjson::number(d, "scale_min", 0.5);
    s.scale_grow = zvjson::number(d, "scale_grow", 2.6);
    s.alpha_max = zvjson::number(d, "alpha_max", 0.85);
    s.shake_mult = zvjson::number(d, "shake_mult", 1.0);
    s.inner_radius = zvjson::number(d, "inner_radius", 0.035);
    s.outer_radius = zvjson::number(d, "outer_radius", 0.055);
    return s;
}

double ZVImpactStyle::widest_reach(const ZVStyleTable& styles) {
    double widest = MIN_REACH;
    for (const std::string& id : styles.order) widest = std::max(widest, load_style(styles, id).reach());
    return widest;
}

double ZVImpactStyle::shake(double power) const {
    // With shake_mult at 1, power 0 still gives 0.012, and power 1 or more gives 0.067.
    return (0.012 + 0.055 * std::clamp(power, 0.0, 1.0)) * shake_mult;
}

double ZVImpactStyle::start_scale(double power) const {
    return scale_min + 0.5 * std::clamp(power, 0.0, 1.0);
}

double ZVImpactStyle::ring_scale(double life, bool growing) const {
    // With the defaults, a growing ring goes from 0.5 at life 1 to 3.1 at life 0; a shrinking one
    // goes the other way.
    return growing ? scale_min + (1.0 - life) * scale_grow : scale_min + life * scale_grow;
}

double ZVImpactStyle::reach() const {
    // The defaults give (0.045 + 0.0275) * 3.1, about 0.225.
    return ((inner_radius + outer_radius) / 2.0 + outer_radius / 2.0) * (scale_min + scale_grow);
}
