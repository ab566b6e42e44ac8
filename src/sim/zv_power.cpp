/*
 * Turns modifiers into changes of a match's numeric fields, and maps the power enums to and from
 * their names. A modifier's scope and field choose the target: the tuning, the seat that holds a
 * team's goal fields, the acting seat, or the seats of the other team. The op then rewrites that
 * one value through get and set. List order matters, since a modifier works on what the earlier
 * ones left: ADD 2 then MUL 3 turns 1 into 9, the reverse gives 5.
 */
#include "sim/zv_power.hpp"

#include <algorithm>
#include <cctype>

#include "sim/zv_state.hpp"

namespace {
// Positions in these tables are the enum values, used both ways: lookup returns the index and
// name_of indexes by the value. Entries must be upper case, because lookup raises only the name it
// is given.
const char* const FAMILIES[] = {"PUCK", "MALLET", "TABLE", "RULES", "RISK"};
const char* const RARITIES[] = {"COMMON", "RARE", "EPIC"};
const char* const SCOPES[] = {"SELF", "FOE", "TABLE"};
const char* const OPS[] = {"ADD", "MUL", "SET"};

// Index of name in the list, any case; fallback when absent.
template <size_t N>
int64_t lookup(std::string_view name, const char* const (&list)[N], int64_t fallback) {
    for (size_t i = 0; i < N; ++i) {
        std::string_view entry = list[i];
        if (entry.size() != name.size()) continue;
        bool same = true;
        // The cast keeps toupper defined for bytes above 127, which may be negative as plain char.
        for (size_t k = 0; k < entry.size() && same; ++k)
            same = std::toupper(static_cast<unsigned char>(name[k])) == entry[k];
        if (same) return static_cast<int64_t>(i);
    }
    return fallback;
}

// One field of a side or of the tuning, changed by a modifier.
template <class Record>
void apply_to(Record& record, const ZVPower::Mod& mod, int index) {
    double v = record.get(index);
    switch (mod.op) {
    case ZVPower::Op::ADD:
        v = v + mod.value;
        break;
    case ZVPower::Op::MUL:
        v = v * mod.value;
        break;
    case ZVPower::Op::SET:
        v = mod.value;
        break;
    }
    record.set(index, v);
}

} // namespace

// The fallbacks match the member defaults: MALLET, COMMON, SELF and MUL. An unknown op name
// therefore multiplies by the modifier's value.
ZVPower::Family ZVPower::family_of(std::string_view n) { return Family(lookup(n, FAMILIES, 1)); }
ZVPower::Rarity ZVPower::rarity_of(std::string_view n) { return Rarity(lookup(n, RARITIES, 0)); }
ZVPower::Scope ZVPower::scope_of(std::string_view n) { return Scope(lookup(n, SCOPES, 0)); }
ZVPower::Op ZVPower::op_of(std::string_view n) { return Op(lookup(n, OPS, 1)); }
std::string_view ZVPower::name_of(Family f) { return FAMILIES[static_cast<size_t>(f)]; }
std::string_view ZVPower::name_of(Rarity r) { return RARITIES[static_cast<size_t>(r)]; }
std::string_view ZVPower::name_of(Scope s) { return SCOPES[static_cast<size_t>(s)]; }
std::string_view ZVPower::name_of(Op o) { return OPS[static_cast<size_t>(o)]; }

const std::vector<ZVPower::Mod>& ZVPower::mods_for(const ZVState& s) const {
    return s.player_count() > 2 && !duo_mods.empty() ? duo_mods : mods;
}

bool ZVPower::is_team_field(std::string_view field) {
    return std::find(std::begin(TEAM_FIELDS), std::end(TEAM_FIELDS), field) != std::end(TEAM_FIELDS);
}

// FOE reaches the whole other team, so running it once for each of two team mates would turn MUL
// 0.9 into 0.81.
bool ZVPower::mod_is_team_wide(const Mod& mod) {
    return mod.scope != Scope::SELF || is_team_field(mod.field);
}

void ZVPower::apply(ZVState& s, int64_t seat) const {
    for (const Mod& m : mods_for(s)) apply_mod(s, seat, m);
}

void ZVPower::apply_team(ZVState& s, int64_t seat, bool team_wide) const {
    for (const Mod& m : mods_for(s))
        if (mod_is_team_wide(m) == team_wide) apply_mod(s, seat, m);
}

bool ZVPower::mod_field_known(const Mod& mod) {
    return (mod.scope == Scope::TABLE ? ZVTuning::field_index(mod.field) : ZVSide::field_index(mod.field)) >=
           0;
}

void ZVPower::apply_mod(ZVState& s, int64_t seat, const Mod& mod) {
    if (mod.scope == Scope::TABLE) {
        int index = ZVTuning::field_index(mod.field);
        if (index < 0) return;
        apply_to(*s.tuning, mod, index);
        return;
    }
    int index = ZVSide::field_index(mod.field);
    if (index < 0) return;
    int64_t team = ZVState::team_of(seat);
    int64_t other = team ^ 1;
    if (is_team_field(mod.field)) {
        // A goal field is written on the keeper's side alone, whichever seat acts. This has to
        // precede the SELF branch, which would write it to the acting seat instead.
        int64_t keeper = ZVState::goal_keeper(mod.scope == Scope::SELF ? team : other);
        apply_to(s.side(keeper), mod, index);
        return;
    }
    if (mod.scope == Scope::SELF) {
        apply_to(s.side(seat), mod, index);
        return;
    }
    for (int64_t p = 0; p < s.player_count(); ++p)
        if (ZVState::team_of(p) == other) apply_to(s.side(p), mod, index);
}

std::string_view ZVPower::family_key(Family f) {
    static const char* const KEYS[] = {"puck", "mallet", "table", "rules", "risk"};
    return KEYS[static_cast<size_t>(f)];
}

uint32_t ZVPower::family_color(Family f) {
    static const uint32_t COLORS[] = {0xff7a5c, 0x3ecbe3, 0x9b8cff, 0xffc95c, 0xff3f6e};
    return COLORS[static_cast<size_t>(f)];
}
