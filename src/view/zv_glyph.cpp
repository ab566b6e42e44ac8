/*
 * Keeps the shape list built for an identifier and size, and paints it at a given place, tint and
 * opacity. Tint and position are applied while painting, so changing them needs no rebuild.
 */
#include "view/zv_glyph.hpp"

#include "view/zv_draw2d.hpp"

ZVGlyph ZVGlyph::make(std::string_view id, ZVRgba color, float side) {
    ZVGlyph g;
    g.glyph = std::string(id);
    g.tint = color;
    g.size = side;
    return g;
}

void ZVGlyph::draw(ZVDraw2D& d, float x, float y, float opacity) {
    // _built_size starts at -1, so the first draw at an ordinary size builds the shapes.
    if (_built_size != size || _built_glyph != glyph) {
        if (_shapes.capacity() < 24) _shapes.reserve(24);
        ZVGlyphShapes::build(glyph, size, size, _shapes);
        _built_glyph = glyph;
        _built_size = size;
    }
    paint(d, _shapes, x, y, tint, opacity);
}

void ZVGlyph::paint(ZVDraw2D& d, const std::vector<ZVShape>& shapes, float x, float y, ZVRgba tint,
                    float opacity) {
    for (const ZVShape& s : shapes) {
        ZVRgba c = tint.with_alpha(tint.a * opacity * (s.dim ? ZVGlyphShapes::DIM_ALPHA : 1.0f));
        switch (s.kind) {
        case ZVShape::Kind::DISC:
            d.disc({x + s.x, y + s.y}, s.radius, c);
            break;
        case ZVShape::Kind::RING:
            // The limit lies just under a full turn (6.28319), so a circle whose angles were
            // rounded still counts as closed.
            if (s.to - s.from >= 6.2831f) {
                d.ring({x + s.x, y + s.y}, s.radius, c, s.width);
            } else {
                d.arc({x + s.x, y + s.y}, s.radius, s.from, s.to, c, s.width);
            }
            break;
        case ZVShape::Kind::STROKE:
            d.line({x + s.x, y + s.y}, {x + s.x2, y + s.y2}, c, s.width);
            break;
        case ZVShape::Kind::RECT:
            // x2 and y2 are the opposite corner, not a size: x 4 and x2 20 give a width of 16.
            d.rect(x + s.x, y + s.y, s.x2 - s.x, s.y2 - s.y, c);
            break;
        case ZVShape::Kind::RECT_OUTLINE:
            d.rect_outline(x + s.x, y + s.y, s.x2 - s.x, s.y2 - s.y, c, s.width);
            break;
        case ZVShape::Kind::POLYGON: {
            ZVVec2 pts[ZVShape::MAX_POINTS];
            for (int i = 0; i < s.count; ++i) {
                // Points are stored flat as x, y pairs: point 2 is read from entries 4 and 5.
                pts[i] = {x + s.points[static_cast<size_t>(2 * i)],
                          y + s.points[static_cast<size_t>(2 * i + 1)]};
            }
            d.polygon(std::span<const ZVVec2>(pts, static_cast<size_t>(s.count)), c);
            break;
        }
        }
    }
}
