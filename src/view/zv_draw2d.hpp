#pragma once
// The 2D interface layer's drawing: shapes and text tessellated into one
// preallocated vertex stream, in window pixels (y down), with a one-pixel
// antialiasing fringe that fades to transparent around every edge that is not
// axis aligned. Nothing here allocates after construction: when the stream is
// full it is handed to the sink (the renderer draws it) and starts again.
//
// Contents
//   ZVVertex2D      position, atlas coordinates (layer -1: untextured), colour
//   ZVDrawCommand   a run of indices sharing one clip rectangle
//   ZVDraw2DSink    who draws a full or finished stream
//   ZVDraw2D        rect, gradient_rect, rect_outline, line, polyline, disc,
//                   arc, ring, polygon, text; opacity and clip stack
#include <cstdint>
#include <span>
#include <vector>

#include "view/zv_render_math.hpp"

struct ZVTextLayout;
class ZVGlyphAtlas;

struct ZVVertex2D {
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    float layer = -1.0f; // atlas page, or -1 for a plain colour
    uint32_t color = 0;  // bytes r, g, b, a
};

struct ZVClipRect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    bool on = false;
};

struct ZVDrawCommand {
    uint32_t first_index = 0;
    uint32_t index_count = 0;
    ZVClipRect clip;
};

class ZVDraw2D;

class ZVDraw2DSink {
public:
    virtual ~ZVDraw2DSink() = default;
    virtual void draw_2d(const ZVDraw2D& batch) = 0;
};

class ZVDraw2D {
public:
    static constexpr int MAX_VERTICES = 1 << 16;
    static constexpr int MAX_INDICES = 3 * MAX_VERTICES;
    static constexpr int MAX_COMMANDS = 256;
    static constexpr int MAX_PATH = 1024; // points of one shape; longer paths are cut
    static constexpr int MAX_CLIPS = 16;
    static constexpr float FRINGE = 1.0f; // antialiasing width in pixels

    ZVDraw2D();

    // Where a full stream goes; without a sink the shapes that do not fit are dropped.
    void set_sink(ZVDraw2DSink* sink) { _sink = sink; }
    // The atlas text quads sample; layouts of another epoch are skipped.
    void set_atlas(const ZVGlyphAtlas* atlas) { _atlas = atlas; }
    const ZVGlyphAtlas* atlas() const { return _atlas; }

    // Starts a frame: empties the stream, the clip stack and resets the opacity.
    // Shapes drawn before the first frame are ignored.
    void begin(float width, float height);
    // Hands what is left to the sink.
    void flush();

    // A factor on every colour's opacity from now on (widget fades).
    void set_opacity(float opacity);
    float opacity() const { return _opacity; }
    // Clip rectangles nest (each is cut by the one outside it).
    void push_clip(float x, float y, float w, float h);
    void pop_clip();

    void rect(float x, float y, float w, float h, ZVRgba color);
    // Corner colours: top left, top right, bottom right, bottom left.
    void gradient_rect(float x, float y, float w, float h, ZVRgba tl, ZVRgba tr, ZVRgba br, ZVRgba bl);
    void vertical_gradient(float x, float y, float w, float h, ZVRgba top, ZVRgba bottom) {
        gradient_rect(x, y, w, h, top, top, bottom, bottom);
    }
    void rect_outline(float x, float y, float w, float h, ZVRgba color, float width);
    void line(ZVVec2 a, ZVVec2 b, ZVRgba color, float width);
    void polyline(std::span<const ZVVec2> points, ZVRgba color, float width, bool closed = false);
    // segments 0: chosen from the radius so the error stays below a third of a pixel.
    void disc(ZVVec2 centre, float radius, ZVRgba color, int segments = 0);
    // A stroked arc from angle a0 to a1 (radians, clockwise on screen as y is down).
    void arc(ZVVec2 centre, float radius, float a0, float a1, ZVRgba color, float width, int segments = 0);
    // A stroked circle.
    void ring(ZVVec2 centre, float radius, ZVRgba color, float width, int segments = 0);
    // A filled simple polygon, convex or not, in either winding.
    void polygon(std::span<const ZVVec2> points, ZVRgba color);
    // Glyph quads of a layout, its box's top left at (x, y).
    void text(const ZVTextLayout& layout, float x, float y, ZVRgba color, float opacity = 1.0f);

    static int circle_segments(float radius);

    // The stream, for the renderer and tests.
    std::span<const ZVVertex2D> vertices() const {
        return {_vertices.data(), static_cast<size_t>(_vertex_count)};
    }
    std::span<const uint32_t> indices() const { return {_indices.data(), static_cast<size_t>(_index_count)}; }
    std::span<const ZVDrawCommand> commands() const {
        return {_commands.data(), static_cast<size_t>(_command_count)};
    }
    float width() const { return _width; }
    float height() const { return _height; }
    // Shapes dropped for want of room (no sink); stays 0 with a sink.
    int dropped() const { return _dropped; }
    // Streams handed to the sink since begin().
    int flushes() const { return _flushes; }

private:
    bool _reserve(int vertices, int indices);
    uint32_t _vertex(float x, float y, uint32_t color, float u = 0.0f, float v = 0.0f, float layer = -1.0f);
    void _index(uint32_t a, uint32_t b, uint32_t c);
    void _open_command();
    uint32_t _color(ZVRgba color, float alpha_scale = 1.0f) const;
    void _fill_path(int count, ZVRgba color);
    void _stroke_path(int count, ZVRgba color, float width, bool closed);
    void _arc_path(ZVVec2 centre, float radius, float a0, float a1, int segments, bool closed);
    void _triangulate(int count, bool ccw);

    std::vector<ZVVertex2D> _vertices;
    std::vector<uint32_t> _indices;
    std::vector<ZVDrawCommand> _commands;
    std::vector<ZVVec2> _path;
    std::vector<ZVVec2> _normals;
    std::vector<int> _ear_ring;
    int _vertex_count = 0;
    int _index_count = 0;
    int _command_count = 0;
    ZVClipRect _clips[MAX_CLIPS];
    int _clip_depth = 0;
    float _opacity = 1.0f;
    float _width = 0.0f;
    float _height = 0.0f;
    int _dropped = 0;
    int _flushes = 0;
    bool _begun = false;
    ZVDraw2DSink* _sink = nullptr;
    const ZVGlyphAtlas* _atlas = nullptr;
};
