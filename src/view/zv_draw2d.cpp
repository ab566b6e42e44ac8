// The 2D layer's drawing: antialiased shapes, paths and text batched into few draw calls.
// Contents: frames, clips and batches · shapes · filling and stroking paths · text.
#include "view/zv_draw2d.hpp"

#include <algorithm>
#include <cmath>

#include "text/zv_text_shaper.hpp"

namespace {
constexpr float TAU = 6.28318530717958647692f;
constexpr float MAX_MITER_INV_LEN2 = 16.0f; // miters at most 4 times the half width

// The average of two unit normals, lengthened so the offset edges stay parallel.
ZVVec2 miter(ZVVec2 n0, ZVVec2 n1) {
    // The average is as long as the cosine of half the turn, so dividing by its square gives a
    // vector whose projection on either normal is 1. At a right angle, (1,0) and (0,1) average to
    // (0.5,0.5), len2 is 0.5 and the result is (1,1).
    ZVVec2 m{(n0.x + n1.x) * 0.5f, (n0.y + n1.y) * 0.5f};
    float len2 = m.x * m.x + m.y * m.y;
    if (len2 < 1e-12f) return n0;
    // Past the cap the offset shrinks again instead of spiking: at len2 = 1/64 its length is 16 /
    // 8 = 2, not 8.
    float inv = std::min(1.0f / len2, MAX_MITER_INV_LEN2);
    return m * inv;
}

float cross(ZVVec2 o, ZVVec2 a, ZVVec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
} // namespace

// --- frames, clips and batches -------------------------------------------------------------------

ZVDraw2D::ZVDraw2D() {
    _vertices.resize(MAX_VERTICES);
    _indices.resize(MAX_INDICES);
    _commands.resize(MAX_COMMANDS);
    _path.resize(MAX_PATH);
    _normals.resize(MAX_PATH);
    _ear_ring.resize(MAX_PATH);
}

void ZVDraw2D::begin(float width, float height) {
    _width = width;
    _height = height;
    _vertex_count = 0;
    _index_count = 0;
    _command_count = 0;
    _clip_depth = 0;
    _opacity = 1.0f;
    _dropped = 0;
    _flushes = 0;
    _begun = true;
    _open_command();
}

// Also runs in mid-frame, when _reserve or _open_command finds the stream full, so it leaves the
// clip stack and the opacity alone. Vertex numbering starts again at 0, which makes an index taken
// earlier invalid.
void ZVDraw2D::flush() {
    if (_index_count > 0 && _sink) {
        _sink->draw_2d(*this);
        ++_flushes;
    }
    _vertex_count = 0;
    _index_count = 0;
    _command_count = 0;
    _open_command();
}

void ZVDraw2D::set_opacity(float opacity) { _opacity = std::clamp(opacity, 0.0f, 1.0f); }

void ZVDraw2D::push_clip(float x, float y, float w, float h) {
    if (_clip_depth == MAX_CLIPS) return;
    ZVClipRect clip{x, y, std::max(w, 0.0f), std::max(h, 0.0f), true};
    // Each entry is stored already cut by the one below it, so the top alone is the effective clip
    // and popping needs no recalculation. An outer span of 0 to 100 and a new one of 80 to 130
    // leave x 80, w 20.
    if (_clip_depth > 0) {
        const ZVClipRect& outer = _clips[_clip_depth - 1];
        float x0 = std::max(clip.x, outer.x), y0 = std::max(clip.y, outer.y);
        float x1 = std::min(clip.x + clip.w, outer.x + outer.w),
              y1 = std::min(clip.y + clip.h, outer.y + outer.h);
        clip = {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f), true};
    }
    _clips[_clip_depth++] = clip;
    _open_command();
}

void ZVDraw2D::pop_clip() {
    if (_clip_depth == 0) return;
    --_clip_depth;
    _open_command();
}

void ZVDraw2D::_open_command() {
    ZVClipRect clip = _clip_depth > 0 ? _clips[_clip_depth - 1] : ZVClipRect{};
    // A command without indices takes the new clip instead of being left behind, so pushes and
    // pops with no drawing between them use up no commands.
    if (_command_count > 0 && _commands[static_cast<size_t>(_command_count - 1)].index_count == 0) {
        _commands[static_cast<size_t>(_command_count - 1)].clip = clip;
        return;
    }
    if (_command_count == MAX_COMMANDS) {
        if (_sink) {
            flush(); // reopens a command with the current clip
            return;
        }
        return; // keep drawing into the last command, with its clip
    }
    ZVDrawCommand& c = _commands[static_cast<size_t>(_command_count++)];
    c.first_index = static_cast<uint32_t>(_index_count);
    c.index_count = 0;
    c.clip = clip;
}

