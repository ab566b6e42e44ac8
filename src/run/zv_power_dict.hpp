#pragma once
// Powers as JSON objects, the shape of powers.json, bosses' signatures and
// catalogues written by tests and tools.
#include "base/zv_json.hpp"
#include "sim/zv_power.hpp"

class ZVPowerDict {
public:
    // Any JSON object; missing or mistyped keys take their defaults, names
    // outside an enumeration fall back to MALLET, COMMON, SELF and MUL. A
    // modifier whose field is unknown is kept (it does nothing in play) and
    // logged once as it is read.
    static ZVPower from_dict(const ZVJson& dict);
    static ZVPower from_dict(const ZVOrderedJson& dict);
    static ZVPower::Mod mod_from_dict(const ZVJson& dict);
    static ZVJson to_dict(const ZVPower& power);
};
