/*
 * Reads the style table on first use and answers every lookup here from that one cached copy until
 * a reload drops it.
 */
#include "view/zv_impact_style.hpp"

#include <optional>

namespace {
std::optional<ZVStyleTable>& cache() {
    static std::optional<ZVStyleTable> table;
    return table;
}
} // namespace

const ZVStyleTable& ZVImpactStyle::table() {
    if (!cache()) cache() = ZVStyleTable::read(FILE_NAME, "TODO missing %s", "TODO unreadable %s");
    return *cache();
}

std::vector<std::string> ZVImpactStyle::ids() { return table().order; }
bool ZVImpactStyle::has(std::string_view id) { return table().has(id); }
std::string ZVImpactStyle::title_of(std::string_view id) { return table().title_of(id); }
// References handed out by table() end here; the next lookup reads again.
void ZVImpactStyle::reload() { cache().reset(); }
