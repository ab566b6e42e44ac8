#pragma once
// A square vector icon drawn from an identifier (a power's icon, a super's
// glyph, a HUD mark) in a tint. Callers animate it by changing glyph and tint;
// the shapes are rebuilt only when the identifier or the size changes.
#include <string>
#include <string_view>
#include <vector>

#include "view/zv_render_math.hpp"
#include "view_core/zv_glyph_shapes.hpp"

class ZVDraw2D;

class ZVGlyph {
public:
    std::string glyph = "puck";
    ZVRgba tint = ZVRgba::hex(0x3ecbe3);
    float size = 32.0f;

    static ZVGlyph make(std::string_view glyph, ZVRgba tint, float size);
    // Draws the icon with its top-left corner at (x, y).
    void draw(ZVDraw2D& d, float x, float y, float opacity = 1.0f);
    // Paints a shape list (offset by x, y) in the tint, dim shapes at DIM_ALPHA.
    static void paint(ZVDraw2D& d, const std::vector<ZVShape>& shapes, float x, float y, ZVRgba tint,
                      float opacity = 1.0f);

private:
    std::vector<ZVShape> _shapes;
    std::string _built_glyph;
    float _built_size = -1.0f;
};
