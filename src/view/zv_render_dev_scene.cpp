/*
 * Lays out a demonstration table as scene nodes and moves them along sine paths driven by one
 * accumulated clock. build stores the node and mesh indices that update later uses, so it must run
 * first and both need the same scene. fit_camera relies on the table size that build copies from
 * the tuning, while draw_overlay reads only the clock and keeps its own widgets between frames.
 */
#include "view/zv_render_dev_scene.hpp"

#include <algorithm>
#include <cmath>

#include "platform/zv_text_shaper.hpp"

namespace {
constexpr float PI = 3.14159265358979323846f;

// The glow colour counts only when energy is above zero; plain parts pass 0 for both.
ZVMaterial part(uint32_t albedo, float roughness, float metallic, uint32_t glow, float energy) {
    ZVMaterial m = ZVMaterial::lit(ZVRgba::hex(albedo), roughness, metallic);
    if (energy > 0.0f) m.glow(ZVRgba::hex(glow), energy);
    return m;
}

int box_node(ZVScene& scene, ZVVec3 size, ZVVec3 centre, const ZVMaterial& material) {
    ZVSceneNode node;
    node.mesh = scene.add_mesh(ZVMesh(ZVMesh::box(size)));
    node.transform.position = centre;
    node.material = material;
    return scene.add_node(node);
}
} // namespace

