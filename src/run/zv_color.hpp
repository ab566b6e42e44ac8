#pragma once
// A colour as four floats in 0..1, with the few operations the style tables
// need: hex parsing, blending, darkening and hue rotation. No graphics types,
// so the graphics-free tables can use it; the renderer converts at its edge.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Colours the whole game shares, as 0xrrggbb.
struct ZVPalette {
    // The backdrop behind every screen, and the background of a skin that names none.
    static constexpr uint32_t BACKDROP = 0x080c10;
};

struct ZVColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    static constexpr ZVColor magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr ZVColor white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    // An opaque colour from 0xrrggbb.
    static constexpr ZVColor rgb(uint32_t v) {
        return {static_cast<float>((v >> 16) & 0xff) / 255.0f, static_cast<float>((v >> 8) & 0xff) / 255.0f,
                static_cast<float>(v & 0xff) / 255.0f, 1.0f};
    }

    // "rrggbb" or "rrggbbaa", with or without a leading '#'; nullopt otherwise.
    static std::optional<ZVColor> from_hex(std::string_view text);
    // from_hex of text, else of fallback, else opaque black.
    static ZVColor hex_or(std::string_view text, std::string_view fallback);
    // "rrggbb", with "aa" appended when not opaque.
    std::string to_hex() const;

    // Every channel, opacity included, moved toward to by weight (0: this, 1: to).
    ZVColor blended(const ZVColor& to, double weight) const;
    // Red, green and blue scaled by 1 - share; opacity kept.
    ZVColor darkened(double share) const;
    // The hue turned by degrees (modulo one turn), saturation, value and
    // opacity kept. Greys (saturation at most GREY_SATURATION) are returned as they are.
    ZVColor hue_rotated(double degrees) const;
    static constexpr double GREY_SATURATION = 0.001;

    bool operator==(const ZVColor&) const = default;
};
