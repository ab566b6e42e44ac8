#pragma once
// The languages' flags, cut out of one packaged sheet: the table
// src/data/flags.json says which flag each language shows ("locales": code ->
// flag name), where each flag sits on the sheet ("flags": name -> index, the
// cell at column index mod "cols" and row index div "cols"), and the cell's
// size ("cell": [width, height], default 96 x 72; "cols" default 8). The sheet
// is the packaged image ui/flags.png.
//
// Contents
//   ZVFlagRect    a cell of the sheet, in sheet pixels
//   ZVFlagImage   one flag, decoded once as colour layers and as rectangles
//   ZVFlags       has, region, texture_for, and drawing a flag from its rectangles
//   ZVFlagSprite  drawing a flag through the glyph atlas, one quad per colour
//
// The 2D layer draws colours and coverage, not colour images: each flag is
// decoded once, at load, into its base colour and a coverage mask for each
// other colour (a pixel between two colours is split between them). A sprite
// stores the masks in the interface's coverage atlas once and then draws the
// flag as one rectangle and a textured quad per colour. Where no atlas takes
// them, the flag falls back to the rectangles of equal colour that make it up
// (rows of equal pixels, merged downwards). Bad data
// never crashes: a missing or malformed table or sheet leaves every language
// without a flag (one warning), and a table with cols <= 0, an empty cell or a
// cell outside the sheet gives no flag to the languages concerned.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/zv_json.hpp"
#include "text/zv_text_shaper.hpp"

class ZVDraw2D;
class ZVGlyphAtlas;

struct ZVFlagRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

struct ZVFlagImage {
    struct Run {
        uint16_t x = 0, y = 0, w = 0, h = 0; // in the flag's own pixels
        uint32_t rgba = 0;                   // bytes r, g, b, a
    };
    // A colour over the base: its coverage (0..255) over the box (x, y, w, h).
    struct Layer {
        uint32_t rgba = 0;
        int x = 0, y = 0, w = 0, h = 0;
        std::vector<uint8_t> coverage; // w x h, top row first
    };
    int id = 0; // its place among the table's flags
    int width = 0;
    int height = 0;
    std::vector<Run> runs;
    uint32_t base = 0;         // under every layer; 0: no layers were found
    std::vector<Layer> layers; // painted in order over the base
};

class ZVFlags {
public:
    static constexpr const char* TABLE_FILE = "flags.json";
    static constexpr const char* SHEET_FILE = "ui/flags.png";
    static constexpr int DEFAULT_CELL_WIDTH = 96;
    static constexpr int DEFAULT_CELL_HEIGHT = 72;
    static constexpr int DEFAULT_COLS = 8;

    // No flags at all.
    ZVFlags() = default;
    // Reads the table and the sheet from a packaged data folder.
    static ZVFlags load(const std::string& data_dir);
    // From a parsed table and a decoded sheet (rgba: width x height x 4 bytes).
    static ZVFlags from_parts(const ZVJson& table, std::span<const uint8_t> rgba, int sheet_width,
                              int sheet_height);

    // Whether the language has a flag to show.
    bool has(std::string_view code) const { return texture_for(code) != nullptr; }
    // The rectangle of the language's cell in the sheet; none without a flag.
    std::optional<ZVFlagRect> region(std::string_view code) const;
    // The language's flag, or none.
    const ZVFlagImage* texture_for(std::string_view code) const;
    // Draws a flag into the box (x, y, w, h), aspect kept and centred.
    static void draw(ZVDraw2D& d, const ZVFlagImage& flag, float x, float y, float w, float h);

    int cell_width() const { return _cell_w; }
    int cell_height() const { return _cell_h; }
    int cols() const { return _cols; }
    int flag_count() const { return static_cast<int>(_images.size()); }

private:
    void read_table(const ZVJson& table);
    void cut(std::span<const uint8_t> rgba, int sheet_width, int sheet_height);
    std::optional<ZVFlagRect> cell_of(int index) const;
    static void split_colours(ZVFlagImage& image, const uint8_t* first, size_t stride);

    std::map<std::string, std::string, std::less<>> _locales; // code -> flag name
    std::map<std::string, int, std::less<>> _indices;         // flag name -> index in the sheet
    std::map<int, size_t> _image_of;                          // index -> its image in _images
    std::vector<ZVFlagImage> _images;
    int _cell_w = DEFAULT_CELL_WIDTH;
    int _cell_h = DEFAULT_CELL_HEIGHT;
    int _cols = DEFAULT_COLS;
    int _sheet_w = 0;
    int _sheet_h = 0;
};

class ZVFlagSprite {
public:
    static constexpr int ATLAS_FACE = 0xfff0; // atlas keys of flags, apart from every font's

    // The flag must outlive the sprite; none draws nothing.
    explicit ZVFlagSprite(const ZVFlagImage* flag = nullptr) : _flag(flag) {}

    // Draws the flag into the box (x, y, w, h), aspect kept and centred. The
    // masks go into the atlas on the first draw and again after the atlas was
    // wiped; without an atlas, or when it cannot take them, the flag is drawn
    // from its rectangles.
    void draw(ZVDraw2D& d, ZVGlyphAtlas* atlas, float x, float y, float w, float h);
    // Whether the last draw went through the atlas.
    bool in_atlas() const { return _stored; }

private:
    bool store(ZVGlyphAtlas& atlas);

    const ZVFlagImage* _flag;
    std::vector<ZVTextLayout> _layers; // one quad each, in the atlas
    const ZVGlyphAtlas* _atlas = nullptr;
    uint64_t _epoch = UINT64_MAX;
    bool _stored = false;
};
