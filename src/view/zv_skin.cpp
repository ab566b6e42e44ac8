/*
 * Answers skin lookups from one lazily read table that all queries share.
 */
#include "view/zv_skin.hpp"

#include <optional>

namespace {
std::optional<ZVStyleTable>& cache() {
    static std::optional<ZVStyleTable> table;
    return table;
}
} // namespace

const ZVStyleTable& ZVSkin::table() {
    if (!cache()) cache() = ZVStyleTable::read(FILE_NAME, "Fichier d'habillages introuvable ", " %s");
    return *cache();
}

std::vector<std::string> ZVSkin::ids() { return table().order; }
bool ZVSkin::has(std::string_view id) { return table().has(id); }
std::string ZVSkin::title_of(std::string_view id) { return table().title_of(id); }
// Destroys the cached table, so references obtained earlier from table() dangle; fetch it again
// afterwards.
void ZVSkin::reload() { cache().reset(); }
