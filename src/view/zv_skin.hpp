#pragma once
// Fichier d'habillages illisible : %s:A table skin, from skins.json in the packaged data (read once, on first use).
// Data side only: no graphics here, so runs, rewards and options can read it.
#include <string>
#include <string_view>
#include <vector>

#include "run/zv_style_table.hpp"

class ZVSkin {
public:
    static constexpr const char* FILE_NAME = "skins.json";

    static const ZVStyleTable& table();
    // Ids in file order.
    static std::vector<std::string> ids();
    static bool has(std::string_view id);
    static std::string title_of(std::string_view id);
    // Forgets the table; the next use reads the file again.
    static void reload();
};
