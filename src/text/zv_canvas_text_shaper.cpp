// The text shaper of a build that runs in a web page: the page's Canvas 2D
// shapes, orders (bidi) and rasterises text, Intl.Segmenter finds where lines
// may break, so every script the browser knows is drawn without shipping ICU,
// HarfBuzz or FreeType. The interface and the layouts are the desktop's
// (zv_text_shaper.hpp); what differs is the unit stored in the atlas: a whole
// line (cut in tiles no wider than an atlas page) instead of one glyph, so a
// line has one quad per tile and each quad's source is the line's first byte.
// Contents: page snippets · fonts · cache keys · implementation state · lines ·
//   public members.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <list>
#include <memory>
#include <unordered_map>

#include "text/zv_text_shaper.hpp"

namespace {

// --- page snippets -------------------------------------------------------------------------------

// Where the lines of one paragraph start and end (UTF-8 byte offsets, trailing
// spaces left out), greedily filled up to wrap pixels (none when wrap <= 0);
// a word wider than the width stays whole on its own line. Returns the number
// of lines written into out as (start, end) pairs, at most max.
EM_JS(int, zv_canvas_break,
      (const char* text, int bytes, const char* font, const char* lang, double wrap, int* out, int max), {
          var s = UTF8ToString(text, bytes);
          var ctx = Module['zvTextContext'] ||
                    (Module['zvTextContext'] = document.createElement('canvas').getContext('2d'));
          ctx.font = UTF8ToString(font);
          var space = function(i) {
              var c = s.charCodeAt(i);
              return c == 32 || (c >= 9 && c <= 13) || c == 0xA0 || c == 0x3000 ||
                     (c >= 0x2000 && c <= 0x200A);
          };
          var cuts = [];
          var code = UTF8ToString(lang);
          if (wrap > 0 && typeof Intl == 'object' && Intl.Segmenter) {
              var parts = new Intl.Segmenter(code ? code : undefined, {granularity : 'word'}).segment(s);
              var iter = parts[Symbol.iterator]();
              for (var step = iter.next(); !step.done; step = iter.next())
                  cuts.push(step.value.index + step.value.segment.length);
          } else if (wrap > 0) {
              for (var k = 1; k < s.length; ++k)
                  if (space(k - 1) && !space(k)) cuts.push(k);
              cuts.push(s.length);
          } else {
              cuts.push(s.length);
          }
          var trim = function(a, b) {
              while (b > a && space(b - 1)) --b;
              return b;
          };
          var width = function(a, b) { return ctx.measureText(s.slice(a, trim(a, b))).width; };
          var bytesAt = function(i) { return lengthBytesUTF8(s.slice(0, i)); };
          var count = 0;
          var emit = function(a, b) {
              if (count >= max) return;
              HEAP32[(out >> 2) + 2 * count] = bytesAt(a);
              HEAP32[(out >> 2) + 2 * count + 1] = bytesAt(trim(a, b));
              ++count;
          };
          var start = 0, fit = 0;
          for (var i = 0; i < cuts.length; ++i) {
              var c = cuts[i];
              if (wrap > 0 && fit > start && width(start, c) > wrap) {
                  emit(start, fit);
                  start = fit;
              }
              fit = c;
          }
          if (start < s.length || count == 0) emit(start, s.length);
          return count;
      });

// The measures of one line: advance, ink left and right of the pen, ink above
// and below the baseline, the font's ascent and descent.
EM_JS(void, zv_canvas_measure, (const char* text, int bytes, const char* font, int rtl, double* out), {
    var ctx = Module['zvTextContext'] ||
              (Module['zvTextContext'] = document.createElement('canvas').getContext('2d'));
    ctx.font = UTF8ToString(font);
    ctx.direction = rtl ? 'rtl' : 'ltr';
    ctx.textAlign = 'left';
    var m = ctx.measureText(UTF8ToString(text, bytes));
    var f = ctx.measureText('Hg');
    var v = [
        m.width, m.actualBoundingBoxLeft || 0, m.actualBoundingBoxRight || m.width,
        m.actualBoundingBoxAscent || 0, m.actualBoundingBoxDescent || 0,
        f.fontBoundingBoxAscent || f.actualBoundingBoxAscent || 0,
        f.fontBoundingBoxDescent || f.actualBoundingBoxDescent || 0
    ];
    for (var i = 0; i < 7; ++i) HEAPF64[(out >> 3) + i] = v[i];
});

// Draws one tile of a line (the pen at x, baseline at y) into a w x h canvas
// and copies its coverage (the alpha channel) into out, top row first.
EM_JS(void, zv_canvas_draw,
      (const char* text, int bytes, const char* font, int rtl, double x, double y, int w, int h,
       unsigned char* out),
      {
          var canvas = Module['zvTextCanvas'] || (Module['zvTextCanvas'] = document.createElement('canvas'));
          canvas.width = w;
          canvas.height = h;
          var ctx = canvas.getContext('2d', {willReadFrequently : true});
          ctx.clearRect(0, 0, w, h);
          ctx.font = UTF8ToString(font);
          ctx.direction = rtl ? 'rtl' : 'ltr';
          ctx.textAlign = 'left';
          ctx.textBaseline = 'alphabetic';
          ctx.fillStyle = '#ffffff';
          ctx.fillText(UTF8ToString(text, bytes), x, y);
          var data = ctx.getImageData(0, 0, w, h).data;
          for (var i = 0, n = w * h; i < n; ++i) HEAPU8[out + i] = data[4 * i + 3];
      });

// A paragraph whose first strong character is Hebrew or Arabic reads right to left.
EM_JS(int, zv_canvas_rtl, (const char* text, int bytes), {
    var s = UTF8ToString(text, bytes);
    for (var i = 0; i < s.length; ++i) {
        var c = s.charCodeAt(i);
        if ((c >= 0x590 && c <= 0x8FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
            return 1;
        if ((c >= 65 && c <= 90) || (c >= 97 && c <= 122) || (c >= 0xC0 && c <= 0x24F) ||
            (c >= 0x370 && c <= 0x4FF) || (c >= 0x900 && c <= 0xEFF) || (c >= 0x3040 && c <= 0x9FFF) ||
            (c >= 0xAC00 && c <= 0xD7AF))
            return 0;
    }
    return 0;
});

// --- fonts ---------------------------------------------------------------------------------------

// The CSS font of a font file's name: "fonts/NotoSansDisplay-Bold.ttf" is the
// family "Noto Sans Display" in bold, which the page's own fonts may serve;
// the browser's sans-serif face serves what they lack.
std::string css_family(const std::string& path, int& weight) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    const size_t dash = name.find('-');
    const std::string style = dash == std::string::npos ? "" : name.substr(dash + 1);
    name = name.substr(0, dash);
    weight = style.find("Black") != std::string::npos       ? 900
             : style.find("ExtraBold") != std::string::npos ? 800
             : style.find("SemiBold") != std::string::npos  ? 600
             : style.find("Bold") != std::string::npos      ? 700
             : style.find("Medium") != std::string::npos    ? 500
             : style.find("Light") != std::string::npos     ? 300
                                                            : 400;
    std::string family;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool upper = c >= 'A' && c <= 'Z';
        const bool after_lower = i > 0 && name[i - 1] >= 'a' && name[i - 1] <= 'z';
        if (upper && after_lower) family += ' ';
        if (c == '\'' || c == '"' || c == ';' || c == '\\') continue;
        family += c;
    }
    return family;
}

std::string css_font(const std::string& family, int weight, int size_64) {
    std::string font = std::to_string(weight) + " " + std::to_string(size_64 / 64.0) + "px ";
    if (!family.empty()) font += "'" + family + "', ";
    return font + "'Noto Sans', system-ui, sans-serif";
}

// --- cache keys ----------------------------------------------------------------------------------

std::uint64_t fnv(std::uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

// --- implementation state ------------------------------------------------------------------------

struct ZVTextShaper::Impl {
    static constexpr int MAX_LINES = 256; // per paragraph
    static constexpr int TILE = ZVGlyphAtlas::PAGE_SIZE - 2 * ZVGlyphAtlas::PADDING - 8;

    struct Entry {
        std::uint64_t hash = 0;
        std::string text;
        int size_64 = 0;
        float wrap = 0;
        int align = 0;
        std::string font;
        std::string language;
        ZVTextLayout layout;
    };

    ZVGlyphAtlas atlas;
    std::string primary_path;
    std::string family;
    int weight = 400;
    std::string language;
    std::list<Entry> lru;
    std::unordered_map<std::uint64_t, std::list<Entry>::iterator> index;
    ZVTextLayout scratch;
    std::vector<int> breaks;
    std::vector<std::uint8_t> pixels;

    // Per-layout parameters.
    std::string font; // the CSS font at the layout's size
    int size_64 = 0;
    float y = 0;

    void build(std::string_view utf8, int size, float wrap, ZVTextAlign align, ZVTextLayout& layout);
    void paragraph(std::string_view utf8, int base, float wrap, ZVTextLayout& layout);
    void line(std::string_view text, int source, bool rtl, ZVTextLayout& layout);
};

// --- lines ---------------------------------------------------------------------------------------

void ZVTextShaper::Impl::build(std::string_view utf8, int size, float wrap, ZVTextAlign align,
                               ZVTextLayout& layout) {
    layout.quads.clear();
    layout.line_info.clear();
    layout.width = layout.box_width = layout.height = 0;
    layout.lines = 0;
    size_64 = size;
    layout.px = static_cast<float>(size) / 64.0f;
    font = css_font(family, weight, size);
    y = 0;
    if (!utf8.empty()) {
        size_t ps = 0;
        for (size_t i = 0; i <= utf8.size(); ++i) {
            if (i == utf8.size() || utf8[i] == '\n') {
                paragraph(utf8.substr(ps, i - ps), static_cast<int>(ps), wrap, layout);
                ps = i + 1;
            }
        }
    }
    layout.lines = static_cast<int>(layout.line_info.size());
    layout.height = y;
    for (const ZVTextLine& l : layout.line_info) layout.width = std::max(layout.width, l.width);
    layout.box_width = wrap > 0 ? std::max(wrap, layout.width) : layout.width;
    for (ZVTextLine& l : layout.line_info) {
        ZVTextAlign a =
            align == ZVTextAlign::START ? (l.rtl ? ZVTextAlign::RIGHT : ZVTextAlign::LEFT) : align;
        float dx = a == ZVTextAlign::RIGHT    ? std::round(layout.box_width - l.width)
                   : a == ZVTextAlign::CENTER ? std::floor((layout.box_width - l.width) * 0.5f)
                                              : 0.0f;
        l.x = dx;
        for (int q = l.first_quad; q < l.first_quad + l.quad_count; ++q) {
            layout.quads[static_cast<size_t>(q)].x0 += dx;
            layout.quads[static_cast<size_t>(q)].x1 += dx;
        }
    }
    layout.atlas_epoch = atlas.epoch();
}

void ZVTextShaper::Impl::paragraph(std::string_view text, int base, float wrap, ZVTextLayout& layout) {
    const int rtl = text.empty() ? 0 : zv_canvas_rtl(text.data(), static_cast<int>(text.size()));
    breaks.resize(2 * MAX_LINES);
    int count = text.empty() ? 0
                             : zv_canvas_break(text.data(), static_cast<int>(text.size()), font.c_str(),
                                               language.c_str(), wrap, breaks.data(), MAX_LINES);
    if (count == 0) {
        line({}, base, rtl != 0, layout);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const int a = std::clamp(breaks[2 * i], 0, static_cast<int>(text.size()));
        const int b = std::clamp(breaks[2 * i + 1], a, static_cast<int>(text.size()));
        line(text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)), base + a, rtl != 0, layout);
    }
}

