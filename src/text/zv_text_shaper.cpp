// Contents: UTF-8 decoding · cache keys · implementation state · paragraph: bidi levels, scripts,
//   faces, measuring · lines: reordering, shaping, quads · public members.
#include "text/zv_text_shaper.hpp"

#include <hb.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <list>
#include <memory>
#include <unordered_map>

#include "text/zv_font_chain.hpp"

namespace {

// --- UTF-8 decoding ------------------------------------------------------------------------------
// Invalid sequences become U+FFFD. u8_of[i] is the byte
// offset of UTF-16 unit i (one extra entry for the end).
void decode_utf8(std::string_view s, std::vector<UChar>& u16, std::vector<int>& u8_of) {
    // The two arrays grow in step. Bytes 61 E2 82 AC ("a" and the euro sign) give two units and
    // u8_of = {0, 1, 4}.
    u16.clear();
    u8_of.clear();
    size_t i = 0, n = s.size();
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    while (i < n) {
        size_t start = i;
        unsigned c = byte(i);
        char32_t cp = 0xFFFD;
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start
        // one, such as a stray continuation byte.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 1) {
            cp = c;
            i += 1;
        } else if (len == 0 || i + static_cast<size_t>(len) > n) {
            // Only one byte is consumed, so decoding resumes at the very next one; a three-byte
            // sequence cut after two bytes yields two U+FFFD.
            i += 1;
        } else {
            // The mask keeps the lead's payload bits. For E2 82 AC it is 0x7F >> 3 = 0x0F, so v
            // goes 0x2, 0x82, 0x20AC.
            char32_t v = c & (0x7F >> len);
            bool ok = true;
            for (int k = 1; k < len; ++k) {
                unsigned cc = byte(i + static_cast<size_t>(k));
                if ((cc & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                v = (v << 6) | (cc & 0x3F);
            }
            // Smallest code point allowed per length, which rejects overlong forms: C0 80 decodes
            // to 0, below 0x80. The test below also refuses surrogates and values past U+10FFFF.
            static const char32_t MIN[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (ok && v >= MIN[len] && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) {
                cp = v;
                i += static_cast<size_t>(len);
            } else {
                i += 1;
            }
        }
        if (cp >= 0x10000) {
            u16.push_back(static_cast<UChar>(U16_LEAD(cp)));
            u16.push_back(static_cast<UChar>(U16_TRAIL(cp)));
            // Both halves of a surrogate pair map to the same byte, keeping u8_of indexable by any
            // UTF-16 unit.
            u8_of.push_back(static_cast<int>(start));
            u8_of.push_back(static_cast<int>(start));
        } else {
            u16.push_back(static_cast<UChar>(cp));
            u8_of.push_back(static_cast<int>(start));
        }
    }
    u8_of.push_back(static_cast<int>(n));
}

// Spaces a line may end on without showing them.
bool is_break_space(UChar c) {
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        // U+2007, the figure space, is skipped because it does not allow a line break.
        return (c >= 0x2000 && c <= 0x2006) || (c >= 0x2008 && c <= 0x200A);
    }
}

// --- cache keys ----------------------------------------------------------------------------------
std::uint64_t fnv(std::uint64_t h, const void* data, size_t n) {
    // FNV-1a. Passing the previous result as h chains several fields into one hash, so the order
    // of the calls matters.
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// ICU's short name is the four-letter ISO 15924 code, such as "Latn", which HarfBuzz can parse.
hb_script_t hb_script_of(int script) {
    const char* name = uscript_getShortName(static_cast<UScriptCode>(script));
    return name ? hb_script_from_string(name, -1) : HB_SCRIPT_COMMON;
}

int to_px_int(float v) { return static_cast<int>(std::lround(v)); }

} // namespace

// --- implementation state ------------------------------------------------------------------------
struct ZVTextShaper::Impl {
    // A cached layout with the full key it was built from, so that layout() can tell a hash
    // collision from a real hit.
    struct Entry {
        std::uint64_t hash = 0;
        std::string text;
        int size_64 = 0;
        float wrap = 0;
        int align = 0;
        int font = 0;
        std::string language;
        ZVTextLayout layout;
    };
    // A shaped glyph of the current line, positioned relative to the line's pen origin;
    // place_line() turns it into a quad.
    struct Glyph {
        int face;
        std::uint32_t id;
        std::int64_t x, y; // 1/64 pixel, y up
        int cluster;       // UTF-16 index in the whole text
    };

    ZVFontChain chain;
    ZVGlyphAtlas atlas;
    hb_buffer_t* buffer = nullptr;
    std::unique_ptr<icu::BreakIterator> breaker;
    UBiDi* para_bidi = nullptr;
    UBiDi* line_bidi = nullptr;
    std::string language;
    hb_language_t hb_lang = HB_LANGUAGE_INVALID;

    // Most recently used first. The index stores list iterators, which stay valid when splice()
    // moves a node, so a reordering needs no index update.
    std::list<Entry> lru;
    std::unordered_map<std::uint64_t, std::list<Entry>::iterator> index;
    // build() writes here rather than into a cache entry, so layout() can clear the cache after an
    // atlas wipe without losing the result.
    ZVTextLayout scratch;

    // Working arrays of the text being laid out (kept to reuse their storage).
    std::vector<UChar> u16;
    std::vector<int> u8_of;
    std::vector<int> script; // resolved script per UTF-16 unit
    std::vector<int> face;   // face per UTF-16 unit
    // After measure(), prefix[i] is the total advance, in 1/64 pixel, of the paragraph's units
    // before i; the width of [s, e) is prefix[e] - prefix[s].
    std::vector<std::int64_t> prefix;
    std::vector<Glyph> glyphs;
    std::vector<ZVAtlasGlyph> slots;

    // Per-layout parameters.
    int size_64 = 0;
    float px = 0;
    float wrap = 0;
    // Set only while build() runs; place_line() appends its quads and lines through it.
    ZVTextLayout* out = nullptr;
    float y = 0;

    explicit Impl(std::vector<std::string> dirs) : chain(std::move(dirs)) {
        buffer = hb_buffer_create();
        para_bidi = ubidi_open();
        line_bidi = ubidi_open();
        set_language("");
    }
    ~Impl() {
        hb_buffer_destroy(buffer);
        ubidi_close(line_bidi);
        ubidi_close(para_bidi);
    }

    // Keeps shaping, font choice and line breaking on the same language; cached layouts stay,
    // since the language is part of their key.
    void set_language(std::string_view code) {
        language.assign(code);
        hb_lang = code.empty() ? HB_LANGUAGE_INVALID
                               : hb_language_from_string(language.data(), static_cast<int>(language.size()));
        chain.set_language(code);
        UErrorCode status = U_ZERO_ERROR;
        // An empty code selects the root locale, not the locale the system is set to.
        icu::Locale loc = code.empty() ? icu::Locale::getRoot() : icu::Locale(language.c_str());
        breaker.reset(icu::BreakIterator::createLineInstance(loc, status));
        // With no breaker, paragraph() puts the whole paragraph on one line.
        if (U_FAILURE(status)) breaker.reset();
    }

    void build(std::string_view utf8, int size, float wrap_width, ZVTextAlign align, ZVTextLayout& layout);
    void paragraph(int ps, int pe);
    void measure(int ps, int n);
    void line(int ps, int ls, int le, bool rtl);
    unsigned shape(hb_font_t* font, const UChar* context, int context_len, int a, int b, bool rtl,
                   int script_code);
    void shape_item(int ps, int ls, int le, int a, int b, bool rtl_run, std::int64_t& pen);
    void empty_line(bool rtl);
    void place_line(int first_glyph, std::int64_t width, bool rtl);
};

// --- paragraph: bidi levels, scripts, faces, measuring -------------------------------------------

void ZVTextShaper::Impl::build(std::string_view utf8, int size, float wrap_width, ZVTextAlign align,
                               ZVTextLayout& layout) {
    // Works in two passes: the paragraphs append lines starting at x = 0, then, once the widest
    // line is known, each line and its quads are shifted into alignment.
    out = &layout;
    layout.quads.clear();
    layout.line_info.clear();
    layout.width = layout.box_width = layout.height = 0;
    layout.lines = 0;
    size_64 = size;
    px = static_cast<float>(size) / 64.0f;
    layout.px = px;
    wrap = wrap_width;
    y = 0;
    decode_utf8(utf8, u16, u8_of);
    int n = static_cast<int>(u16.size());
    script.assign(static_cast<size_t>(n), USCRIPT_COMMON);
    face.assign(static_cast<size_t>(n), -1);
    if (n > 0) {
        int ps = 0;
        for (int i = 0; i <= n; ++i) {
            // The extra step at i == n closes the last paragraph, so "a\n" gives one line of text
            // and one empty line. Empty text gives no lines.
            if (i == n || u16[static_cast<size_t>(i)] == u'\n') {
                paragraph(ps, i);
                ps = i + 1;
            }
        }
    }
    layout.lines = static_cast<int>(layout.line_info.size());
    layout.height = y;
    for (const ZVTextLine& l : layout.line_info) layout.width = std::max(layout.width, l.width);
    // A word wider than the wrap width widens the box, so the shifts below cannot go negative. A
    // 61-pixel line centred in a box of 100 moves by floor(19.5) = 19.
    layout.box_width = wrap > 0 ? std::max(wrap, layout.width) : layout.width;
    for (ZVTextLine& l : layout.line_info) {
        ZVTextAlign a =
            align == ZVTextAlign::START ? (l.rtl ? ZVTextAlign::RIGHT : ZVTextAlign::LEFT) : align;
        // Whole pixels keep the glyphs on the atlas's texel grid.
        float dx = a == ZVTextAlign::RIGHT    ? std::round(layout.box_width - l.width)
                   : a == ZVTextAlign::CENTER ? std::floor((layout.box_width - l.width) * 0.5f)
                                              : 0.0f;
        l.x = dx;
        for (int q = l.first_quad; q < l.first_quad + l.quad_count; ++q) {
            layout.quads[static_cast<size_t>(q)].x0 += dx;
            layout.quads[static_cast<size_t>(q)].x1 += dx;
        }
    }
    // Recorded after the last glyph is stored; layout() compares it with the atlas to detect stale
    // UVs.
    layout.atlas_epoch = atlas.epoch();
    out = nullptr;
}

// Shapes units [a, b) of a context into the buffer; returns the glyph count.
unsigned ZVTextShaper::Impl::shape(hb_font_t* font, const UChar* context, int context_len, int a, int b,
                                   bool rtl, int script_code) {
    hb_buffer_clear_contents(buffer);
    // HarfBuzz gets the whole context but shapes only [a, b), so joining letters at the item's
    // edges still see their neighbours. Clusters come back as indices into the context, not into
    // the item.
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(context), context_len,
                        static_cast<unsigned>(a), b - a);
    hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, hb_script_of(script_code));
    hb_buffer_set_language(buffer, hb_lang);
    // Fills in only what is still unset, such as the language when hb_lang is invalid.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    return hb_buffer_get_length(buffer);
}

