#pragma once
// The packaged content of one data folder, read once: the catalogue of powers,
// the super table, power levels, bosses, training lessons, the rewards
// configuration, the cosmetic style tables (skins, impacts, trails, fonts,
// music styles) and the string table of every language. Start-up, the dedicated host and the tools each load
// one and hand it by reference to whatever needs a table; nothing here is shared between two contents, so two
// data folders can be served side by side.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/zv_json.hpp"
#include "run/zv_bosses.hpp"
#include "run/zv_catalogue.hpp"
#include "run/zv_lesson.hpp"
#include "run/zv_power_levels.hpp"
#include "run/zv_rewards.hpp"
#include "run/zv_strings.hpp"
#include "run/zv_style_table.hpp"
#include "sim/zv_super_table.hpp"

struct ZVContent {
    // The folder the files came from ("" for content built in memory); font
    // files named by the font table are looked up there.
    std::string data_dir;

    ZVCatalogue catalogue;
    // supers.json as read (its key order is the order of kinds) and the
    // table every match of this content plays with.
    ZVOrderedJson supers_raw = ZVOrderedJson::object();
    std::shared_ptr<const ZVSuperTable> supers = ZVSuperTable::empty();
    ZVPowerLevelTable power_levels;
    ZVBossTable bosses;
    std::vector<ZVLesson> lessons;
    // rewards.json; an empty object when the file is missing or not an object.
    ZVOrderedJson rewards = ZVOrderedJson::object();
    ZVStyleTable skins;
    ZVStyleTable impacts;
    ZVStyleTable trails;
    ZVStyleTable fonts;
    // The keys of "music" -> "styles" in audio.json (the audio engine reports
    // a missing or broken file itself).
    std::vector<std::string> music_styles;
    // Every kind of ZVRewards::KINDS, from the tables above.
    ZVRewardCatalog reward_catalog;
    // strings.json; empty when the file is missing or not an object (every
    // text is then its key).
    ZVStrings strings;

    // Reads every file of data_dir, with the same warnings and defaults as
    // each table's own reader.
    static ZVContent load(const std::string& data_dir);
    // The packaged data directory's (ZVPaths::data_dir()).
    static ZVContent load();
    // Content from file texts in memory, by file name ("supers.json" -> its
    // text); a file not given counts as missing, without a warning.
    static ZVContent from_texts(const std::map<std::string, std::string, std::less<>>& files);

    // data_dir / name.
    std::string file(std::string_view name) const;
};
