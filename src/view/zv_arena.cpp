/*
 * Builds the table, puck and mallets as scene nodes, then moves and repaints them frame by frame.
 * A build creates nodes on first use and reuses them later, records each visible piece with its
 * part, and copies the skin into a table of looks. Painting combines those looks with the current
 * pulse, hue and super state. The per-frame calls do nothing until a build has finished, and
 * simulation y becomes scene -z throughout.
 */
#include "view/zv_arena.hpp"

#include <algorithm>
#include <cmath>

namespace {
constexpr double TAU = 6.283185307179586476925286766559;

ZVRgba rgba(const ZVColor& c) { return {c.r, c.g, c.b, c.a}; }

bool pulsed(ZVArena::Part part) {
    return part == ZVArena::Part::RAIL || part == ZVArena::Part::LINE || part == ZVArena::Part::GOAL;
}

// Even seats belong to team 0 and odd ones to team 1, so seats 0 and 2 share a look.
ZVArena::Part mallet_part(int seat) {
    return (seat & 1) == 0 ? ZVArena::Part::MALLET0 : ZVArena::Part::MALLET1;
}
} // namespace

// --- building ------------------------------------------------------------------

void ZVArena::forget_scene() {
    // -1 marks a mesh or node as not created. The scene itself isn't touched, and with _built
    // false the per-frame calls stay idle until the next build.
    _box_mesh = _puck_mesh = _mallet_mesh = _knob_mesh = _circle_mesh = -1;
    _felt = _line = _circle = _puck = -1;
    _side_rails = {-1, -1};
    _end_rails = {{{-1, -1}, {-1, -1}}};
    _goals = {-1, -1};
    _mallets.clear();
    _pieces.clear();
    _built = false;
    _seats = 0;
}

void ZVArena::_ensure_meshes() {
    // A scene cleared under us holds fewer meshes or nodes than we know of.
    int last_node = _puck;
    // In a build the puck comes after the table nodes and each knob after its root and body, so
    // these are the highest ids held.
    for (const Mallet& m : _mallets) last_node = std::max(last_node, m.knob);
    // An id at or beyond the scene's count can't be ours any more, so everything is forgotten and
    // made afresh.
    if (_circle_mesh >= _scene->mesh_count() || last_node >= _scene->node_count()) forget_scene();
    // The meshes are created together, so one valid id stands for the set.
    if (_box_mesh >= 0) return;
    // Boxes and cylinders have unit size and get their real dimensions from the node's scale, so a
    // new tuning needs no new mesh.
    _box_mesh = _scene->add_mesh(ZVMesh(ZVMesh::box({1.0f, 1.0f, 1.0f})));
    _puck_mesh = _scene->add_mesh(ZVMesh(ZVMesh::cylinder(1.0f, 1.0f, 1.0f, PUCK_SEGMENTS)));
    _mallet_mesh = _scene->add_mesh(ZVMesh(ZVMesh::cylinder(1.0f, 1.0f, 1.0f, MALLET_SEGMENTS)));
    _knob_mesh = _scene->add_mesh(ZVMesh(ZVMesh::cylinder(KNOB_BOTTOM, KNOB_TOP, 1.0f, KNOB_SEGMENTS)));
    // The centre circle: a thin torus lying flat between the two radii.
    _circle_mesh = _scene->add_mesh(
        ZVMesh(ZVMesh::torus((CIRCLE_INNER + CIRCLE_OUTER) * 0.5f, (CIRCLE_OUTER - CIRCLE_INNER) * 0.5f,
                             CIRCLE_SEGMENTS, CIRCLE_TUBE_SEGMENTS)));
}

// Creates the node when the id is still -1 and stores the new id in the caller's variable. Mesh
// and parent are applied at creation only; a later call with others leaves them as they were.
int ZVArena::_node(int& id, int mesh, int parent) {
    if (id < 0) {
        ZVSceneNode node;
        node.mesh = mesh;
        node.parent = parent;
        id = _scene->add_node(node);
    }
    ZVSceneNode& node = _scene->node(id);
    // A reused node starts from a neutral transform and visible, so nothing lingers from the
    // previous build, such as a seat that was hidden.
    node.transform = ZVTransform{};
    node.visible = true;
    return id;
}