// Resolves each unit's script (common characters and marks take the script
// before them, or after them at the start), its face, and the advance each
// unit contributes when the paragraph is shaped whole (for line fitting).
void ZVTextShaper::Impl::measure(int ps, int n) {
    const UChar* text = u16.data() + ps;
    int last = USCRIPT_COMMON;
    int first_real = -1;
    for (int i = 0; i < n;) {
        int at = i;
        UChar32 cp;
        U16_NEXT(text, i, n, cp);
        UErrorCode err = U_ZERO_ERROR;
        int s = uscript_getScript(cp, &err);
        bool shared = s == USCRIPT_COMMON || s == USCRIPT_INHERITED || s == USCRIPT_UNKNOWN || U_FAILURE(err);
        if (!shared) {
            last = s;
            if (first_real < 0) first_real = at;
        }
        // Shared characters are stored as -script - 1, which stays negative even for
        // USCRIPT_COMMON (0 becomes -1); one following script 25 becomes -26. Both units of a
        // surrogate pair get the same value, so items never split a pair.
        for (int k = at; k < i; ++k) script[static_cast<size_t>(ps + k)] = shared ? -last - 1 : s;
    }
    // Leading shared characters take the first real script; the marker -s-1
    // tells "shared" while the faces are chosen.
    int lead = first_real < 0 ? USCRIPT_COMMON : script[static_cast<size_t>(ps + first_real)];
    for (int i = 0; i < n; ++i) {
        int& s = script[static_cast<size_t>(ps + i)];
        // Only shared characters ahead of the first real script still carry the marker for
        // USCRIPT_COMMON. If the paragraph has no real script, lead is common and the value stays
        // as it is.
        if (s == -USCRIPT_COMMON - 1 && (first_real < 0 || i < first_real)) s = -lead - 1;
    }
    int previous = -1;
    for (int i = 0; i < n;) {
        int at = i;
        UChar32 cp;
        U16_NEXT(text, i, n, cp);
        int s = script[static_cast<size_t>(ps + at)];
        bool shared = s < 0;
        int resolved = shared ? -s - 1 : s;
        // The face chosen for the preceding character is passed in, -1 at the paragraph's start,
        // so characters must be visited in text order.
        int f = chain.face_for(static_cast<char32_t>(cp), resolved, shared, previous);
        previous = f;
        for (int k = at; k < i; ++k) {
            script[static_cast<size_t>(ps + k)] = resolved;
            face[static_cast<size_t>(ps + k)] = f;
        }
    }
    // Whole-paragraph advances, one item at a time.
    prefix.assign(static_cast<size_t>(n) + 1, 0);
    std::vector<std::int64_t>& adv = prefix; // advances first, prefix sums below
    UErrorCode err = U_ZERO_ERROR;
    const UBiDiLevel* levels = ubidi_getLevels(para_bidi, &err);
    if (U_FAILURE(err)) levels = nullptr;
    for (int a = 0; a < n;) {
        int b = a + 1;
        // One shape() call takes a single font, script and direction, so an item ends where the
        // face, script or bidi level changes.
        auto same = [&](int k) {
            return face[static_cast<size_t>(ps + k)] == face[static_cast<size_t>(ps + a)] &&
                   script[static_cast<size_t>(ps + k)] == script[static_cast<size_t>(ps + a)] &&
                   (!levels || levels[k] == levels[a]);
        };
        while (b < n && same(b)) ++b;
        hb_font_t* font = chain.shaping_font(face[static_cast<size_t>(ps + a)], size_64);
        // Without a font the units keep a zero advance, matching shape_item(), which adds no
        // glyphs and leaves the pen in place.
        if (font) {
            unsigned count =
                shape(font, text, n, a, b, levels && (levels[a] & 1), script[static_cast<size_t>(ps + a)]);
            hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, nullptr);
            hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
            for (unsigned g = 0; g < count; ++g) {
                unsigned c = std::min<unsigned>(info[g].cluster, static_cast<unsigned>(n - 1));
                // Advances are summed per cluster, so right-to-left glyphs also land in text
                // order. A ligature of two units that advances 640 gives {640, 0}.
                adv[c] += pos[g].x_advance;
            }
        }
        a = b;
    }
    // Turns advances into sums in place, saving each value before it is overwritten: {640, 320}
    // becomes {0, 640, 960}.
    std::int64_t run = 0;
    for (int i = 0; i <= n; ++i) {
        std::int64_t v = i < n ? adv[static_cast<size_t>(i)] : 0;
        adv[static_cast<size_t>(i)] = run;
        run += v;
    }
}

