#pragma once
// The developer scene: a lit table sized from a tuning record, with a puck
// circling and leaving a trail, two mallets, and a small 2D overlay. It shows
// what the renderer draws until the game's own screens take over.
#include <cstdint>

#include "sim/zv_tuning.hpp"
#include "view/zv_camera.hpp"
#include "view/zv_draw2d.hpp"
#include "view/zv_scene.hpp"
#include "view/zv_ui_label.hpp"
#include "view/zv_ui_widget.hpp"

class ZVTextShaper;

class ZVDevScene {
public:
    static constexpr uint32_t BACKGROUND = 0x080c10;
    static constexpr uint32_t FELT = 0x1f6f8c;
    static constexpr uint32_t RAIL = 0x1c2530;
    static constexpr uint32_t LINE = 0x49c8e6;
    static constexpr uint32_t GOAL = 0xff6656;
    static constexpr uint32_t PUCK = 0xe8eef3;
    static constexpr uint32_t MALLET0 = 0x2fa8c4;
    static constexpr uint32_t MALLET1 = 0xff3fa0;
    static constexpr float RAIL_THICKNESS = 0.035f;
    static constexpr float RAIL_HEIGHT = 0.075f;
    static constexpr int TRAIL_POINTS = 22;
    static constexpr float PITCH_DEGREES = 66.0f;
    static constexpr float MARGIN = 0.02f;
    static constexpr double RING_EVERY = 1.6;

    void build(ZVScene& scene, const ZVTuning& tuning);
    // Looks at the table from team 0's end and moves back until the table and
    // its rails fit the viewport.
    void fit_camera(ZVCamera& camera, float width, float height) const;
    // Advances the puck, mallets, trail and ring by dt seconds.
    void update(ZVScene& scene, double dt);
    // The score panel is a widget tree; the marks below are drawn directly.
    void draw_overlay(ZVDraw2D& ui, ZVTextShaper* text, float width, float height);

    // The table point of the puck now (table coordinates, metres).
    ZVVec2 puck() const { return _puck; }

private:
    bool _fits(const ZVCamera& camera) const;
    void _place_puck(ZVScene& scene);

    float _half_w = 0.6f;
    float _half_h = 1.1f;
    float _puck_r = 0.04f;
    float _mallet_r = 0.052f;
    double _time = 0.0;
    ZVVec2 _puck{0.18f, -0.32f};
    ZVVec3 _trail[TRAIL_POINTS];
    int _trail_count = 0;
    int _puck_node = -1;
    int _mallet_nodes[2] = {-1, -1};
    int _trail_node = -1;
    int _trail_mesh = -1;
    int _ring_node = -1;
    double _ring_life = 0.0;
    double _ring_clock = 0.0;
    ZVUiLayer _ui;
    ZVPanel* _score_panel = nullptr;
};