void ZVDevScene::build(ZVScene& scene, const ZVTuning& tuning) {
    _half_w = static_cast<float>(tuning.half_w);
    _half_h = static_cast<float>(tuning.half_h);
    _puck_r = static_cast<float>(tuning.puck_r);
    _mallet_r = static_cast<float>(tuning.mallet_r);
    const float w = _half_w, h = _half_h;
    // A goal wider than the table is cut to the table's width, so the end rail pieces below never
    // get a negative length.
    const float g = std::min(static_cast<float>(tuning.goal_half_w), w);

    ZVEnvironment& env = scene.environment;
    env.background = ZVRgba::hex(BACKGROUND);
    env.ambient = ZVRgba::hex(0x5c8ca8);
    env.ambient_energy = 0.55f;
    env.lights[0] = {ZVLight::Kind::DIRECTIONAL, {-0.3f, -1.0f, -0.4f}, ZVRgba::hex(0xfff4e8), 0.85f, 0.0f};
    env.lights[1] = {ZVLight::Kind::DIRECTIONAL, {0.5f, -0.6f, 0.6f}, ZVRgba::hex(0x9fc8ff), 0.25f, 0.0f};
    env.lights[2] = {ZVLight::Kind::POINT, {0.0f, 0.9f, 0.0f}, ZVRgba::hex(0xffffff), 0.35f, 3.0f};

    const ZVMaterial felt = part(FELT, 0.85f, 0.0f, 0, 0.0f);
    const ZVMaterial rail = part(RAIL, 0.35f, 0.6f, LINE, 0.12f);
    const ZVMaterial line = part(LINE, 0.5f, 0.0f, LINE, 0.8f);
    const ZVMaterial goal = part(GOAL, 0.4f, 0.0f, GOAL, 0.9f);

    // The slab is 0.02 thick and centred at -0.011, which puts its top at -0.001, just below the
    // markings around y = 0, so they are not hidden by the felt.
    box_node(scene, {2 * w, 0.02f, 2 * h}, {0.0f, -0.011f, 0.0f}, felt);
    const float t = RAIL_THICKNESS, rh = RAIL_HEIGHT;
    // Offsetting by half the thickness puts the inner face exactly at the table's edge. The extra
    // 2 * t of length closes the corners beside the end rails.
    for (float side : {-1.0f, 1.0f})
        box_node(scene, {t, rh, 2 * h + 2 * t}, {side * (w + t * 0.5f), 0.0275f, 0.0f}, rail);
    for (float end : {1.0f, -1.0f}) {
        // Each end has two rail pieces with the goal gap between them. With w = 0.6 and g = 0.2,
        // each piece is 0.4 wide and centred at 0.4, so it spans 0.2 to 0.6. A goal as wide as the
        // table leaves no pieces to add.
        if (w - g > 1e-4f)
            for (float side : {-1.0f, 1.0f})
                box_node(scene, {w - g, rh, t}, {side * (g + (w - g) * 0.5f), 0.0275f, end * (h + t * 0.5f)},
                         rail);
        box_node(scene, {2 * g, 0.006f, 0.02f}, {0.0f, 0.0f, end * h}, goal);
    }
    box_node(scene, {2 * w, 0.004f, 0.008f}, {0.0f, 0.0f, 0.0f}, line);
    ZVSceneNode circle;
    circle.mesh = scene.add_mesh(ZVMesh(ZVMesh::ring(0.175f, 0.183f, 96)));
    circle.transform.position = {0.0f, 0.001f, 0.0f};
    circle.material = line;
    scene.add_node(circle);

    ZVSceneNode puck;
    puck.mesh = scene.add_mesh(ZVMesh(ZVMesh::cylinder(_puck_r, _puck_r, 0.016f, 24)));
    puck.material = part(PUCK, 0.3f, 0.0f, 0xffd0a8, 0.15f);
    _puck_node = scene.add_node(puck);

    const int mallet_mesh = scene.add_mesh(ZVMesh(ZVMesh::cylinder(_mallet_r, _mallet_r, 0.022f, 32)));
    const int knob_mesh =
        scene.add_mesh(ZVMesh(ZVMesh::cylinder(0.52f * _mallet_r, 0.42f * _mallet_r, 0.03f, 24)));
    for (int seat = 0; seat < 2; ++seat) {
        ZVSceneNode body;
        body.mesh = mallet_mesh;
        body.material =
            part(seat == 0 ? MALLET0 : MALLET1, 0.35f, 0.1f, seat == 0 ? MALLET0 : MALLET1, 0.25f);
        _mallet_nodes[seat] = scene.add_node(body);
        ZVSceneNode knob;
        knob.mesh = knob_mesh;
        knob.parent = _mallet_nodes[seat];
        // The offset is relative to the mallet body, so the knob follows when update moves only
        // the body. Half the body (0.011) plus half the knob (0.015) is 0.026, which rests the
        // knob on the body's top face.
        knob.transform.position = {0.0f, 0.037f - 0.011f, 0.0f};
        knob.material = body.material;
        knob.material.albedo = {body.material.albedo.r * 0.75f, body.material.albedo.g * 0.75f,
                                body.material.albedo.b * 0.75f, 1.0f};
        scene.add_node(knob);
    }

    ZVSceneNode trail;
    // The strip is created at full capacity because update rewrites its pairs in place, at most
    // TRAIL_POINTS of them.
    _trail_mesh = scene.add_mesh(ZVMesh::strip(TRAIL_POINTS));
    trail.mesh = _trail_mesh;
    trail.material = ZVMaterial::additive(ZVRgba::hex(0xffffff), 1.0f);
    _trail_node = scene.add_node(trail);

    ZVSceneNode ring;
    ring.mesh = scene.add_mesh(ZVMesh(ZVMesh::torus(0.045f, 0.01f, 20, 5)));
    ring.material = ZVMaterial::additive(ZVRgba::hex(0xffd0a8), 0.85f);
    ring.visible = false;
    _ring_node = scene.add_node(ring);

    _time = 0.0;
    _ring_clock = 0.0;
    _ring_life = 0.0;
    _trail_count = 0;
    // A zero step puts the puck and mallets in their starting places before the first frame, and
    // also records the first trail point.
    update(scene, 0.0);
}