void ZVTextShaper::Impl::paragraph(int ps, int pe) {
    int n = pe - ps;
    if (n <= 0) {
        empty_line(false);
        return;
    }
    UErrorCode err = U_ZERO_ERROR;
    // The first strong character sets the direction, left to right if there is none. ICU keeps a
    // pointer to the text, so u16 must not change until the paragraph's last line is done.
    ubidi_setPara(para_bidi, u16.data() + ps, n, UBIDI_DEFAULT_LTR, nullptr, &err);
    bool ok_bidi = U_SUCCESS(err);
    bool rtl = ok_bidi && (ubidi_getParaLevel(para_bidi) & 1) != 0;
    // Must follow ubidi_setPara(), because it reads the bidi levels from para_bidi.
    measure(ps, n);

    auto trimmed = [&](int s, int e) {
        while (e > s && is_break_space(u16[static_cast<size_t>(ps + e - 1)])) --e;
        return e;
    };
    // Trailing spaces do not count, so they may hang past the limit. This is an estimate from the
    // paragraph shaped whole; line() shapes again and its pen gives the final width.
    auto width = [&](int s, int e) {
        return prefix[static_cast<size_t>(trimmed(s, e))] - prefix[static_cast<size_t>(s)];
    };
    // In 1/64 pixel like prefix: a wrap of 12.5 gives 800. -1 turns wrapping off.
    std::int64_t limit = wrap > 0 ? static_cast<std::int64_t>(std::floor(wrap * 64.0f)) : -1;

    int start = 0;
    if (!breaker) {
        line(ps, 0, n, rtl);
        return;
    }
    UText text = UTEXT_INITIALIZER;
    utext_openUChars(&text, u16.data() + ps, n, &err);
    if (U_SUCCESS(err)) breaker->setText(&text, err);
    // err is not reset after ubidi_setPara(), so a bidi failure also ends here, with the paragraph
    // on one line.
    if (U_FAILURE(err)) {
        utext_close(&text);
        line(ps, 0, n, rtl);
        return;
    }
    // The latest break opportunity seen; start is where the open line begins. With a limit of 100
    // and breaks at widths 40, 90 and 130, the third break emits the line up to the second. A word
    // too wide by itself stays whole, because fit still equals start.
    int fit = 0;
    for (int b = breaker->following(0); b != icu::BreakIterator::DONE && b <= n; b = breaker->next()) {
        int status = breaker->getRuleStatus();
        if (limit >= 0 && fit > start && width(start, b) > limit) {
            line(ps, start, fit, rtl);
            start = fit;
        }
        fit = b;
        // A mandatory break inside the paragraph, such as U+2028, ends the line even if there is
        // room. One at the very end is left to the call after the loop, which avoids emitting the
        // line twice.
        if (b < n && status >= UBRK_LINE_HARD && status < UBRK_LINE_HARD_LIMIT) {
            line(ps, start, b, rtl);
            start = fit = b;
        }
    }
    if (start < n) line(ps, start, n, rtl);
    utext_close(&text);
}

