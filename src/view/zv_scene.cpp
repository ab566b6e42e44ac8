/*
 * Stores meshes and nodes in index-addressed vectors, and update_world turns each node's local
 * transform into the world matrix and visibility kept in two parallel vectors. World data for a
 * node added later exists only after the next update_world.
 */
#include "view/zv_scene.hpp"

ZVMat4 ZVTransform::matrix() const {
    return ZVMat4::translation(position) * ZVMat4::rotation(rotation) * ZVMat4::scaling(scale);
}

int ZVScene::add_mesh(ZVMesh mesh) {
    _meshes.push_back(std::make_unique<ZVMesh>(std::move(mesh)));
    return static_cast<int>(_meshes.size() - 1);
}

int ZVScene::add_node(const ZVSceneNode& node) {
    _nodes.push_back(node);
    int id = static_cast<int>(_nodes.size() - 1);
    // Rejects a self or forward parent: node 3 asking for parent 3 becomes a root. One forward
    // pass needs parents computed first.
    if (_nodes.back().parent >= id) _nodes.back().parent = -1;
    return id;
}

void ZVScene::update_world() {
    // resize() allocates only when nodes were added since the last call.
    _world.resize(_nodes.size());
    _shown.resize(_nodes.size());
    for (size_t i = 0; i < _nodes.size(); ++i) {
        const ZVSceneNode& n = _nodes[i];
        ZVMat4 local = n.transform.matrix();
        if (n.parent >= 0) {
            _world[i] = _world[static_cast<size_t>(n.parent)] * local;
            _shown[i] = n.visible && _shown[static_cast<size_t>(n.parent)];
        } else {
            _world[i] = local;
            _shown[i] = n.visible;
        }
    }
}

void ZVScene::clear() {
    _meshes.clear();
    _nodes.clear();
    _world.clear();
    _shown.clear();
}
