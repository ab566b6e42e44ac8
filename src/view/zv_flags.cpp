// The flag table and sheet: reading, cutting each flag into rectangles of one colour, drawing.
// Contents: reading · cutting · colour layers · drawing · sprites.
#include "view/zv_flags.hpp"

#include <algorithm>
#include <cmath>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "text/zv_glyph_atlas.hpp"
#include "view/zv_draw2d.hpp"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace {

// The limit also keeps every column, row and run length of a flag within the 16-bit fields of
// ZVFlagImage::Run.
constexpr int MAX_CELL = 1024; // a cell side beyond this is bad data
constexpr int MAX_COLS = 4096;
constexpr int MAX_SHEET = 16384; // a sheet side beyond this is refused
constexpr int PURE_MIN = 16;     // pixels of one exact colour that make it one of the flag's colours
// One base and up to nine layers over it, so a layer number fits the five low bits that
// ZVFlagSprite::store gives it in the atlas key.
constexpr size_t MAX_LAYERS = 10;

// Red sits in the lowest byte and alpha in the highest, so 0xff0000ff becomes opaque red {1, 0, 0,
// 1}.
ZVRgba color_of(uint32_t rgba) {
    return {static_cast<float>(rgba & 0xffu) / 255.0f, static_cast<float>((rgba >> 8) & 0xffu) / 255.0f,
            static_cast<float>((rgba >> 16) & 0xffu) / 255.0f, static_cast<float>(rgba >> 24) / 255.0f};
}

// k is 0 for red, 1 for green, 2 for blue. The result is a double so that differences between two
// channels can go negative.
double channel(uint32_t rgba, int k) { return static_cast<double>((rgba >> (8 * k)) & 0xffu); }

// A JSON whole number within [lo, hi]; fallback otherwise.
long long integer_in(const ZVJson& v, long long lo, long long hi, long long fallback) {
    if (!v.is_number()) return fallback;
    double d = v.get<double>();
    // Written as a negated range test so that NaN is refused too. 8.0 passes and 8.5 does not. The
    // range is checked before the cast, which would be undefined for a double too large for the
    // integer type.
    if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) || d != std::floor(d))
        return fallback;
    return static_cast<long long>(d);
}

} // namespace

// --- reading -------------------------------------------------------------------------------------

ZVFlags ZVFlags::load(const std::string& data_dir) {
    // Each early return below hands back this empty object, for which has() is false whatever the
    // code, so callers need no separate error path.
    ZVFlags flags;
    std::string table_path = data_dir + "/" + TABLE_FILE;
    if (!ZVFiles::exists(table_path)) {
        ZVLog::warnf("Fichier des drapeaux introuvable : %s", table_path);
        return flags;
    }
    std::optional<ZVJson> table = ZVJsonIO::read_file(table_path);
    if (!table || !table->is_object()) {
        ZVLog::warnf("Fichier des drapeaux illisible : %s", table_path);
        return flags;
    }
    std::string sheet_path = data_dir + "/" + SHEET_FILE;
    std::optional<std::string> bytes = ZVFiles::read_text(sheet_path);
    if (!bytes) {
        ZVLog::warnf("Planche des drapeaux introuvable : %s", sheet_path);
        return flags;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = nullptr;
    // The header is read first, so an oversized sheet is refused before memory is spent on
    // decoding it. The length check is there because stb_image takes the length as an int.
    if (bytes->size() <= static_cast<size_t>(INT32_MAX) &&
        stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                              static_cast<int>(bytes->size()), &w, &h, &channels) != 0 &&
        w > 0 && h > 0 && w <= MAX_SHEET && h <= MAX_SHEET) {
        // The final 4 asks for four channels whatever the PNG holds, which is the layout cut()
        // steps through. channels still reports the file's own count.
        pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                       static_cast<int>(bytes->size()), &w, &h, &channels, 4);
    }
    if (!pixels) {
        ZVLog::warnf("Planche des drapeaux illisible : %s", sheet_path);
        return flags;
    }
    flags = from_parts(*table, {pixels, static_cast<size_t>(w) * static_cast<size_t>(h) * 4u}, w, h);
    // The pixels can go now: cut() has turned them into runs and masks that the flags own, and no
    // pointer into the sheet is kept.
    stbi_image_free(pixels);
    return flags;
}

