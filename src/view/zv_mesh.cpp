/*
 * Builds indexed triangle lists for simple solids and flat shapes, and keeps a ribbon whose
 * vertices are rewritten in place. A builder appends vertices first, then triangles that refer to
 * them by index, and returns plain data that the constructor can wrap in a mesh. Round shapes
 * place angle a at x = cos a, z = -sin a, and the winding of their triangles depends on that sign.
 * A strip gets its storage and index pattern once; later calls change its vertices or its drawn
 * count and raise the version.
 */
#include "view/zv_mesh.hpp"

#include <algorithm>
#include <cmath>

namespace {
constexpr float TAU = 6.28318530717958647692f;

// The corners must run counter-clockwise seen from the visible side. The split is along a-c:
// corners 0, 1, 3, 2 give triangles 0-1-3 and 0-3-2.
void add_quad(ZVMeshData& d, uint32_t a, uint32_t b, uint32_t c, uint32_t e) {
    d.indices.insert(d.indices.end(), {a, b, c, a, c, e});
}

uint32_t add_vertex(ZVMeshData& d, ZVVec3 p, ZVVec3 n) {
    d.vertices.push_back({p, n, 0xffffffffu});
    return static_cast<uint32_t>(d.vertices.size() - 1);
}

// A flat fan at height y facing up (or down), radius r.
void add_cap(ZVMeshData& d, float r, float y, int segments, bool up) {
    ZVVec3 n{0.0f, up ? 1.0f : -1.0f, 0.0f};
    uint32_t centre = add_vertex(d, {0.0f, y, 0.0f}, n);
    uint32_t first = static_cast<uint32_t>(d.vertices.size());
    // The last rim vertex repeats the first one's position, so p + 1 below needs no wrap: 8
    // segments make 9 rim vertices.
    for (int i = 0; i <= segments; ++i) {
        float a = TAU * static_cast<float>(i) / static_cast<float>(segments);
        add_vertex(d, {r * std::cos(a), y, -r * std::sin(a)}, n);
    }
    for (int i = 0; i < segments; ++i) {
        uint32_t p = first + static_cast<uint32_t>(i);
        // Angles grow counter-clockwise seen from above (x toward -z).
        if (up)
            d.indices.insert(d.indices.end(), {centre, p, p + 1});
        else
            d.indices.insert(d.indices.end(), {centre, p + 1, p});
    }
}
} // namespace

ZVMesh::ZVMesh(ZVMeshData data) : _data(std::move(data)) {
    // Counted from the member, because the parameter has already been moved from.
    _index_count = static_cast<int>(_data.indices.size());
}

// Each corner is stored three times, once per adjoining face, so that every face keeps its own
// flat normal: 6 faces of 4 vertices.
ZVMeshData ZVMesh::box(ZVVec3 size) {
    ZVMeshData d;
    d.vertices.reserve(24);
    d.indices.reserve(36);
    ZVVec3 h = size * 0.5f;
    struct Face {
        ZVVec3 n, u, v;
    };
    // u x v = n, so the quad (-u-v, +u-v, +u+v, -u+v) winds counter-clockwise from outside.
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const Face& f : faces) {
        // Scales the unit axes to half extents. For size (2, 4, 6) the +x face has c (1, 0, 0), u
        // (0, 0, -3), v (0, 2, 0), and its first corner is (1, -2, 3).
        ZVVec3 c{f.n.x * h.x, f.n.y * h.y, f.n.z * h.z};
        ZVVec3 u{f.u.x * h.x, f.u.y * h.y, f.u.z * h.z};
        ZVVec3 v{f.v.x * h.x, f.v.y * h.y, f.v.z * h.z};
        uint32_t a = add_vertex(d, c - u - v, f.n);
        uint32_t b = add_vertex(d, c + u - v, f.n);
        uint32_t e = add_vertex(d, c + u + v, f.n);
        uint32_t g = add_vertex(d, c - u + v, f.n);
        add_quad(d, a, b, e, g);
    }
    return d;
}

ZVMeshData ZVMesh::cylinder(float radius_bottom, float radius_top, float height, int segments) {
    // Fewer than 3 segments enclose no area, and 0 would divide by zero in the angle step.
    segments = std::max(segments, 3);
    ZVMeshData d;
    d.vertices.reserve(static_cast<size_t>(4 * segments + 6));
    d.indices.reserve(static_cast<size_t>(12 * segments));
    float y0 = -height * 0.5f, y1 = height * 0.5f;
    // The side's normal leans by the slope of a cone.
    float slope = (radius_bottom - radius_top) / std::max(height, 1e-6f);
    uint32_t first = static_cast<uint32_t>(d.vertices.size());
    for (int i = 0; i <= segments; ++i) {
        float a = TAU * static_cast<float>(i) / static_cast<float>(segments);
        float c = std::cos(a), s = -std::sin(a);
        // Radii 2 and 1 over height 1 give slope 1, so the normal at angle 0 is (1, 1, 0)
        // normalised; equal radii give a level normal.
        ZVVec3 n = zv_normalize({c, slope, s});
        add_vertex(d, {radius_bottom * c, y0, radius_bottom * s}, n);
        add_vertex(d, {radius_top * c, y1, radius_top * s}, n);
    }
    for (int i = 0; i < segments; ++i) {
        // Even offsets are bottom vertices, odd ones top. For i = 1 the quad is 2, 4, 5, 3.
        uint32_t b0 = first + static_cast<uint32_t>(2 * i);
        add_quad(d, b0, b0 + 2, b0 + 3, b0 + 1);
    }
    // The caps add their own rim vertices, since their normals differ from the side's.
    add_cap(d, radius_top, y1, segments, true);
    add_cap(d, radius_bottom, y0, segments, false);
    return d;
}

