#pragma once
// Case mapping of player-facing text by the rules of its language (the
// Turkish dotted I, the German sharp s, Greek accents). Desktops ask ICU
// (zv_text_case.cpp); a web page asks the browser (zv_canvas_text_case.cpp).
#include <string>
#include <string_view>

class ZVTextCase {
public:
    // The UTF-8 text in upper case for the language code ("" for no
    // language's own rules).
    static std::string upper(std::string_view utf8, std::string_view language);
};
