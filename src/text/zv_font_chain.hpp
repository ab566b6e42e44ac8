#pragma once
// The faces text is drawn with: a primary font file and a per-script fallback
// chain over the Noto faces, each loaded on first need.
//
// Contents
//   ZVFaceMetrics   vertical metrics of a face, in ems
//   ZVFontChain     primary font, language, face choice per character,
//                   shaping fonts (HarfBuzz) and glyph rasterising (FreeType)
//
// Face ids are small integers, stable for the chain's life. A fallback file
// that is missing is skipped (one warning for the whole chain at most).
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/zv_glyph_atlas.hpp"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_font_t;

struct ZVFaceMetrics {
    float ascent = 0.8f;  // above the baseline
    float descent = 0.2f; // below the baseline, positive
    float line_gap = 0.0f;
};

class ZVFontChain {
public:
    static std::vector<std::string> default_dirs();
    explicit ZVFontChain(std::vector<std::string> dirs = default_dirs());
    ~ZVFontChain();
    ZVFontChain(const ZVFontChain&) = delete;
    ZVFontChain& operator=(const ZVFontChain&) = delete;

    // Any font file; "" selects the chain's Latin face. Returns false (and
    // warns once per path) when the file cannot be read: the default serves.
    bool set_primary(const std::string& path);
    const std::string& primary_path() const { return _primary_path; }
    // Face id of the primary font; -1 when not even the default face exists.
    int primary();
    // "ja", "ko", "zh", "zh-TW"...: which CJK face draws Han characters.
    void set_language(std::string_view code);

    // The face that draws a character. script is its ICU script code, resolved
    // for common characters and marks (shared) from their neighbours; previous
    // is the face of the character before it (or -1), kept for shared
    // characters it covers so runs do not split. -1 when no face exists at all.
    int face_for(char32_t cp, int script, bool shared, int previous);
    bool covers(int face, char32_t cp);

    // HarfBuzz font of a loaded face scaled to size_64 (1/64 pixel units), or nullptr.
    hb_font_t* shaping_font(int face, int size_64);
    // FreeType coverage bitmap of a glyph; the bitmap borrows the face's slot
    // until the next call. false when the face or the glyph cannot be drawn.
    bool rasterise(int face, std::uint32_t glyph, int size_64, ZVGlyphBitmap& out);
    ZVFaceMetrics metrics(int face);

    int face_count() const { return static_cast<int>(_faces.size()); }
    // The file name (without folder) of a face, "" for an unknown id.
    std::string face_file(int face) const;
    int face_collection_index(int face) const;
    bool is_loaded(int face) const;

private:
    enum class State : int { UNLOADED = 0, LOADED = 1, MISSING = 2 };
    struct Face {
        std::string file; // a bare name is looked up in the font folders
        int index = 0;    // face index in a collection
        State state = State::UNLOADED;
        bool fallback = true;
        FT_FaceRec_* ft = nullptr;
        hb_font_t* hb = nullptr;
        int ft_size_64 = 0;
        int hb_size_64 = 0;
        ZVFaceMetrics metrics;
    };
    int _add(const std::string& file, int index, bool fallback);
    bool _load(int face);
    std::string _resolve(const std::string& file) const;
    const std::vector<int>& _script_faces(int script) const;

    std::vector<std::string> _dirs;
    std::vector<Face> _faces;
    FT_LibraryRec_* _ft = nullptr;
    std::unordered_map<int, std::vector<int>> _by_script;
    std::vector<int> _generic;
    std::vector<int> _none;
    int _latin = -1;
    int _cjk[5] = {-1, -1, -1, -1, -1}; // JP, KR, SC, TC, HK
    int _han = -1;
    int _primary = -1;
    std::string _primary_path;
    bool _warned_fallback = false;
};
