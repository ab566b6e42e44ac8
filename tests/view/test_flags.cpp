/*
 * Checks how a sheet of flags is cut into one image per language, looked up and drawn. A language
 * code leads to a flag name, the name to a cell index, and the index to a rectangle of the sheet,
 * whose pixels become both solid rectangles and a base colour with coverage layers. Some tests use
 * the packaged data, others a tiny sheet built in memory whose result can be counted by hand. A
 * fault in the table or the sheet must end as a missing flag, not as a crash. Drawing is checked
 * through the vertices it emits, with and without a glyph atlas.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "run/zv_text.hpp"
#include "support/zv_temp_dir.hpp"
#include "text/zv_glyph_atlas.hpp"
#include "view/zv_draw2d.hpp"
#include "view/zv_flags.hpp"

namespace {

// Loaded on the first call and kept for the rest of the run, so the tests share one copy and
// pointers from texture_for outlive each test. It is const because a change in one test would show
// in the others.
const ZVFlags& packaged() {
    static const ZVFlags flags = ZVFlags::load(ZV_SOURCE_DATADIR);
    return flags;
}

// A 4 x 2 sheet of two 2 x 2 cells: cell 0 is red over blue, cell 1 green with a white corner.
std::vector<uint8_t> tiny_sheet() {
    // Red sits in the lowest byte and alpha in the highest, so 0xffff0000 is opaque blue. The loop
    // below writes the lowest byte first, giving R, G, B, A on any host.
    const uint32_t R = 0xff0000ff, B = 0xffff0000, G = 0xff00ff00, W = 0xffffffff;
    // Row by row across the whole sheet: the first four pixels are the top rows of both cells, the
    // last four their bottom rows.
    const uint32_t px[8] = {R, R, G, G, B, B, G, W};
    std::vector<uint8_t> out;
    for (uint32_t p : px)
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(p >> (8 * k)));
    return out;
}

// Two locales are broken on purpose: "it" leads to index 7 in a sheet of two cells, and "es" to a
// name that "flags" does not list.
ZVJson tiny_table() {
    return ZVJson::parse(R"({"cell": [2, 2], "cols": 2,
        "flags": {"rouge": 0, "vert": 1, "loin": 7},
        "locales": {"fr": "rouge", "de": "vert", "it": "loin", "es": "absent"}})");
}

// Equals width times height when no pixel of the cell is left out or covered twice.
int area(const ZVFlagImage& image) {
    int a = 0;
    for (const auto& r : image.runs) a += r.w * r.h;
    return a;
}

} // namespace

TEST(Flags, EveryLanguageHasAPackagedFlagInItsCell) {
    const ZVFlags& flags = packaged();
    ASSERT_GT(flags.flag_count(), 40);
    EXPECT_EQ(flags.cell_width(), 96);
    EXPECT_EQ(flags.cell_height(), 72);
    EXPECT_EQ(flags.cols(), 8);
    // Compares addresses, not pixels: languages that share a flag must share one image. A total
    // equal to flag_count also shows that no loaded flag is left without a language.
    std::set<const ZVFlagImage*> distinct;
    for (std::string_view code : ZVText::LOCALES) {
        ASSERT_TRUE(flags.has(code)) << code;
        const ZVFlagImage* image = flags.texture_for(code);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(area(*image), 96 * 72) << code; // opaque: the rectangles tile the cell
        distinct.insert(image);
    }
    EXPECT_EQ(static_cast<int>(distinct.size()), flags.flag_count());
    // France is the first cell and three rectangles; Germany the third; the ninth starts the second row.
    EXPECT_EQ(flags.texture_for("fr")->runs.size(), 3u);
    // Cell i starts at x = (i % 8) * 96 and y = (i / 8) * 72: index 2 gives (192, 0) and index 8
    // gives (0, 72).
    std::optional<ZVFlagRect> fr = flags.region("fr"), de = flags.region("de"), tr = flags.region("tr");
    ASSERT_TRUE(fr && de && tr);
    EXPECT_EQ(fr->x, 0);
    EXPECT_EQ(de->x, 192);
    EXPECT_EQ(de->y, 0);
    EXPECT_EQ(tr->x, 0);
    EXPECT_EQ(tr->y, 72);
    EXPECT_FALSE(flags.has("xx"));
    EXPECT_FALSE(flags.region("xx"));
}

TEST(Flags, CuttingMergesEqualPixelsIntoRectangles) {
    std::vector<uint8_t> sheet = tiny_sheet();
    ZVFlags flags = ZVFlags::from_parts(tiny_table(), sheet, 4, 2);
    const ZVFlagImage* red = flags.texture_for("fr");
    ASSERT_NE(red, nullptr);
    ASSERT_EQ(red->runs.size(), 2u); // a red row over a blue row
    EXPECT_EQ(red->runs[0].rgba, 0xff0000ffu);
    EXPECT_EQ(red->runs[0].w, 2);
    EXPECT_EQ(red->runs[1].y, 1);
    const ZVFlagImage* green = flags.texture_for("de");
    ASSERT_NE(green, nullptr);
    // The green pixel in the second row cannot join the row above, because a rectangle grows
    // downwards only over a row of the same width.
    ASSERT_EQ(green->runs.size(), 3u); // a green row, then a green pixel and a white one
    EXPECT_EQ(green->runs[0].w, 2);
    EXPECT_EQ(green->runs[0].h, 1);
    EXPECT_EQ(green->runs[2].rgba, 0xffffffffu);
    // 2 + 1 + 1 pixels fill the 2 x 2 cell.
    EXPECT_EQ(area(*green), 4);
    std::optional<ZVFlagRect> r = flags.region("de");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->x, 2);
    EXPECT_EQ(r->w, 2);
    EXPECT_FALSE(flags.has("it")); // index 7: outside the sheet
    EXPECT_FALSE(flags.has("es")); // a flag name with no index
    EXPECT_FALSE(flags.has("pt")); // no flag name
}

TEST(Flags, BadTablesGiveNoFlagAndNeverCrash) {
    std::vector<uint8_t> sheet = tiny_sheet();
    // Each text is valid JSON with one thing wrong in its shape or range, so parsing succeeds and
    // from_parts has to reject it. A cols of 0 would divide by zero when the cell is located, and
    // 1e300 does not fit an integer, so the range must be checked before the conversion.
    const char* tables[] = {
        R"({"cell": [2, 2], "cols": 0, "flags": {"rouge": 0}, "locales": {"fr": "rouge"}})",
        R"({"cell": [2, 2], "cols": -3, "flags": {"rouge": 0}, "locales": {"fr": "rouge"}})",
        R"({"cell": [2, 2], "cols": "2", "flags": {"rouge": 0}, "locales": {"fr": "rouge"}})",
        R"({"cell": [0, 2], "cols": 2, "flags": {"rouge": 0}, "locales": {"fr": "rouge"}})",
        R"({"cell": [2, -1], "cols": 2, "flags": {"rouge": 0}, "locales": {"fr": "rouge"}})",
        R"({"cell": "2x2", "cols": 2, "flags": {"rouge": 0}, "locales": {"fr": "rouge"}})",
        R"({"cell": [2, 2, 2], "cols": 2, "flags": {"rouge": 0}, "locales": {"fr": "rouge"}})",
        R"({"cell": [8, 8], "cols": 2, "flags": {"rouge": 0}, "locales": {"fr": "rouge"}})", // bigger than
                                                                                             // the sheet
        R"({"cell": [2, 2], "cols": 2, "flags": {"rouge": -1}, "locales": {"fr": "rouge"}})",
        R"({"cell": [2, 2], "cols": 2, "flags": {"rouge": 2.5}, "locales": {"fr": "rouge"}})",
        R"({"cell": [2, 2], "cols": 2, "flags": {"rouge": 1e300}, "locales": {"fr": "rouge"}})",
        R"({"cell": [2, 2], "cols": 2, "flags": [0], "locales": {"fr": "rouge"}})",
        R"({"cell": [2, 2], "cols": 2, "flags": {"rouge": 0}, "locales": {"fr": 0}})",
        R"({"cell": [2, 2], "cols": 2, "flags": {"rouge": 0}, "locales": "fr"})",
        R"([1, 2, 3])",
        R"("flags")",
    };
    for (const char* text : tables) {
        ZVJson table = ZVJson::parse(text);
        ZVFlags flags = ZVFlags::from_parts(table, sheet, 4, 2);
        // The three lookups have to agree: a caller may use any of them to find out that a flag is
        // missing.
        EXPECT_FALSE(flags.has("fr")) << text;
        EXPECT_FALSE(flags.region("fr")) << text;
        EXPECT_EQ(flags.texture_for("fr"), nullptr) << text;
    }
    // A good table over a sheet too short for its pixels gives nothing either.
    std::vector<uint8_t> short_sheet(8);
    // A 4 x 2 sheet needs 4 * 2 * 4 = 32 bytes and gets 8, so the size must be checked before any
    // pixel is read. The next line passes a width of 0 with good pixels.
    EXPECT_FALSE(ZVFlags::from_parts(tiny_table(), short_sheet, 4, 2).has("fr"));
    EXPECT_FALSE(ZVFlags::from_parts(tiny_table(), sheet, 0, 2).has("fr"));
}

TEST(Flags, MissingOrDamagedFilesLeaveEveryLanguageWithoutAFlag) {
    // These cases are expected to fail, so log output to stderr is off until the end. The setting
    // is global and has to be restored for the tests that follow.
    ZVLog::set_stderr(false);
    ZVTempDir dir;
    std::string png = *ZVFiles::read_text(std::string(ZV_SOURCE_DATADIR) + "/ui/flags.png");
    std::string json = *ZVFiles::read_text(std::string(ZV_SOURCE_DATADIR) + "/flags.json");
    const struct {
        const char* table;
        const char* sheet;
    } cases[] = {
        {nullptr, nullptr},         // nothing at all
        {"{ not json", "png"},      // a broken table
        {"json", nullptr},          // no sheet
        {"json", "not a png file"}, // a sheet that does not decode
        {"json", "truncated"},      // half a sheet
    };
    for (const auto& c : cases) {
        // Both files go before each case; otherwise a good table or sheet from an earlier one
        // could hide the failure.
        std::filesystem::remove_all(dir.path / "ui");
        std::filesystem::remove(dir.path / "flags.json");
        // "json" stands for the packaged table; any other text is written as it is.
        if (c.table)
            ZVFiles::write_atomic(dir.file("flags.json"), std::string(c.table) == "json" ? json : c.table,
                                  ZVFiles::Sync::NO_SYNC);
        if (c.sheet) {
            std::string s = c.sheet;
            // "png" stands for the whole packaged sheet and "truncated" for its first third, which
            // keeps the start of the file but loses the rest of the data. Other text is written
            // unchanged.
            std::string bytes = s == "png" ? png : s == "truncated" ? png.substr(0, png.size() / 3) : s;
            ZVFiles::write_atomic(dir.file("ui/flags.png"), bytes, ZVFiles::Sync::NO_SYNC);
        }
        ZVFlags flags = ZVFlags::load(dir.path.string());
        EXPECT_EQ(flags.flag_count(), 0) << (c.table ? c.table : "-") << " " << (c.sheet ? c.sheet : "-");
        EXPECT_FALSE(flags.has("fr"));
    }
    ZVLog::set_stderr(true);
}

TEST(Flags, AFlagDrawsInsideItsBoxWithItsAspectKept) {
    const ZVFlagImage* fr = packaged().texture_for("fr");
    ASSERT_NE(fr, nullptr);
    ZVDraw2D d;
    d.begin(400, 300);
    // Height limits the size: 63 * 4 / 3 = 84 wide, leaving (120 - 84) / 2 = 18 on each side, so
    // the flag spans x 28 to 112.
    ZVFlags::draw(d, *fr, 10, 20, 120, 63); // wider than 4:3: centred across
    // Start values beyond any real coordinate, so the first vertex sets all four bounds.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const ZVVertex2D& v : d.vertices()) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    EXPECT_NEAR(x1 - x0, 84.0f, 0.01f);
    EXPECT_NEAR(y1 - y0, 63.0f, 0.01f);
    EXPECT_NEAR(x0 - 10.0f, 130.0f - x1, 0.01f);
    EXPECT_NEAR(y0, 20.0f, 0.01f);
    // An empty box draws nothing.
    d.begin(400, 300);
    // Starting a new frame drops the earlier vertices, so an empty list proves that the zero-width
    // box added none.
    ZVFlags::draw(d, *fr, 0, 0, 0, 63);
    EXPECT_TRUE(d.vertices().empty());
}

// Painting the base and the layers in order gives the sheet's pixels back
// (the rectangles hold them exactly).
TEST(Flags, ColourLayersRecomposeEveryFlag) {
    const ZVFlags& flags = packaged();
    for (std::string_view code : ZVText::LOCALES) {
        const ZVFlagImage& f = *flags.texture_for(code);
        // Opaque colours have 255 in the top byte, so a base of 0 cannot be a real colour here.
        ASSERT_NE(f.base, 0u) << code;
        // Three doubles per pixel without alpha; nothing is rounded between layers, so the error
        // measured below comes from the layers themselves.
        std::vector<double> img(static_cast<size_t>(f.width * f.height) * 3);
        for (size_t p = 0; p < img.size() / 3; ++p)
            for (int k = 0; k < 3; ++k) img[p * 3 + static_cast<size_t>(k)] = (f.base >> (8 * k)) & 0xffu;
        for (const ZVFlagImage::Layer& l : f.layers)
            for (int y = 0; y < l.h; ++y)
                for (int x = 0; x < l.w; ++x) {
                    // Coverage is indexed within the layer's own box, while the next line shifts
                    // by l.x and l.y to reach the pixel in the flag. Coverage 255 replaces what
                    // lies below and 0 keeps it; 51 is a = 0.2, so colour 200 over 0 gives 40.
                    // Later layers blend over earlier ones, so their order matters.
                    double a = l.coverage[static_cast<size_t>(y * l.w + x)] / 255.0;
                    size_t p = static_cast<size_t>((l.y + y) * f.width + l.x + x);
                    for (int k = 0; k < 3; ++k) {
                        double c = (l.rgba >> (8 * k)) & 0xffu;
                        img[p * 3 + static_cast<size_t>(k)] =
                            c * a + img[p * 3 + static_cast<size_t>(k)] * (1.0 - a);
                    }
                }
        double total = 0.0;
        int far = 0;
        for (const ZVFlagImage::Run& r : f.runs)
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) {
                    // A pixel counts as far off if a single channel misses by more than 24,
                    // however good the other two are; total gathers the error of all channels for
                    // the average.
                    double worst = 0.0;
                    for (int k = 0; k < 3; ++k) {
                        double e =
                            std::abs(img[static_cast<size_t>(y * f.width + x) * 3 + static_cast<size_t>(k)] -
                                     static_cast<double>((r.rgba >> (8 * k)) & 0xffu));
                        total += e;
                        worst = std::max(worst, e);
                    }
                    far += worst > 24.0 ? 1 : 0;
                }
        EXPECT_LT(total / (f.width * f.height * 3), 1.5) << code;
        // Integer division: a 96 x 72 flag has 6912 pixels, so at most 68 may be far off.
        EXPECT_LT(far, f.width * f.height / 100) << code; // under 1 % of pixels visibly off
    }
}

TEST(Flags, ASpriteDrawsOneQuadPerColourAndStoresItsMasksAgainAfterAWipe) {
    const ZVFlagImage* fr = packaged().texture_for("fr");
    ASSERT_NE(fr, nullptr);
    ASSERT_EQ(fr->layers.size(), 2u); // blue base; white and red layers
    ZVGlyphAtlas atlas;
    ZVDraw2D d;
    d.set_atlas(&atlas);
    ZVFlagSprite sprite(fr);
    d.begin(400, 300);
    sprite.draw(d, &atlas, 10, 20, 84, 63);
    EXPECT_TRUE(sprite.in_atlas());
    // Four vertices per quad: the base is a plain quad and each of the two layers draws its mask
    // from the atlas, which is why the atlas holds two entries and not three.
    EXPECT_EQ(d.vertices().size(), 12u); // the base and two textured quads
    EXPECT_EQ(atlas.glyph_count(), 2);
    // The sprite still refers to places that are now gone. The next draw must notice this and
    // store both masks again, which the count of 2 confirms.
    atlas.reset(); // wiped, as a full atlas is
    d.begin(400, 300);
    sprite.draw(d, &atlas, 10, 20, 84, 63);
    EXPECT_TRUE(sprite.in_atlas());
    EXPECT_EQ(d.vertices().size(), 12u);
    EXPECT_EQ(atlas.glyph_count(), 2);
    // Without an atlas: the rectangles.
    d.set_atlas(nullptr);
    d.begin(400, 300);
    sprite.draw(d, nullptr, 10, 20, 84, 63);
    EXPECT_FALSE(sprite.in_atlas());
    // France has three rectangles, so this is 12 vertices as well; in_atlas is what tells the two
    // ways of drawing apart.
    EXPECT_EQ(d.vertices().size(), 4u * fr->runs.size());
    ZVFlagSprite none;
    none.draw(d, &atlas, 0, 0, 84, 63); // no flag: nothing, no crash
}