// Call it for the full need of a shape before its first vertex: the flush then falls between
// shapes, not inside one, and no triangle refers to vertices already gone. A start index has to be
// read after this call, as _fill_path and _stroke_path do.
bool ZVDraw2D::_reserve(int vertices, int indices) {
    // Before the first frame there is no command to draw into.
    if (!_begun) return false;
    if (vertices > MAX_VERTICES || indices > MAX_INDICES) {
        ++_dropped;
        return false;
    }
    if (_vertex_count + vertices <= MAX_VERTICES && _index_count + indices <= MAX_INDICES) return true;
    if (!_sink) {
        ++_dropped;
        return false;
    }
    flush();
    return true;
}

// Checks no bounds; the room comes from the caller's _reserve. The index returned counts from the
// start of the stream, not of the command.
uint32_t ZVDraw2D::_vertex(float x, float y, uint32_t color, float u, float v, float layer) {
    ZVVertex2D& out = _vertices[static_cast<size_t>(_vertex_count)];
    out.x = x;
    out.y = y;
    out.u = u;
    out.v = v;
    out.layer = layer;
    out.color = color;
    return static_cast<uint32_t>(_vertex_count++);
}

void ZVDraw2D::_index(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t* out = _indices.data() + _index_count;
    out[0] = a;
    out[1] = b;
    out[2] = c;
    _index_count += 3;
    _commands[static_cast<size_t>(_command_count - 1)].index_count += 3;
}

uint32_t ZVDraw2D::_color(ZVRgba color, float alpha_scale) const {
    return color.with_alpha(color.a * alpha_scale * _opacity).packed();
}

int ZVDraw2D::circle_segments(float radius) {
    constexpr float MAX_ERROR = 0.33f;
    // Written as a negation so that NaN lands here too. For tiny radii the formula breaks down:
    // 0.1 would ask for the arc cosine of -2.3.
    if (!(radius > MAX_ERROR)) return 12;
    // A chord over one n-th of a circle strays from it by radius * (1 - cos(pi / n)); this solves
    // for n. Radius 100 gives 3.1416 / 0.0813 = 38.7, so 39 segments. The cap of 256 is reached at
    // a radius of about 4400, beyond which the error grows.
    float n = std::ceil(3.14159265f / std::acos(1.0f - MAX_ERROR / radius));
    return std::clamp(static_cast<int>(n), 12, 256);
}

// --- shapes --------------------------------------------------------------------------------------

void ZVDraw2D::rect(float x, float y, float w, float h, ZVRgba color) {
    gradient_rect(x, y, w, h, color, color, color, color);
}

void ZVDraw2D::gradient_rect(float x, float y, float w, float h, ZVRgba tl, ZVRgba tr, ZVRgba br, ZVRgba bl) {
    if (!(w > 0.0f && h > 0.0f) || !_reserve(4, 6)) return;
    uint32_t a = _vertex(x, y, _color(tl));
    uint32_t b = _vertex(x + w, y, _color(tr));
    uint32_t c = _vertex(x + w, y + h, _color(br));
    uint32_t d = _vertex(x, y + h, _color(bl));
    _index(a, b, c);
    _index(a, c, d);
}

void ZVDraw2D::rect_outline(float x, float y, float w, float h, ZVRgba color, float width) {
    // The path runs half a width inside the rectangle, so that the middle of the stroke's outer
    // fringe falls on its border. For x = 10, w = 50 and width 2 it runs from 11 to 59, and the
    // colour is half faded at 10 and 60.
    float i = width * 0.5f;
    const ZVVec2 corners[4] = {
        {x + i, y + i}, {x + w - i, y + i}, {x + w - i, y + h - i}, {x + i, y + h - i}};
    polyline(corners, color, width, true);
}

void ZVDraw2D::line(ZVVec2 a, ZVVec2 b, ZVRgba color, float width) {
    const ZVVec2 points[2] = {a, b};
    polyline(points, color, width, false);
}

