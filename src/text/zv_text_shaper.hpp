#pragma once
// Text layout for the 2D interface layer: UTF-8 in, positioned glyph quads out.
//
// Contents
//   ZVTextAlign     START (the paragraph's own direction), LEFT, CENTER, RIGHT
//   ZVGlyphQuad     one glyph: a pixel rectangle in the layout box and its atlas UVs
//   ZVTextLine      one line: its box, baseline and slice of the quads
//   ZVTextLayout    every quad of a text, its measured size and its lines
//   ZVFontMetrics   ascent, descent and line height of the primary font at a size
//   ZVTextShaper    layout() (cached), atlas(), primary font and language
//
// Pipeline (in zv_text_shaper.cpp): paragraphs split at "\n"; line-break
// opportunities from ICU (dictionary breaking for Thai, Lao, Khmer, Myanmar);
// each line reordered by the ICU bidi algorithm; runs itemised by script and
// font coverage (ZVFontChain); each run shaped by HarfBuzz; glyphs rasterised by
// FreeType into ZVGlyphAtlas.
//
// In a web page the same class is zv_canvas_text_shaper.cpp: the page's Canvas
// 2D shapes and rasterises whole lines into the same atlas (one quad per line
// tile, its source the line's first byte); fonts() is the desktop's only.
//
// Coordinates are pixels, y down, origin at the top-left of the layout box.
// Everything runs on the main thread; nothing throws.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/zv_glyph_atlas.hpp"

enum class ZVTextAlign : int { START = 0, LEFT = 1, CENTER = 2, RIGHT = 3 };

struct ZVGlyphQuad {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // pixels in the layout box (padding included)
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0; // normalised atlas coordinates, v down
    int page = 0;                         // atlas page
    int source = 0;                       // UTF-8 byte offset of the glyph's cluster
};

struct ZVTextLine {
    float x = 0;        // left edge of the line in the layout box (alignment applied, whole pixels)
    float width = 0;    // advance width, trailing spaces left out
    float top = 0;      // top of the line box
    float baseline = 0; // baseline, from the top of the layout box
    float height = 0;   // line box height
    int first_quad = 0; // this line's quads are quads[first_quad .. first_quad + quad_count)
    int quad_count = 0;
    bool rtl = false; // the paragraph reads right to left
};

struct ZVTextLayout {
    std::vector<ZVGlyphQuad> quads; // visual order, line by line
    std::vector<ZVTextLine> line_info;
    float width = 0;               // widest line: the text's measured width
    float box_width = 0;           // alignment box: max(wrap width, width)
    float height = 0;              // sum of the line heights (never clipped)
    int lines = 0;                 // 0 for an empty text
    float px = 0;                  // pixel size used
    std::uint64_t atlas_epoch = 0; // the atlas epoch its UVs belong to
};

struct ZVFontMetrics {
    float ascent = 0;  // above the baseline, positive
    float descent = 0; // below the baseline, positive
    float line_height = 0;
};

class ZVFontChain;

class ZVTextShaper {
public:
    static constexpr int CACHE_ENTRIES = 384;
    static constexpr float MIN_PX = 1.0f;
    static constexpr float MAX_PX = 400.0f;

    ZVTextShaper();
    // Fallback faces looked up in these folders instead of the system's Noto ones.
    explicit ZVTextShaper(std::vector<std::string> font_dirs);
    ~ZVTextShaper();
    ZVTextShaper(const ZVTextShaper&) = delete;
    ZVTextShaper& operator=(const ZVTextShaper&) = delete;

    // Lays out a text at a pixel size (clamped to [MIN_PX, MAX_PX], rounded to
    // a quarter pixel). Line offsets are whole pixels. wrap_width
    // <= 0: lines break only at "\n". With a wrap width, lines break at word
    // boundaries; a word wider than the width stays whole on its own line.
    // Cached by (text, size, wrap, align, font, language): a repeated call
    // shapes, rasterises and allocates nothing. The reference stays valid until
    // the next call to a non-const member.
    const ZVTextLayout& layout(std::string_view utf8, float px, float wrap_width = 0,
                               ZVTextAlign align = ZVTextAlign::START);

    // The coverage atlas the quads sample from (upload what changed).
    ZVGlyphAtlas& atlas();
    const ZVGlyphAtlas& atlas() const;

    // The interface font: any font file (a bare file name is looked up in the
    // font folders). An unreadable file logs one warning and the fallback
    // chain serves alone. "" returns to the default (Noto Sans).
    void set_primary_font(const std::string& path);
    const std::string& primary_font() const;
    // Language code of the texts ("ja", "zh", "ko", "ar"...): chooses the CJK
    // variant for Han characters and the shaping and line-breaking language.
    void set_language(std::string_view code);

    ZVFontMetrics metrics(float px);

    // Forgets every cached layout (the atlas keeps its glyphs).
    void clear_cache();
    // Counters for tests and measurements.
    std::uint64_t cache_hits() const { return _hits; }
    std::uint64_t cache_misses() const { return _misses; }

    // The fallback chain (tests inspect which face serves a character).
    ZVFontChain& fonts();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::uint64_t _hits = 0;
    std::uint64_t _misses = 0;
};
