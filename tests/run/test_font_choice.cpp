/*
 * Checks how a font table on disk turns into usable fonts: ids in file order, titles, text scale
 * caps, and paths for a font file and its fallbacks. Most tests write a table into a private data
 * folder, load it as ZVContent, then put questions to ZVFontChoice or to the loaded style table.
 * The folder has to be filled before the load, because the content is read once from disk. The
 * last test reads the packaged table instead, so its result also depends on the fonts installed on
 * the machine.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/zv_paths.hpp"
#include "run/zv_content.hpp"
#include "run/zv_font_choice.hpp"
#include "zv_run_fixtures.hpp"

namespace {
class FontChoice : public ::testing::Test {};

// A private data folder with a font table and the font files it names made as
// empty files, and the content read from it.
struct FontCase {
    ZVDataDirCase dir;
    ZVContent content;
    // Writes the table and the empty font files first and loads last, so lookups see a finished
    // folder. The fonts subfolder is made before the loop because the names passed in start with
    // fonts/. An empty file is enough here, since the tests check only which paths are chosen.
    FontCase(const std::string& json, std::initializer_list<const char*> files) {
        dir.put(ZVFontChoice::FILE_NAME, json);
        std::filesystem::create_directories(dir.data.path / "fonts");
        for (const char* f : files) dir.put(f, "");
        content = ZVContent::load(dir.data.path);
    }
    // The warnings about the font table.
    bool font_warnings() const { return dir.warnings().find(ZVFontChoice::FILE_NAME) != std::string::npos; }
};

// Each entry covers one shape of input: chakra mixes good fallbacks with a missing file and a
// number, tall has a numeric title and too large a cap, tiny a cap that is too small, odd an empty
// path and a text cap, bare has no fields, and flat is a string where an object is expected.
const char* TABLE = R"({
  "chakra": {"title": "Arcade", "res": "fonts/A.ttf", "fallbacks": ["fonts/Thai.ttf", "fonts/Gone.ttf", 7, "fonts/Cjk.ttc"]},
  "wide": {"title": "Large", "res": "fonts/W.ttf", "max_text_scale": 1.15},
  "tall": {"title": 12, "res": "fonts/T.ttf", "max_text_scale": 2},
  "tiny": {"res": "fonts/T.ttf", "max_text_scale": 0.5},
  "odd": {"res": "", "max_text_scale": "big"},
  "bare": {},
  "flat": "fonts/A.ttf"
})";
} // namespace

TEST_F(FontChoice, TableGivesIdsTitlesAndTextScaleCaps) {
    FontCase c(TABLE, {"fonts/A.ttf"});
    const ZVStyleTable& fonts = c.content.fonts;
    EXPECT_EQ(fonts.order,
              (std::vector<std::string>{"chakra", "wide", "tall", "tiny", "odd", "bare", "flat"}));
    struct Row {
        const char* id;
        bool has;
        const char* title;
        double cap;
    };
    // A title that is missing or not text falls back to the id, so tall is titled tall. Caps are
    // held between 0.85 and 1.35: 2 becomes 1.35 and 0.5 becomes 0.85, while a cap that is absent
    // or not a number gives 1.35. The unknown id nope gets the same defaults, though has() is
    // false for it.
    const Row rows[] = {
        {"chakra", true, "Arcade", 1.35}, {"wide", true, "Large", 1.15}, {"tall", true, "tall", 1.35},
        {"tiny", true, "tiny", 0.85},     {"odd", true, "odd", 1.35},    {"bare", true, "bare", 1.35},
        {"flat", true, "flat", 1.35},     {"nope", false, "nope", 1.35},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(fonts.has(r.id), r.has) << r.id;
        EXPECT_EQ(fonts.title_of(r.id), r.title) << r.id;
        EXPECT_DOUBLE_EQ(ZVFontChoice::max_text_scale(fonts, r.id), r.cap) << r.id;
    }
    EXPECT_FALSE(c.font_warnings());
}

TEST_F(FontChoice, FontOfNamesTheFilesOrNothing) {
    FontCase c(TABLE, {"fonts/A.ttf", "fonts/W.ttf", "fonts/Thai.ttf", "fonts/Cjk.ttc"});
    std::string data = ZVPaths::data_dir();
    struct Row {
        const char* id;
        const char* owner; // nullptr: no font
        const char* file;
    };
    // An id that is not in the table borrows the chakra font, so nope reports chakra as its owner.
    // An id that is in the table but has no usable path gets no font at all, and does not borrow
    // one.
    const Row rows[] = {
        {"chakra", "chakra", "fonts/A.ttf"},
        {"wide", "wide", "fonts/W.ttf"},
        {"nope", "chakra", "fonts/A.ttf"},
        {"odd", nullptr, ""},
        {"bare", nullptr, ""},
        {"flat", nullptr, ""},
        // Named but not shipped anywhere: still the packaged path, for the renderer to report.
        {"tall", "tall", "fonts/T.ttf"},
    };
    for (const Row& r : rows) {
        std::optional<ZVFontFile> font = ZVFontChoice::font_of(c.content, r.id);
        if (!r.owner) {
            EXPECT_FALSE(font) << r.id;
            continue;
        }
        ASSERT_TRUE(font) << r.id;
        EXPECT_EQ(font->id, r.owner) << r.id;
        EXPECT_EQ(font->path, ZVPaths::data_file(r.file)) << r.id;
    }
    // Fallbacks keep their order; missing files and entries that are no text drop out.
    EXPECT_EQ(ZVFontChoice::font_of(c.content, "chakra")->fallbacks,
              (std::vector<std::string>{ZVPaths::data_file("fonts/Thai.ttf"),
                                        ZVPaths::data_file("fonts/Cjk.ttc")}));
    EXPECT_TRUE(ZVFontChoice::font_of(c.content, "wide")->fallbacks.empty());
}

TEST_F(FontChoice, ResolveTriesThePackagedDataThenTheSystemFolders) {
    ZVDataDirCase dir;
    ZVTempDir first, second;
    std::filesystem::create_directories(dir.data.path / "fonts");
    dir.put("fonts/Both.ttf", "");
    for (const char* name : {"Both.ttf", "Sys.ttf"}) std::ofstream(second.file(name)) << "";
    std::ofstream(first.file("Sys.ttf")) << "";
    std::ofstream(second.file("Late.ttf")) << "";
    std::filesystem::create_directories(first.path / "Late.ttf"); // a folder is no font
    // These views point into the paths held by first and second, so both folders must outlive
    // every resolve call. Their order is the search order: Sys.ttf exists in both and is taken
    // from first, while Late.ttf is only a folder in first and so comes from second.
    const std::string_view folders[] = {first.path.c_str(), second.path.c_str()};
    ZVContent content;
    content.data_dir = dir.data.path;
    struct Row {
        const char* res;
        std::string want;
    };
    const Row rows[] = {
        {"fonts/Both.ttf", ZVPaths::data_file("fonts/Both.ttf")},
        {"fonts/Sys.ttf", first.file("Sys.ttf")},
        {"fonts/Late.ttf", second.file("Late.ttf")},
        {"fonts/None.ttf", ZVPaths::data_file("fonts/None.ttf")},
        {"", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(ZVFontChoice::resolve(content, r.res, folders), r.want) << r.res;
}

TEST_F(FontChoice, MissingOrDamagedTableWarnsAndOffersNothing) {
    struct Row {
        const char* content; // nullptr: no file
        const char* warning;
    };
    const Row rows[] = {
        {nullptr, "Fichier des polices introuvable : "},
        {"{\"chakra\": ", "Fichier des polices illisible : "},
        {"[\"chakra\"]", "Fichier des polices illisible : "},
    };
    // Whatever is wrong with the table, loading still returns content that can be queried: no ids,
    // the id itself as title, a cap of 1.35 and no font. The warning text tells a missing file
    // from one that cannot be read, and valid JSON that is not an object counts as unreadable.
    for (const Row& r : rows) {
        ZVDataDirCase dir;
        if (r.content) dir.put(ZVFontChoice::FILE_NAME, r.content);
        const ZVContent content = ZVContent::load(dir.data.path);
        EXPECT_TRUE(content.fonts.order.empty());
        EXPECT_EQ(content.fonts.title_of("chakra"), "chakra");
        EXPECT_DOUBLE_EQ(ZVFontChoice::max_text_scale(content.fonts, "chakra"), 1.35);
        EXPECT_FALSE(ZVFontChoice::font_of(content, "chakra"));
        EXPECT_NE(dir.warnings().find(r.warning + ZVPaths::data_file(ZVFontChoice::FILE_NAME)),
                  std::string::npos)
            << dir.warnings();
    }
}

// The shipped table: the fallback font first, every face found on a machine set
// up by scripts/setup (from the packaged data once installed, else the system).
TEST_F(FontChoice, PackagedTableOffersInstalledFaces) {
    const ZVContent content = ZVContent::load();
    std::vector<std::string> ids = content.fonts.order;
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), ZVFontChoice::FALLBACK);
    bool some_cap_below_max = false;
    for (const std::string& id : ids) {
        std::optional<ZVFontFile> font = ZVFontChoice::font_of(content, id);
        ASSERT_TRUE(font) << id;
        EXPECT_EQ(font->id, id);
        EXPECT_TRUE(std::filesystem::is_regular_file(font->path)) << id << " " << font->path;
        const ZVOrderedJson* entry = content.fonts.find(id);
        ASSERT_TRUE(entry && entry->is_object()) << id;
        const ZVOrderedJson* listed = zvjson::find(*entry, "fallbacks");
        ASSERT_TRUE(listed && listed->is_array()) << id;
        // Missing fallback files are dropped from the result, so equal sizes mean that each listed
        // face was found.
        EXPECT_EQ(font->fallbacks.size(), listed->size()) << id << ": every script face is installed";
        EXPECT_NE(content.fonts.title_of(id), id) << "a display name";
        double cap = ZVFontChoice::max_text_scale(content.fonts, id);
        EXPECT_GE(cap, 0.85);
        EXPECT_LE(cap, 1.35);
        // Remembers whether at least one packaged font has a cap under 1.35; without such a font
        // the shipped table would not exercise the lower caps at all.
        some_cap_below_max = some_cap_below_max || cap < 1.35;
    }
    EXPECT_DOUBLE_EQ(ZVFontChoice::max_text_scale(content.fonts, ZVFontChoice::FALLBACK), 1.35);
    EXPECT_TRUE(some_cap_below_max);
}
