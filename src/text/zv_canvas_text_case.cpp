// Case mapping in a web page: the browser's toLocaleUpperCase, which follows
// the same Unicode rules as ICU. A language the browser does not know falls
// back to its rules without a language.
#include <emscripten.h>

#include <cstdlib>

#include "text/zv_text_case.hpp"

namespace {

// A copy of the text in upper case, allocated with malloc (the caller frees
// it); null when the page failed.
EM_JS(char*, zv_canvas_upper, (const char* text, int bytes, const char* lang), {
    try {
        var s = UTF8ToString(text, bytes);
        var code = UTF8ToString(lang);
        var up;
        try {
            up = code ? s.toLocaleUpperCase(code) : s.toUpperCase();
        } catch (e) {
            up = s.toUpperCase();
        }
        var size = lengthBytesUTF8(up) + 1;
        var out = _malloc(size);
        if (out) stringToUTF8(up, out, size);
        return out;
    } catch (e) {
        return 0;
    }
});

} // namespace

std::string ZVTextCase::upper(std::string_view utf8, std::string_view language) {
    const std::string text(utf8);
    const std::string code(language);
    char* up = zv_canvas_upper(text.c_str(), static_cast<int>(text.size()), code.c_str());
    if (!up) return text;
    std::string out(up);
    std::free(up);
    return out;
}
