#pragma once
// A table skin, from skins.json in the packaged content (ZVContent::skins):
// a background, an ambient light and one material description for each of the
// seven table parts. Data side only: no graphics here, so runs, rewards and
// options can read it; the arena turns the material records into its own.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/zv_json.hpp"
#include "run/zv_color.hpp"
#include "run/zv_style_table.hpp"

// One part's description as read ("albedo", "roughness", "metallic", "energy", "glow").
struct ZVSkinPart {
    ZVColor albedo = ZVColor::hex_or("808080", "");
    double roughness = 0.55;
    double metallic = 0.0;
    double energy = 0.0; // emission strength; 0 means none
    ZVColor glow = ZVColor::hex_or("000000", "");

    static ZVSkinPart from_json(const ZVOrderedJson& description);
    // Albedo and glow turned in hue (greys stay as they are).
    ZVSkinPart hue_shifted(double degrees) const;
};

// The parameters of one lit material, for the renderer to build.
struct ZVMaterialParams {
    ZVColor albedo;
    double roughness = 0.55;
    double metallic = 0.0;
    ZVColor emission;
    double emission_energy = 0.0;
    bool emission_enabled = false;
};

class ZVSkin {
public:
    static constexpr const char* FILE_NAME = "skins.json";
    static constexpr const char* FALLBACK = "neon";
    static constexpr const char* FALLBACK_TITLE = "Néon";
    static constexpr size_t PART_COUNT = 7;
    static constexpr std::array<std::string_view, PART_COUNT> PARTS = {"felt", "rail",    "line",   "goal",
                                                                       "puck", "mallet0", "mallet1"};
    // Boss duels of acts 0, 1 and 2 (later acts take the last).
    static constexpr std::array<std::string_view, 3> BOSS_SKINS = {"ebene_neon", "magma_vif",
                                                                   "bleu_klein_vif"};
    static constexpr double EMISSION_SCALE_BLOOM = 1.0;
    static constexpr double EMISSION_SCALE_NO_BLOOM = 0.55;

    std::string id = FALLBACK;
    std::string title = FALLBACK_TITLE;
    ZVColor background = ZVColor::rgb(ZVPalette::BACKDROP);
    ZVColor ambient = ZVColor::hex_or("5c8ca8", "");
    double ambient_energy = 0.55;
    double cycle = 0.0; // above 0 turns the hue rotation on
    // In the order of PARTS; empty for a part the description lacks.
    std::array<std::optional<ZVSkinPart>, PART_COUNT> parts;

    // --- the table -------------------------------------------------------------
    // The description's "title", else the id.
    static std::string title_of(const ZVStyleTable& skins, std::string_view id);

    // The description of id, else that of FALLBACK, else the built-in defaults
    // with no parts. The id is the given one when the file has it, else FALLBACK.
    static ZVSkin load_skin(const ZVStyleTable& skins, std::string_view id);
    // The same from a description (an object; anything else counts as empty).
    static ZVSkin from_json(std::string_view id, const ZVOrderedJson& description);

    // The skin of a run duel: in a boss duel the boss skin of the act (counted
    // from 0, clamped to 0..2) when the table has it, else the id at rank modulo
    // the number of ids; chosen when the table holds no skin.
    static std::string duel_skin(const ZVStyleTable& skins, bool boss, int64_t act, int64_t rank,
                                 std::string_view chosen);

    // --- one skin --------------------------------------------------------------
    // The part's description, or nullptr when the skin lacks it (or the name is
    // not a part).
    const ZVSkinPart* part(std::string_view name) const;
    bool cycles() const { return cycle > 0.0; }
    // A lit material for the part (a grey part when the skin lacks it), its
    // emission strength multiplied by emission_scale: EMISSION_SCALE_BLOOM with
    // bloom, EMISSION_SCALE_NO_BLOOM without.
    ZVMaterialParams material(std::string_view part_name, double emission_scale) const;
    // The same with its albedo darkened by share.
    ZVMaterialParams darkened(std::string_view part_name, double share, double emission_scale) const;
    // The colour previews paint the part with: magenta when the skin lacks it,
    // the albedo without emission, else the albedo blended toward the glow by
    // the energy clamped to [0, 1].
    ZVColor shown_color(std::string_view part_name) const;
    // The part's description with albedo and glow turned by degrees (the
    // skin's own when it lacks the part: grey, which no rotation changes).
    ZVSkinPart hue_shifted(std::string_view part_name, double degrees) const;
};