// A sheet whose buffer is shorter than its stated size is not cut. The table is still read, but
// with no images every language stays without a flag.
ZVFlags ZVFlags::from_parts(const ZVJson& table, std::span<const uint8_t> rgba, int sheet_width,
                            int sheet_height) {
    ZVFlags flags;
    flags.read_table(table);
    if (sheet_width > 0 && sheet_height > 0 &&
        rgba.size() >= static_cast<size_t>(sheet_width) * static_cast<size_t>(sheet_height) * 4u)
        flags.cut(rgba, sheet_width, sheet_height);
    return flags;
}

void ZVFlags::read_table(const ZVJson& table) {
    if (!table.is_object()) return;
    // Entries of the wrong type are skipped one by one, so one bad language does not cost the
    // others their flags.
    if (const ZVJson* locales = zvjson::find(table, "locales"); locales && locales->is_object())
        for (auto it = locales->begin(); it != locales->end(); ++it)
            if (it.value().is_string()) _locales[it.key()] = it.value().get<std::string>();
    if (const ZVJson* names = zvjson::find(table, "flags"); names && names->is_object())
        for (auto it = names->begin(); it != names->end(); ++it) {
            // -1 lies outside the accepted range, so it marks a refused entry and the name is
            // simply left out.
            long long index = integer_in(it.value(), 0, INT32_MAX, -1);
            if (index >= 0) _indices[it.key()] = static_cast<int>(index);
        }
    // A cell or a column count that makes no sense leaves every flag out (0).
    if (const ZVJson* cell = zvjson::find(table, "cell")) {
        // An absent key keeps the default size, while a present but bad one becomes 0, which
        // cell_of() refuses for every index.
        if (cell->is_array() && cell->size() == 2) {
            _cell_w = static_cast<int>(integer_in((*cell)[0], 1, MAX_CELL, 0));
            _cell_h = static_cast<int>(integer_in((*cell)[1], 1, MAX_CELL, 0));
        } else {
            _cell_w = _cell_h = 0;
        }
    }
    if (const ZVJson* cols = zvjson::find(table, "cols"))
        _cols = static_cast<int>(integer_in(*cols, 1, MAX_COLS, 0));
}

// Cells are numbered along the rows. With 8 columns of 96 x 72, index 10 is column 2, row 1, so
// its corner is at (192, 72).
std::optional<ZVFlagRect> ZVFlags::cell_of(int index) const {
    if (_cols <= 0 || _cell_w <= 0 || _cell_h <= 0 || index < 0) return std::nullopt;
    long long col = index % _cols, row = index / _cols;
    // Computed in long long because a large index from the table times the cell height could
    // overflow an int. The bounds test below then brings the values back into int range.
    long long x = col * _cell_w, y = row * _cell_h;
    if (x + _cell_w > _sheet_w || y + _cell_h > _sheet_h) return std::nullopt;
    return ZVFlagRect{static_cast<int>(x), static_cast<int>(y), _cell_w, _cell_h};
}

// Follows code to flag name to index, like texture_for(), and also asks for a decoded image, so
// that region() and has() agree.
std::optional<ZVFlagRect> ZVFlags::region(std::string_view code) const {
    auto name = _locales.find(code);
    if (name == _locales.end()) return std::nullopt;
    auto index = _indices.find(name->second);
    if (index == _indices.end() || !_image_of.count(index->second)) return std::nullopt;
    return cell_of(index->second);
}

// The pointer leads into _images, which only cut() fills, during loading. It stays good until this
// object is destroyed or assigned to, and a ZVFlagSprite holding it relies on that.
const ZVFlagImage* ZVFlags::texture_for(std::string_view code) const {
    auto name = _locales.find(code);
    if (name == _locales.end()) return nullptr;
    auto index = _indices.find(name->second);
    if (index == _indices.end()) return nullptr;
    auto image = _image_of.find(index->second);
    return image == _image_of.end() ? nullptr : &_images[image->second];
}