// One line: measured, then drawn once per tile into the atlas (kept there for
// the next layouts of the same line), one quad per tile.
void ZVTextShaper::Impl::line(std::string_view text, int source, bool rtl, ZVTextLayout& layout) {
    double m[7] = {};
    zv_canvas_measure(text.data(), static_cast<int>(text.size()), font.c_str(), rtl ? 1 : 0, m);
    const double advance = m[0], ink_left = m[1], ink_right = m[2];
    float asc_px = std::ceil(static_cast<float>(m[5])), desc_px = std::ceil(static_cast<float>(m[6]));
    // The image: ink and advance with a pixel to spare on every side.
    const int pen = static_cast<int>(std::ceil(std::max(ink_left, 0.0))) + 1;
    const int width = text.empty() ? 0 : pen + static_cast<int>(std::ceil(std::max(advance, ink_right))) + 1;
    const int above = static_cast<int>(std::ceil(std::max(m[3], m[5]))) + 1;
    const int height = above + static_cast<int>(std::ceil(std::max(m[4], m[6]))) + 1;
    asc_px = std::max(asc_px, static_cast<float>(std::ceil(m[3])));
    desc_px = std::max(desc_px, static_cast<float>(std::ceil(m[4])));

    ZVTextLine l;
    l.top = y;
    l.baseline = y + asc_px;
    l.height = asc_px + desc_px;
    l.width = static_cast<float>(advance);
    l.rtl = rtl;
    l.first_quad = static_cast<int>(layout.quads.size());
    const float inv = 1.0f / static_cast<float>(ZVGlyphAtlas::PAGE_SIZE);
    std::uint64_t h = 1469598103934665603ull;
    h = fnv(h, text.data(), text.size());
    h = fnv(h, font.data(), font.size());
    h = fnv(h, &rtl, sizeof rtl);
    for (int x0 = 0, tile = 0; x0 < width; x0 += TILE, ++tile) {
        const int w = std::min(TILE, width - x0);
        const std::uint64_t key = fnv(h, &tile, sizeof tile);
        const ZVAtlasGlyph* slot = atlas.find(key);
        if (!slot) {
            pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(height), 0);
            zv_canvas_draw(text.data(), static_cast<int>(text.size()), font.c_str(), rtl ? 1 : 0,
                           static_cast<double>(pen - x0), static_cast<double>(above), w, height,
                           pixels.data());
            ZVGlyphBitmap bitmap;
            bitmap.width = w;
            bitmap.height = height;
            bitmap.pitch = w;
            bitmap.rows = pixels.data();
            bitmap.left = x0 - pen;
            bitmap.top = above;
            slot = atlas.insert(key, bitmap);
        }
        if (!slot || slot->page < 0) continue;
        ZVGlyphQuad q;
        q.x0 = static_cast<float>(slot->left);
        q.y0 = l.baseline - static_cast<float>(slot->top);
        q.x1 = q.x0 + static_cast<float>(slot->w);
        q.y1 = q.y0 + static_cast<float>(slot->h);
        q.u0 = static_cast<float>(slot->x) * inv;
        q.v0 = static_cast<float>(slot->y) * inv;
        q.u1 = static_cast<float>(slot->x + slot->w) * inv;
        q.v1 = static_cast<float>(slot->y + slot->h) * inv;
        q.page = slot->page;
        q.source = source;
        layout.quads.push_back(q);
    }
    l.quad_count = static_cast<int>(layout.quads.size()) - l.first_quad;
    layout.line_info.push_back(l);
    y += l.height;
}

