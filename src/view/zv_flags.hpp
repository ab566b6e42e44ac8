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
//   ZVFlagImage   one flag, decoded once as rectangles of one colour each
//   ZVFlags       has, region, texture_for, and drawing a flag into a box
//
// The 2D layer draws colours, not images: each flag is decoded once, at load,
// into the rectangles of equal colour that make it up (rows of equal pixels,
// merged downwards), which a frame then draws as plain rectangles. Bad data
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

class ZVDraw2D;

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
    int width = 0;
    int height = 0;
    std::vector<Run> runs;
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