// --- cutting -------------------------------------------------------------------------------------

// Each row of the cell splits into runs of equal pixels; a run that repeats
// the one right above it (same columns, same colour) lengthens that rectangle.
void ZVFlags::cut(std::span<const uint8_t> rgba, int sheet_width, int sheet_height) {
    // cell_of() checks against these, so they must be set before the loop. While they are 0 no
    // cell fits.
    _sheet_w = sheet_width;
    _sheet_h = sheet_height;
    for (const auto& [name, index] : _indices) {
        (void)name;
        // Several names may share one index; they then share one image.
        if (_image_of.count(index)) continue;
        std::optional<ZVFlagRect> cell = cell_of(index);
        if (!cell) continue;
        ZVFlagImage image;
        image.width = cell->w;
        image.height = cell->h;
        // These hold positions in image.runs rather than pointers, since push_back may move the
        // runs.
        std::vector<size_t> open, next; // runs of the previous row, still growing
        for (int row = 0; row < cell->h; ++row) {
            next.clear();
            const uint8_t* line =
                rgba.data() + (static_cast<size_t>(cell->y + row) * static_cast<size_t>(sheet_width) +
                               static_cast<size_t>(cell->x)) *
                                  4u;
            int col = 0;
            while (col < cell->w) {
                auto pixel = [&](int c) {
                    const uint8_t* p = line + static_cast<size_t>(c) * 4u;
                    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
                };
                uint32_t color = pixel(col);
                int end = col + 1;
                while (end < cell->w && pixel(end) == color) ++end;
                // Fully transparent pixels make no run. They also end any rectangle above them,
                // because nothing there is carried into next.
                if ((color >> 24) != 0) {
                    auto same = std::find_if(open.begin(), open.end(), [&](size_t r) {
                        const ZVFlagImage::Run& run = image.runs[r];
                        return run.x == col && run.w == end - col && run.rgba == color;
                    });
                    // Two equal rows, each red in columns 0 to 31 and white in 32 to 95, end as
                    // two runs of height 2. If the white began at column 40 in the second row,
                    // both runs would fail the width or column test and two new ones would start.
                    if (same != open.end()) {
                        ++image.runs[*same].h;
                        next.push_back(*same);
                    } else {
                        image.runs.push_back({static_cast<uint16_t>(col), static_cast<uint16_t>(row),
                                              static_cast<uint16_t>(end - col), 1, color});
                        next.push_back(image.runs.size() - 1);
                    }
                }
                col = end;
            }
            // Only runs seen in this row can grow in the next one. A colour that returns after a
            // gap starts a new rectangle.
            open.swap(next);
        }
        // The cell's top left pixel. Rows are a whole sheet width apart, not a cell width, hence
        // the sheet's stride in the call below.
        const uint8_t* first =
            rgba.data() +
            (static_cast<size_t>(cell->y) * static_cast<size_t>(sheet_width) + static_cast<size_t>(cell->x)) *
                4u;
        split_colours(image, first, static_cast<size_t>(sheet_width) * 4u);
        // The id and the map entry both take the size before the push, which is the position the
        // image is about to get.
        image.id = static_cast<int>(_images.size());
        _image_of[index] = _images.size();
        _images.push_back(std::move(image));
    }
}

// --- colour layers -------------------------------------------------------------------------------

