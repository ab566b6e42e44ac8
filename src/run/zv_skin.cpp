#include "run/zv_skin.hpp"

#include <algorithm>

namespace {
// The colour at key, or fallback when it is missing or unreadable.
ZVColor color_of(const ZVOrderedJson& obj, std::string_view key, ZVColor fallback) {
    return ZVColor::from_hex(zvjson::string(obj, key, "")).value_or(fallback);
}

ZVColor color_of(const ZVOrderedJson& obj, std::string_view key, std::string_view fallback) {
    return color_of(obj, key, ZVColor::hex_or(fallback, ""));
}

// The index serves both PARTS and a skin's parts array; -1 marks an unknown name and must be
// tested before indexing.
int part_index(std::string_view name) {
    auto it = std::find(ZVSkin::PARTS.begin(), ZVSkin::PARTS.end(), name);
    return it == ZVSkin::PARTS.end() ? -1 : static_cast<int>(it - ZVSkin::PARTS.begin());
}
} // namespace

ZVSkinPart ZVSkinPart::from_json(const ZVOrderedJson& description) {
    ZVSkinPart p;
    p.albedo = color_of(description, "albedo", "808080");
    p.roughness = zvjson::number(description, "roughness", 0.55);
    p.metallic = zvjson::number(description, "metallic", 0.0);
    p.energy = zvjson::number(description, "energy", 0.0);
    p.glow = color_of(description, "glow", "000000");
    return p;
}

ZVSkinPart ZVSkinPart::hue_shifted(double degrees) const {
    ZVSkinPart p = *this;
    p.albedo = albedo.hue_rotated(degrees);
    p.glow = glow.hue_rotated(degrees);
    return p;
}

std::string ZVSkin::title_of(const ZVStyleTable& skins, std::string_view id) {
    // The built-in title applies only when the table lacks the fallback skin; an entry in the
    // table wins.
    if (id == FALLBACK && !skins.has(id)) return FALLBACK_TITLE;
    return skins.title_of(id);
}

ZVSkin ZVSkin::load_skin(const ZVStyleTable& t, std::string_view id) {
    if (const ZVOrderedJson* description = t.find(id)) return from_json(id, *description);
    if (const ZVOrderedJson* description = t.find(FALLBACK)) return from_json(FALLBACK, *description);
    return ZVSkin{};
}

ZVSkin ZVSkin::from_json(std::string_view id, const ZVOrderedJson& description) {
    ZVSkin s;
    s.id = std::string(id);
    s.title = zvjson::string(description, "title", id);
    s.background = color_of(description, "background", ZVColor::rgb(ZVPalette::BACKDROP));
    s.ambient = color_of(description, "ambient", "5c8ca8");
    s.ambient_energy = zvjson::number(description, "ambient_energy", 0.55);
    s.cycle = zvjson::number(description, "cycle", 0.0);
    // Slot i belongs to PARTS[i]. An empty object still fills its slot with default values, while
    // a missing or non-object part leaves it empty.
    for (size_t i = 0; i < PART_COUNT; ++i) {
        const ZVOrderedJson* part = zvjson::find(description, PARTS[i]);
        if (part && part->is_object()) s.parts[i] = ZVSkinPart::from_json(*part);
    }
    return s;
}

std::string ZVSkin::duel_skin(const ZVStyleTable& t, bool boss, int64_t act, int64_t rank,
                              std::string_view chosen) {
    // Also guards the remainder below against dividing by zero.
    if (t.order.empty()) return std::string(chosen);
    if (boss) {
        int64_t last = static_cast<int64_t>(BOSS_SKINS.size()) - 1;
        std::string_view skin = BOSS_SKINS[static_cast<size_t>(std::clamp<int64_t>(act, 0, last))];
        // A boss skin the table lacks falls through to the choice by rank.
        if (t.has(skin)) return std::string(skin);
    }
    int64_t count = static_cast<int64_t>(t.order.size());
    int64_t at = rank % count;
    // The remainder takes the sign of rank: with 4 skins, rank -1 gives -1, which becomes 3, while
    // rank 6 gives 2.
    if (at < 0) at += count;
    return t.order[static_cast<size_t>(at)];
}

const ZVSkinPart* ZVSkin::part(std::string_view name) const {
    int i = part_index(name);
    if (i < 0 || !parts[static_cast<size_t>(i)]) return nullptr;
    return &*parts[static_cast<size_t>(i)];
}

ZVMaterialParams ZVSkin::material(std::string_view part_name, double emission_scale) const {
    const ZVSkinPart* found = part(part_name);
    ZVSkinPart p = found ? *found : ZVSkinPart{};
    ZVMaterialParams m;
    m.albedo = p.albedo;
    m.roughness = p.roughness;
    m.metallic = p.metallic;
    m.emission = p.glow;
    m.emission_energy = p.energy * emission_scale;
    // Follows the scaled energy, so a scale of 0 turns emission off even for a glowing part.
    m.emission_enabled = m.emission_energy > 0.0;
    return m;
}

ZVMaterialParams ZVSkin::darkened(std::string_view part_name, double share, double emission_scale) const {
    ZVMaterialParams m = material(part_name, emission_scale);
    // Only the albedo is darkened; emission stays as material set it.
    m.albedo = m.albedo.darkened(share);
    return m;
}

ZVColor ZVSkin::shown_color(std::string_view part_name) const {
    const ZVSkinPart* p = part(part_name);
    if (!p) return ZVColor::magenta();
    // Without emission the glow must not tint the preview. Above that, an energy of 2.5 clamps to
    // 1.
    if (p->energy <= 0.0) return p->albedo;
    return p->albedo.blended(p->glow, std::clamp(p->energy, 0.0, 1.0));
}

ZVSkinPart ZVSkin::hue_shifted(std::string_view part_name, double degrees) const {
    const ZVSkinPart* p = part(part_name);
    return (p ? *p : ZVSkinPart{}).hue_shifted(degrees);
}
