/*
 * Turns spaces around the middle dots of a text, and inside its short items, into no-break spaces.
 * The text is cut at line feeds; for each line a first pass collects the separators and a second
 * copies items and dots in order.
 */
#include "view_core/zv_hud_text.hpp"

#include <vector>

namespace {
constexpr std::string_view DOT = "\xC2\xB7";  // U+00B7
constexpr std::string_view NBSP = "\xC2\xA0"; // U+00A0

// Counts the bytes that are not UTF-8 continuation bytes, so "é", two bytes long, counts once
// against SHORT_ITEM.
size_t code_points(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

std::string item(std::string_view s) {
    if (code_points(s) > ZVHudText::SHORT_ITEM) return std::string(s);
    std::string out;
    for (char c : s) {
        if (c == ' ')
            out += NBSP;
        else
            out += c;
    }
    return out;
}

std::string one_line(std::string_view line) {
    // Find separators: one or more spaces, the dot, any spaces.
    struct Sep {
        size_t begin, end, before, after;
    };
    std::vector<Sep> seps;
    size_t pos = 0;
    while ((pos = line.find(DOT, pos)) != std::string_view::npos) {
        size_t b = pos;
        while (b > 0 && line[b - 1] == ' ') --b;
        size_t e = pos + DOT.size();
        while (e < line.size() && line[e] == ' ') ++e;
        size_t before = pos - b;
        // In "a · · b" the first separator already takes the space before the second dot; that dot
        // is then skipped and stays in the text of the next item.
        bool overlaps = !seps.empty() && b < seps.back().end;
        // A dot with no space before it, as in "a·b", is ordinary text.
        if (before > 0 && !overlaps) seps.push_back({b, e, before, e - pos - DOT.size()});
        pos += DOT.size();
    }
    if (seps.empty()) return std::string(line);
    std::string out;
    size_t at = 0;
    for (const Sep& s : seps) {
        out += item(line.substr(at, s.begin - at));
        // The dot stays with the item before it; the line may break just after it,
        // so no line starts with a dot.
        for (size_t i = 0; i < s.before; ++i) out += NBSP;
        out += DOT;
        // The one breakable space; two spaces after the dot become a plain one, then a no-break
        // one.
        if (s.after > 0) out += ' ';
        for (size_t i = 1; i < s.after; ++i) out += NBSP;
        at = s.end;
    }
    out += item(line.substr(at));
    return out;
}
} // namespace

std::string ZVHudText::insecables(std::string_view text) {
    std::string out;
    size_t at = 0;
    while (true) {
        size_t nl = text.find('\n', at);
        out += one_line(text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at));
        if (nl == std::string_view::npos) break;
        out += '\n';
        at = nl + 1;
    }
    return out;
}
