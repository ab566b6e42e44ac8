#pragma once
// Single-channel 8-bit coverage atlas of rasterised glyphs.
//
// Contents
//   ZVAtlasRect     a pixel rectangle of a page
//   ZVGlyphBitmap   a borrowed coverage bitmap to store
//   ZVAtlasGlyph    where a stored glyph sits and how to place it
//   ZVGlyphAtlas    pages, lookup and insertion, dirty rectangles, generation
//
// Pages are PAGE_SIZE x PAGE_SIZE, row 0 at the top, packed in shelves. When a
// page is full a new page is added, up to MAX_PAGES; when every page is full the
// atlas is wiped and its epoch grows (every UV handed out before is stale; the
// shaper then drops its cached layouts). Each glyph keeps PADDING empty pixels
// on every side so bilinear sampling never bleeds into a neighbour.
//
// Upload protocol: when generation() differs from the value last uploaded, for
// each page p < page_count() upload dirty_rect(p) of pixels(p) (a new page is
// dirty as a whole), then call mark_clean().
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <vector>

// The browser's C library names its memory page PAGE_SIZE, a macro.
#ifdef PAGE_SIZE
#undef PAGE_SIZE
#endif

struct ZVAtlasRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

struct ZVGlyphBitmap {
    int width = 0, height = 0;
    int pitch = 0;                      // bytes from one row to the next
    const std::uint8_t* rows = nullptr; // 8-bit coverage, top row first
    int left = 0, top = 0;              // pen origin to the top-left pixel (y up)
};

struct ZVAtlasGlyph {
    int page = -1;         // -1: nothing to draw (blank glyph)
    int x = 0, y = 0;      // padded rectangle in the page
    int w = 0, h = 0;      // padded size
    int left = 0, top = 0; // offset of the padded rectangle from the pen (y up)
};

class ZVGlyphAtlas {
public:
    static constexpr int PAGE_SIZE = 1024;
    static constexpr int MAX_PAGES = 4;
    static constexpr int PADDING = 1;

    // Key of a glyph: face id, glyph index, size in 1/64 pixel.
    static std::uint64_t key(int face, std::uint32_t glyph, int size_64);

    const ZVAtlasGlyph* find(std::uint64_t key) const;
    // Stores a bitmap (copied). Returns nullptr when the bitmap can never fit
    // a page. May wipe the atlas first when every page is full (see epoch()).
    const ZVAtlasGlyph* insert(std::uint64_t key, const ZVGlyphBitmap& bitmap);

    int page_count() const { return static_cast<int>(_pages.size()); }
    int page_size() const { return PAGE_SIZE; }
    const std::uint8_t* pixels(int page) const;
    ZVAtlasRect dirty_rect(int page) const;
    bool dirty() const;
    void mark_clean();

    // Grows whenever pixels change (glyph stored, page added, wipe).
    std::uint64_t generation() const { return _generation; }
    // Grows when the atlas is wiped.
    std::uint64_t epoch() const { return _epoch; }
    int glyph_count() const { return static_cast<int>(_glyphs.size()); }
    // Drops every glyph and page.
    void reset();

private:
    struct Page {
        std::vector<std::uint8_t> pixels;
        int shelf_y = 0, shelf_h = 0, shelf_x = 0;
        ZVAtlasRect dirty;
    };
    bool _place(Page& page, int w, int h, int& x, int& y);
    static void _grow(ZVAtlasRect& r, int x, int y, int w, int h);

    std::vector<Page> _pages;
    std::unordered_map<std::uint64_t, ZVAtlasGlyph> _glyphs;
    std::uint64_t _generation = 0;
    std::uint64_t _epoch = 0;
};
