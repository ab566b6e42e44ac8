/*
 * Converts colours between hex text and float channels, and computes blends, darkening and hue
 * turns. The digit helpers report a bad character as -1, which from_hex turns into nullopt. The
 * colour operations return a new value and leave the original unchanged.
 */
#include "run/zv_color.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads two characters without a bounds check, so the caller must guarantee both exist; from_hex
// does so by accepting only 6 or 8 digits. "1f" gives 1 * 16 + 15 = 31.
int hex_byte(std::string_view text, size_t at) {
    int hi = hex_digit(text[at]);
    int lo = hex_digit(text[at + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

int to_byte(float channel) {
    float c = std::clamp(channel, 0.0f, 1.0f);
    // Rounding rather than truncating lets a byte read by from_hex come back as the same byte; 0.5
    // becomes 128.
    return static_cast<int>(std::lround(c * 255.0f));
}
} // namespace

std::optional<ZVColor> ZVColor::from_hex(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    // Six digits fill only three channels, so the opacity preset here stays at 1.
    float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (size_t i = 0; i * 2 < text.size(); ++i) {
        int byte = hex_byte(text, i * 2);
        if (byte < 0) return std::nullopt;
        channels[i] = static_cast<float>(byte) / 255.0f;
    }
    return ZVColor{channels[0], channels[1], channels[2], channels[3]};
}

ZVColor ZVColor::hex_or(std::string_view text, std::string_view fallback) {
    if (auto c = from_hex(text)) return *c;
    return from_hex(fallback).value_or(ZVColor{});
}

std::string ZVColor::to_hex() const {
    char out[9];
    // Opacity is judged after rounding: an alpha of 0.999 becomes 255 and is written without "aa".
    if (to_byte(a) == 255)
        std::snprintf(out, sizeof out, "%02x%02x%02x", to_byte(r), to_byte(g), to_byte(b));
    else
        std::snprintf(out, sizeof out, "%02x%02x%02x%02x", to_byte(r), to_byte(g), to_byte(b), to_byte(a));
    return out;
}

ZVColor ZVColor::blended(const ZVColor& to, double weight) const {
    // The weight is not clamped, so values outside 0..1 go past the end colours.
    auto mix = [weight](float from, float target) {
        return static_cast<float>(from + (target - from) * weight);
    };
    return {mix(r, to.r), mix(g, to.g), mix(b, to.b), mix(a, to.a)};
}

ZVColor ZVColor::darkened(double share) const {
    auto dim = [share](float c) { return static_cast<float>(c * (1.0 - share)); };
    return {dim(r), dim(g), dim(b), a};
}

ZVColor ZVColor::hue_rotated(double degrees) const {
    double cr = r, cg = g, cb = b;
    double value = std::max({cr, cg, cb});
    double low = std::min({cr, cg, cb});
    double delta = value - low;
    double saturation = value > 0.0 ? delta / value : 0.0;
    // Black has saturation 0 and leaves here too, so delta is above zero in the divisions below.
    if (saturation <= GREY_SATURATION || !std::isfinite(degrees)) return *this;

    double hue; // in turns
    // The largest channel sets the base hue: red 0, green 1/3, blue 2/3 of a turn. With red
    // largest and blue above green the hue is negative until it is wrapped below.
    if (value == cr)
        hue = (cg - cb) / delta / 6.0;
    else if (value == cg)
        hue = (2.0 + (cb - cr) / delta) / 6.0;
    else
        hue = (4.0 + (cr - cg) / delta) / 6.0;
    hue += degrees / 360.0;
    // Brings any turn back into one, negative ones included: -1/12 becomes 11/12.
    hue -= std::floor(hue);

    double sector = hue * 6.0;
    // The modulo covers a hue that rounds up to exactly 1, whose sector would be 6.
    int index = static_cast<int>(sector) % 6;
    double f = sector - std::floor(sector);
    // p is the lowest channel, q falls and t rises across a sector. Pure red turned by 120 degrees
    // has sector 2, f = 0, p = 0 and t = 0, so case 2 gives pure green.
    double p = value * (1.0 - saturation);
    double q = value * (1.0 - saturation * f);
    double t = value * (1.0 - saturation * (1.0 - f));
    double out[3];
    switch (index) {
    case 0:
        out[0] = value, out[1] = t, out[2] = p;
        break;
    case 1:
        out[0] = q, out[1] = value, out[2] = p;
        break;
    case 2:
        out[0] = p, out[1] = value, out[2] = t;
        break;
    case 3:
        out[0] = p, out[1] = q, out[2] = value;
        break;
    case 4:
        out[0] = t, out[1] = p, out[2] = value;
        break;
    default:
        out[0] = value, out[1] = p, out[2] = q;
        break;
    }
    return {static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2]), a};
}