void ZVArena::_box(int& id, Part part, ZVVec3 size, ZVVec3 centre) {
    _node(id, _box_mesh);
    ZVTransform& t = _scene->node(id).transform;
    t.position = centre;
    t.scale = size;
    _pieces.push_back({id, part, false});
}

void ZVArena::build(const ZVTuning& tuning, const ZVSide* side0, const ZVSide* side1, const ZVSkin& skin) {
    // A null side falls back to the one the tuning describes.
    const ZVSide sides[2] = {side0 ? *side0 : ZVSide::from_tuning(tuning),
                             side1 ? *side1 : ZVSide::from_tuning(tuning)};
    build_all(tuning, sides, skin);
}

void ZVArena::build_all(const ZVTuning& tuning, std::span<const ZVSide> sides, const ZVSkin& skin) {
    _ensure_meshes();
    _tuning = tuning;
    _skin = skin;
    _sides.assign(sides.begin(), sides.end());
    while (_sides.size() < 2) _sides.push_back(ZVSide::from_tuning(tuning));
    _seats = static_cast<int>(_sides.size());
    // The boxes and mallets below register themselves again; without this the list would hold
    // duplicates after a rebuild.
    _pieces.clear();

    const float w = static_cast<float>(tuning.half_w);
    const float h = static_cast<float>(tuning.half_h);
    const float t = RAIL_THICKNESS;

    _box(_felt, Part::FELT, {2.0f * w, FELT_THICKNESS, 2.0f * h}, {0.0f, FELT_CENTRE_Y, 0.0f});
    for (int i = 0; i < 2; ++i) {
        const float x = i == 0 ? -1.0f : 1.0f;
        // Centred half a thickness outside the table, so the inner face lies exactly on its edge;
        // the extra 2t of length fills the corners.
        _box(_side_rails[static_cast<size_t>(i)], Part::RAIL, {t, RAIL_HEIGHT, 2.0f * h + 2.0f * t},
             {x * (w + 0.5f * t), RAIL_CENTRE_Y, 0.0f});
    }
    // Team 0's end is at +z, team 1's at -z; only sides 0 and 1 shape the goals.
    for (int end = 0; end < 2; ++end) {
        const float z = end == 0 ? 1.0f : -1.0f;
        const double wanted =
            _sides[static_cast<size_t>(end)].goal_half_w * goal_scale[static_cast<size_t>(end)];
        // A mouth wider than the table would give the end rails a negative size.
        const float g = std::clamp(static_cast<float>(wanted), 0.0f, w);
        for (int i = 0; i < 2; ++i) {
            const float x = i == 0 ? -1.0f : 1.0f;
            // The rail covers what the goal leaves free: with w = 1 and g = 0.4 it is 0.6 wide and
            // centred at 0.7, so it spans 0.4 to 1.0.
            _box(_end_rails[static_cast<size_t>(end)][static_cast<size_t>(i)], Part::RAIL,
                 {w - g, RAIL_HEIGHT, t}, {x * (g + 0.5f * (w - g)), RAIL_CENTRE_Y, z * (h + 0.5f * t)});
        }
        _box(_goals[static_cast<size_t>(end)], Part::GOAL, {2.0f * g, GOAL_HEIGHT, GOAL_DEPTH},
             {0.0f, 0.0f, z * h});
    }
    _box(_line, Part::LINE, {2.0f * w, LINE_HEIGHT, LINE_WIDTH}, {0.0f, 0.0f, 0.0f});
    _node(_circle, _circle_mesh);
    _scene->node(_circle).transform.position = {0.0f, CIRCLE_Y, 0.0f};
    // Registered as a line, so the circle takes the centre line's colour and pulse.
    _pieces.push_back({_circle, Part::LINE, false});

    // Kept for _paint_puck, which sets the puck's scale; the node reset just below leaves it at
    // default until the painting at the end of the build.
    _puck_radius = static_cast<float>(tuning.puck_r);
    _node(_puck, _puck_mesh);
    _scene->node(_puck).transform.position = {0.0f, PUCK_Y, 0.0f};
    _pieces.push_back({_puck, Part::PUCK, false});

    // The list never shrinks here: going from four seats to two keeps the extra nodes for a later
    // build.
    if (_mallets.size() < _sides.size()) _mallets.resize(_sides.size());
    for (int seat = 0; seat < static_cast<int>(_mallets.size()); ++seat) {
        Mallet& m = _mallets[static_cast<size_t>(seat)];
        // The root has no mesh; body and knob hang from it, so moving a mallet means moving one
        // node.
        _node(m.root, -1);
        // A seat this build doesn't use is hidden and registers no pieces, so painting skips it.
        if (seat >= _seats) {
            _scene->node(m.root).visible = false;
            continue;
        }
        // Until the first placement each mallet waits in its team's half.
        const float home = (seat & 1) == 0 ? 0.6f * h : -0.6f * h;
        _scene->node(m.root).transform.position = {0.0f, 0.0f, home};
        const float r = static_cast<float>(_sides[static_cast<size_t>(seat)].mallet_r);
        _node(m.body, _mallet_mesh, m.root);
        _scene->node(m.body).transform.position = {0.0f, MALLET_Y, 0.0f};
        _scene->node(m.body).transform.scale = {r, MALLET_HEIGHT, r};
        _node(m.knob, _knob_mesh, m.root);
        _scene->node(m.knob).transform.position = {0.0f, KNOB_Y, 0.0f};
        _scene->node(m.knob).transform.scale = {r, KNOB_HEIGHT, r};
        _pieces.push_back({m.body, mallet_part(seat), false});
        _pieces.push_back({m.knob, mallet_part(seat), true});
    }

    // Looks are stored in the order of ZVSkin::PARTS, and pieces() casts positions in that list to
    // Part, so the enum must keep the same order.
    for (size_t i = 0; i < ZVSkin::PART_COUNT; ++i) {
        const ZVMaterialParams p = _skin.material(ZVSkin::PARTS[i], emission_scale);
        Look& look = _looks[i];
        look.albedo = p.albedo;
        look.glow = p.emission;
        look.roughness = static_cast<float>(p.roughness);
        look.metallic = static_cast<float>(p.metallic);
        // Disabled emission becomes strength 0, which spares the painting code a separate case.
        look.strength = p.emission_enabled ? static_cast<float>(p.emission_energy) : 0.0f;
    }
    // Must be set before the hue is reapplied below, because set_hue_shift returns at once on an
    // arena that isn't built.
    _built = true;
    _pulse_factor = 1.0;
    // At least 1 away from any clamped amount, so the first pulse after a build isn't mistaken for
    // an unchanged one.
    _last_pulse = -1.0;
    _super_k = 0.0;
    _puck_angle = 0.0;
    // The looks were just reloaded with the skin's own colours, so an earlier shift has to be
    // applied again; that call also repaints.
    if (_skin.cycles() && _hue_degrees != 0.0) {
        set_hue_shift(_hue_degrees);
    } else {
        _paint_all();
    }
}