// The flag's colours are the exact colours of at least PURE_MIN pixels, the
// most frequent first (the base). Every other pixel is read as a mix of the
// two colours that come closest to it, which splits it between their masks:
// the earlier colour covers it whole and the later one by its share, so that
// painting the layers in order gives the mix back.
void ZVFlags::split_colours(ZVFlagImage& image, const uint8_t* first, size_t stride) {
    const int w = image.width, h = image.height;
    // Packs the bytes as in Run::rgba, so palette colours and run colours can go through the same
    // conversion for drawing.
    auto pixel = [&](int col, int row) {
        const uint8_t* p = first + static_cast<size_t>(row) * stride + static_cast<size_t>(col) * 4u;
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    };
    std::map<uint32_t, int> counts;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            uint32_t c = pixel(col, row);
            // Returning here leaves base at 0, the sign by which ZVFlagSprite::store knows there
            // are no layers. An opaque base is never 0, since its alpha byte is 255, so even
            // opaque black is told apart.
            if ((c >> 24) != 0xffu) return; // a flag that is not opaque keeps its rectangles only
            ++counts[c];
        }
    std::vector<std::pair<int, uint32_t>> palette;
    for (const auto& [c, n] : counts)
        if (n >= PURE_MIN) palette.push_back({n, c});
    // Most frequent first; equal counts by colour, so the order never depends on the map.
    std::sort(palette.begin(), palette.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    // The list is sorted by now, so the cut drops the rarest colours. Their pixels are then
    // treated as mixes of the ones kept.
    if (palette.size() > MAX_LAYERS) palette.resize(MAX_LAYERS);
    // Without a colour that reaches PURE_MIN pixels, base stays 0 and the flag is drawn from its
    // runs.
    if (palette.empty()) return;

    const size_t n = palette.size();
    // One full-size mask per palette colour, all starting at 0, meaning no coverage.
    std::vector<std::vector<uint8_t>> masks(
        n, std::vector<uint8_t>(static_cast<size_t>(w) * static_cast<size_t>(h)));
    struct Split {
        size_t first = 0, second = 0; // palette indices; equal for a pure colour
        double share = 0.0;           // of the second
    };
    // Finds the nearest single colour first, then tries every pair for something closer, measured
    // as squared distance in RGB. An exact match brings best to 0 and skips the pairs, so a pure
    // pixel stays whole.
    auto split_of = [&](uint32_t c) {
        Split best_split;
        double best = 1e300;
        for (size_t i = 0; i < n && best > 0.0; ++i) {
            double e = 0.0;
            for (int k = 0; k < 3; ++k)
                e += (channel(c, k) - channel(palette[i].second, k)) *
                     (channel(c, k) - channel(palette[i].second, k));
            // The strict comparison lets the earlier, more frequent colour win a tie. The pair
            // search uses the same test, so a mix must be really closer than a single colour.
            if (e < best) best = e, best_split = {i, i, 0.0};
        }
        for (size_t i = 0; i < n && best > 0.0; ++i)
            for (size_t j = i + 1; j < n; ++j) {
                double dd = 0.0, dp = 0.0;
                for (int k = 0; k < 3; ++k) {
                    double d = channel(palette[j].second, k) - channel(palette[i].second, k);
                    dd += d * d;
                    dp += (channel(c, k) - channel(palette[i].second, k)) * d;
                }
                if (dd <= 0.0) continue;
                // t is where c falls on the line from colour i to colour j, held between the two
                // ends. With i red (255, 0, 0), j white and c (255, 64, 64), dp is 32640 and dd
                // 130050, so t is about 0.251.
                double t = std::clamp(dp / dd, 0.0, 1.0), e = 0.0;
                for (int k = 0; k < 3; ++k) {
                    double mix = channel(palette[i].second, k) +
                                 t * (channel(palette[j].second, k) - channel(palette[i].second, k));
                    e += (channel(c, k) - mix) * (channel(c, k) - mix);
                }
                if (e < best) best = e, best_split = {i, j, t};
            }
        return best_split;
    };
    std::map<uint32_t, Split> splits; // blended edge colours repeat along an edge
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            uint32_t c = pixel(col, row);
            auto it = splits.find(c);
            if (it == splits.end()) it = splits.emplace(c, split_of(c)).first;
            const Split& sp = it->second;
            size_t at = static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col);
            // The first colour gets full coverage even in a mix, to hide whatever lies under it.
            // The second is then blended over it: a share of 0.251 is stored as 64, which gives
            // back (255, 64, 64) over red.
            masks[sp.first][at] = 255;
            if (sp.second != sp.first)
                masks[sp.second][at] = static_cast<uint8_t>(std::lround(sp.share * 255.0));
        }
    image.base = palette[0].second;
    // The base needs no mask, since it is painted as a full rectangle under the rest, so layers
    // start at palette entry 1.
    for (size_t k = 1; k < n; ++k) {
        // The box starts inside out, so the first covered pixel sets all four sides. Trimming the
        // mask to it saves atlas space: coverage in columns 10 to 19 only is stored 10 wide.
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                if (masks[k][static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)] !=
                    0) {
                    x0 = std::min(x0, col), y0 = std::min(y0, row);
                    x1 = std::max(x1, col), y1 = std::max(y1, row);
                }
        if (x1 < 0) continue;
        ZVFlagImage::Layer layer;
        layer.rgba = palette[k].second;
        layer.x = x0, layer.y = y0, layer.w = x1 - x0 + 1, layer.h = y1 - y0 + 1;
        layer.coverage.resize(static_cast<size_t>(layer.w) * static_cast<size_t>(layer.h));
        for (int row = 0; row < layer.h; ++row)
            for (int col = 0; col < layer.w; ++col)
                layer.coverage[static_cast<size_t>(row) * static_cast<size_t>(layer.w) +
                               static_cast<size_t>(col)] =
                    masks[k][static_cast<size_t>(y0 + row) * static_cast<size_t>(w) +
                             static_cast<size_t>(x0 + col)];
        image.layers.push_back(std::move(layer));
    }
}

