/*
 * Keeps one style table for the whole program, read on the first call that needs it and shared by
 * the id and title lookups.
 */
#include "view/zv_trail_style.hpp"

#include <optional>

namespace {
std::optional<ZVStyleTable>& cache() {
    static std::optional<ZVStyleTable> table;
    return table;
}
} // namespace

const ZVStyleTable& ZVTrailStyle::table() {
    if (!cache()) cache() = ZVStyleTable::read(FILE_NAME, "TODO missing %s", "TODO unreadable %s");
    return *cache();
}

std::vector<std::string> ZVTrailStyle::ids() { return table().order; }
bool ZVTrailStyle::has(std::string_view id) { return table().has(id); }
std::string ZVTrailStyle::title_of(std::string_view id) { return table().title_of(id); }
// References obtained from table() must not be used after this.
void ZVTrailStyle::reload() { cache().reset(); }
