#pragma once
// The selectable interface fonts, from fonts.json in the packaged content
// (ZVContent::fonts): font id -> {"title", "res", "max_text_scale",
// "fallbacks"}. Data side only: it names the files, the client hands the
// chosen one to its text shaper.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/zv_style_table.hpp"

struct ZVContent;

// The files behind one font id.
struct ZVFontFile {
    std::string id;
    // The face the renderer loads first.
    std::string path;
    // Faces for the scripts the first one lacks (Arabic, Devanagari, CJK...),
    // in the order they are tried; only those found on this machine.
    std::vector<std::string> fallbacks;
};

class ZVFontChoice {
public:
    static constexpr const char* FILE_NAME = "fonts.json";
    static constexpr const char* FALLBACK = "chakra";
    static constexpr double MAX_TEXT_SCALE = 1.35;
    static constexpr double MIN_TEXT_SCALE = 0.85;
    // Where the Noto packages put their faces; a "res" not shipped in the
    // packaged data (a build run from the checkout) is looked up here by name.
    static constexpr std::array<std::string_view, 2> SYSTEM_FONT_DIRS = {"/usr/share/fonts/truetype/noto",
                                                                         "/usr/share/fonts/opentype/noto"};

    // The files of id, else of FALLBACK when id is not in the content's font
    // table; nullopt when that entry's "res" is empty or missing.
    static std::optional<ZVFontFile> font_of(const ZVContent& content, std::string_view id);
    // The largest text scale the font allows (id, else FALLBACK): its
    // "max_text_scale" within 0.85..1.35, 1.35 when absent.
    static double max_text_scale(const ZVStyleTable& fonts, std::string_view id);

    // A "res" as a file: the content folder's copy when it exists, else the
    // first of the folders holding a file of that name, else the content
    // folder's path. Empty for an empty res.
    static std::string resolve(const ZVContent& content, std::string_view res);
    static std::string resolve(const ZVContent& content, std::string_view res,
                               std::span<const std::string_view> folders);
};