// --- lines: reordering, shaping, quads -----------------------------------------------------------

void ZVTextShaper::Impl::empty_line(bool rtl) {
    // With no glyphs, place_line() still appends a line of the primary font's height, so blank
    // lines take up space.
    glyphs.clear();
    place_line(0, 0, rtl);
}

void ZVTextShaper::Impl::line(int ps, int ls, int le, bool rtl) {
    while (le > ls && is_break_space(u16[static_cast<size_t>(ps + le - 1)])) --le;
    if (le <= ls) {
        empty_line(rtl);
        return;
    }
    glyphs.clear();
    std::int64_t pen = 0;
    UErrorCode err = U_ZERO_ERROR;
    // Runs after the trim above, so the dropped spaces take no part in the reordering.
    ubidi_setLine(para_bidi, ls, le, line_bidi, &err);
    int runs = U_SUCCESS(err) ? ubidi_countRuns(line_bidi, &err) : 0;
    if (U_FAILURE(err) || runs <= 0) {
        // Fallback without reordering: the line is shaped as one item with the face and script of
        // its first unit.
        shape_item(ps, ls, le, ls, le, rtl, pen);
    } else {
        for (int r = 0; r < runs; ++r) {
            int32_t rs = 0, rl = 0;
            UBiDiDirection dir = ubidi_getVisualRun(line_bidi, r, &rs, &rl);
            // Run positions are relative to the line: with ls = 10, a run starting at 3 of length
            // 4 covers units 13 to 17 of the paragraph, end excluded.
            int a0 = ls + rs, b0 = ls + rs + rl;
            bool run_rtl = dir == UBIDI_RTL;
            // Items of one face and script, visited in visual order.
            auto same = [&](int x, int y2) {
                return face[static_cast<size_t>(ps + x)] == face[static_cast<size_t>(ps + y2)] &&
                       script[static_cast<size_t>(ps + x)] == script[static_cast<size_t>(ps + y2)];
            };
            if (!run_rtl) {
                for (int a = a0; a < b0;) {
                    int b = a + 1;
                    while (b < b0 && same(b, a)) ++b;
                    shape_item(ps, ls, le, a, b, false, pen);
                    a = b;
                }
            } else {
                // In a right-to-left run the last item in text order is the leftmost, so items are
                // taken from the end while the pen moves right.
                for (int b = b0; b > a0;) {
                    int a = b - 1;
                    while (a > a0 && same(a - 1, b - 1)) --a;
                    shape_item(ps, ls, le, a, b, true, pen);
                    b = a;
                }
            }
        }
    }
    place_line(0, pen, rtl);
}

