/*
 * Turns a JSON array of power objects into a list of ZVPower and answers lookups and random draws
 * from it. A missing file or a text that is not an array gives an empty list and a message in
 * errors.
 */
#include "run/zv_catalogue.hpp"

#include <algorithm>

#include "base/zv_files.hpp"
#include "base/zv_format.hpp"
#include "base/zv_json.hpp"
#include "base/zv_paths.hpp"
#include "run/zv_power_dict.hpp"

ZVCatalogue ZVCatalogue::load_default() {
    std::string path = ZVPaths::data_file(FILE_NAME);
    auto text = ZVFiles::read_text(path);
    if (!text) {
        ZVCatalogue c;
        c.errors.push_back(ZVFormat::sprintf("catalogue introuvable : %s", path));
        return c;
    }
    return parse(*text);
}

ZVCatalogue ZVCatalogue::parse(const std::string& text) {
    ZVCatalogue c;
    auto doc = ZVJsonIO::parse_ordered(text);
    if (!doc || !doc->is_array()) {
        c.errors.push_back("le catalogue doit être un tableau JSON");
        return c;
    }
    // Entries that are not objects are skipped without adding to errors.
    for (const auto& entry : *doc)
        if (entry.is_object()) c._powers.push_back(ZVPowerDict::from_dict(entry));
    return c;
}

// The pointer refers into _powers, so it must not outlive the catalogue. The first of two equal
// ids wins.
const ZVPower* ZVCatalogue::by_id(const std::string& id) const {
    for (const auto& p : _powers)
        if (p.id == id) return &p;
    return nullptr;
}

std::vector<ZVPower> ZVCatalogue::of_family(ZVPower::Family family) const {
    std::vector<ZVPower> out;
    for (const auto& p : _powers)
        if (p.family == family) out.push_back(p);
    return out;
}

std::vector<ZVPower> ZVCatalogue::draw(ZVRng& rng, int64_t count,
                                       const std::vector<std::string>& excluded) const {
    // Pointers keep the filtering cheap; a power is copied only once drawn.
    std::vector<const ZVPower*> pool;
    for (const auto& p : _powers)
        if (std::find(excluded.begin(), excluded.end(), p.id) == excluded.end()) pool.push_back(&p);
    std::vector<ZVPower> out;
    for (int64_t i = 0; i < count; ++i) {
        // A count above the pool size returns the whole pool in drawn order.
        if (pool.empty()) break;
        int64_t index = rng.next_range(0, static_cast<int64_t>(pool.size()) - 1);
        out.push_back(*pool[static_cast<size_t>(index)]);
        pool.erase(pool.begin() + index);
    }
    return out;
}
