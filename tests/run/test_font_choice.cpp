#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/zv_paths.hpp"
#include "run/zv_font_choice.hpp"
#include "zv_run_fixtures.hpp"

namespace {
// Every test leaves the packaged table to be read again and no hook installed.
class FontChoice : public ::testing::Test {
protected:
    void TearDown() override {
        ZVFontChoice::set_apply_hook(nullptr);
        ZVFontChoice::reload();
    }
};

// A private font table, with the font files it names made as empty files.
struct FontCase {
    ZVDataDirCase dir;
    FontCase(const std::string& json, std::initializer_list<const char*> files) {
        dir.put(ZVFontChoice::FILE_NAME, json);
        std::filesystem::create_directories(dir.data.path / "fonts");
        for (const char* f : files) dir.put(f, "");
        ZVFontChoice::reload();
    }
};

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
    EXPECT_EQ(ZVFontChoice::ids(),
              (std::vector<std::string>{"chakra", "wide", "tall", "tiny", "odd", "bare", "flat"}));
    struct Row {
        const char* id;
        bool has;
        const char* title;
        double cap;
    };
    const Row rows[] = {
        {"chakra", true, "Arcade", 1.35}, {"wide", true, "Large", 1.15}, {"tall", true, "tall", 1.35},
        {"tiny", true, "tiny", 0.85},     {"odd", true, "odd", 1.35},    {"bare", true, "bare", 1.35},
        {"flat", true, "flat", 1.35},     {"nope", false, "nope", 1.35},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ZVFontChoice::has(r.id), r.has) << r.id;
        EXPECT_EQ(ZVFontChoice::title_of(r.id), r.title) << r.id;
        EXPECT_DOUBLE_EQ(ZVFontChoice::max_text_scale(r.id), r.cap) << r.id;
    }
    EXPECT_EQ(c.dir.warnings(), "");
}

TEST_F(FontChoice, FontOfNamesTheFilesOrNothing) {
    FontCase c(TABLE, {"fonts/A.ttf", "fonts/W.ttf", "fonts/Thai.ttf", "fonts/Cjk.ttc"});
    std::string data = ZVPaths::data_dir();
    struct Row {
        const char* id;
        const char* owner; // nullptr: no font
        const char* file;
    };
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
        std::optional<ZVFontFile> font = ZVFontChoice::font_of(r.id);
        if (!r.owner) {
            EXPECT_FALSE(font) << r.id;
            continue;
        }
        ASSERT_TRUE(font) << r.id;
        EXPECT_EQ(font->id, r.owner) << r.id;
        EXPECT_EQ(font->path, ZVPaths::data_file(r.file)) << r.id;
    }
    // Fallbacks keep their order; missing files and entries that are no text drop out.
    EXPECT_EQ(ZVFontChoice::font_of("chakra")->fallbacks,
              (std::vector<std::string>{ZVPaths::data_file("fonts/Thai.ttf"),
                                        ZVPaths::data_file("fonts/Cjk.ttc")}));
    EXPECT_TRUE(ZVFontChoice::font_of("wide")->fallbacks.empty());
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
    const std::string_view folders[] = {first.path.c_str(), second.path.c_str()};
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
    for (const Row& r : rows) EXPECT_EQ(ZVFontChoice::resolve(r.res, folders), r.want) << r.res;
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
    for (const Row& r : rows) {
        ZVDataDirCase dir;
        if (r.content) dir.put(ZVFontChoice::FILE_NAME, r.content);
        ZVFontChoice::reload();
        int calls = 0;
        ZVFontChoice::set_apply_hook([&](const ZVFontFile&) { return ++calls > 0; });
        EXPECT_TRUE(ZVFontChoice::ids().empty());
        EXPECT_EQ(ZVFontChoice::title_of("chakra"), "chakra");
        EXPECT_DOUBLE_EQ(ZVFontChoice::max_text_scale("chakra"), 1.35);
        EXPECT_FALSE(ZVFontChoice::font_of("chakra"));
        EXPECT_FALSE(ZVFontChoice::apply("chakra"));
        EXPECT_EQ(calls, 0);
        EXPECT_NE(dir.warnings().find(r.warning + ZVPaths::data_file(ZVFontChoice::FILE_NAME)),
                  std::string::npos)
            << dir.warnings();
    }
}

TEST_F(FontChoice, ApplyHandsTheFontToTheInstalledHookOnly) {
    FontCase c(TABLE, {"fonts/A.ttf", "fonts/W.ttf"});
    EXPECT_FALSE(ZVFontChoice::apply("wide")) << "no renderer yet";
    std::vector<std::string> given;
    bool accept = true;
    ZVFontChoice::set_apply_hook([&](const ZVFontFile& f) {
        given.push_back(f.path);
        return accept;
    });
    EXPECT_TRUE(ZVFontChoice::apply("wide"));
    EXPECT_TRUE(ZVFontChoice::apply("unknown"));
    EXPECT_FALSE(ZVFontChoice::apply("odd")) << "no file: the hook is not called";
    accept = false;
    EXPECT_FALSE(ZVFontChoice::apply("chakra")) << "the renderer refused it (no theme)";
    EXPECT_EQ(given,
              (std::vector<std::string>{ZVPaths::data_file("fonts/W.ttf"), ZVPaths::data_file("fonts/A.ttf"),
                                        ZVPaths::data_file("fonts/A.ttf")}));
}

// The shipped table: the fallback font first, every face found on a machine set
// up by scripts/setup (from the packaged data once installed, else the system).
TEST_F(FontChoice, PackagedTableOffersInstalledFaces) {
    ZVFontChoice::reload();
    std::vector<std::string> ids = ZVFontChoice::ids();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), ZVFontChoice::FALLBACK);
    bool some_cap_below_max = false;
    for (const std::string& id : ids) {
        std::optional<ZVFontFile> font = ZVFontChoice::font_of(id);
        ASSERT_TRUE(font) << id;
        EXPECT_EQ(font->id, id);
        EXPECT_TRUE(std::filesystem::is_regular_file(font->path)) << id << " " << font->path;
        const ZVOrderedJson* entry = ZVFontChoice::table().find(id);
        ASSERT_TRUE(entry && entry->is_object()) << id;
        const ZVOrderedJson* listed = zvjson::find(*entry, "fallbacks");
        ASSERT_TRUE(listed && listed->is_array()) << id;
        EXPECT_EQ(font->fallbacks.size(), listed->size()) << id << ": every script face is installed";
        EXPECT_NE(ZVFontChoice::title_of(id), id) << "a display name";
        double cap = ZVFontChoice::max_text_scale(id);
        EXPECT_GE(cap, 0.85);
        EXPECT_LE(cap, 1.35);
        some_cap_below_max = some_cap_below_max || cap < 1.35;
    }
    EXPECT_DOUBLE_EQ(ZVFontChoice::max_text_scale(ZVFontChoice::FALLBACK), 1.35);
    EXPECT_TRUE(some_cap_below_max);
}
