#include "run/zv_impact_style.hpp"

#include <algorithm>
#include <optional>

namespace {
std::optional<ZVStyleTable>& cache() {
    static std::optional<ZVStyleTable> table;
    return table;
}
} // namespace

const ZVStyleTable& ZVImpactStyle::load_table() {
    if (!cache())
        cache() = ZVStyleTable::read(FILE_NAME, "Fichier de styles d'impact introuvable : %s",
                                     "Fichier de styles d'impact illisible : %s");
    return *cache();
}

const ZVStyleTable& ZVImpactStyle::table() { return load_table(); }
std::vector<std::string> ZVImpactStyle::ids() { return table().order; }
bool ZVImpactStyle::has(std::string_view id) { return table().has(id); }

std::string ZVImpactStyle::title_of(std::string_view id) {
    if (id == FALLBACK && !has(id)) return FALLBACK_TITLE;
    return table().title_of(id);
}

void ZVImpactStyle::reload() { cache().reset(); }

ZVImpactStyle ZVImpactStyle::load_style(std::string_view id) {
    const ZVStyleTable& t = table();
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

double ZVImpactStyle::widest_reach() {
    double widest = MIN_REACH;
    for (const std::string& id : ids()) widest = std::max(widest, load_style(id).reach());
    return widest;
}

double ZVImpactStyle::shake(double power) const {
    return (0.012 + 0.055 * std::clamp(power, 0.0, 1.0)) * shake_mult;
}

double ZVImpactStyle::start_scale(double power) const {
    return scale_min + 0.5 * std::clamp(power, 0.0, 1.0);
}

double ZVImpactStyle::ring_scale(double life, bool growing) const {
    return growing ? scale_min + (1.0 - life) * scale_grow : scale_min + life * scale_grow;
}

double ZVImpactStyle::reach() const {
    return ((inner_radius + outer_radius) / 2.0 + outer_radius / 2.0) * (scale_min + scale_grow);
}
