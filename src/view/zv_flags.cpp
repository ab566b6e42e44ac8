// The flag table and sheet: reading, cutting each flag into rectangles of one colour, drawing.
// Contents: reading · cutting · drawing.
#include "view/zv_flags.hpp"

#include <algorithm>
#include <cmath>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "view/zv_draw2d.hpp"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace {

constexpr int MAX_CELL = 1024; // a cell side beyond this is bad data
constexpr int MAX_COLS = 4096;
constexpr int MAX_SHEET = 16384; // a sheet side beyond this is refused

// A JSON whole number within [lo, hi]; fallback otherwise.
long long integer_in(const ZVJson& v, long long lo, long long hi, long long fallback) {
    if (!v.is_number()) return fallback;
    double d = v.get<double>();
    if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) || d != std::floor(d))
        return fallback;
    return static_cast<long long>(d);
}

} // namespace

// --- reading -------------------------------------------------------------------------------------

ZVFlags ZVFlags::load(const std::string& data_dir) {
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
    if (bytes->size() <= static_cast<size_t>(INT32_MAX) &&
        stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                              static_cast<int>(bytes->size()), &w, &h, &channels) != 0 &&
        w > 0 && h > 0 && w <= MAX_SHEET && h <= MAX_SHEET) {
        pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                       static_cast<int>(bytes->size()), &w, &h, &channels, 4);
    }
    if (!pixels) {
        ZVLog::warnf("Planche des drapeaux illisible : %s", sheet_path);
        return flags;
    }
    flags = from_parts(*table, {pixels, static_cast<size_t>(w) * static_cast<size_t>(h) * 4u}, w, h);
    stbi_image_free(pixels);
    return flags;
}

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
    if (const ZVJson* locales = zvjson::find(table, "locales"); locales && locales->is_object())
        for (auto it = locales->begin(); it != locales->end(); ++it)
            if (it.value().is_string()) _locales[it.key()] = it.value().get<std::string>();
    if (const ZVJson* names = zvjson::find(table, "flags"); names && names->is_object())
        for (auto it = names->begin(); it != names->end(); ++it) {
            long long index = integer_in(it.value(), 0, INT32_MAX, -1);
            if (index >= 0) _indices[it.key()] = static_cast<int>(index);
        }
    // A cell or a column count that makes no sense leaves every flag out (0).
    if (const ZVJson* cell = zvjson::find(table, "cell")) {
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

std::optional<ZVFlagRect> ZVFlags::cell_of(int index) const {
    if (_cols <= 0 || _cell_w <= 0 || _cell_h <= 0 || index < 0) return std::nullopt;
    long long col = index % _cols, row = index / _cols;
    long long x = col * _cell_w, y = row * _cell_h;
    if (x + _cell_w > _sheet_w || y + _cell_h > _sheet_h) return std::nullopt;
    return ZVFlagRect{static_cast<int>(x), static_cast<int>(y), _cell_w, _cell_h};
}

std::optional<ZVFlagRect> ZVFlags::region(std::string_view code) const {
    auto name = _locales.find(code);
    if (name == _locales.end()) return std::nullopt;
    auto index = _indices.find(name->second);
    if (index == _indices.end() || !_image_of.count(index->second)) return std::nullopt;
    return cell_of(index->second);
}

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
    _sheet_w = sheet_width;
    _sheet_h = sheet_height;
    for (const auto& [name, index] : _indices) {
        (void)name;
        if (_image_of.count(index)) continue;
        std::optional<ZVFlagRect> cell = cell_of(index);
        if (!cell) continue;
        ZVFlagImage image;
        image.width = cell->w;
        image.height = cell->h;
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
                if ((color >> 24) != 0) {
                    auto same = std::find_if(open.begin(), open.end(), [&](size_t r) {
                        const ZVFlagImage::Run& run = image.runs[r];
                        return run.x == col && run.w == end - col && run.rgba == color;
                    });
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
            open.swap(next);
        }
        _image_of[index] = _images.size();
        _images.push_back(std::move(image));
    }
}

// --- drawing -------------------------------------------------------------------------------------

void ZVFlags::draw(ZVDraw2D& d, const ZVFlagImage& flag, float x, float y, float w, float h) {
    if (flag.width <= 0 || flag.height <= 0 || !(w > 0.0f) || !(h > 0.0f)) return;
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
