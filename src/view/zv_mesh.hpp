#pragma once
// Triangle meshes on the CPU side and their builders. Each mesh is centred on
// its own origin, y up; the renderer uploads it on first use and again only
// when its version changes.
//
// Builders: box, cylinder (two radii: cones and knobs too), disc (flat, facing
// up), ring (flat annulus facing up), torus (lying flat), and the dynamic strip
// (a ribbon of vertex pairs coloured per vertex, rewritten every frame in place).
#include <cstdint>
#include <vector>

#include "view/zv_render_math.hpp"

struct ZVVertex {
    ZVVec3 position;
    ZVVec3 normal;
    uint32_t color = 0xffffffffu; // bytes r, g, b, a
};

struct ZVMeshData {
    std::vector<ZVVertex> vertices;
    std::vector<uint32_t> indices; // triangles, counter-clockwise seen from outside
};

// GL objects of a mesh; owned and filled by the renderer.
struct ZVGpuMesh {
    unsigned vao = 0;
    unsigned vbo = 0;
    unsigned ibo = 0;
    uint32_t version = 0; // version last uploaded; 0 = never
};

class ZVMesh {
public:
    ZVMesh() = default;
    explicit ZVMesh(ZVMeshData data);

    static ZVMeshData box(ZVVec3 size);
    static ZVMeshData cylinder(float radius_bottom, float radius_top, float height, int segments);
    static ZVMeshData disc(float radius, int segments);
    static ZVMeshData ring(float inner_radius, float outer_radius, int segments);
    static ZVMeshData torus(float major_radius, float minor_radius, int segments, int tube_segments);

    // A strip of at most max_pairs vertex pairs, all storage reserved now.
    static ZVMesh strip(int max_pairs);
    bool is_strip() const { return _strip_capacity > 0; }
    int strip_capacity() const { return _strip_capacity; }
    int strip_pairs() const { return _strip_pairs; }
    // Pair i of the strip: two points and their colours; ignored out of range.
    void set_strip_pair(int i, ZVVec3 a, ZVVec3 b, ZVRgba color_a, ZVRgba color_b);
    // Pairs drawn from now on (clamped to the capacity); fewer than 2 draw nothing.
    void set_strip_pairs(int pairs);

    const ZVMeshData& data() const { return _data; }
    // Indices to draw (the strip's changes with its pair count).
    int index_count() const { return _index_count; }
    // Vertices the renderer must upload for the current content.
    int live_vertices() const {
        return _strip_capacity > 0 ? _strip_pairs * 2 : static_cast<int>(_data.vertices.size());
    }
    uint32_t version() const { return _version; }
    bool dynamic() const { return _strip_capacity > 0; }

    ZVGpuMesh gpu;

private:
    ZVMeshData _data;
    int _index_count = 0;
    int _strip_capacity = 0;
    int _strip_pairs = 0;
    uint32_t _version = 1;
};