// --- drawing -------------------------------------------------------------------------------------

void ZVFlags::draw(ZVDraw2D& d, const ZVFlagImage& flag, float x, float y, float w, float h) {
    // The negated tests turn away NaN sizes as well as empty boxes.
    if (flag.width <= 0 || flag.height <= 0 || !(w > 0.0f) || !(h > 0.0f)) return;
    // The smaller ratio keeps the aspect. A 96 x 72 flag in a 200 x 72 box gets scale 1, and the
    // 104 spare units are split into 52 on each side.
    float s = std::min(w / static_cast<float>(flag.width), h / static_cast<float>(flag.height));
    float ox = x + (w - s * static_cast<float>(flag.width)) * 0.5f;
    float oy = y + (h - s * static_cast<float>(flag.height)) * 0.5f;
    for (const ZVFlagImage::Run& r : flag.runs) {
        ZVRgba c{
            static_cast<float>(r.rgba & 0xffu) / 255.0f, static_cast<float>((r.rgba >> 8) & 0xffu) / 255.0f,
            static_cast<float>((r.rgba >> 16) & 0xffu) / 255.0f, static_cast<float>(r.rgba >> 24) / 255.0f};
        // Edges from the scaled corners, so neighbouring rectangles meet without a seam.
        float x0 = ox + s * static_cast<float>(r.x), x1 = ox + s * static_cast<float>(r.x + r.w);
        float y0 = oy + s * static_cast<float>(r.y), y1 = oy + s * static_cast<float>(r.y + r.h);
        d.rect(x0, y0, x1 - x0, y1 - y0, c);
    }
}

// --- sprites -------------------------------------------------------------------------------------

