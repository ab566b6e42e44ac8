/*
 * Fetches each packaged JSON text through a Source, passes it to the parser of its table and
 * gathers the results in one ZVContent. load builds a Source that reads a folder and warns,
 * from_texts one that looks in a map and stays quiet; both then run the same read_all. A file that
 * is missing does not stop the others from being read. The reward catalogue is copied from the
 * style tables, so it has to be filled after them.
 */
#include "run/zv_content.hpp"

#include <filesystem>
#include <functional>
#include <optional>

#include "base/zv_files.hpp"
#include "base/zv_format.hpp"
#include "base/zv_log.hpp"
#include "base/zv_paths.hpp"
#include "run/zv_font_choice.hpp"
#include "run/zv_impact_style.hpp"
#include "run/zv_skin.hpp"
#include "run/zv_super.hpp"
#include "run/zv_trail_style.hpp"
#include "run/zv_training.hpp"

namespace {
// Building a path can throw, for instance when a name cannot be converted; the bare name is then
// used instead.
std::string joined(const std::string& folder, std::string_view name) {
    try {
        return (std::filesystem::path(folder) / std::filesystem::path(name)).string();
    } catch (...) {
        return std::string(name);
    }
}

// Where the texts come from: a file's text, or nullopt when it is missing; and
// whether a missing or broken file is worth a warning.
struct Source {
    std::function<std::optional<std::string>(std::string_view name)> text;
    std::function<std::string(std::string_view name)> where;
    bool warn = true;