void ZVTextShaper::Impl::shape_item(int ps, int ls, int le, int a, int b, bool rtl_run, std::int64_t& pen) {
    int f = face[static_cast<size_t>(ps + a)];
    hb_font_t* font = chain.shaping_font(f, size_64);
    if (!font) return;
    // The context is the trimmed line, not the paragraph, so letters do not join across a line
    // break.
    unsigned count = shape(font, u16.data() + ps + ls, le - ls, a - ls, b - ls, rtl_run,
                           script[static_cast<size_t>(ps + a)]);
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, nullptr);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
    // RTL buffers come out of HarfBuzz already in visual (left to right) order.
    for (unsigned g = 0; g < count; ++g) {
        // Clusters count from the start of the line; adding ps + ls makes them indices into the
        // whole text, as u8_of needs.
        glyphs.push_back({f, info[g].codepoint, pen + pos[g].x_offset, pos[g].y_offset,
                          ps + ls + static_cast<int>(info[g].cluster)});
        pen += pos[g].x_advance;
    }
}

// The line box: the primary font's ascent and descent, stretched to the ink
// of taller glyphs (fallback faces often declare much taller boxes than
// their glyphs need, which would space lines unevenly).
void ZVTextShaper::Impl::place_line(int first_glyph, std::int64_t width, bool rtl) {
    // Two passes over the glyphs: the first fetches atlas slots and finds the tallest ink, the
    // second builds the quads, which need the baseline that follows from it.
    ZVTextLayout& layout = *out;
    ZVFaceMetrics m = chain.metrics(chain.primary());
    // Rounding every vertical part to whole pixels keeps y and the baseline whole, however many
    // lines are stacked.
    float asc_px = std::ceil(m.ascent * px), desc_px = std::ceil(m.descent * px);
    float gap_px = std::round(m.line_gap * px);
    slots.clear();
    for (size_t i = static_cast<size_t>(first_glyph); i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        std::uint64_t key = ZVGlyphAtlas::key(g.face, g.id, size_64);
        const ZVAtlasGlyph* slot = atlas.find(key);
        if (!slot) {
            ZVGlyphBitmap bitmap;
            // A glyph that fails to rasterise is stored as blank, so it is not tried again until
            // the atlas is wiped.
            if (!chain.rasterise(g.face, g.id, size_64, bitmap)) bitmap = {};
            slot = atlas.insert(key, bitmap);
        }
        // Copied, because a later insert() in this loop may wipe the atlas and destroy the entry
        // that slot points to.
        ZVAtlasGlyph copy = slot ? *slot : ZVAtlasGlyph{};
        slots.push_back(copy);
        if (copy.page < 0) continue;
        int top = copy.top + to_px_int(static_cast<float>(g.y) / 64.0f);
        // Padding is taken off so that only ink counts. Ink 20 high with its top 15 above the
        // baseline has a padded top of 16 and height of 22: ascent 15, descent 22 - 16 - 1 = 5.
        asc_px = std::max(asc_px, static_cast<float>(top - ZVGlyphAtlas::PADDING));
        desc_px = std::max(desc_px, static_cast<float>(copy.h - top - ZVGlyphAtlas::PADDING));
    }
    ZVTextLine l;
    l.top = y;
    // Half of the gap goes above the text, rounded down, and the rest below: a gap of 3 splits
    // into 1 and 2.
    l.baseline = y + std::floor(gap_px * 0.5f) + asc_px;
    l.height = asc_px + desc_px + gap_px;
    l.width = static_cast<float>(width) / 64.0f;
    l.rtl = rtl;
    l.first_quad = static_cast<int>(layout.quads.size());
    const float inv = 1.0f / static_cast<float>(ZVGlyphAtlas::PAGE_SIZE);
    for (size_t k = 0; k < slots.size(); ++k) {
        const ZVAtlasGlyph& slot = slots[k];
        if (slot.page < 0) continue;
        const Glyph& g = glyphs[static_cast<size_t>(first_glyph) + k];
        ZVGlyphQuad q;
        // The pen is rounded to a whole pixel and the quad has exactly the slot's size, so texels
        // map one to one to pixels.
        q.x0 = static_cast<float>(to_px_int(static_cast<float>(g.x) / 64.0f) + slot.left);
        q.y0 = l.baseline - static_cast<float>(to_px_int(static_cast<float>(g.y) / 64.0f) + slot.top);
        q.x1 = q.x0 + static_cast<float>(slot.w);
        q.y1 = q.y0 + static_cast<float>(slot.h);
        q.u0 = static_cast<float>(slot.x) * inv;
        q.v0 = static_cast<float>(slot.y) * inv;
        q.u1 = static_cast<float>(slot.x + slot.w) * inv;
        q.v1 = static_cast<float>(slot.y + slot.h) * inv;
        q.page = slot.page;
        int c = std::clamp(g.cluster, 0, static_cast<int>(u8_of.size()) - 1);
        q.source = u8_of[static_cast<size_t>(c)];
        layout.quads.push_back(q);
    }
    l.quad_count = static_cast<int>(layout.quads.size()) - l.first_quad;
    layout.line_info.push_back(l);
    y += l.height;
}