// --- public members ------------------------------------------------------------------------------

ZVTextShaper::ZVTextShaper() : _impl(std::make_unique<Impl>()) {}
// The page's fonts serve: there are no font folders to look in.
ZVTextShaper::ZVTextShaper(std::vector<std::string>) : ZVTextShaper() {}
ZVTextShaper::~ZVTextShaper() = default;

const ZVTextLayout& ZVTextShaper::layout(std::string_view utf8, float px, float wrap_width,
                                         ZVTextAlign align) {
    Impl& im = *_impl;
    if (!(px >= MIN_PX)) px = MIN_PX; // also catches NaN
    px = std::min(px, MAX_PX);
    int size_64 = static_cast<int>(std::lround(px * 4.0f)) * 16;
    float wrap = wrap_width > 0 && std::isfinite(wrap_width) ? wrap_width : 0.0f;
    int al = static_cast<int>(align);
    if (al < 0 || al > 3) al = 0;

    std::uint64_t h = 1469598103934665603ull;
    h = fnv(h, utf8.data(), utf8.size());
    h = fnv(h, &size_64, sizeof size_64);
    h = fnv(h, &wrap, sizeof wrap);
    h = fnv(h, &al, sizeof al);
    h = fnv(h, im.primary_path.data(), im.primary_path.size());
    h = fnv(h, im.language.data(), im.language.size());

    auto found = im.index.find(h);
    bool reuse = false; // same hash, stale or different key: rebuild in that node
    std::list<Impl::Entry>::iterator node;
    if (found != im.index.end()) {
        node = found->second;
        Impl::Entry& e = *node;
        if (e.text == utf8 && e.size_64 == size_64 && e.wrap == wrap && e.align == al &&
            e.font == im.primary_path && e.language == im.language &&
            e.layout.atlas_epoch == im.atlas.epoch()) {
            im.lru.splice(im.lru.begin(), im.lru, node);
            ++_hits;
            return e.layout;
        }
        reuse = true;
    }
    ++_misses;
    // A wipe of the full atlas in the middle makes earlier UVs stale: lay out again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::uint64_t epoch = im.atlas.epoch();
        im.build(utf8, size_64, wrap, static_cast<ZVTextAlign>(al), im.scratch);
        if (im.atlas.epoch() == epoch) break;
        im.index.clear();
        im.lru.clear();
        reuse = false;
    }
    if (!reuse) {
        if (static_cast<int>(im.lru.size()) >= CACHE_ENTRIES) {
            node = std::prev(im.lru.end());
            auto old = im.index.find(node->hash);
            if (old != im.index.end() && old->second == node) im.index.erase(old);
        } else {
            im.lru.emplace_front();
            node = im.lru.begin();
        }
    }
    im.lru.splice(im.lru.begin(), im.lru, node);
    Impl::Entry& e = *node;
    e.hash = h;
    e.text.assign(utf8);
    e.size_64 = size_64;
    e.wrap = wrap;
    e.align = al;
    e.font = im.primary_path;
    e.language = im.language;
    std::swap(e.layout, im.scratch);
    im.index[h] = node;
    return e.layout;
}