    // The format needs exactly one %s, which receives the result of where: the joined path for a
    // folder, the bare name for texts in memory.
    void warnf(std::string_view format, std::string_view name) const {
        if (warn) ZVLog::warnf(format, where(name));
    }
};

ZVStyleTable style_table(const Source& src, std::string_view name, std::string_view missing,
                         std::string_view unreadable) {
    std::optional<std::string> text = src.text(name);
    if (!text) {
        src.warnf(missing, name);
        return {};
    }
    // This parse only decides whether to warn and return an empty table; the table itself is built
    // from the raw text below.
    std::optional<ZVOrderedJson> doc = ZVJsonIO::parse_ordered(*text);
    if (!doc || !doc->is_object()) {
        src.warnf(unreadable, name);
        return {};
    }
    return ZVStyleTable::from_text(*text);
}

// Each missing level, from the file down to "styles", gives an empty list. The ordered parse keeps
// the keys in file order, which becomes the order of the "music" rewards.
std::vector<std::string> music_styles(const Source& src) {
    std::vector<std::string> ids;
    std::optional<std::string> text = src.text(ZVRewards::AUDIO_FILE_NAME);
    std::optional<ZVOrderedJson> doc = text ? ZVJsonIO::parse_ordered(*text) : std::nullopt;
    if (!doc) return ids;
    const ZVOrderedJson* music = zvjson::find(*doc, "music");
    const ZVOrderedJson* styles = music ? zvjson::find(*music, "styles") : nullptr;
    if (!styles || !styles->is_object()) return ids;
    for (auto it = styles->begin(); it != styles->end(); ++it) ids.push_back(it.key());
    return ids;
}

ZVContent read_all(const Source& src) {
    ZVContent c;
    // A missing catalogue is recorded in its errors rather than logged, so the message is there
    // even when the Source has warnings turned off.
    if (std::optional<std::string> text = src.text(ZVCatalogue::FILE_NAME))
        c.catalogue = ZVCatalogue::parse(*text);
    else
        c.catalogue.errors.push_back(
            ZVFormat::sprintf("catalogue introuvable : %s", src.where(ZVCatalogue::FILE_NAME)));

    // The table is filled through a non-const pointer and then stored as shared const data, so
    // users of the content can only read it. It replaces the default table even when the file is
    // missing.
    auto supers = std::make_shared<ZVSuperTable>();
    if (std::optional<std::string> text = src.text(ZVSuper::FILE_NAME)) {
        if (!ZVSuper::parse(*text, c.supers_raw, *supers))
            src.warnf("Fichier des supers illisible : %s", ZVSuper::FILE_NAME);
    } else {
        src.warnf("Fichier des supers introuvable : %s", ZVSuper::FILE_NAME);
    }
    c.supers = supers;

    // Missing power levels keep the default table without a warning.
    if (std::optional<std::string> text = src.text(ZVPowerLevels::FILE_NAME))
        c.power_levels = ZVPowerLevelTable::parse(*text);
    // A missing file takes the same way through parse as a broken one and ends in the same default
    // table, so no separate branch is needed.
    c.bosses = ZVBossTable::parse(src.text(ZVBosses::FILE_NAME).value_or(""));

    if (std::optional<std::string> text = src.text(ZVTraining::FILE_NAME)) {
        std::optional<ZVOrderedJson> doc = ZVJsonIO::parse_ordered(*text);
        // ZVTraining::parse takes a document rather than a text, so the check for an object is
        // made here; on failure the lessons stay empty.
        if (doc && doc->is_object())
            c.lessons = ZVTraining::parse(*doc);
        else
            src.warnf("Leçons illisibles : %s", ZVTraining::FILE_NAME);
    } else {
        src.warnf("Leçons introuvables : %s", ZVTraining::FILE_NAME);
    }

    if (std::optional<std::string> text = src.text(ZVRewards::FILE_NAME)) {
        std::optional<ZVOrderedJson> doc = ZVJsonIO::parse_ordered(*text);
        // The document is kept as raw JSON, and only its outer type is checked here; whoever reads
        // a field must allow for it being absent.
        if (doc && doc->is_object())
            c.rewards = std::move(*doc);
        else
            src.warnf("Fichier des récompenses illisible : %s", ZVRewards::FILE_NAME);
    } else {
        src.warnf("Fichier des récompenses introuvable : %s", ZVRewards::FILE_NAME);
    }

    c.skins = style_table(src, ZVSkin::FILE_NAME, "Fichier d'habillages introuvable : %s",
                          "Fichier d'habillages illisible : %s");
    c.impacts = style_table(src, ZVImpactStyle::FILE_NAME, "Fichier de styles d'impact introuvable : %s",
                            "Fichier de styles d'impact illisible : %s");
    c.trails = style_table(src, ZVTrailStyle::FILE_NAME, "Fichier de styles de traînée introuvable : %s",
                           "Fichier de styles de traînée illisible : %s");
    c.fonts = style_table(src, ZVFontChoice::FILE_NAME, "Fichier des polices introuvable : %s",
                          "Fichier des polices illisible : %s");
    c.music_styles = music_styles(src);

    // These are copies, so a later change to a table's order would not reach the catalogue. Fonts
    // are loaded as a style table above but get no entry here.
    c.reward_catalog["skin"] = c.skins.order;
    c.reward_catalog["impact"] = c.impacts.order;
    c.reward_catalog["trail"] = c.trails.order;
    c.reward_catalog["music"] = c.music_styles;

    if (std::optional<std::string> text = src.text(ZVStrings::FILE_NAME)) {
        // The strings are replaced only by a successful parse; otherwise the default table stays.
        if (std::optional<ZVStrings> strings = ZVStrings::parse(*text))
            c.strings = std::move(*strings);
        else
            src.warnf("Fichier de textes illisible : %s", ZVStrings::FILE_NAME);
    } else {
        src.warnf("Fichier de textes introuvable : %s", ZVStrings::FILE_NAME);
    }
    return c;
}
} // namespace

ZVContent ZVContent::load(const std::string& data_dir) {
    // data_dir is captured by value, and text below holds its own copy of this function, so
    // neither depends on the other staying alive.
    auto where = [data_dir](std::string_view name) { return joined(data_dir, name); };
    Source src;
    src.where = where;
    src.text = [where](std::string_view name) { return ZVFiles::read_text(where(name)); };
    ZVContent c = read_all(src);
    // read_all builds a fresh ZVContent and knows nothing of the folder, so data_dir must be set
    // afterwards or file would return bare names.
    c.data_dir = data_dir;
    return c;
}

ZVContent ZVContent::load() { return load(ZVPaths::data_dir()); }

ZVContent ZVContent::from_texts(const std::map<std::string, std::string, std::less<>>& files) {
    Source src;
    src.warn = false;
    src.where = [](std::string_view name) { return std::string(name); };
    // The map is held by reference, which is enough because the Source ends with this call. Its
    // std::less<> ordering lets find take the string_view without building a string.
    src.text = [&files](std::string_view name) -> std::optional<std::string> {
        auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
    return read_all(src);
}

std::string ZVContent::file(std::string_view name) const {
    // Content built from memory has no folder, so the name comes back unchanged.
    if (data_dir.empty()) return std::string(name);
    return joined(data_dir, name);
}
