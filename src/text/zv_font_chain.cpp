/*
 * Maps each character to a font file on disk and hands the same file to HarfBuzz for shaping and
 * to FreeType for bitmaps. The constructor just registers names and fills id lists; files are
 * opened by _load the first time a query needs a face. face_for walks those lists, and the id it
 * returns is then passed to shaping_font, rasterise or metrics. Each face keeps one HarfBuzz font
 * and one FreeType face, both resized in place, so a result should be used before the same face is
 * asked for another size.
 */
#include "text/zv_font_chain.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>
#include <unicode/uscript.h>

#include <filesystem>
#include <system_error>

#include "base/zv_log.hpp"

namespace {

// One row gives a face to each script it lists, and row order is preference order within a script.
// Han has no row because its face depends on the language.
struct ZVChainEntry {
    const char* file;
    int index;
    std::initializer_list<int> scripts;
};

// Per-script faces, tried after the primary font, in order.
const ZVChainEntry CHAIN[] = {
    {"NotoSans-Regular.ttf", 0, {USCRIPT_LATIN, USCRIPT_GREEK, USCRIPT_CYRILLIC}},
    {"NotoSansArabic-Regular.ttf", 0, {USCRIPT_ARABIC}},
    {"NotoNaskhArabic-Regular.ttf", 0, {USCRIPT_ARABIC}},
    {"NotoSansHebrew-Regular.ttf", 0, {USCRIPT_HEBREW}},
    {"NotoSansDevanagari-Regular.ttf", 0, {USCRIPT_DEVANAGARI}},
    {"NotoSansBengali-Regular.ttf", 0, {USCRIPT_BENGALI}},
    {"NotoSansGurmukhi-Regular.ttf", 0, {USCRIPT_GURMUKHI}},
    {"NotoSansGujarati-Regular.ttf", 0, {USCRIPT_GUJARATI}},
    {"NotoSansOriya-Regular.ttf", 0, {USCRIPT_ORIYA}},
    {"NotoSansTamil-Regular.ttf", 0, {USCRIPT_TAMIL}},
    {"NotoSansTelugu-Regular.ttf", 0, {USCRIPT_TELUGU}},
    {"NotoSansKannada-Regular.ttf", 0, {USCRIPT_KANNADA}},
    {"NotoSansMalayalam-Regular.ttf", 0, {USCRIPT_MALAYALAM}},
    {"NotoSansSinhala-Regular.ttf", 0, {USCRIPT_SINHALA}},
    {"NotoSansThai-Regular.ttf", 0, {USCRIPT_THAI}},
    {"NotoLoopedThai-Regular.ttf", 0, {USCRIPT_THAI}},
    {"NotoSansLao-Regular.ttf", 0, {USCRIPT_LAO}},
    {"NotoSansKhmer-Regular.ttf", 0, {USCRIPT_KHMER}},
    {"NotoSansMyanmar-Regular.ttf", 0, {USCRIPT_MYANMAR}},
    {"NotoSansGeorgian-Regular.ttf", 0, {USCRIPT_GEORGIAN}},
    {"NotoSansArmenian-Regular.ttf", 0, {USCRIPT_ARMENIAN}},
    {"NotoSansEthiopic-Regular.ttf", 0, {USCRIPT_ETHIOPIC}},
    {"NotoSansThaana-Regular.ttf", 0, {USCRIPT_THAANA}},
    {"NotoSansCJK-Regular.ttc", 1, {USCRIPT_HANGUL}},
    {"NotoSansCJK-Regular.ttc", 0, {USCRIPT_HIRAGANA, USCRIPT_KATAKANA, USCRIPT_KATAKANA_OR_HIRAGANA}},
    {"NotoSansCJK-Regular.ttc", 3, {USCRIPT_BOPOMOFO}},
};

// Tried last, for any character: symbols, arrows, dingbats, wide punctuation.
const char* const GENERIC[] = {"NotoSans-Regular.ttf", "NotoSansSymbols2-Regular.ttf",
                               "NotoSansSymbols-Regular.ttf", "NotoSansMath-Regular.ttf"};

// Spelled as in the CHAIN rows so that _add finds those faces again instead of opening the
// collection twice for one index.
const char* const CJK_FILE = "NotoSansCJK-Regular.ttc";

} // namespace

std::vector<std::string> ZVFontChain::default_dirs() {
    return {"/usr/share/fonts/truetype/noto", "/usr/share/fonts/opentype/noto"};
}