void ZVDraw2D::polyline(std::span<const ZVVec2> points, ZVRgba color, float width, bool closed) {
    int count = 0;
    for (const ZVVec2& p : points) {
        if (count == MAX_PATH) break;
        // _stroke_path divides by the length of each segment, so a point on top of the last kept
        // one has to go. The check after the loop does the same for the closing segment.
        if (count > 0 && zv_length(p - _path[static_cast<size_t>(count - 1)]) < 1e-4f) continue;
        _path[static_cast<size_t>(count++)] = p;
    }
    if (closed && count > 2 && zv_length(_path[0] - _path[static_cast<size_t>(count - 1)]) < 1e-4f) --count;
    _stroke_path(count, color, width, closed);
}

void ZVDraw2D::disc(ZVVec2 centre, float radius, ZVRgba color, int segments) {
    if (!(radius > 0.0f)) return;
    if (segments <= 0) segments = circle_segments(radius);
    segments = std::clamp(segments, 3, MAX_PATH);
    _arc_path(centre, radius, 0.0f, TAU, segments, true);
    _fill_path(segments, color);
}

void ZVDraw2D::arc(ZVVec2 centre, float radius, float a0, float a1, ZVRgba color, float width, int segments) {
    if (!(radius > 0.0f)) return;
    float span = std::fabs(a1 - a0);
    // A full turn becomes a closed ring with its ends mitred together; an open stroke would leave
    // two cut ends at the seam.
    if (span >= TAU) {
        ring(centre, radius, color, width, segments);
        return;
    }
    if (segments <= 0)
        segments = std::max(2, static_cast<int>(std::ceil(circle_segments(radius) * span / TAU)));
    // An open arc has one point more than it has segments, and the path holds MAX_PATH points.
    segments = std::clamp(segments, 1, MAX_PATH - 1);
    _arc_path(centre, radius, a0, a1, segments, false);
    _stroke_path(segments + 1, color, width, false);
}

void ZVDraw2D::ring(ZVVec2 centre, float radius, ZVRgba color, float width, int segments) {
    if (!(radius > 0.0f)) return;
    if (segments <= 0) segments = circle_segments(radius + width * 0.5f);
    segments = std::clamp(segments, 3, MAX_PATH);
    _arc_path(centre, radius, 0.0f, TAU, segments, true);
    _stroke_path(segments, color, width, true);
}