ZVGlyphAtlas& ZVTextShaper::atlas() { return _impl->atlas; }
const ZVGlyphAtlas& ZVTextShaper::atlas() const { return _impl->atlas; }

void ZVTextShaper::set_primary_font(const std::string& path) {
    if (path == _impl->primary_path) return;
    _impl->primary_path = path;
    _impl->family = path.empty() ? std::string() : css_family(path, _impl->weight);
    if (path.empty()) _impl->weight = 400;
}

const std::string& ZVTextShaper::primary_font() const { return _impl->primary_path; }

void ZVTextShaper::set_language(std::string_view code) { _impl->language.assign(code); }

ZVFontMetrics ZVTextShaper::metrics(float px) {
    if (!(px >= MIN_PX)) px = MIN_PX;
    px = std::min(px, MAX_PX);
    const int size_64 = static_cast<int>(std::lround(px * 4.0f)) * 16;
    const std::string font = css_font(_impl->family, _impl->weight, size_64);
    double m[7] = {};
    zv_canvas_measure("", 0, font.c_str(), 0, m);
    ZVFontMetrics r;
    r.ascent = static_cast<float>(m[5]);
    r.descent = static_cast<float>(m[6]);
    r.line_height = std::ceil(r.ascent) + std::ceil(r.descent);
    return r;
}

void ZVTextShaper::clear_cache() {
    _impl->index.clear();
    _impl->lru.clear();
}
