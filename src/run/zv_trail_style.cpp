#include "run/zv_trail_style.hpp"

#include <cmath>
#include <optional>

namespace {
std::optional<ZVStyleTable>& cache() {
    static std::optional<ZVStyleTable> table;
    return table;
}
} // namespace

const ZVStyleTable& ZVTrailStyle::load_table() {
    if (!cache())
        cache() = ZVStyleTable::read(FILE_NAME, "Fichier de styles de traînée introuvable : %s",
                                     "Fichier de styles de traînée illisible : %s");
    return *cache();
}

const ZVStyleTable& ZVTrailStyle::table() { return load_table(); }
std::vector<std::string> ZVTrailStyle::ids() { return table().order; }
bool ZVTrailStyle::has(std::string_view id) { return table().has(id); }

std::string ZVTrailStyle::title_of(std::string_view id) {
    if (id == FALLBACK && !has(id)) return FALLBACK_TITLE;
    return table().title_of(id);
}

void ZVTrailStyle::reload() { cache().reset(); }

ZVTrailStyle ZVTrailStyle::load_style(std::string_view id) {
    const ZVStyleTable& t = table();
    if (const ZVOrderedJson* description = t.find(id)) return from_json(id, *description);
    if (const ZVOrderedJson* description = t.find(FALLBACK)) return from_json(FALLBACK, *description);
    return ZVTrailStyle{};
}

ZVTrailStyle ZVTrailStyle::from_json(std::string_view id, const ZVOrderedJson& d) {
    ZVTrailStyle s;
    s.id = std::string(id);
    s.title = zvjson::string(d, "title", id);
    s.cold = ZVColor::hex_or(zvjson::string(d, "cold", "3fb6ff"), "3fb6ff");
    s.hot = ZVColor::hex_or(zvjson::string(d, "hot", "fff0d8"), "fff0d8");
    s.width_mult = zvjson::number(d, "width_mult", 1.0);
    s.alpha_mult = zvjson::number(d, "alpha_mult", 1.0);
    s.taper = zvjson::number(d, "taper", 2.0);
    return s;
}

double ZVTrailStyle::opacity(double t, double heat) const {
    return std::pow(t, taper) * (0.45 + 0.45 * heat) * alpha_mult;
}

double ZVTrailStyle::half_width(double t, double heat) const {
    return (0.004 + (0.016 + 0.012 * heat) * t) * width_mult;
}

ZVColor ZVTrailStyle::vertex_color(double t, double heat) const {
    ZVColor c = color(heat);
    c.a = static_cast<float>(opacity(t, heat));
    return c;
}
