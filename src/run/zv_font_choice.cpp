/*
 * Finds the files behind an interface font id and the text scale that font allows. font_of and
 * max_text_scale pick the table entry the same way, through entry_or_fallback, and font_of turns
 * each "res" into a path with resolve. No result is cached, so the disk is looked at again on
 * every resolve.
 */
#include "run/zv_font_choice.hpp"

#include <algorithm>
#include <filesystem>

#include "base/zv_files.hpp"
#include "run/zv_content.hpp"

namespace {
// The entry of id, else the fallback font's; nullptr when neither is an object.
const ZVOrderedJson* entry_or_fallback(const ZVStyleTable& t, std::string_view id) {
    const ZVOrderedJson* entry = t.find(t.has(id) ? id : ZVFontChoice::FALLBACK);
    return entry && entry->is_object() ? entry : nullptr;
}

bool is_file(const std::string& path) {
    // The error_code form answers false for a path that is missing or cannot be examined, where
    // the other form could throw.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}
} // namespace

std::optional<ZVFontFile> ZVFontChoice::font_of(const ZVContent& content, std::string_view id) {
    const ZVOrderedJson* entry = entry_or_fallback(content.fonts, id);
    if (!entry) return std::nullopt;
    std::string res = zvjson::string(*entry, "res", "");
    if (res.empty()) return std::nullopt;
    ZVFontFile font;
    // Mirrors the choice made in entry_or_fallback: the record carries the id of the entry really
    // used, not the one asked for.
    font.id = content.fonts.has(id) ? std::string(id) : std::string(FALLBACK);
    font.path = resolve(content, res);
    if (const ZVOrderedJson* list = zvjson::find(*entry, "fallbacks"); list && list->is_array()) {
        for (const ZVOrderedJson& item : *list) {
            if (!item.is_string()) continue;
            std::string path = resolve(content, item.get<std::string>());
            // Checked again because resolve returns the packaged path even when no such file
            // exists.
            if (!path.empty() && is_file(path)) font.fallbacks.push_back(path);
        }
    }
    return font;
}

double ZVFontChoice::max_text_scale(const ZVStyleTable& fonts, std::string_view id) {
    const ZVOrderedJson* entry = entry_or_fallback(fonts, id);
    if (!entry) return MAX_TEXT_SCALE;
    return std::clamp(zvjson::number(*entry, "max_text_scale", MAX_TEXT_SCALE), MIN_TEXT_SCALE,
                      MAX_TEXT_SCALE);
}

std::string ZVFontChoice::resolve(const ZVContent& content, std::string_view res) {
    return resolve(content, res, SYSTEM_FONT_DIRS);
}

std::string ZVFontChoice::resolve(const ZVContent& content, std::string_view res,
                                  std::span<const std::string_view> folders) {
    if (res.empty()) return {};
    std::string packaged = content.file(res);
    if (is_file(packaged)) return packaged;
    try {
        // Only the last component is searched for: "fonts/A.ttf" is tried as "A.ttf" in each
        // folder, and the first hit wins.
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