void ZVDraw2D::_arc_path(ZVVec2 centre, float radius, float a0, float a1, int segments, bool closed) {
    // A closed arc leaves out the end point, which would repeat the first: 4 segments give 0, 90,
    // 180 and 270 degrees. An open one goes on to a1.
    int count = closed ? segments : segments + 1;
    for (int i = 0; i < count; ++i) {
        float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(segments);
        _path[static_cast<size_t>(i)] = {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
    }
}

void ZVDraw2D::polygon(std::span<const ZVVec2> points, ZVRgba color) {
    int count = 0;
    for (const ZVVec2& p : points) {
        if (count == MAX_PATH) break;
        if (count > 0 && zv_length(p - _path[static_cast<size_t>(count - 1)]) < 1e-4f) continue;
        _path[static_cast<size_t>(count++)] = p;
    }
    if (count > 2 && zv_length(_path[0] - _path[static_cast<size_t>(count - 1)]) < 1e-4f) --count;
    _fill_path(count, color);
}

// --- filling and stroking paths ------------------------------------------------------------------

void ZVDraw2D::_fill_path(int count, ZVRgba color) {
    if (count < 3) return;
    double area = 0.0;
    bool convex = true;
    int turn = 0;
    for (int i = 0; i < count; ++i) {
        const ZVVec2& a = _path[static_cast<size_t>(i)];
        const ZVVec2& b = _path[static_cast<size_t>((i + 1) % count)];
        const ZVVec2& c = _path[static_cast<size_t>((i + 2) % count)];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        float k = cross(a, b, c);
        // A nearly straight corner counts as no turn, so points along a side do not make a shape
        // concave. Turns in both directions do.
        int sign = k > 1e-6f ? 1 : k < -1e-6f ? -1 : 0;
        if (sign != 0) {
            if (turn != 0 && sign != turn) convex = false;
            turn = sign;
        }
    }
    // An outline without area has no winding to tell outside from inside.
    if (std::fabs(area) < 1e-9) return;
    bool positive = area > 0.0;
    int tris = count - 2;
    // Two vertices a point, then count - 2 triangles inside and two for the fringe of each edge. A
    // hexagon takes 12 vertices and 12 + 36 = 48 indices.
    if (!_reserve(2 * count, 3 * tris + 6 * count)) return;

    // Outward edge normals: for a positive (algebraic) area the outside is to the right of travel.
    for (int i = 0; i < count; ++i) {
        ZVVec2 d = _path[static_cast<size_t>((i + 1) % count)] - _path[static_cast<size_t>(i)];
        float len = zv_length(d);
        d = d * (1.0f / len);
        _normals[static_cast<size_t>(i)] = positive ? ZVVec2{d.y, -d.x} : ZVVec2{-d.y, d.x};
    }
    uint32_t inner = _color(color);
    uint32_t outer = _color(color, 0.0f);
    uint32_t base = static_cast<uint32_t>(_vertex_count);
    // The fringe straddles the true edge, half a pixel on each side, so the shape keeps its
    // apparent size.
    float h = FRINGE * 0.5f;
    for (int i = 0; i < count; ++i) {
        ZVVec2 n =
            miter(_normals[static_cast<size_t>((i + count - 1) % count)], _normals[static_cast<size_t>(i)]);
        const ZVVec2& p = _path[static_cast<size_t>(i)];
        // Pairs go in as inner, outer, so the inner vertex of point i is base + 2 * i. The fan,
        // the fringe and _triangulate all count on this.
        _vertex(p.x - n.x * h, p.y - n.y * h, inner);
        _vertex(p.x + n.x * h, p.y + n.y * h, outer);
    }
    if (convex) {
        for (int i = 1; i + 1 < count; ++i)
            _index(base, base + 2 * static_cast<uint32_t>(i), base + 2 * static_cast<uint32_t>(i + 1));
    } else {
        _triangulate(count, positive);
    }
    for (int i = 0; i < count; ++i) {
        uint32_t a = base + 2 * static_cast<uint32_t>(i);
        uint32_t b = base + 2 * static_cast<uint32_t>((i + 1) % count);
        _index(a, b, b + 1);
        _index(a, b + 1, a + 1);
    }
}

// Ear clipping over the path (simple polygons), emitting inner fringe vertices.
void ZVDraw2D::_triangulate(int count, bool positive) {
    // Steps back over the pairs _fill_path has just added, so no vertex may be added between them
    // and this call.
    uint32_t base = static_cast<uint32_t>(_vertex_count - 2 * count);
    int n = count;
    for (int i = 0; i < n; ++i) _ear_ring[static_cast<size_t>(i)] = i;
    auto at = [&](int k) { return _path[static_cast<size_t>(_ear_ring[static_cast<size_t>(k)])]; };
    float orient = positive ? 1.0f : -1.0f;
    int guard = 0;
    int i = 0;
    // guard counts the corners tried since the last ear. Two full rounds without one end the
    // search, which a self-crossing outline could otherwise keep going for ever.
    while (n > 3 && guard < 2 * n) {
        int i0 = (i + n - 1) % n, i2 = (i + 1) % n;
        ZVVec2 a = at(i0), b = at(i), c = at(i2);
        bool ear = cross(a, b, c) * orient > 0.0f;
        for (int k = 0; ear && k < n; ++k) {
            if (k == i0 || k == i || k == i2) continue;
            ZVVec2 p = at(k);
            if (cross(a, b, p) * orient >= 0.0f && cross(b, c, p) * orient >= 0.0f &&
                cross(c, a, p) * orient >= 0.0f)
                ear = false;
        }
        if (ear) {
            _index(base + 2 * static_cast<uint32_t>(_ear_ring[static_cast<size_t>(i0)]),
                   base + 2 * static_cast<uint32_t>(_ear_ring[static_cast<size_t>(i)]),
                   base + 2 * static_cast<uint32_t>(_ear_ring[static_cast<size_t>(i2)]));
            // Takes corner i out of the ring by closing the gap; i then names the corner that
            // followed it.
            for (int k = i; k + 1 < n; ++k)
                _ear_ring[static_cast<size_t>(k)] = _ear_ring[static_cast<size_t>(k + 1)];
            --n;
            guard = 0;
            if (i >= n) i = 0;
        } else {
            i = (i + 1) % n;
            ++guard;
        }
    }
    // What is left (the last triangle, or the rest of a self-touching outline) closes as a
    // fan: count - 2 triangles in every case, as reserved.
    for (int k = 1; k + 1 < n; ++k)
        _index(base + 2 * static_cast<uint32_t>(_ear_ring[0]),
               base + 2 * static_cast<uint32_t>(_ear_ring[static_cast<size_t>(k)]),
               base + 2 * static_cast<uint32_t>(_ear_ring[static_cast<size_t>(k + 1)]));
}

void ZVDraw2D::_stroke_path(int count, ZVRgba color, float width, bool closed) {
    if (count < 2 || !(width > 0.0f)) return;
    // Two points have no loop to close; the way back would lay a second stroke over the first.
    if (closed && count < 3) closed = false;
    int segments = closed ? count : count - 1;
    // Four vertices across the stroke at each point make three bands, each of two triangles a
    // segment: 3 * 2 * 3 = 18 indices.
    if (!_reserve(4 * count, 18 * segments)) return;

    for (int i = 0; i < segments; ++i) {
        ZVVec2 d = _path[static_cast<size_t>((i + 1) % count)] - _path[static_cast<size_t>(i)];
        d = d * (1.0f / zv_length(d));
        _normals[static_cast<size_t>(i)] = {-d.y, d.x};
    }
    // Width 3 gives a solid core of 1 on either side of the path and a fringe out to 2. Under one
    // pixel the core has no width and the line pales instead of thinning: width 0.5 still reaches
    // 1 pixel out, at half the alpha.
    float core = std::max(width - FRINGE, 0.0f) * 0.5f;
    float alpha = std::min(width / FRINGE, 1.0f);
    uint32_t solid = _color(color, alpha);
    uint32_t clear = _color(color, 0.0f);
    uint32_t base = static_cast<uint32_t>(_vertex_count);
    for (int i = 0; i < count; ++i) {
        ZVVec2 n;
        // Inner points join two segments with a miter. The ends of an open path take the normal of
        // their one segment and are cut square, with no fringe across them.
        if (closed)
            n = miter(_normals[static_cast<size_t>((i + count - 1) % count)],
                      _normals[static_cast<size_t>(i)]);
        else if (i == 0)
            n = _normals[0];
        else if (i == count - 1)
            n = _normals[static_cast<size_t>(count - 2)];
        else
            n = miter(_normals[static_cast<size_t>(i - 1)], _normals[static_cast<size_t>(i)]);
        const ZVVec2& p = _path[static_cast<size_t>(i)];
        float o = core + FRINGE;
        _vertex(p.x + n.x * o, p.y + n.y * o, clear);
        _vertex(p.x + n.x * core, p.y + n.y * core, solid);
        _vertex(p.x - n.x * core, p.y - n.y * core, solid);
        _vertex(p.x - n.x * o, p.y - n.y * o, clear);
    }
    for (int i = 0; i < segments; ++i) {
        uint32_t a = base + 4 * static_cast<uint32_t>(i);
        uint32_t b = base + 4 * static_cast<uint32_t>((i + 1) % count);
        for (uint32_t k = 0; k < 3; ++k) {
            _index(a + k, b + k, b + k + 1);
            _index(a + k, b + k + 1, a + k + 1);
        }
    }
}

// --- text ----------------------------------------------------------------------------------------

void ZVDraw2D::text(const ZVTextLayout& layout, float x, float y, ZVRgba color, float opacity) {
    if (layout.quads.empty()) return;
    if (_atlas && layout.atlas_epoch != _atlas->epoch()) return; // stale UVs
    uint32_t c = _color(color, std::clamp(opacity, 0.0f, 1.0f));
    for (const ZVGlyphQuad& q : layout.quads) {
        // Room is taken glyph by glyph, so a long text may be split over two streams without
        // cutting a quad. Quads with a negative page are left out.
        if (q.page < 0 || !_reserve(4, 6)) continue;
        float layer = static_cast<float>(q.page);
        uint32_t a = _vertex(x + q.x0, y + q.y0, c, q.u0, q.v0, layer);
        uint32_t b = _vertex(x + q.x1, y + q.y0, c, q.u1, q.v0, layer);
        uint32_t d = _vertex(x + q.x1, y + q.y1, c, q.u1, q.v1, layer);
        uint32_t e = _vertex(x + q.x0, y + q.y1, c, q.u0, q.v1, layer);
        _index(a, b, d);
        _index(a, d, e);
    }
}