// --- materials -----------------------------------------------------------------

void ZVArena::_paint(const Piece& piece) {
    // The puck blends two looks and changes size, so it has its own routine.
    if (piece.part == Part::PUCK) {
        _paint_puck();
        return;
    }
    const Look& look = _look(piece.part);
    ZVMaterial m = ZVMaterial::lit(rgba(piece.knob ? look.albedo.darkened(KNOB_DARKEN) : look.albedo),
                                   look.roughness, look.metallic);
    const double strength = look.strength * (pulsed(piece.part) ? _pulse_factor : 1.0);
    m.glow(rgba(look.glow), static_cast<float>(strength));
    _scene->node(piece.node).material = m;
}

void ZVArena::_paint_puck() {
    const Look& puck = _look(Part::PUCK);
    const Look& goal = _look(Part::GOAL);
    // 0 is the plain puck and 1 the full super: colour and glow move towards the goal's look while
    // strength and size grow with it. At 0.5 the puck is halfway there.
    const double k = _super_k;
    ZVSceneNode& node = _scene->node(_puck);
    node.material = ZVMaterial::lit(rgba(puck.albedo.blended(goal.albedo, k)), puck.roughness, puck.metallic);
    node.material.glow(rgba(puck.glow.blended(goal.glow, k)),
                       static_cast<float>(puck.strength * (1.0 + SUPER_GLOW * k)));
    const float size = static_cast<float>(1.0 + SUPER_GROWTH * k);
    node.transform.scale = {_puck_radius * size, PUCK_THICKNESS * size, _puck_radius * size};
}

