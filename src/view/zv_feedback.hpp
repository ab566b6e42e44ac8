#pragma once
// What makes contacts and goals felt: rings that grow where the puck is struck
// and shrink where a mallet cushions it, the glowing trail behind the puck, the
// camera shake, a short generated click, game-pad rumble and device vibration.
// The match cues decide when and how hard; this decides how it looks and feels.
//
// The rings and the trail live in a scene once attach() ran; before that every
// call still keeps its state (tests read it), nothing is drawn, and a device
// pattern plays only its first vibration. Nothing here allocates after attach().
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>

#include "audio/zv_sample.hpp"
#include "run/zv_color.hpp"
#include "run/zv_impact_style.hpp"
#include "run/zv_trail_style.hpp"
#include "view/zv_render_math.hpp"

class ZVScene;
class ZVPlatform;
class ZVAudio;

class ZVFeedback {
public:
    static constexpr int TRAIL_POINTS = 22;
    static constexpr int RING_POOL = 5;
    static constexpr double CUSHION_SPEED = 2.0;
    static constexpr double CUSHION_RATIO = 0.55;
    static constexpr double CUSHION_FULL = 6.0;
    static constexpr double SHAKE_DECAY = 7.5;
    static constexpr double SHAKE_REST = 0.0005;
    static constexpr int RING_SEGMENTS = 20;
    static constexpr int RING_TUBE_SEGMENTS = 5;
    static constexpr uint32_t RING_COLOR = 0xffd0a8;
    static constexpr int CLICK_SAMPLES = 900;
    static constexpr int CLICK_RATE = 22050;
    static constexpr int MAX_PATTERN = 8;

    using Uniform = std::function<double()>; // uniform in [0, 1)

    struct Ring {
        ZVVec3 point;
        ZVColor color = ZVColor::rgb(RING_COLOR);
        double life = 0.0;
        double scale = 1.0;
        double alpha = 0.0;
        bool growing = true;
        bool visible = false;
    };
    struct RibbonPair {
        ZVVec3 a, b;
        ZVColor color;
    };

    // Rumble and vibration go to platform, the click to audio; either may be null.
    explicit ZVFeedback(ZVPlatform* platform = nullptr, ZVAudio* audio = nullptr);

    // Adds the ring meshes and the trail ribbon to the scene (once).
    void attach(ZVScene& scene);
    // The scene is going away: nothing is drawn from now on.
    void detach() { _scene = nullptr; }
    bool in_scene() const { return _scene != nullptr; }
    void set_random(Uniform uniform) { _uniform = std::move(uniform); }

    double shake_amount = 0.0;
    double shake_decay = SHAKE_DECAY;
    double heat = 0.0; // rally heat 0..1, set each frame by the controller
    bool vibration_enabled = true;

    // --- effects -------------------------------------------------------------------------------
    // point is in scene coordinates.
    void impact(ZVVec3 point, double power, const ZVColor& tint);
    void cushion(ZVVec3 point, double power, const ZVColor& tint);
    void goal_scored();
    void goal_conceded();
    void super_fired();

    static bool is_cushion(double speed_before, double speed_after);
    static double cushion_force(double speed_before, double speed_after);

    // --- trail and shake -----------------------------------------------------------------------
    void push_trail(ZVVec3 point);
    void clear_trail() { _trail_count = 0; }
    int trail_count() const { return _trail_count; }
    ZVVec3 trail_point(int i) const { return _trail[static_cast<size_t>(i)]; }
    // The ribbon of points (tail first) into out: one pair per point, or none
    // with fewer than 3 points. Returns the pairs written.
    static int ribbon(std::span<const ZVVec3> points, double heat, const ZVTrailStyle& style,
                      std::span<RibbonPair> out);
    // This frame's camera offset; the amplitude decays.
    ZVVec3 shake_offset(double frame_time);

    // --- styles --------------------------------------------------------------------------------
    void set_impact_style(const ZVImpactStyle& style);
    void set_trail_style(const ZVTrailStyle& style) { _trail_style = style; }
    const ZVImpactStyle& impact_style() const { return _impact_style; }
    const ZVTrailStyle& trail_style() const { return _trail_style; }

    // --- each frame ----------------------------------------------------------------------------
    // Ages the rings, steps a vibration pattern and redraws rings and trail.
    void update(double frame_time);
    const Ring& ring(int i) const { return _rings[static_cast<size_t>(i)]; }
    int next_ring() const { return _next_ring; }

    // --- vibration -----------------------------------------------------------------------------
    void vibrate(int milliseconds);
    // Alternately vibrating and pausing, in milliseconds.
    void vibrate_pattern(std::initializer_list<int> steps);
    int vibration_token() const { return _token; }
    bool pattern_running() const { return _pattern_count > 0; }

    // --- the click -----------------------------------------------------------------------------
    static ZVSample make_click(const Uniform& uniform);
    // This run's click (the audio engine keeps its own copy to play).
    const ZVSample& click() const { return _click; }
    // Pitch and linear volume of the click for an impact of that power.
    static double click_pitch(double power, double uniform) { return 0.82 + 0.5 * power + 0.06 * uniform; }
    static double click_volume(double power) { return 0.22 + 0.78 * power; }

private:
    double _random() { return _uniform(); }
    void _rumble(double weak, double strong, double seconds);
    void _pattern_step();
    void _draw();

    ZVPlatform* _platform;
    ZVAudio* _audio;
    ZVScene* _scene = nullptr;
    Uniform _uniform;
    ZVImpactStyle _impact_style;
    ZVTrailStyle _trail_style;

    std::array<Ring, RING_POOL> _rings{};
    std::array<int, RING_POOL> _ring_nodes{};
    int _next_ring = 0;
    std::array<ZVVec3, TRAIL_POINTS> _trail{};
    int _trail_count = 0;
    std::array<RibbonPair, TRAIL_POINTS> _pairs{};
    int _trail_node = -1, _trail_mesh = -1;

    int _token = 0;
    std::array<int, MAX_PATTERN> _pattern{};
    int _pattern_count = 0, _pattern_at = 0, _pattern_token = 0;
    double _pattern_wait = 0.0;

    ZVSample _click;
};
