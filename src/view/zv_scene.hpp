#pragma once
// A flat scene graph: nodes with a transform, a mesh, a material and a
// visibility flag, optionally parented to an earlier node; the meshes they
// share; and the environment (background, ambient light, lights, bloom).
#include <memory>
#include <vector>

#include "run/zv_color.hpp"
#include "view/zv_material.hpp"
#include "view/zv_mesh.hpp"
#include "view/zv_render_math.hpp"

enum class ZVQuality : int { LOW = 0, MEDIUM = 1, HIGH = 2 };

struct ZVLight {
    enum class Kind : int { OFF = 0, DIRECTIONAL = 1, POINT = 2 };
    Kind kind = Kind::OFF;
    ZVVec3 vector{0.0f, -1.0f, 0.0f}; // the direction light travels, or the point's position
    ZVRgba color = ZVRgba::hex(0xffffff);
    float energy = 1.0f;
    float range = 4.0f; // point lights: distance at which they fade out
};

struct ZVEnvironment {
    static constexpr int MAX_LIGHTS = 3;

    ZVRgba background = ZVRgba::hex(ZVPalette::BACKDROP);
    ZVRgba ambient = ZVRgba::hex(0x5c8ca8);
    float ambient_energy = 0.55f;
    ZVLight lights[MAX_LIGHTS];
    // Wanted by the quality option; drawn only on a hardware renderer.
    bool bloom = false;
    float bloom_threshold = 0.62f;
    float bloom_strength = 0.8f;
};

struct ZVTransform {
    ZVVec3 position;
    ZVVec3 rotation; // Euler angles in radians, x then y then z
    ZVVec3 scale{1.0f, 1.0f, 1.0f};

    ZVMat4 matrix() const;
};

struct ZVSceneNode {
    ZVTransform transform;
    int mesh = -1;   // index into the scene's meshes; -1 draws nothing
    int parent = -1; // an earlier node whose transform this one follows
    ZVMaterial material;
    bool visible = true; // a hidden parent hides its children
};

class ZVScene {
public:
    ZVEnvironment environment;

    // Meshes keep their address for the scene's life.
    int add_mesh(ZVMesh mesh);
    ZVMesh& mesh(int id) { return *_meshes[static_cast<size_t>(id)]; }
    const ZVMesh& mesh(int id) const { return *_meshes[static_cast<size_t>(id)]; }
    int mesh_count() const { return static_cast<int>(_meshes.size()); }

    int add_node(const ZVSceneNode& node);
    ZVSceneNode& node(int id) { return _nodes[static_cast<size_t>(id)]; }
    const ZVSceneNode& node(int id) const { return _nodes[static_cast<size_t>(id)]; }
    int node_count() const { return static_cast<int>(_nodes.size()); }

    // World matrices and effective visibility of every node, in node order;
    // computed into storage kept between calls.
    void update_world();
    const ZVMat4& world(int id) const { return _world[static_cast<size_t>(id)]; }
    bool shown(int id) const { return _shown[static_cast<size_t>(id)] != 0; }

    // Drops every node and mesh (the renderer frees their GL objects first).
    void clear();
    std::vector<std::unique_ptr<ZVMesh>>& meshes() { return _meshes; }

private:
    std::vector<std::unique_ptr<ZVMesh>> _meshes;
    std::vector<ZVSceneNode> _nodes;
    std::vector<ZVMat4> _world;
    std::vector<unsigned char> _shown;
};
