#pragma once
// The bosses that close each act of a run, from bosses.json in the packaged
// data (part of the packaged content): which boss comes up in which act, the
// secret boss of the high ascension levels, and each boss's style, level bonus,
// name and signature powers.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/zv_json.hpp"
#include "sim/zv_ai.hpp"
#include "sim/zv_power.hpp"
#include "sim/zv_rng.hpp"

// The parsed bosses.json. A missing or broken file is not worth a warning: the
// run simply meets nameless bosses with no signature.
struct ZVBossTable {
    ZVOrderedJson data = ZVOrderedJson{{"acts", ZVOrderedJson::array()}};

    // The file's text; {"acts": []} when it is not an object.
    static ZVBossTable parse(const std::string& text);
};

class ZVBosses {
public:
    static constexpr const char* FILE_NAME = "bosses.json";
    static constexpr int64_t SECRET_ACT = 2;
    static constexpr int64_t SECRET_MIN_ASCENSION = 99;
    static constexpr int64_t MAX_LEVEL = ZVAi::MAX_LEVEL;
    // The boss whose defeat counts for the "prime_won" statistic.
    static constexpr const char* PRIME_ID = "talmorine_prime";

    // The boss closing act at that ascension (an empty object when there is
    // none). Draws one index, or nothing for the secret boss or a list of one.
    static ZVOrderedJson pick(const ZVBossTable& table, ZVRng& rng, int64_t act, int64_t ascension);
    // The boss's own signature, then "signatures" more drawn from all of them.
    static std::vector<ZVPower> signatures(const ZVBossTable& table, const ZVOrderedJson& boss, ZVRng& rng);
    // The "signature" of every boss listed under "acts", in file order.
    static std::vector<ZVPower> all_signatures(const ZVBossTable& table);
    static std::optional<ZVPower> signature(const ZVBossTable& table, const std::string& id);
    // Any signature a foe can carry: signature(id), else the secret boss's own.
    // A display copy of the run needs the secret's too.
    static std::optional<ZVPower> known_signature(const ZVBossTable& table, const std::string& id);
    static ZVAi::Style style(const ZVOrderedJson& boss);

    // The smaller fields of a boss object, with their defaults.
    static std::string id(const ZVOrderedJson& boss);
    static std::string name_key(const ZVOrderedJson& boss, int64_t act);
    static int64_t level_bonus(const ZVOrderedJson& boss);
    static bool copy_last(const ZVOrderedJson& boss);
};
