#pragma once
// A puck trail style, from trails.json in the packaged data (read once, on first use).
// Data side only: no graphics here, so runs, rewards and options can read it.
#include <string>
#include <string_view>
#include <vector>

#include "run/zv_style_table.hpp"

class ZVTrailStyle {
public:
    static constexpr const char* FILE_NAME = "trails.json";

    static const ZVStyleTable& table();
    // Ids in file order.
    static std::vector<std::string> ids();
    static bool has(std::string_view id);
    static std::string title_of(std::string_view id);
    // Forgets the table; the next use reads the file again.
    static void reload();
};