void ZVArena::_paint_all() {
    for (const Piece& p : _pieces) _paint(p);
}

// --- each frame ----------------------------------------------------------------

void ZVArena::place(int seat, double x, double y) {
    // Seats hidden by the last build are refused as well, since the bound is the seat count and
    // not the length of the mallet list.
    if (!_built || seat < 0 || seat >= _seats) return;
    // Negating y puts y = -0.5 at z = +0.5, on team 0's side.
    _scene->node(_mallets[static_cast<size_t>(seat)].root).transform.position = {static_cast<float>(x), 0.0f,
                                                                                 static_cast<float>(-y)};
}

void ZVArena::place_puck(double x, double y, double spin, double frame_time) {
    if (!_built) return;
    ZVTransform& t = _scene->node(_puck).transform;
    t.position = {static_cast<float>(x), PUCK_Y, static_cast<float>(-y)};
    // Spin is in turns per second: 0.5 over half a second adds a quarter turn, about 1.57 radians.
    // A non-finite value is skipped, as it would spoil the accumulated angle for good.
    if (spin != 0.0 && frame_time > 0.0 && std::isfinite(spin) && std::isfinite(frame_time)) {
        _puck_angle = std::fmod(_puck_angle + spin * frame_time * TAU, TAU);
        // fmod keeps the sign of its input, so a backward spin is brought back into the range from
        // 0 to TAU.
        if (_puck_angle < 0.0) _puck_angle += TAU;
    }
    t.rotation.y = static_cast<float>(_puck_angle);
}

void ZVArena::set_super(bool fired, bool arming, bool hidden) {
    if (!_built) return;
    // A fired super wins over one that is arming, which shows at half strength.
    _super_k = fired ? 1.0 : arming ? 0.5 : 0.0;
    _scene->node(_puck).visible = !hidden;
    _paint_puck();
}

void ZVArena::set_pulse(double amount) {
    // The finite test is needed because clamp lets NaN through.
    if (!_built || !std::isfinite(amount)) return;
    const double a = std::clamp(amount, 0.0, 1.0);
    // Compared with the last amount painted, not the last one asked for, so a slow drift adds up
    // and does repaint in the end.
    if (std::fabs(a - _last_pulse) < PULSE_STEP) return;
    _last_pulse = a;
    _pulse_factor = 1.0 + PULSE_DEPTH * a;
    for (const Piece& p : _pieces)
        if (pulsed(p.part)) _paint(p);
}

void ZVArena::set_hue_shift(double degrees) {
    if (!_built || !_skin.cycles()) return;
    _hue_degrees = degrees;
    for (size_t i = 0; i < ZVSkin::PART_COUNT; ++i) {
        // Turned from the skin's own colours, so the angle is absolute: calling twice with 30
        // gives 30 degrees, not 60. Roughness, metallic and strength stay as built.
        const ZVSkinPart turned = _skin.hue_shifted(ZVSkin::PARTS[i], degrees);
        _looks[i].albedo = turned.albedo;
        _looks[i].glow = turned.glow;
    }
    _paint_all();
}

// --- inspection ----------------------------------------------------------------

std::vector<int> ZVArena::pieces(std::string_view part) const {
    std::vector<int> out;
    auto it = std::find(ZVSkin::PARTS.begin(), ZVSkin::PARTS.end(), part);
    // An unknown part name gives an empty list.
    if (it == ZVSkin::PARTS.end()) return out;
    const Part wanted = static_cast<Part>(it - ZVSkin::PARTS.begin());
    for (const Piece& p : _pieces)
        if (p.part == wanted) out.push_back(p.node);
    return out;
}

int ZVArena::mallet_node(int seat) const {
    // The seat is checked against the current build, so a hidden seat gives -1 although its node
    // still exists.
    return seat >= 0 && seat < _seats ? _mallets[static_cast<size_t>(seat)].root : -1;
}

int ZVArena::mallet_body_node(int seat) const {
    return seat >= 0 && seat < _seats ? _mallets[static_cast<size_t>(seat)].body : -1;
}

int ZVArena::knob_node(int seat) const {
    return seat >= 0 && seat < _seats ? _mallets[static_cast<size_t>(seat)].knob : -1;
}