// The trail gains one point per call whatever dt is, so the time it spans depends on how often
// this is called.
void ZVDevScene::update(ZVScene& scene, double dt) {
    _time += dt;
    const float t = static_cast<float>(_time);
    // A slow figure of eight over most of the table.
    _puck = {0.62f * (_half_w - _puck_r) * std::sin(1.1f * t + 0.3f),
             0.55f * _half_h * std::sin(0.7f * t - 0.6f)};
    ZVSceneNode& puck = scene.node(_puck_node);
    // Table y points away from team 0 while world z points towards it, hence the minus sign. The
    // height is half the puck's thickness.
    puck.transform.position = {_puck.x, 0.008f, -_puck.y};
    puck.transform.rotation.y = 2.0f * PI * 0.5f * t;

    // Each mallet sways round a home line at its own end, seat 0 at positive z, and copies part of
    // the puck's sideways motion. With _half_h = 1.1, home is 0.748.
    const float home = 0.68f * _half_h;
    scene.node(_mallet_nodes[0]).transform.position = {0.7f * _puck.x, 0.011f,
                                                       home - 0.1f * std::sin(1.7f * t)};
    scene.node(_mallet_nodes[1]).transform.position = {0.5f * _puck.x, 0.011f,
                                                       -home + 0.12f * std::cos(1.3f * t)};

    // The trail: newest last, at most TRAIL_POINTS, rebuilt as a ribbon in place.
    ZVVec3 head{_puck.x, 0.006f, -_puck.y};
    // A full trail drops its oldest point by shifting, which keeps index 0 the tail and the last
    // index the head, as the ribbon loop expects.
    if (_trail_count == TRAIL_POINTS) {
        for (int i = 1; i < TRAIL_POINTS; ++i) _trail[i - 1] = _trail[i];
        --_trail_count;
    }
    _trail[_trail_count++] = head;
    ZVMesh& strip = scene.mesh(_trail_mesh);
    const ZVRgba cold = ZVRgba::hex(0x3fb6ff), hot = ZVRgba::hex(0xfff0d8);
    const float heat = 0.5f + 0.5f * std::sin(0.9f * t);
    ZVRgba base{cold.r + (hot.r - cold.r) * heat, cold.g + (hot.g - cold.g) * heat,
                cold.b + (hot.b - cold.b) * heat, 1};
    const int n = _trail_count;
    for (int i = 0; i < n; ++i) {
        // k runs from 0 at the tail to 1 at the head and drives both width and opacity. A single
        // point would divide by zero, so it counts as the head.
        float k = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 1.0f;
        // The direction is taken across both neighbours; the clamped indices make it one-sided at
        // the two ends.
        ZVVec3 d = _trail[std::min(i + 1, n - 1)] - _trail[std::max(i - 1, 0)];
        // Points that coincide have no direction, and normalizing would give the ribbon zero width
        // there, so a fixed one stands in.
        if (zv_dot(d, d) < 1e-9f) d = {0.0f, 0.0f, 1.0f};
        // The cross product with the up axis lies flat on the table. The half width grows from
        // 0.004 at the tail to between 0.020 and 0.032 at the head, depending on heat.
        ZVVec3 side = zv_normalize(zv_cross(d, {0.0f, 1.0f, 0.0f})) * (0.004f + (0.016f + 0.012f * heat) * k);
        ZVRgba c = base.with_alpha(k * k * (0.45f + 0.45f * heat));
        strip.set_strip_pair(i, _trail[i] - side, _trail[i] + side, c, c);
    }
    strip.set_strip_pairs(n >= 3 ? n : 0);

    // An impact ring where the puck is, every RING_EVERY seconds.
    ZVSceneNode& ring = scene.node(_ring_node);
    _ring_clock += dt;
    if (_ring_clock >= RING_EVERY) {
        // Subtracting keeps the overshoot, so late frames do not stretch the average spacing: a
        // clock of 1.63 continues from 0.03.
        _ring_clock -= RING_EVERY;
        _ring_life = 1.0;
        ring.transform.position = {_puck.x, 0.004f, -_puck.y};
    }
    if (_ring_life > 0.0) {
        // Life falls by 1.2 per second, so a ring lasts about 0.83 s and at ordinary frame steps
        // is gone before the next one. Meanwhile its scale grows from 0.5 towards 3.1.
        _ring_life = std::max(0.0, _ring_life - 1.2 * dt);
        float s = 0.5f + 2.6f * (1.0f - static_cast<float>(_ring_life));
        ring.transform.scale = {s, 1.0f, s};
        ring.material.opacity = 0.85f * static_cast<float>(_ring_life);
        ring.visible = _ring_life > 0.0;
    }
}

