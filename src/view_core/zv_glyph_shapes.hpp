#pragma once
// The vector pictograms behind every power, super and HUD mark: each
// identifier is a short list of discs, ring arcs, strokes, rectangles and
// polygons in the widget's pixels (y down), in the tint or in the dimmed
// tint. The glyph widget paints the list; nothing here draws.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

struct ZVShape {
    enum class Kind : int { DISC = 0, RING = 1, STROKE = 2, RECT = 3, RECT_OUTLINE = 4, POLYGON = 5 };
    static constexpr int MAX_POINTS = 8;

    Kind kind = Kind::DISC;
    bool dim = false;           // drawn in the tint at opacity DIM_ALPHA
    float x = 0.0f, y = 0.0f;   // centre; first end of a stroke; top-left of a rectangle
    float x2 = 0.0f, y2 = 0.0f; // second end of a stroke; bottom-right of a rectangle
    float radius = 0.0f;
    float width = 0.0f;           // stroke, ring and outline width
    float from = 0.0f, to = 0.0f; // ring arc, radians from +x toward +y (screen down)
    int count = 0;                // polygon points used
    std::array<float, 2 * MAX_POINTS> points{};

    bool operator==(const ZVShape&) const = default;
};

class ZVGlyphShapes {
public:
    static constexpr float DIM_ALPHA = 0.35f;
    static constexpr size_t COUNT = 59;
    static const std::array<std::string_view, COUNT>& ids();
    static bool known(std::string_view id);

    // Fills out (cleared first; its storage is reused) with the shapes of id
    // in a widget of that size. An unknown identifier draws the plain ring.
    static void build(std::string_view id, float width, float height, std::vector<ZVShape>& out);
};