ZVMeshData ZVMesh::disc(float radius, int segments) {
    segments = std::max(segments, 3);
    ZVMeshData d;
    d.vertices.reserve(static_cast<size_t>(segments + 2));
    d.indices.reserve(static_cast<size_t>(3 * segments));
    add_cap(d, radius, 0.0f, segments, true);
    return d;
}

ZVMeshData ZVMesh::ring(float inner_radius, float outer_radius, int segments) {
    segments = std::max(segments, 3);
    ZVMeshData d;
    d.vertices.reserve(static_cast<size_t>(2 * segments + 2));
    d.indices.reserve(static_cast<size_t>(6 * segments));
    ZVVec3 n{0.0f, 1.0f, 0.0f};
    for (int i = 0; i <= segments; ++i) {
        float a = TAU * static_cast<float>(i) / static_cast<float>(segments);
        float c = std::cos(a), s = -std::sin(a);
        add_vertex(d, {inner_radius * c, 0.0f, inner_radius * s}, n);
        add_vertex(d, {outer_radius * c, 0.0f, outer_radius * s}, n);
    }
    for (int i = 0; i < segments; ++i) {
        uint32_t k = static_cast<uint32_t>(2 * i);
        // Inner, outer, next outer, next inner: this order makes the ring face up.
        add_quad(d, k, k + 1, k + 3, k + 2);
    }
    return d;
}

ZVMeshData ZVMesh::torus(float major_radius, float minor_radius, int segments, int tube_segments) {
    segments = std::max(segments, 3);
    tube_segments = std::max(tube_segments, 3);
    ZVMeshData d;
    d.vertices.reserve(static_cast<size_t>((segments + 1) * (tube_segments + 1)));
    d.indices.reserve(static_cast<size_t>(6 * segments * tube_segments));
    for (int i = 0; i <= segments; ++i) {
        float a = TAU * static_cast<float>(i) / static_cast<float>(segments);
        ZVVec3 dir{std::cos(a), 0.0f, -std::sin(a)};
        for (int j = 0; j <= tube_segments; ++j) {
            float b = TAU * static_cast<float>(j) / static_cast<float>(tube_segments);
            // Points from the tube's centre line to its surface. With radii 3 and 1, b = 0 lands 4
            // from the axis and half a turn lands 2 from it.
            ZVVec3 n = dir * std::cos(b) + ZVVec3{0.0f, std::sin(b), 0.0f};
            add_vertex(d, dir * major_radius + n * minor_radius, n);
        }
    }
    uint32_t row = static_cast<uint32_t>(tube_segments + 1);
    for (int i = 0; i < segments; ++i) {
        for (int j = 0; j < tube_segments; ++j) {
            // Each ring of the tube takes row vertices, seam included. With 8 tube segments row is
            // 9, so i = 1, j = 2 gives 11, joined to 20, 21 and 12.
            uint32_t a = static_cast<uint32_t>(i) * row + static_cast<uint32_t>(j);
            add_quad(d, a, a + row, a + row + 1, a + 1);
        }
    }
    return d;
}

ZVMesh ZVMesh::strip(int max_pairs) {
    ZVMesh mesh;
    max_pairs = std::max(max_pairs, 2);
    mesh._strip_capacity = max_pairs;
    // All vertices exist from the start, so writing a pair never grows the vector. The index count
    // stays 0 until set_strip_pairs is called.
    mesh._data.vertices.assign(static_cast<size_t>(2 * max_pairs), ZVVertex{{}, {0.0f, 1.0f, 0.0f}, 0});
    mesh._data.indices.reserve(static_cast<size_t>(6 * (max_pairs - 1)));
    // The index pattern never changes: only how much of it is drawn.
    for (int i = 0; i + 1 < max_pairs; ++i) {
        uint32_t k = static_cast<uint32_t>(2 * i);
        add_quad(mesh._data, k, k + 1, k + 3, k + 2);
    }
    return mesh;
}

void ZVMesh::set_strip_pair(int i, ZVVec3 a, ZVVec3 b, ZVRgba color_a, ZVRgba color_b) {
    // A mesh that is not a strip has capacity 0, so this rejects any index for it.
    if (i < 0 || i >= _strip_capacity) return;
    ZVVertex& va = _data.vertices[static_cast<size_t>(2 * i)];
    ZVVertex& vb = _data.vertices[static_cast<size_t>(2 * i + 1)];
    va.position = a;
    vb.position = b;
    va.color = color_a.packed();
    vb.color = color_b.packed();
    ++_version;
}

void ZVMesh::set_strip_pairs(int pairs) {
    if (_strip_capacity == 0) return;
    _strip_pairs = std::clamp(pairs, 0, _strip_capacity);
    // n pairs span n - 1 quads of 6 indices: 5 pairs draw 24.
    _index_count = _strip_pairs >= 2 ? 6 * (_strip_pairs - 1) : 0;
    ++_version;
}
