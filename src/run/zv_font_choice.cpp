#include "run/zv_font_choice.hpp"

#include <algorithm>
#include <filesystem>

#include "base/zv_files.hpp"
#include "base/zv_paths.hpp"

namespace {
std::optional<ZVStyleTable>& cache() {
    static std::optional<ZVStyleTable> table;
    return table;
}

ZVFontChoice::ApplyHook& hook() {
    static ZVFontChoice::ApplyHook h;
    return h;
}

// The entry of id, else the fallback font's; nullptr when neither is an object.
const ZVOrderedJson* entry_or_fallback(std::string_view id) {
    const ZVStyleTable& t = ZVFontChoice::table();
    const ZVOrderedJson* entry = t.find(t.has(id) ? id : ZVFontChoice::FALLBACK);
    return entry && entry->is_object() ? entry : nullptr;
}

bool is_file(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}
} // namespace

const ZVStyleTable& ZVFontChoice::table() {
    if (!cache())
        cache() = ZVStyleTable::read(FILE_NAME, "Fichier des polices introuvable : %s",
                                     "Fichier des polices illisible : %s");
    return *cache();
}

std::vector<std::string> ZVFontChoice::ids() { return table().order; }
bool ZVFontChoice::has(std::string_view id) { return table().has(id); }
std::string ZVFontChoice::title_of(std::string_view id) { return table().title_of(id); }
void ZVFontChoice::reload() { cache().reset(); }

std::optional<ZVFontFile> ZVFontChoice::font_of(std::string_view id) {
    const ZVOrderedJson* entry = entry_or_fallback(id);
    if (!entry) return std::nullopt;
    std::string res = zvjson::string(*entry, "res", "");
    if (res.empty()) return std::nullopt;
    ZVFontFile font;
    font.id = has(id) ? std::string(id) : std::string(FALLBACK);
    font.path = resolve(res);
    if (const ZVOrderedJson* list = zvjson::find(*entry, "fallbacks"); list && list->is_array()) {
        for (const ZVOrderedJson& item : *list) {
            if (!item.is_string()) continue;
            std::string path = resolve(item.get<std::string>());
            if (!path.empty() && is_file(path)) font.fallbacks.push_back(path);
        }
    }
    return font;
}

double ZVFontChoice::max_text_scale(std::string_view id) {
    const ZVOrderedJson* entry = entry_or_fallback(id);
    if (!entry) return MAX_TEXT_SCALE;
    return std::clamp(zvjson::number(*entry, "max_text_scale", MAX_TEXT_SCALE), MIN_TEXT_SCALE,
                      MAX_TEXT_SCALE);
}

void ZVFontChoice::set_apply_hook(ApplyHook h) { hook() = std::move(h); }

bool ZVFontChoice::apply(std::string_view id) {
    if (!hook()) return false;
    std::optional<ZVFontFile> font = font_of(id);
    if (!font) return false;
    return hook()(*font);
}

std::string ZVFontChoice::resolve(std::string_view res) { return resolve(res, SYSTEM_FONT_DIRS); }

std::string ZVFontChoice::resolve(std::string_view res, std::span<const std::string_view> folders) {
    if (res.empty()) return {};
    std::string packaged = ZVPaths::data_file(res);
    if (is_file(packaged)) return packaged;
    try {
        std::string name = std::filesystem::path(res).filename().string();
        if (!name.empty()) {
            for (std::string_view folder : folders) {
                std::string candidate = (std::filesystem::path(folder) / name).string();
                if (is_file(candidate)) return candidate;
            }
        }
    } catch (...) {
    }
    return packaged;
}
