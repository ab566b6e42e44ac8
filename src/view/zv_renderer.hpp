#pragma once
// The renderer over OpenGL ES 3.0 (WebGL 2): draws a scene through a camera,
// optionally with bloom, then the 2D interface layer on top. Every GL object
// is made once and kept; an idle frame allocates nothing.
//
// Frame: begin_frame, draw_scene, then 2D drawing through ui(), end_frame.
#include <algorithm>
#include <cstdint>

#include "platform/zv_platform_facts.hpp"
#include "view/zv_camera.hpp"
#include "view/zv_draw2d.hpp"
#include "view/zv_scene.hpp"

class ZVGlyphAtlas;

struct ZVRenderStats {
    int draw_calls = 0;
    int triangles = 0;
    bool bloom = false;
    // The scene's own target: its size and samples (0: drawn straight to the window).
    int scene_width = 0, scene_height = 0, scene_samples = 0;
};

class ZVRenderer final : public ZVDraw2DSink {
public:
    ZVRenderer() = default;
    ~ZVRenderer() override;
    ZVRenderer(const ZVRenderer&) = delete;
    ZVRenderer& operator=(const ZVRenderer&) = delete;

    // Bloom is drawn only at high quality on a hardware renderer.
    static bool bloom_allowed(ZVQuality quality, const ZVPlatformFacts& facts) {
        return quality == ZVQuality::HIGH && !facts.software_renderer;
    }

    // Needs the GL context current. False, with a French warning, when a shader
    // does not build.
    bool init(const ZVPlatformFacts& facts);
    void shutdown();
    bool ready() const { return _ready; }

    // The glyph atlas whose pages text quads sample (uploaded when it changed).
    void set_atlas(ZVGlyphAtlas* atlas);

    // Sizes: the framebuffer's in pixels, and the window's (the 2D layer's unit).
    void begin_frame(int drawable_width, int drawable_height, float window_width, float window_height,
                     ZVRgba clear_color);
    void draw_scene(ZVScene& scene, const ZVCamera& camera);
    // Shows the last scene drawn again from its own target, without drawing it:
    // for a scene that has not changed (a paused match under a page). False,
    // drawing nothing, when there is no such picture at this frame's size.
    bool redraw_last_scene(const ZVScene& scene);
    ZVDraw2D& ui() { return _ui; }
    // The 2D layer's scale: one of its units is this many window pixels (at
    // least 0.01), so its visible size is the window's divided by it. Pointer
    // positions are divided by it likewise before they reach widgets.
    void set_content_scale(float scale) { _content_scale = std::max(scale, 0.01f); }
    // The 3D scene's anti-aliasing (samples per pixel: 0, 2 or 4; fewer when
    // the device offers fewer) and its resolution as a fraction of the
    // window's (0.25 to 1); the 2D layer stays at the window's resolution.
    void set_scene_quality(int samples, double resolution_scale);
    // The scene's size for a framebuffer size and a resolution scale (at least 1 pixel).
    static int scene_extent(int drawable, double resolution_scale);
    float content_scale() const { return _content_scale; }
    void end_frame();
    ZVRenderStats stats() const { return _stats; }

    // Frees the GL objects of a scene's meshes (before clearing or dropping it).
    void release(ZVScene& scene);

    void draw_2d(const ZVDraw2D& batch) override;

private:
    struct Program {
        unsigned id = 0;
        int model = -1, view_proj = -1, normal_matrix = -1;
        int albedo = -1, roughness = -1, metallic = -1, emission = -1, ambient = -1, camera = -1;
        int light_vec = -1, light_color = -1, double_sided = -1;
        int color = -1, screen = -1, atlas = -1, texture = -1, texture2 = -1, direction = -1;
        int threshold = -1, strength = -1;
    };
    struct Target {
        unsigned fbo = 0, texture = 0, depth = 0;
        int width = 0, height = 0;
    };

    bool _build(Program& p, const char* vs, const char* fs, const char* name);
    void _upload(ZVMesh& mesh);
    void _draw_nodes(ZVScene& scene, const ZVCamera& camera, bool additive);
    void _ensure_targets(int width, int height);
    void _ensure_multisample(int width, int height, int samples);
    void _free_multisample();
    void _free_target(Target& t);
    void _make_target(Target& t, int width, int height, bool depth);
    void _bloom_passes(const ZVEnvironment& env);
    void _upload_atlas();

    bool _ready = false;
    ZVPlatformFacts _facts;
    Program _lit, _unlit, _ui2d, _bright, _blur, _compose;
    unsigned _ui_vao = 0, _ui_vbo = 0, _ui_ibo = 0;
    unsigned _quad_vao = 0;
    unsigned _atlas_texture = 0;
    int _atlas_layers = 0;
    uint64_t _atlas_generation = UINT64_MAX;
    ZVGlyphAtlas* _atlas = nullptr;
    Target _scene_target, _bloom_a, _bloom_b;
    // The multisampled scene, resolved into _scene_target.
    unsigned _ms_fbo = 0, _ms_color = 0, _ms_depth = 0;
    int _ms_width = 0, _ms_height = 0, _ms_samples = 0;
    int _max_samples = 0;
    int _samples_wanted = 0;
    double _resolution_scale = 1.0;
    bool _offscreen_frame = false; // this frame's scene went through _scene_target
    bool _kept_scene = false;      // _scene_target holds the last scene drawn, at _kept_w x _kept_h
    int _kept_w = 0, _kept_h = 0;
    int _scene_w = 0, _scene_h = 0;
    bool _bloom_frame = false;
    int _drawable_w = 0, _drawable_h = 0;
    float _window_w = 0.0f, _window_h = 0.0f; // the 2D layer's visible size
    float _content_scale = 1.0f;
    ZVDraw2D _ui;
    ZVRenderStats _stats;
};
