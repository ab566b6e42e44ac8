#pragma once
// Fitting a text into the room a widget gives it: long translations stay
// inside their row, card or cell. A text that fits is left alone; one that
// does not is drawn smaller, down to a floor size; then, where the widget
// allows it, on more lines; and only then cut, with an ellipsis.
//
// Contents
//   ZVFittedText   what to draw: the text (perhaps cut), its size, its wrap width
//   ZVTextFit      the fitting rules over a shaper, and their arithmetic
//
// Fitting shapes the text at a few sizes (the shaper caches each); widgets
// fit once per page or layout and draw the result every frame.
#include <cstddef>
#include <string>
#include <string_view>

#include "text/zv_text_shaper.hpp"

struct ZVFittedText {
    std::string text;  // the text, or a prefix of it followed by the ellipsis
    float px = 0.0f;   // the size to draw it at
    float wrap = 0.0f; // the wrap width to lay it out with; 0: one line
    bool cut = false;  // the text was shortened
};

class ZVTextFit {
public:
    static constexpr const char* ELLIPSIS = "\u2026";
    // Smallest size a text shrinks to, as a fraction of its own size.
    static constexpr float FLOOR = 0.75f;

    struct Limits {
        float floor = FLOOR;
        // Lines the text may take; 0: as many as it needs (the widget grows).
        int max_lines = 1;
        // The height those lines must fit in (max_lines > 1); 0: any.
        float max_height = 0.0f;
        ZVTextAlign align = ZVTextAlign::START;
    };

    // The text fitted into room pixels wide at px: unchanged when it fits;
    // otherwise the largest size down to px × floor at which it fits on one
    // line; otherwise (max_lines > 1) the largest size at which it fits on
    // max_lines lines of room within max_height; otherwise cut to one line
    // at the floor size. With max_lines 0 the text always wraps at room and
    // shrinks until its longest word fits; a word still too long is cut.
    static ZVFittedText fit(ZVTextShaper& shaper, std::string_view text, float px, float room,
                            const Limits& limits);
    // The longest prefix of text that, followed by the ellipsis, is at most
    // room wide at px (at least the ellipsis alone); text itself when it fits.
    static std::string cut(ZVTextShaper& shaper, std::string_view text, float px, float room);

    // --- arithmetic --------------------------------------------------------------------
    // The size at which a text width wide at px becomes room wide (widths
    // scale with the size), rounded down to a quarter pixel, within
    // [floor_px, px].
    static float shrink_size(float px, float width, float room, float floor_px);
    // The last place at or before at (a byte offset) where text may be cut:
    // the start of a character that is not a combining mark; 0 at worst.
    static size_t cut_point(std::string_view text, size_t at);
};
