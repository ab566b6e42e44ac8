/*
 * Measures and pads UTF-8 text by code points, prints 64-bit values in hexadecimal and parses
 * strict decimal numbers. Both padding functions go through spaces_around, which relies on length,
 * and length walks the text with sequence_length. The number parser checks the grammar itself and
 * leaves only the conversion to the library.
 */
#include "base/zv_format.hpp"

#include <cerrno>
#include <charconv>
#include <cstdlib>

namespace {
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length in bytes of the well-formed UTF-8 sequence at the start of text, or 0
// when its first byte does not start one (overlong forms, surrogates and
// values beyond U+10FFFF included).
size_t sequence_length(std::string_view text) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // The first byte is read unchecked, so text must not be empty; length calls this only while
    // bytes remain.
    unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    size_t need = 0;
    // Some leads narrow the range of the second byte: E0 80 80 is overlong and fails because 0x80
    // is below 0xA0, and ED A0 80, a surrogate, fails because 0xA0 is above 0x9F.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its later bytes are read.
    if (text.size() < need) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < need; ++i)
        if (!continuation(byte(i))) return 0;
    return need;
}

std::string spaces_around(std::string_view utf8, size_t width, bool left_aligned) {
    size_t have = ZVFormat::length(utf8);
    std::string out;
    if (have >= width) return std::string(utf8);
    // The return above keeps this unsigned subtraction from wrapping.
    std::string pad(width - have, ' ');
    out.reserve(utf8.size() + pad.size());
    if (left_aligned) {
        out.append(utf8);
        out.append(pad);
    } else {
        out.append(pad);
        out.append(utf8);
    }
    return out;
}
} // namespace

size_t ZVFormat::length(std::string_view utf8) {
    size_t count = 0;
    while (!utf8.empty()) {
        size_t step = sequence_length(utf8);
        // A bad byte still moves forward by one, so the loop ends and decoding resumes at the next
        // byte.
        utf8.remove_prefix(step == 0 ? 1 : step);
        ++count;
    }
    return count;
}

std::string ZVFormat::pad_right(std::string_view utf8, size_t width) {
    try {
        return spaces_around(utf8, width, true);
    } catch (...) {
        return std::string();
    }
}

std::string ZVFormat::pad_left(std::string_view utf8, size_t width) {
    try {
        return spaces_around(utf8, width, false);
    } catch (...) {
        return std::string();
    }
}

std::string ZVFormat::hex16(uint64_t value) {
    static const char DIGITS[] = "0123456789abcdef";
    std::string out(16, '0');
    // Fills from the right, four bits at a time: 0x2f puts f at index 15 and 2 at index 14.
    for (int i = 15; i >= 0; --i) {
        out[static_cast<size_t>(i)] = DIGITS[value & 0xF];
        value >>= 4;
    }
    return out;
}

std::optional<double> ZVFormat::number(std::string_view text) {
    // The grammar first: -?(digits[.digits*] | .digits)([eE][+-]?digits)?
    size_t i = 0, n = text.size();
    // Moves the shared index past a run of digits and returns its length, so 0 means that part is
    // missing.
    auto digits = [&] {
        size_t start = i;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
        return i - start;
    };
    if (i < n && text[i] == '-') ++i;
    size_t whole = digits(), fraction = 0;
    if (i < n && text[i] == '.') {
        ++i;
        fraction = digits();
    }
    // Digits on one side of the point are enough: "5." and ".5" pass, "-" and "." do not.
    if (whole == 0 && fraction == 0) return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    double value = 0.0;
#if defined(__EMSCRIPTEN__)
    // The page's C library keeps the C locale: its strtod reads the same digits.
    const std::string copy(text);
    errno = 0;
    value = std::strtod(copy.c_str(), nullptr);
    if (errno == ERANGE) return std::nullopt; // out of range, as from_chars says it
#else
    // The grammar has already covered the whole text, so what can still fail here is the range, as
    // with "1e999".
    if (std::from_chars(text.data(), text.data() + n, value).ec != std::errc()) return std::nullopt;
#endif
    return value;
}