// Ids follow registration order: the CHAIN rows take 0 to 25, the Latin face is found again as 0,
// and the CJK indices 0 to 4 become ids 24, 23, 29, 25 and 30.
ZVFontChain::ZVFontChain(std::vector<std::string> dirs) : _dirs(std::move(dirs)) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        ZVLog::warn("FreeType indisponible : aucun texte ne sera dessiné");
        lib = nullptr;
    }
    // A null library makes every later _load fail, so face queries answer -1 or false instead of
    // crashing.
    _ft = lib;
    for (const ZVChainEntry& e : CHAIN) {
        int id = _add(e.file, e.index, true);
        for (int s : e.scripts) _by_script[s].push_back(id);
    }
    _latin = _add("NotoSans-Regular.ttf", 0, true);
    for (const char* g : GENERIC) _generic.push_back(_add(g, 0, true));
    for (int i = 0; i < 5; ++i) _cjk[i] = _add(CJK_FILE, i, true);
    _han = _cjk[2];
    // Comes last in the list, so wide punctuation reaches a CJK face after the symbol fonts have
    // been tried, whatever the language.
    _generic.push_back(_cjk[2]);
    _primary = _latin;
}

// Faces go before the library, because FT_Done_FreeType also frees the faces still open and a
// later FT_Done_Face would touch freed memory.
ZVFontChain::~ZVFontChain() {
    for (Face& f : _faces) {
        if (f.hb) hb_font_destroy(f.hb);
        if (f.ft) FT_Done_Face(f.ft);
    }
    if (_ft) FT_Done_FreeType(_ft);
}

// Returns the existing id when name and index match exactly, and then the first registration's
// fallback flag stays. A push may move the vector, so no Face reference may be held across this
// call.
int ZVFontChain::_add(const std::string& file, int index, bool fallback) {
    for (size_t i = 0; i < _faces.size(); ++i)
        if (_faces[i].file == file && _faces[i].index == index) return static_cast<int>(i);
    Face f;
    f.file = file;
    f.index = index;
    f.fallback = fallback;
    _faces.push_back(std::move(f));
    return static_cast<int>(_faces.size()) - 1;
}

// A name with a slash is taken as a path; a bare one is searched in the folders in order, the
// first hit winning. The error_code overload keeps unreadable folders from throwing.
std::string ZVFontChain::_resolve(const std::string& file) const {
    std::error_code ec;
    if (file.find('/') != std::string::npos) return std::filesystem::is_regular_file(file, ec) ? file : "";
    for (const std::string& dir : _dirs) {
        std::string path = dir + "/" + file;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return "";
}

bool ZVFontChain::_load(int id) {
    if (id < 0 || id >= face_count()) return false;
    Face& f = _faces[static_cast<size_t>(id)];
    if (f.state != State::UNLOADED) return f.state == State::LOADED;
    // Set before trying, so a failure is remembered: the file is not probed again and its warning
    // is not repeated.
    f.state = State::MISSING;
    std::string path = _resolve(f.file);
    FT_Face ft = nullptr;
    if (!path.empty() && _ft && FT_New_Face(_ft, path.c_str(), f.index, &ft) != 0) ft = nullptr;
    hb_blob_t* blob = path.empty() ? nullptr : hb_blob_create_from_file_or_fail(path.c_str());
    // Both libraries must open the file; if one fails, the other's handle is released here.
    if (!ft || !blob) {
        if (ft) FT_Done_Face(ft);
        if (blob) hb_blob_destroy(blob);
        if (f.fallback && !_warned_fallback) {
            _warned_fallback = true;
            ZVLog::warnf("Police de secours introuvable : %s", f.file);
        } else if (!f.fallback) {
            ZVLog::warnf("Police introuvable : %s", f.file);
        }
        return false;
    }
    hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(f.index));
    // The face holds its own reference to the blob, and the font one to the face, so
    // hb_font_destroy alone releases all three.
    hb_blob_destroy(blob);
    f.hb = hb_font_create(face);
    hb_face_destroy(face);
    int upem = static_cast<int>(hb_face_get_upem(hb_font_get_face(f.hb)));
    if (upem <= 0) upem = 1000;
    // With the scale equal to the units per em, extents come back in font units and the division
    // gives ems: 900 of 1000 is 0.9. HarfBuzz descenders are negative below the baseline, hence
    // the sign change.
    hb_font_set_scale(f.hb, upem, upem);
    hb_font_extents_t ext{};
    if (hb_font_get_h_extents(f.hb, &ext) && ext.ascender > 0) {
        f.metrics.ascent = static_cast<float>(ext.ascender) / static_cast<float>(upem);
        f.metrics.descent = static_cast<float>(-ext.descender) / static_cast<float>(upem);
        f.metrics.line_gap = static_cast<float>(ext.line_gap) / static_cast<float>(upem);
    }
    f.ft = ft;
    f.state = State::LOADED;
    return true;
}

// The path is stored even when loading fails, so primary_path() returns what was asked for while
// the Latin face draws.
bool ZVFontChain::set_primary(const std::string& path) {
    _primary_path = path;
    if (path.empty()) {
        _primary = _latin;
        return true;
    }
    int id = _add(path, 0, false);
    if (_load(id)) {
        _primary = id;
        return true;
    }
    _primary = _latin;
    return false;
}

int ZVFontChain::primary() {
    if (_load(_primary)) return _primary;
    if (_load(_latin)) return _latin;
    return -1;
}

