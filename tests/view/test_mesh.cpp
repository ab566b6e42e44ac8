/*
 * Builds shapes, a strip and a small scene in memory and checks the numbers that come back, with
 * no drawing. A table of shapes goes through one shared soundness check, while a second test
 * measures real dimensions. The strip test compares buffer addresses before and after many
 * refills. The scene test reads world positions and visibility after update_world, which has to
 * run again once a node changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "view/zv_mesh.hpp"
#include "view/zv_scene.hpp"

namespace {
struct MeshCase {
    std::string name;
    std::function<ZVMeshData()> make;
    size_t vertices;
    size_t indices;
};

// The ASSERT leaves this helper at the first bad index, so the triangle loop below never reads
// past the vertices. It does not stop the caller, which goes on to the next shape.
void expect_sound(const ZVMeshData& d) {
    for (uint32_t i : d.indices) ASSERT_LT(i, d.vertices.size());
    for (const ZVVertex& v : d.vertices) EXPECT_NEAR(zv_length(v.normal), 1.0f, 1e-4f);
    // Counter-clockwise seen from outside: each face normal agrees with its vertices'.
    for (size_t t = 0; t + 2 < d.indices.size(); t += 3) {
        const ZVVertex& a = d.vertices[d.indices[t]];
        const ZVVertex& b = d.vertices[d.indices[t + 1]];
        const ZVVertex& c = d.vertices[d.indices[t + 2]];
        // The cross product of two edges points to the side from which a, b, c run
        // counter-clockwise: edges (0,0,1) and (1,0,0) give (0,1,0), up.
        ZVVec3 face = zv_cross(b.position - a.position, c.position - a.position);
        // A triangle with no area has no direction to compare.
        if (zv_length(face) < 1e-12f) continue;
        // The sum need not be normalised, as only the sign of the dot product counts.
        ZVVec3 n = a.normal + b.normal + c.normal;
        EXPECT_GT(zv_dot(face, n), 0.0f) << "triangle " << t / 3;
    }
}
} // namespace

TEST(Mesh, BuildersGiveTheirCountsUnitNormalsAndOutwardWinding) {
    // A box has 6 faces of 4 vertices and 2 triangles: 24 and 36. A disc of n segments has n + 2
    // vertices and 3n indices, so the 5 and 9 of the last case mean that one segment was raised to
    // three.
    const MeshCase cases[] = {
        {"box",
         [] {
             return ZVMesh::box({1.2f, 0.02f, 2.2f});
         },
         24, 36},
        {"cylinder", [] { return ZVMesh::cylinder(0.04f, 0.04f, 0.016f, 24); }, 2 * 25 + 2 * 26, 12 * 24},
        {"cone knob", [] { return ZVMesh::cylinder(0.027f, 0.022f, 0.03f, 16); }, 2 * 17 + 2 * 18, 12 * 16},
        {"disc", [] { return ZVMesh::disc(0.5f, 32); }, 34, 96},
        {"ring", [] { return ZVMesh::ring(0.175f, 0.183f, 96); }, 2 * 97, 6 * 96},
        {"torus", [] { return ZVMesh::torus(0.045f, 0.01f, 20, 5); }, 21 * 6, 6 * 20 * 5},
        {"too few segments", [] { return ZVMesh::disc(1.0f, 1); }, 5, 9},
    };
    for (const MeshCase& c : cases) {
        // Names the shape in failures reported from expect_sound, which does not know it.
        SCOPED_TRACE(c.name);
        ZVMeshData d = c.make();
        EXPECT_EQ(d.vertices.size(), c.vertices);
        EXPECT_EQ(d.indices.size(), c.indices);
        expect_sound(d);
    }
}

TEST(Mesh, ShapesHaveTheirSizes) {
    ZVMeshData box = ZVMesh::box({1.2f, 0.02f, 2.2f});
    // The bounds start inside out so that the first vertex replaces both.
    ZVVec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const ZVVertex& v : box.vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    EXPECT_NEAR(hi.x - lo.x, 1.2f, 1e-6f);
    EXPECT_NEAR(hi.y - lo.y, 0.02f, 1e-6f);
    EXPECT_NEAR(hi.z - lo.z, 2.2f, 1e-6f);
    // Opposite extremes cancel only when the box is centred on x = 0.
    EXPECT_NEAR(hi.x + lo.x, 0.0f, 1e-6f);

    for (const ZVVertex& v : ZVMesh::ring(0.175f, 0.183f, 32).vertices) {
        float r = std::hypot(v.position.x, v.position.z);
        EXPECT_TRUE(std::fabs(r - 0.175f) < 1e-5f || std::fabs(r - 0.183f) < 1e-5f) << r;
        EXPECT_EQ(v.position.y, 0.0f);
    }
    // A torus vertex sits minor radius away from the tube's centre circle.
    for (const ZVVertex& v : ZVMesh::torus(0.5f, 0.1f, 12, 6).vertices) {
        // Signed distance from the centre circle within the plane. The outermost vertex (0.6, 0,
        // 0) gives 0.1 with y = 0; one on top gives 0 with y = 0.1.
        float ring = std::hypot(v.position.x, v.position.z) - 0.5f;
        EXPECT_NEAR(std::hypot(ring, v.position.y), 0.1f, 1e-5f);
    }
    // A knob's side leans inward, so its normals tilt upward.
    ZVMeshData knob = ZVMesh::cylinder(0.03f, 0.02f, 0.03f, 8);
    // The radius shrinks by 0.01 over a height of 0.03, so a side normal has y near 0.01 / 0.0316
    // = 0.32.
    EXPECT_GT(knob.vertices[0].normal.y, 0.1f);
}

TEST(StripMesh, UpdatesInPlaceWithoutReallocating) {
    ZVMesh strip = ZVMesh::strip(22);
    EXPECT_TRUE(strip.dynamic());
    EXPECT_EQ(strip.strip_capacity(), 22);
    EXPECT_EQ(strip.index_count(), 0);
    const ZVVertex* vertices = strip.data().vertices.data();
    const uint32_t* indices = strip.data().indices.data();
    const size_t capacity = strip.data().vertices.capacity();
    uint32_t version = strip.version();

    for (int frame = 0; frame < 50; ++frame) {
        // Runs from 0 to 24 and drops back to 0, so the strip grows, overflows and shrinks.
        int pairs = frame % 25; // also beyond the capacity
        for (int i = 0; i < pairs; ++i)
            strip.set_strip_pair(i, {0.0f, 0.0f, static_cast<float>(i)}, {1.0f, 0.0f, static_cast<float>(i)},
                                 ZVRgba::hex(0x3fb6ff, 0.5f), ZVRgba::hex(0xfff0d8));
        strip.set_strip_pairs(pairs);
        int drawn = std::min(pairs, 22);
        EXPECT_EQ(strip.strip_pairs(), drawn);
        // Each quad needs two neighbouring pairs: 5 pairs give 24 indices, one pair gives none,
        // and 24 pairs are cut to 22, giving 126.
        EXPECT_EQ(strip.index_count(), drawn >= 2 ? 6 * (drawn - 1) : 0);
        EXPECT_EQ(strip.live_vertices(), 2 * drawn);
        // The version must rise even when the pair count stays 0, as on the first frame.
        EXPECT_GT(strip.version(), version);
        version = strip.version();
    }
    EXPECT_EQ(strip.data().vertices.data(), vertices);
    EXPECT_EQ(strip.data().indices.data(), indices);
    EXPECT_EQ(strip.data().vertices.capacity(), capacity);

    // Per-vertex colours, bytes r, g, b, a.
    strip.set_strip_pair(3, {}, {}, ZVRgba::hex(0x102030, 1.0f), ZVRgba::hex(0xff0000, 0.0f));
    // Pair i owns vertices 2i and 2i + 1. Red sits in the lowest byte, so 0x102030 at full alpha
    // reads 0xff302010.
    EXPECT_EQ(strip.data().vertices[6].color, 0xff302010u);
    // Zero alpha leaves the red untouched: colours are not premultiplied.
    EXPECT_EQ(strip.data().vertices[7].color, 0x000000ffu);
}

TEST(Scene, ChildrenFollowAndHideWithTheirParent) {
    ZVScene scene;
    ZVSceneNode parent;
    parent.transform.position = {1.0f, 0.0f, -2.0f};
    int p = scene.add_node(parent);
    ZVSceneNode child;
    child.parent = p;
    child.transform.position = {0.0f, 0.5f, 0.0f};
    int c = scene.add_node(child);
    ZVSceneNode orphan;
    orphan.parent = 7; // not an earlier node: ignored
    int o = scene.add_node(orphan);
    scene.update_world();
    // The child's origin lands at the parent's position plus its own offset.
    ZVVec3 at = scene.world(c).transform_point({});
    EXPECT_FLOAT_EQ(at.x, 1.0f);
    EXPECT_FLOAT_EQ(at.y, 0.5f);
    EXPECT_FLOAT_EQ(at.z, -2.0f);
    EXPECT_TRUE(scene.shown(c));
    EXPECT_EQ(scene.node(o).parent, -1);
    scene.node(p).visible = false;
    // The child's own visible flag is left alone; hiding reaches it through this update.
    scene.update_world();
    EXPECT_FALSE(scene.shown(c));
}