// --- public members ------------------------------------------------------------------------------

ZVTextShaper::ZVTextShaper() : ZVTextShaper(ZVFontChain::default_dirs()) {}
ZVTextShaper::ZVTextShaper(std::vector<std::string> font_dirs)
    : _impl(std::make_unique<Impl>(std::move(font_dirs))) {}
ZVTextShaper::~ZVTextShaper() = default;

// Returns a reference into the cache, which lasts only until that entry is rebuilt, evicted or
// cleared by a later call. The arguments are normalised first, so that equivalent requests share
// one entry.
const ZVTextLayout& ZVTextShaper::layout(std::string_view utf8, float px, float wrap_width,
                                         ZVTextAlign align) {
    Impl& im = *_impl;
    if (!(px >= MIN_PX)) px = MIN_PX; // also catches NaN
    px = std::min(px, MAX_PX);
    // Quarter pixels: a size that follows the window continuously would
    // otherwise rasterise a new set of glyphs for every frame of a resize.
    int size_64 = static_cast<int>(std::lround(px * 4.0f)) * 16;
    // Zero, negative, infinite and NaN widths all become 0, meaning no wrapping. A NaN kept in the
    // key would never compare equal and so never hit.
    float wrap = wrap_width > 0 && std::isfinite(wrap_width) ? wrap_width : 0.0f;
    int al = static_cast<int>(align);
    if (al < 0 || al > 3) al = 0;
    int font = im.chain.primary();

    std::uint64_t h = 1469598103934665603ull;
    h = fnv(h, utf8.data(), utf8.size());
    h = fnv(h, &size_64, sizeof size_64);
    h = fnv(h, &wrap, sizeof wrap);
    h = fnv(h, &al, sizeof al);
    h = fnv(h, &font, sizeof font);
    h = fnv(h, im.language.data(), im.language.size());

    auto found = im.index.find(h);
    bool reuse = false; // same hash, stale or different key: rebuild in that node
    std::list<Impl::Entry>::iterator node;
    if (found != im.index.end()) {
        node = found->second;
        Impl::Entry& e = *node;
        // The hash only finds a candidate; every field is compared, and the epoch check refuses
        // layouts whose UVs predate a wipe.
        if (e.text == utf8 && e.size_64 == size_64 && e.wrap == wrap && e.align == al && e.font == font &&
            e.language == im.language && e.layout.atlas_epoch == im.atlas.epoch()) {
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
        // Every cached layout points at wiped pages by now. Clearing the list also invalidates
        // node, so reuse must be dropped with it.
        im.index.clear();
        im.lru.clear();
        reuse = false;
    }
    if (!reuse) {
        // At capacity the least recently used node is recycled instead of freed. Its index entry
        // is erased only if it still points to this node.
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
    e.font = font;
    e.language = im.language;
    // The entry's old buffers move to scratch, where the next build() reuses their storage.
    std::swap(e.layout, im.scratch);
    im.index[h] = node;
    return e.layout;
}

ZVGlyphAtlas& ZVTextShaper::atlas() { return _impl->atlas; }
const ZVGlyphAtlas& ZVTextShaper::atlas() const { return _impl->atlas; }

void ZVTextShaper::set_primary_font(const std::string& path) {
    if (path == _impl->chain.primary_path()) return;
    _impl->chain.set_primary(path);
}

const std::string& ZVTextShaper::primary_font() const { return _impl->chain.primary_path(); }

void ZVTextShaper::set_language(std::string_view code) {
    // Returning early avoids creating the line breaker again when nothing changes.
    if (code == _impl->language) return;
    _impl->set_language(code);
}

ZVFontMetrics ZVTextShaper::metrics(float px) {
    if (!(px >= MIN_PX)) px = MIN_PX;
    px = std::min(px, MAX_PX);
    ZVFaceMetrics m = _impl->chain.metrics(_impl->chain.primary());
    ZVFontMetrics r;
    r.ascent = m.ascent * px;
    r.descent = m.descent * px;
    // Rounds each part as place_line() does: ascent 11.2, descent 3.1 and gap 0.6 give 12 + 4 + 1
    // = 17. Taller fallback glyphs can still make a laid-out line higher.
    r.line_height = std::ceil(m.ascent * px) + std::ceil(m.descent * px) + std::round(m.line_gap * px);
    return r;
}

// Drops the layouts only; glyphs stay in the atlas. References returned by layout() end here.
void ZVTextShaper::clear_cache() {
    _impl->index.clear();
    _impl->lru.clear();
}

ZVFontChain& ZVTextShaper::fonts() { return _impl->chain; }