void ZVFontChain::set_language(std::string_view code) {
    std::string c(code);
    // Lower case and hyphens let "zh_TW" match "zh-tw" below; codes that match no branch, the
    // empty one included, get the simplified Chinese face.
    for (char& ch : c) ch = static_cast<char>(ch == '_' ? '-' : (ch >= 'A' && ch <= 'Z' ? ch + 32 : ch));
    if (c.rfind("ja", 0) == 0)
        _han = _cjk[0];
    else if (c.rfind("ko", 0) == 0)
        _han = _cjk[1];
    else if (c == "zh-tw" || c.rfind("zh-hant", 0) == 0)
        _han = _cjk[3];
    else if (c == "zh-hk" || c == "zh-mo")
        _han = _cjk[4];
    else
        _han = _cjk[2];
}

// Returns a reference, so unknown scripts get the empty member vector rather than a temporary.
const std::vector<int>& ZVFontChain::_script_faces(int script) const {
    auto it = _by_script.find(script);
    return it == _by_script.end() ? _none : it->second;
}

// May open the font file. Glyph 0 is the missing-glyph box and counts as not covered.
bool ZVFontChain::covers(int face, char32_t cp) {
    if (!_load(face)) return false;
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(_faces[static_cast<size_t>(face)].hb, cp, &glyph) && glyph != 0;
}

// The first face that covers the character wins: previous (shared characters), primary, CJK (Han),
// script, then generic. A space after Arabic letters thus stays in the Arabic face, while a Latin
// letter there goes back to the primary font.
int ZVFontChain::face_for(char32_t cp, int script, bool shared, int previous) {
    if (previous >= 0 && shared && covers(previous, cp)) return previous;
    int first = primary();
    if (first >= 0 && covers(first, cp)) return first;
    if (script == USCRIPT_HAN) {
        // Han next to kana or hangul stays in that CJK face.
        for (int id : _cjk)
            if (id == previous && covers(id, cp)) return id;
        if (covers(_han, cp)) return _han;
    }
    for (int id : _script_faces(script))
        if (covers(id, cp)) return id;
    for (int id : _generic)
        if (covers(id, cp)) return id;
    // Nobody has it: draw it with the neighbours' face (its missing-glyph box).
    return previous >= 0 ? previous : first;
}

// Sizes share one font object, so asking for another size rescales the pointer already handed out.
// At 16 pixels the scale is 1024, and positions come out in 1/64 pixel.
hb_font_t* ZVFontChain::shaping_font(int face, int size_64) {
    if (!_load(face)) return nullptr;
    Face& f = _faces[static_cast<size_t>(face)];
    if (f.hb_size_64 != size_64) {
        hb_font_set_scale(f.hb, size_64, size_64);
        f.hb_size_64 = size_64;
    }
    return f.hb;
}

bool ZVFontChain::rasterise(int face, std::uint32_t glyph, int size_64, ZVGlyphBitmap& out) {
    out = {};
    if (!_load(face)) return false;
    Face& f = _faces[static_cast<size_t>(face)];
    if (f.ft_size_64 != size_64) {
        // At 72 dpi a point equals a pixel, so size_64 passes through unchanged. The size is
        // recorded after success, so a failed call is retried.
        if (FT_Set_Char_Size(f.ft, 0, size_64, 72, 72) != 0) return false;
        f.ft_size_64 = size_64;
    }
    // Embedded bitmaps are skipped so that glyphs are drawn from their outlines at the exact size.
    if (FT_Load_Glyph(f.ft, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = f.ft->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) != 0)
        return false;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    // The pitch keeps its sign, so adding it to a row pointer moves one row down in both layouts.
    // With 5 rows and pitch -10, rows starts 40 bytes in and the next row is at 30.
    out.pitch = bm.pitch;
    out.rows = bm.buffer;
    // A negative pitch means the buffer starts with the bottom row.
    if (bm.pitch < 0 && out.height > 0)
        out.rows = bm.buffer + static_cast<std::ptrdiff_t>(out.height - 1) * -bm.pitch;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    return true;
}

// A face that cannot be loaded yields the default metrics, not zeros, so line heights stay usable.
ZVFaceMetrics ZVFontChain::metrics(int face) {
    if (!_load(face)) return {};
    return _faces[static_cast<size_t>(face)].metrics;
}

std::string ZVFontChain::face_file(int face) const {
    if (face < 0 || face >= face_count()) return "";
    return std::filesystem::path(_faces[static_cast<size_t>(face)].file).filename().string();
}

int ZVFontChain::face_collection_index(int face) const {
    if (face < 0 || face >= face_count()) return -1;
    return _faces[static_cast<size_t>(face)].index;
}

// Does not trigger loading: false can mean missing or simply not needed yet.
bool ZVFontChain::is_loaded(int face) const {
    return face >= 0 && face < face_count() && _faces[static_cast<size_t>(face)].state == State::LOADED;
}
