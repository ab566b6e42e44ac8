/*
 * Packs glyph coverage bitmaps into square pages and remembers where each one went. insert() looks
 * the key up first, asks _place() for a spot on the last page, opens a page or wipes everything
 * when that fails, then copies the rows and widens the page's dirty rectangle. An uploader reads
 * dirty_rect() and pixels() and ends with mark_clean(), which leaves the generation alone.
 * Pointers from find() and insert() hold until reset() clears the map.
 */
#include "text/zv_glyph_atlas.hpp"

#include <algorithm>
#include <cstring>

// Face takes bits 48-63, glyph 24-47 and size 0-23; the masks keep each value inside its own
// field.
std::uint64_t ZVGlyphAtlas::key(int face, std::uint32_t glyph, int size_64) {
    return (static_cast<std::uint64_t>(face & 0xffff) << 48) |
           (static_cast<std::uint64_t>(glyph & 0xffffff) << 24) |
           static_cast<std::uint64_t>(size_64 & 0xffffff);
}

const ZVAtlasGlyph* ZVGlyphAtlas::find(std::uint64_t k) const {
    auto it = _glyphs.find(k);
    return it == _glyphs.end() ? nullptr : &it->second;
}

void ZVGlyphAtlas::_grow(ZVAtlasRect& r, int x, int y, int w, int h) {
    if (r.empty()) {
        r = {x, y, w, h};
        return;
    }
    // The far edges are taken before r.x and r.y move, since they derive from the old origin.
    int x1 = std::max(r.x + r.w, x + w), y1 = std::max(r.y + r.h, y + h);
    r.x = std::min(r.x, x);
    r.y = std::min(r.y, y);
    r.w = x1 - r.x;
    r.h = y1 - r.y;
}

// Shelf packing: glyphs of one line of text have similar heights. The open
// shelf is always the lowest one, so it may deepen for a slightly taller glyph.
bool ZVGlyphAtlas::_place(Page& page, int w, int h, int& x, int& y) {
    bool fits_across = page.shelf_x + w <= PAGE_SIZE;
    bool fits_shelf = fits_across && h <= page.shelf_h;
    // A 20-pixel shelf already in use deepens for heights up to 20 + 5 + 2 = 27; an unused shelf
    // takes any height the page still has room for.
    bool deepen = fits_across && !fits_shelf && page.shelf_y + h <= PAGE_SIZE &&
                  (page.shelf_x == 0 || h <= page.shelf_h + page.shelf_h / 4 + 2);
    if (deepen) {
        page.shelf_h = h;
    } else if (!fits_shelf) {
        int next_y = page.shelf_y + page.shelf_h;
        // Checked before the shelf moves, so a refusal leaves the page unchanged.
        if (next_y + h > PAGE_SIZE) return false;
        page.shelf_y = next_y;
        page.shelf_h = h;
        page.shelf_x = 0;
    }
    x = page.shelf_x;
    y = page.shelf_y;
    page.shelf_x += w;
    return true;
}

const ZVAtlasGlyph* ZVGlyphAtlas::insert(std::uint64_t k, const ZVGlyphBitmap& bitmap) {
    if (auto* found = find(k)) return found;
    ZVAtlasGlyph glyph;
    // Blank glyphs are stored too, with page -1, so the next find() hits and nothing is rasterised
    // again.
    if (bitmap.width <= 0 || bitmap.height <= 0 || !bitmap.rows) {
        glyph.page = -1;
        return &_glyphs.emplace(k, glyph).first->second;
    }
    int w = bitmap.width + 2 * PADDING, h = bitmap.height + 2 * PADDING;
    if (w > PAGE_SIZE || h > PAGE_SIZE) return nullptr;
    int x = 0, y = 0, page = -1;
    // Only the last page takes new glyphs; earlier ones are full.
    if (!_pages.empty() && _place(_pages.back(), w, h, x, y)) page = page_count() - 1;
    if (page < 0) {
        // After the wipe _pages is empty, so the page pushed below becomes page 0.
        if (page_count() >= MAX_PAGES) reset();
        Page fresh;
        fresh.pixels.assign(static_cast<size_t>(PAGE_SIZE) * PAGE_SIZE, 0);
        fresh.dirty = {0, 0, PAGE_SIZE, PAGE_SIZE};
        _pages.push_back(std::move(fresh));
        page = page_count() - 1;
        if (!_place(_pages.back(), w, h, x, y)) return nullptr;
    }
    Page& target = _pages[static_cast<size_t>(page)];
    for (int row = 0; row < bitmap.height; ++row) {
        const std::uint8_t* src = bitmap.rows + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::uint8_t* dst =
            target.pixels.data() + static_cast<size_t>(y + PADDING + row) * PAGE_SIZE + (x + PADDING);
        std::memcpy(dst, src, static_cast<size_t>(bitmap.width));
    }
    _grow(target.dirty, x, y, w, h);
    ++_generation;
    glyph.page = page;
    glyph.x = x;
    glyph.y = y;
    glyph.w = w;
    glyph.h = h;
    glyph.left = bitmap.left - PADDING;
    glyph.top = bitmap.top + PADDING;
    return &_glyphs.emplace(k, glyph).first->second;
}

const std::uint8_t* ZVGlyphAtlas::pixels(int page) const {
    if (page < 0 || page >= page_count()) return nullptr;
    return _pages[static_cast<size_t>(page)].pixels.data();
}

ZVAtlasRect ZVGlyphAtlas::dirty_rect(int page) const {
    if (page < 0 || page >= page_count()) return {};
    return _pages[static_cast<size_t>(page)].dirty;
}

bool ZVGlyphAtlas::dirty() const {
    return std::any_of(_pages.begin(), _pages.end(), [](const Page& p) { return !p.dirty.empty(); });
}

void ZVGlyphAtlas::mark_clean() {
    for (Page& p : _pages) p.dirty = {};
}

void ZVGlyphAtlas::reset() {
    _pages.clear();
    _glyphs.clear();
    ++_generation;
    ++_epoch;
}