bool ZVFlagSprite::store(ZVGlyphAtlas& atlas) {
    _layers.clear();
    // No layers were found for this flag, so the caller draws the runs. A flag of a single colour
    // does pass: it has a base and no layers, and is stored as an empty list.
    if (_flag->base == 0) return false;
    // Storing may wipe a full atlas, and with it the layers stored before:
    // then start again in the emptied atlas.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Compared again after the last insert. If it has moved, the atlas was emptied on the way
        // and the quads made before that point to wiped places.
        uint64_t epoch = atlas.epoch();
        _layers.clear();
        bool complete = true;
        for (size_t i = 0; i < _flag->layers.size() && complete; ++i) {
            const ZVFlagImage::Layer& l = _flag->layers[i];
            uint32_t sum = 0; // the mask's own bytes in the key, so another table's flag never matches
            for (uint8_t b : l.coverage) sum = sum * 31u + b;
            // The flag's id sits above five bits of layer number, so layer 2 of flag 3 gets 3 * 32
            // + 2 = 98.
            uint32_t glyph = static_cast<uint32_t>(_flag->id) << 5 | static_cast<uint32_t>(i);
            ZVGlyphBitmap bitmap{l.w, l.h, l.w, l.coverage.data(), 0, 0};
            const ZVAtlasGlyph* g =
                atlas.insert(ZVGlyphAtlas::key(ATLAS_FACE, glyph, static_cast<int>(sum & 0xffffffu)), bitmap);
            if (!g || g->page < 0) {
                complete = false;
                break;
            }
            ZVTextLayout layout;
            // Only the texture side is filled in here. The corners depend on the box and are set
            // at each draw.
            ZVGlyphQuad q;
            const float page = static_cast<float>(ZVGlyphAtlas::PAGE_SIZE);
            const float pad = static_cast<float>(ZVGlyphAtlas::PADDING);
            // Texel centres at the edges: the padding never bleeds into a flag's border.
            q.u0 = (static_cast<float>(g->x) + pad + 0.5f) / page;
            q.v0 = (static_cast<float>(g->y) + pad + 0.5f) / page;
            // A layer 10 texels wide whose pixels begin at 100 is sampled from 100.5 to 109.5,
            // both divided by the page size.
            q.u1 = (static_cast<float>(g->x) + pad + static_cast<float>(l.w) - 0.5f) / page;
            q.v1 = (static_cast<float>(g->y) + pad + static_cast<float>(l.h) - 0.5f) / page;
            q.page = g->page;
            layout.quads.push_back(q);
            _layers.push_back(std::move(layout));
        }
        // All layers are in and none was wiped, so the quads are valid together.
        if (complete && atlas.epoch() == epoch) {
            for (ZVTextLayout& l : _layers) l.atlas_epoch = epoch;
            return true;
        }
        // A refused mask ends the attempts; only a wipe during storing earns the second one.
        if (!complete) break;
    }
    // Drops a partial set, so that _layers holds either every layer or none.
    _layers.clear();
    return false;
}

void ZVFlagSprite::draw(ZVDraw2D& d, ZVGlyphAtlas* atlas, float x, float y, float w, float h) {
    if (!_flag) return;
    // Storing is repeated only for another atlas or a new epoch. A flag that did not fit is
    // therefore not tried again each frame.
    if (atlas && (atlas != _atlas || atlas->epoch() != _epoch)) {
        _atlas = atlas;
        _stored = store(*atlas);
        // Read after store(), which may itself have moved the epoch. The earlier value would make
        // the next draw store everything again.
        _epoch = atlas->epoch(); // tried once per atlas and epoch, stored or not
    } else if (!atlas) {
        _stored = false;
    }
    if (!_stored) {
        ZVFlags::draw(d, *_flag, x, y, w, h);
        return;
    }
    // Same fit as in ZVFlags::draw, so a flag keeps its place and size when it changes between
    // runs and atlas.
    if (_flag->width <= 0 || _flag->height <= 0 || !(w > 0.0f) || !(h > 0.0f)) return;
    float s = std::min(w / static_cast<float>(_flag->width), h / static_cast<float>(_flag->height));
    float ox = x + (w - s * static_cast<float>(_flag->width)) * 0.5f;
    float oy = y + (h - s * static_cast<float>(_flag->height)) * 0.5f;
    d.rect(ox, oy, s * static_cast<float>(_flag->width), s * static_cast<float>(_flag->height),
           color_of(_flag->base));
    // store() added one layout per layer in the same order, so index i means the same layer in
    // both lists. The order matters, since each layer blends over those before it.
    for (size_t i = 0; i < _layers.size(); ++i) {
        const ZVFlagImage::Layer& l = _flag->layers[i];
        ZVGlyphQuad& q = _layers[i].quads[0];
        // Corners are relative to (ox, oy), which goes to text() as the origin. They are rewritten
        // at every draw because the box may have changed while the stored quad stayed.
        q.x0 = s * static_cast<float>(l.x);
        q.y0 = s * static_cast<float>(l.y);
        q.x1 = s * static_cast<float>(l.x + l.w);
        q.y1 = s * static_cast<float>(l.y + l.h);
        d.text(_layers[i], ox, oy, color_of(l.rgba));
    }
}
