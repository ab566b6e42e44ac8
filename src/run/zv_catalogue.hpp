#pragma once
// Every power of the game, from powers.json in the packaged data, in file order,
// with the seeded draw that runs, shops, series drafts and the host use.
#include <string>
#include <vector>

#include "sim/zv_power.hpp"
#include "sim/zv_rng.hpp"

class ZVCatalogue {
public:
    static constexpr const char* FILE_NAME = "powers.json";

    // Read from the packaged data directory; errors stays empty on success.
    static ZVCatalogue load_default();
    // The catalogue of a JSON text (path only names the file in errors).
    static ZVCatalogue parse(const std::string& text);

    std::vector<std::string> errors;

    const std::vector<ZVPower>& powers() const { return _powers; }
    const ZVPower* by_id(const std::string& id) const;
    std::vector<ZVPower> of_family(ZVPower::Family family) const;
    // Up to count distinct powers, in draw order, never one whose id is
    // excluded. A pool of one is taken without a draw.
    std::vector<ZVPower> draw(ZVRng& rng, int64_t count, const std::vector<std::string>& excluded = {}) const;

private:
    std::vector<ZVPower> _powers;
};
