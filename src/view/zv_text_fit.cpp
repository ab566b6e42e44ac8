// Fitting texts into widgets: smaller, then on more lines, then cut.
// Contents: arithmetic · cutting · fitting.
#include "view/zv_text_fit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Widths a shaper gives are whole-pixel rounded here and there: half a pixel
// over is still a fit.
constexpr float SLACK = 0.5f;
// Each try below the first is this much smaller.
constexpr float STEP = 0.92f;
constexpr int TRIES = 6;

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

uint32_t decode_at(std::string_view s, size_t at) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(at);
    if (c < 0x80) return c;
    int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    uint32_t cp = c & (0x3F >> n);
    for (int i = 1; i <= n; ++i) {
        if (at + static_cast<size_t>(i) >= s.size()) return 0xFFFD;
        cp = (cp << 6) | (b(at + static_cast<size_t>(i)) & 0x3F);
    }
    return cp;
}

// Marks that belong to the character before them: cutting before one would
// leave it alone after the ellipsis, or tear a cluster apart.
bool combining(uint32_t cp) {
    if ((cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x0483 && cp <= 0x0489) || (cp >= 0x0591 && cp <= 0x05C7) ||
        (cp >= 0x0610 && cp <= 0x061A) || (cp >= 0x064B && cp <= 0x065F) || cp == 0x0670 ||
        (cp >= 0x06D6 && cp <= 0x06ED) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
        (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xFE20 && cp <= 0xFE2F) ||
        cp == 0x200C || cp == 0x200D || (cp >= 0x1F3FB && cp <= 0x1F3FF) || (cp >= 0xE0100 && cp <= 0xE01EF))
        return true;
    // The Brahmic blocks share one layout: signs at the start, in the middle and near the end.
    if (cp >= 0x0900 && cp <= 0x0DFF) {
        const uint32_t o = cp & 0x7F;
        return o <= 0x03 || (o >= 0x3A && o <= 0x4F) || (o >= 0x51 && o <= 0x57) || o == 0x62 || o == 0x63;
    }
    // Thai and Lao vowel and tone marks, Myanmar and Khmer signs.
    return cp == 0x0E31 || (cp >= 0x0E34 && cp <= 0x0E3A) || (cp >= 0x0E47 && cp <= 0x0E4E) || cp == 0x0EB1 ||
           (cp >= 0x0EB4 && cp <= 0x0EBC) || (cp >= 0x0EC8 && cp <= 0x0ECD) ||
           (cp >= 0x102B && cp <= 0x103E) || (cp >= 0x1056 && cp <= 0x1059) ||
           (cp >= 0x17B4 && cp <= 0x17D3) || cp == 0x17DD;
}

float width_of(ZVTextShaper& t, std::string_view text, float px, float wrap, ZVTextAlign align) {
    return t.layout(text, px, wrap, align).width;
}

} // namespace

// --- arithmetic ----------------------------------------------------------------------------------

float ZVTextFit::shrink_size(float px, float width, float room, float floor_px) {
    floor_px = std::min(floor_px, px);
    if (width <= room || width <= 0.0f) return px;
    if (room <= 0.0f) return floor_px;
    const float s = std::floor(px * room / width * 4.0f) / 4.0f;
    return std::clamp(s, floor_px, px);
}

size_t ZVTextFit::cut_point(std::string_view text, size_t at) {
    at = std::min(at, text.size());
    while (at > 0) {
        while (at > 0 && at < text.size() && continuation(static_cast<unsigned char>(text[at]))) --at;
        if (at == 0 || at >= text.size() || !combining(decode_at(text, at))) return at;
        --at;
    }
    return 0;
}

// --- cutting -------------------------------------------------------------------------------------

