#pragma once
// A power: a named list of modifiers applied to side or tuning fields before a
// match starts. Everything a power does in play comes from those fields; no
// power has code of its own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ZVState;

class ZVPower {
public:
    // Values are stored in runs and files: never renumber. The names below
    // (name_of, *_of) are those of the files.
    enum class Family : int64_t { PUCK = 0, MALLET = 1, TABLE = 2, RULES = 3, RISK = 4 };
    enum class Rarity : int64_t { COMMON = 0, RARE = 1, EPIC = 2 };
    enum class Scope : int64_t { SELF = 0, FOE = 1, TABLE = 2 };
    enum class Op : int64_t { ADD = 0, MUL = 1, SET = 2 };

    struct Mod {
        Scope scope = Scope::SELF;
        std::string field;
        Op op = Op::MUL;
        double value = 1.0;
    };

    // Fields that belong to a team's goal rather than to a seat.
    static constexpr std::string_view TEAM_FIELDS[] = {"goal_half_w"};
    static constexpr const char* LEVEL_TAG = "run_power_level";

    std::string id;
    Family family = Family::MALLET;
    std::string icon = "puck";
    Rarity rarity = Rarity::COMMON;
    std::vector<Mod> mods;
    std::vector<Mod> duo_mods;        // instead of mods with more than two seats, when not empty
    std::optional<int64_t> level_tag; // the upgrade level a run gave it; absent is level 1

    const std::vector<Mod>& mods_for(const ZVState& s) const;
    // Every modifier of mods_for, in order, as seat.
    void apply(ZVState& s, int64_t seat) const;
    static bool is_team_field(std::string_view field);
    static bool mod_is_team_wide(const Mod& mod);
    // Only the modifiers whose team-wideness equals team_wide.
    void apply_team(ZVState& s, int64_t seat, bool team_wide) const;
    // Whether mod names a field of its scope (a tuning field for TABLE, a side
    // field otherwise).
    static bool mod_field_known(const Mod& mod);
    // One modifier for seat; a modifier whose field is unknown does nothing.
    static void apply_mod(ZVState& s, int64_t seat, const Mod& mod);

    static uint32_t family_color(Family family);

    static std::string_view family_key(Family family); // "puck", "mallet"...
    static Family family_of(std::string_view name);
    static Rarity rarity_of(std::string_view name);
    static Scope scope_of(std::string_view name);
    static Op op_of(std::string_view name);
    static std::string_view name_of(Family f);
    static std::string_view name_of(Rarity r);
    static std::string_view name_of(Scope s);
    static std::string_view name_of(Op o);
};