// Tests the eight corners of a box round the table and rails, with 0.02 to spare. Each must
// project and stay inside the margin: for a 1000-pixel width, between 20 and 980.
bool ZVDevScene::_fits(const ZVCamera& camera) const {
    const float x = _half_w + RAIL_THICKNESS + 0.02f, z = _half_h + RAIL_THICKNESS + 0.02f;
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            for (float y : {0.0f, RAIL_HEIGHT}) {
                auto p = camera.project({sx * x, y, sz * z});
                if (!p) return false;
                float mx = camera.viewport_width * MARGIN, my = camera.viewport_height * MARGIN;
                if (p->x < mx || p->x > camera.viewport_width - mx || p->y < my ||
                    p->y > camera.viewport_height - my)
                    return false;
            }
    return true;
}

void ZVDevScene::fit_camera(ZVCamera& camera, float width, float height) const {
    camera.set_viewport(width, height);
    camera.fov_y_degrees = 62.0f;
    const float pitch = PITCH_DEGREES * PI / 180.0f;
    const ZVVec3 direction{0.0f, std::sin(pitch), std::cos(pitch)};
    const ZVVec3 focus{0.0f, 0.0f, 0.0f};
    // Bisects for the nearest distance that fits, relying on a fit staying a fit further out.
    // After 22 halvings the 13.5 range is down to a few millionths. If nothing fits, hi stays at
    // 14.
    float lo = 0.5f, hi = 14.0f;
    for (int i = 0; i < 22; ++i) {
        float mid = 0.5f * (lo + hi);
        camera.place(focus, direction, mid);
        if (_fits(camera))
            hi = mid;
        else
            lo = mid;
    }
    // The last distance tried may have been one that failed, so the camera is placed again at hi.
    camera.place(focus, direction, hi);
}

void ZVDevScene::draw_overlay(ZVDraw2D& ui, ZVTextShaper* text, float width, float height) {
    const float t = static_cast<float>(_time);
    // The panel is built on the first call and reused; later calls only centre it again.
    if (!_score_panel) {
        _score_panel = &_ui.root.add<ZVPanel>();
        _score_panel->top_color = ZVRgba::hex(0x16222c, 0.88f);
        _score_panel->bottom_color = ZVRgba::hex(0x0b1117, 0.88f);
        _score_panel->outline_width = 1.5f;
        _score_panel->padding = 10.0f;
        _score_panel->min_width = 168.0f;
        _score_panel->min_height = 58.0f;
        _score_panel->top = 14.0f;
        ZVLabel& score = _score_panel->add<ZVLabel>("3 – 2", 38.0f, ZVRgba::hex(0xe8eef3));
        score.text_align = ZVTextAlign::CENTER;
    }
    ZVUiContext ctx{&ui, text};
    _score_panel->left = std::round((width - _score_panel->min_width) * 0.5f);
    _ui.layout(ctx, width, height);
    _ui.draw(ctx);

    // Bottom-left: a puck disc with a charge arc round it.
    const ZVVec2 c{46.0f, height - 46.0f};
    ui.disc(c, 12.0f, ZVRgba::hex(GOAL));
    ui.ring(c, 26.0f, ZVRgba::hex(0x2a5866), 3.0f);
    const float charge = 0.5f + 0.5f * std::sin(0.8f * t);
    // With y pointing down, an angle of -0.5 * PI is the top of the ring, and a full charge goes
    // once round.
    ui.arc(c, 26.0f, -0.5f * PI, -0.5f * PI + 2.0f * PI * charge, ZVRgba::hex(0xffd166), 3.0f);
    // Bottom-right: a bolt glyph.
    const ZVVec2 b{width - 46.0f, height - 46.0f};
    const float k = 22.0f;
    // Corners are fractions of k around b; the last three mirror the first three through the
    // centre.
    const ZVVec2 bolt[6] = {{b.x + 0.15f * k, b.y - 0.95f * k}, {b.x - 0.55f * k, b.y + 0.1f * k},
                            {b.x - 0.08f * k, b.y + 0.1f * k},  {b.x - 0.15f * k, b.y + 0.95f * k},
                            {b.x + 0.55f * k, b.y - 0.1f * k},  {b.x + 0.08f * k, b.y - 0.1f * k}};
    ui.polygon(bolt, ZVRgba::hex(0x3ecbe3));
}