std::string ZVTextFit::cut(ZVTextShaper& t, std::string_view text, float px, float room) {
    if (width_of(t, text, px, 0.0f, ZVTextAlign::START) <= room + SLACK) return std::string(text);
    // Every place the text may be cut, then the last one whose prefix fits, by halving.
    std::vector<size_t> points;
    for (size_t at = 1; at < text.size(); ++at)
        if (!continuation(static_cast<unsigned char>(text[at])) && cut_point(text, at) == at)
            points.push_back(at);
    const auto with_ellipsis = [&](size_t n) {
        std::string s(text.substr(0, n));
        while (!s.empty() && s.back() == ' ') s.pop_back();
        s += ELLIPSIS;
        return s;
    };
    size_t lo = 0, hi = points.size(); // points[0 .. lo) fit; points[hi ..) do not
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (width_of(t, with_ellipsis(points[mid]), px, 0.0f, ZVTextAlign::START) <= room + SLACK)
            lo = mid + 1;
        else
            hi = mid;
    }
    return with_ellipsis(lo == 0 ? 0 : points[lo - 1]);
}

// --- fitting -------------------------------------------------------------------------------------

ZVFittedText ZVTextFit::fit(ZVTextShaper& t, std::string_view text, float px, float room,
                            const Limits& limits) {
    ZVFittedText out{std::string(text), px, 0.0f, false};
    if (text.empty() || px <= 0.0f) return out;
    room = std::max(room, 1.0f);
    const float floor_px = std::max(std::min(px * limits.floor, px), ZVTextShaper::MIN_PX);
    const ZVTextAlign align = limits.align;

    if (limits.max_lines <= 0) {
        // Wrapped at the room: only a word longer than the room can overflow.
        out.wrap = room;
        float w = width_of(t, text, px, room, align);
        if (w <= room + SLACK) return out;
        float s = shrink_size(px, w, room, floor_px);
        for (int i = 0; i < TRIES; ++i) {
            w = width_of(t, text, s, room, align);
            if (w <= room + SLACK) {
                out.px = s;
                return out;
            }
            if (s <= floor_px) break;
            s = std::max(floor_px, std::floor(s * STEP * 4.0f) / 4.0f);
        }
        // At the floor the long words are cut, each on its own.
        out.px = floor_px;
        out.text.clear();
        size_t at = 0;
        while (at <= text.size()) {
            size_t end = text.find(' ', at);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view word = text.substr(at, end - at);
            if (!out.text.empty() || at > 0) out.text += ' ';
            std::string fitted = cut(t, word, floor_px, room);
            out.cut = out.cut || fitted.size() != word.size();
            out.text += fitted;
            at = end + 1;
        }
        return out;
    }

    // One line, as large as it fits.
    float w = width_of(t, text, px, 0.0f, align);
    if (w <= room + SLACK) return out;
    float s = shrink_size(px, w, room, floor_px);
    for (int i = 0; i < TRIES; ++i) {
        w = width_of(t, text, s, 0.0f, align);
        if (w <= room + SLACK) {
            out.px = s;
            return out;
        }
        if (s <= floor_px) break;
        s = std::max(floor_px, std::floor(s * STEP * 4.0f) / 4.0f);
    }
    // More lines, each as wide as the room, as large as they fit the height.
    if (limits.max_lines > 1) {
        const float line_ratio = std::max(t.metrics(px).line_height / px, 0.5f);
        float top = px;
        if (limits.max_height > 0.0f)
            top = std::min(top, limits.max_height / (line_ratio * static_cast<float>(limits.max_lines)));
        // On the quarter-pixel grid, but never below the floor it may stand on.
        float size = top >= floor_px - 0.01f ? std::max(floor_px, std::floor(top * 4.0f) / 4.0f) : 0.0f;
        for (int i = 0; i < TRIES && size >= floor_px - 0.01f; ++i) {
            const ZVTextLayout& l = t.layout(text, size, room, align);
            const bool tall_ok = limits.max_height <= 0.0f || l.height <= limits.max_height + SLACK;
            if (l.lines <= limits.max_lines && l.width <= room + SLACK && tall_ok) {
                out.px = size;
                out.wrap = room;
                return out;
            }
            if (size <= floor_px) break;
            size = std::max(floor_px, std::floor(size * STEP * 4.0f) / 4.0f);
        }
    }
    out.px = floor_px;
    out.text = cut(t, text, floor_px, room);
    out.cut = true;
    return out;
}
