/*
 * Builds a trail style from an entry of the style table and computes the ribbon's look from the
 * position t and the heat. vertex_color joins the blended colour with opacity, while half_width is
 * independent of both.
 */
#include "run/zv_trail_style.hpp"

#include <cmath>

std::string ZVTrailStyle::title_of(const ZVStyleTable& styles, std::string_view id) {
    // The built-in title serves only when the table lacks the fallback; an entry under that id
    // supplies its own.
    if (id == FALLBACK && !styles.has(id)) return FALLBACK_TITLE;
    return styles.title_of(id);
}

ZVTrailStyle ZVTrailStyle::load_style(const ZVStyleTable& t, std::string_view id) {
    if (const ZVOrderedJson* description = t.find(id)) return from_json(id, *description);
    if (const ZVOrderedJson* description = t.find(FALLBACK)) return from_json(FALLBACK, *description);
    return ZVTrailStyle{};
}

ZVTrailStyle ZVTrailStyle::from_json(std::string_view id, const ZVOrderedJson& d) {
    ZVTrailStyle s;
    s.id = std::string(id);
    s.title = zvjson::string(d, "title", id);
    // A colour missing or unreadable keeps the record's default.
    s.cold = ZVColor::from_hex(zvjson::string(d, "cold", "")).value_or(s.cold);
    s.hot = ZVColor::from_hex(zvjson::string(d, "hot", "")).value_or(s.hot);
    s.width_mult = zvjson::number(d, "width_mult", 1.0);
    s.alpha_mult = zvjson::number(d, "alpha_mult", 1.0);
    s.taper = zvjson::number(d, "taper", 2.0);
    return s;
}

double ZVTrailStyle::opacity(double t, double heat) const {
    // With the defaults, t 0.5 at heat 1 gives 0.25 * 0.9 = 0.225.
    return std::pow(t, taper) * (0.45 + 0.45 * heat) * alpha_mult;
}

double ZVTrailStyle::half_width(double t, double heat) const {
    // With width_mult 1 the tail is 0.004 at any heat, and the head grows from 0.020 to 0.032 as
    // heat goes from 0 to 1.
    return (0.004 + (0.016 + 0.012 * heat) * t) * width_mult;
}

ZVColor ZVTrailStyle::vertex_color(double t, double heat) const {
    ZVColor c = color(heat);
    c.a = static_cast<float>(opacity(t, heat));
    return c;
}
