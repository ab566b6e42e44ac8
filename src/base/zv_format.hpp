#pragma once
// Printf-style formatting of texts that come from data. Formats are never
// trusted: a bad format or an argument of the wrong type gives back the format
// text unformatted instead of throwing.
//
// Text widths count characters (code points). fmt's own "%-22s" pads by display
// columns: the same for Latin, Greek, Cyrillic or Arabic, but Chinese, Japanese,
// Korean and emoji characters count two each, and a precision ("%.5s") cuts
// bytes, possibly inside a character. So a format pads numbers only; a text
// column is padded with pad_right/pad_left and passed as a plain "%s".
#include <fmt/printf.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class ZVFormat {
public:
    template <class... A>
    static std::string sprintf(std::string_view format, const A&... args) {
        try {
            return fmt::sprintf(format, args...);
        } catch (...) {
            return std::string(format);
        }
    }
    // Number of code points of a UTF-8 text (invalid bytes count one each).
    static size_t length(std::string_view utf8);
    // Pads with spaces on the right (left aligned) or on the left to a width in
    // code points; a longer text is returned whole.
    static std::string pad_right(std::string_view utf8, size_t width);
    static std::string pad_left(std::string_view utf8, size_t width);
    // 16 lower-case hexadecimal digits, zero-padded (a 32-bit value starts with
    // eight zeros).
    static std::string hex16(uint64_t value);
    // A whole decimal number ("-12", "0.25", ".5", "3e-2"), as std::from_chars
    // reads it; nullopt for anything else, leading or trailing spaces, "+",
    // hexadecimal, "inf" and "nan" included. The same on every build (the
    // browser's C++ library has no floating-point from_chars).
    static std::optional<double> number(std::string_view text);
};
