/*
 * Turns events of play into rings in the scene, a shake, a click and vibration. An event writes to
 * a pool of rings, the shake amount or the vibration pattern, and starts its sound and first pulse
 * at once. On each call update ages the rings and the pattern, then copies the rings and the
 * trail's ribbon into scene nodes. Those nodes are made by attach; without a scene the rings still
 * age but nothing is drawn. The platform and the audio may each be null, and their effects are
 * then left out.
 */
#include "view/zv_feedback.hpp"

// Contents: set-up · effects · vibration · trail and shake · each frame · the click.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/zv_platform.hpp"
#include "view/zv_audio.hpp"
#include "view/zv_scene.hpp"

namespace {

// The feedback's own generator (xorshift32) from the clock: each run's click
// and shake differ slightly.
ZVFeedback::Uniform clock_uniform() {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    uint32_t seed = static_cast<uint32_t>(ticks) * 2654435761u;
    // Xorshift cannot leave a state of 0: it would give 0 for ever.
    if (seed == 0) seed = 0x1234567u;
    return [state = seed]() mutable {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state >> 8) / 16777216.0;
    };
}

ZVRgba rgba(const ZVColor& c) { return {c.r, c.g, c.b, c.a}; }

} // namespace

// --- set-up --------------------------------------------------------------------------------------

ZVFeedback::ZVFeedback(ZVPlatform* platform, ZVAudio* audio)
    : _platform(platform), _audio(audio), _uniform(clock_uniform()) {
    _click = make_click(_uniform);
    if (_audio) _audio->set_click(_click);
    _ring_nodes.fill(-1);
}

void ZVFeedback::attach(ZVScene& scene) {
    _scene = &scene;
    // The trail node is created last, so its index tells that the ring nodes exist too; a second
    // call adds nothing to the scene.
    if (_trail_node >= 0) return;
    // The torus is given by the middle of its tube and the tube's radius: inner 0.8 and outer 1.0
    // make major 0.9 and minor 0.1.
    const float major = static_cast<float>((_impact_style.inner_radius + _impact_style.outer_radius) / 2.0);
    const float minor = static_cast<float>((_impact_style.outer_radius - _impact_style.inner_radius) / 2.0);
    const int mesh = scene.add_mesh(ZVMesh(ZVMesh::torus(major, minor, RING_SEGMENTS, RING_TUBE_SEGMENTS)));
    for (int i = 0; i < RING_POOL; ++i) {
        ZVSceneNode node;
        node.mesh = mesh;
        node.material = ZVMaterial::additive(ZVRgba::hex(RING_COLOR), 0.0f);
        node.visible = false;
        _ring_nodes[static_cast<size_t>(i)] = scene.add_node(node);
    }
    _trail_mesh = scene.add_mesh(ZVMesh::strip(TRAIL_POINTS));
    ZVSceneNode trail;
    trail.mesh = _trail_mesh;
    trail.material = ZVMaterial::additive(ZVRgba::hex(0xffffff), 1.0f);
    _trail_node = scene.add_node(trail);
}

void ZVFeedback::set_impact_style(const ZVImpactStyle& style) {
    _impact_style = style;
    if (!_scene) return;
    const float major = static_cast<float>((style.inner_radius + style.outer_radius) / 2.0);
    const float minor = static_cast<float>((style.outer_radius - style.inner_radius) / 2.0);
    // A style change is rare (the settings page): the rings take new meshes
    // and the old ones stay unused in the scene.
    const int mesh = _scene->add_mesh(ZVMesh(ZVMesh::torus(major, minor, RING_SEGMENTS, RING_TUBE_SEGMENTS)));
    for (int node : _ring_nodes)
        if (node >= 0) _scene->node(node).mesh = mesh;
}

// --- effects -------------------------------------------------------------------------------------

bool ZVFeedback::is_cushion(double speed_before, double speed_after) {
    return speed_before >= CUSHION_SPEED && speed_after <= CUSHION_RATIO * speed_before;
}

double ZVFeedback::cushion_force(double speed_before, double speed_after) {
    if (!is_cushion(speed_before, speed_after)) return 0.0;
    return std::clamp((speed_before - speed_after) / CUSHION_FULL, 0.0, 1.0);
}

void ZVFeedback::impact(ZVVec3 point, double power, const ZVColor& tint) {
    const double p = std::clamp(power, 0.0, 1.0);
    // The stronger of the two shakes wins, so a weak impact cannot cut short a strong one.
    shake_amount = std::max(shake_amount, _impact_style.shake(p));
    const ZVColor color = _impact_style.impact_color(tint);
    // Rings are taken from the pool in turn, whether or not they are still alive, so a new one
    // replaces the oldest.
    for (int64_t k = 0; k < _impact_style.burst; ++k) {
        Ring& r = _rings[static_cast<size_t>(_next_ring)];
        r.color = color;
        r.point = point;
        r.scale = _impact_style.start_scale(p);
        r.life = std::max(0.0, ZVImpactStyle::echo_life(k));
        r.growing = true;
        r.alpha = _impact_style.ring_alpha(r.life);
        r.visible = r.life > 0.0;
        _next_ring = (_next_ring + 1) % RING_POOL;
    }
    const double pitch = click_pitch(p, _random());
    // The volume is a linear factor, turned into decibels here: 0.5 becomes about -6.
    if (_audio) _audio->play_click(20.0 * std::log10(click_volume(p)), pitch);
    if (!vibration_enabled) return;
    // At p = 0.5 this rumbles at 0.175 and 0.375 for 0.11 seconds, and the pulse below lasts 40
    // ms.
    if (p > 0.25) _rumble(p * 0.35, p * 0.75, 0.06 + 0.1 * p);
    vibrate(static_cast<int>(std::lround(25.0 + 30.0 * p)));
}

void ZVFeedback::cushion(ZVVec3 point, double power, const ZVColor& tint) {
    const double p = std::clamp(power, 0.0, 1.0);
    Ring& r = _rings[static_cast<size_t>(_next_ring)];
    r.color = _impact_style.cushion_color(tint);
    r.point = point;
    r.life = 1.0;
    r.growing = false;
    r.scale = _impact_style.ring_scale(1.0, false);
    r.alpha = _impact_style.ring_alpha(1.0);
    r.visible = true;
    _next_ring = (_next_ring + 1) % RING_POOL;
    if (!vibration_enabled) return;
    if (p > 0.25) _rumble(p * 0.45, 0.0, 0.14 + 0.12 * p);
    vibrate_pattern({25, 40, 25});
}

void ZVFeedback::goal_scored() {
    if (!vibration_enabled) return;
    _rumble(0.4, 0.7, 0.25);
    vibrate_pattern({35, 45, 35, 45, 65});
}

void ZVFeedback::goal_conceded() {
    if (!vibration_enabled) return;
    _rumble(0.6, 0.9, 0.35);
    vibrate(180);
}

void ZVFeedback::super_fired() {
    if (!vibration_enabled) return;
    _rumble(0.5, 1.0, 0.3);
    vibrate_pattern({25, 50, 40, 50, 75});
}

// --- vibration -----------------------------------------------------------------------------------

void ZVFeedback::_rumble(double weak, double strong, double seconds) {
    if (_platform) _platform->rumble(0, weak, strong, seconds);
}

void ZVFeedback::vibrate(int milliseconds) {
    // A new token makes a pattern still playing stale, and update drops it; otherwise its next
    // pulse would cut into this one.
    ++_token;
    if (_platform) _platform->vibrate(milliseconds);
}

void ZVFeedback::vibrate_pattern(std::initializer_list<int> steps) {
    ++_token;
    _pattern_count = 0;
    if (steps.size() == 0) return;
    // Without a scene update drops any pattern, so only the first pulse is given.
    if (!_scene) {
        if (_platform) _platform->vibrate(*steps.begin());
        return;
    }
    for (int ms : steps)
        if (_pattern_count < MAX_PATTERN) _pattern[static_cast<size_t>(_pattern_count++)] = ms;
    _pattern_at = 0;
    _pattern_token = _token;
    _pattern_wait = 0.0;
    _pattern_step();
}

// One entry: an even one starts a vibration of its length, an odd one waits;
// the playback waits out each entry before the next.
void ZVFeedback::_pattern_step() {
    const int ms = _pattern[static_cast<size_t>(_pattern_at)];
    if (_pattern_at % 2 == 0 && _platform) _platform->vibrate(ms);
    // Adding to the wait, not setting it, makes up for a late frame: after a pulse of 25 ms and
    // two frames of 16 the wait stands at -7, so a pause of 40 has 33 left.
    _pattern_wait += ms / 1000.0;
    ++_pattern_at;
}

// --- trail and shake -----------------------------------------------------------------------------

void ZVFeedback::push_trail(ZVVec3 point) {
    // When full, the oldest point drops out and the others move down, which keeps the trail in
    // order from oldest to newest.
    if (_trail_count == TRAIL_POINTS) {
        std::copy(_trail.begin() + 1, _trail.end(), _trail.begin());
        --_trail_count;
    }
    _trail[static_cast<size_t>(_trail_count++)] = point;
}

int ZVFeedback::ribbon(std::span<const ZVVec3> points, double heat, const ZVTrailStyle& style,
                       std::span<RibbonPair> out) {
    const int n = static_cast<int>(std::min(points.size(), out.size()));
    if (n < 3) return 0;
    const ZVVec3 up{0.0f, 1.0f, 0.0f};
    for (int i = 0; i < n; ++i) {
        // t runs from 0 at the first point to 1 at the last; the minimum of three points keeps the
        // divisor above 0.
        const double t = static_cast<double>(i) / (n - 1);
        const ZVVec3 next = points[static_cast<size_t>(std::min(i + 1, n - 1))];
        const ZVVec3 prev = points[static_cast<size_t>(std::max(i - 1, 0))];
        ZVVec3 dir = next - prev;
        // Points on top of each other give no direction; a fixed one stands in, so that the side
        // vector does not come from a zero length.
        if (zv_dot(dir, dir) < 1e-9f) dir = {0.0f, 0.0f, 1.0f};
        const ZVVec3 side = zv_normalize(zv_cross(dir, up)) * static_cast<float>(style.half_width(t, heat));
        const ZVVec3 p = points[static_cast<size_t>(i)];
        out[static_cast<size_t>(i)] = {p - side, p + side, style.vertex_color(t, heat)};
    }
    return n;
}

ZVVec3 ZVFeedback::shake_offset(double frame_time) {
    if (shake_amount <= SHAKE_REST) {
        // A decay by shares only creeps towards 0, so a small rest is cut off.
        shake_amount = 0.0;
        return {};
    }
    const double a = shake_amount;
    const ZVVec3 offset{static_cast<float>((2.0 * _random() - 1.0) * a),
                        static_cast<float>((2.0 * _random() - 1.0) * a),
                        static_cast<float>((2.0 * _random() - 1.0) * a)};
    // The shake loses a share of itself on each call, so this belongs once in a frame. An amount
    // of 0.5, a decay of 4 and 0.016 seconds leave 0.468; the lower bound stops a long frame from
    // turning it negative.
    shake_amount = std::max(0.0, a - shake_decay * a * std::max(frame_time, 0.0));
    return offset;
}

// --- each frame ----------------------------------------------------------------------------------

void ZVFeedback::update(double frame_time) {
    const double dt = std::max(frame_time, 0.0);
    for (Ring& r : _rings) {
        if (r.life <= 0.0) continue;
        r.life = std::max(0.0, r.life - dt * _impact_style.decay);
        r.alpha = _impact_style.ring_alpha(r.life);
        r.scale = _impact_style.ring_scale(r.life, r.growing);
        r.visible = r.life > 0.0;
    }
    if (_pattern_count > 0) {
        // Only the entries still to come are dropped; nothing here stops a pulse already started.
        if (!vibration_enabled || _pattern_token != _token || !_scene) {
            _pattern_count = 0;
        } else {
            _pattern_wait -= dt;
            // A long frame may use up several entries at once. The last entry is waited out too
            // before the pattern ends.
            while (_pattern_count > 0 && _pattern_wait <= 0.0) {
                if (_pattern_at >= _pattern_count)
                    _pattern_count = 0;
                else
                    _pattern_step();
            }
        }
    }
    _draw();
}

void ZVFeedback::_draw() {
    if (!_scene || _trail_node < 0) return;
    for (int i = 0; i < RING_POOL; ++i) {
        const Ring& r = _rings[static_cast<size_t>(i)];
        ZVSceneNode& node = _scene->node(_ring_nodes[static_cast<size_t>(i)]);
        node.visible = r.visible;
        if (!r.visible) continue;
        const float s = static_cast<float>(r.scale);
        node.transform.position = r.point;
        node.transform.scale = {s, s, s};
        node.material.albedo = rgba(r.color);
        node.material.opacity = static_cast<float>(r.alpha);
    }
    const int pairs = ribbon(std::span<const ZVVec3>(_trail.data(), static_cast<size_t>(_trail_count)), heat,
                             _trail_style, _pairs);
    ZVMesh& strip = _scene->mesh(_trail_mesh);
    for (int i = 0; i < pairs; ++i) {
        const RibbonPair& p = _pairs[static_cast<size_t>(i)];
        strip.set_strip_pair(i, p.a, p.b, rgba(p.color), rgba(p.color));
    }
    strip.set_strip_pairs(pairs);
    // ribbon gives either no pairs or at least 3, so the trail stays hidden until it has three
    // points.
    _scene->node(_trail_node).visible = pairs >= 2;
}

// --- the click -----------------------------------------------------------------------------------

ZVSample ZVFeedback::make_click(const Uniform& uniform) {
    std::vector<int16_t> pcm(CLICK_SAMPLES);
    double value = 0.0;
    for (int i = 0; i < CLICK_SAMPLES; ++i) {
        const double t = static_cast<double>(i) / CLICK_SAMPLES;
        // Falls from 1 towards 0, so the click dies away without a jump at the end; half way
        // through it is already down to 0.044.
        const double envelope = std::pow(1.0 - t, 4.5);
        // Smooths white noise: the weights 0.55 and 0.45 add up to 1, so the value stays within -1
        // and 1.
        value = value * 0.55 + (2.0 * uniform() - 1.0) * 0.45;
        pcm[static_cast<size_t>(i)] = static_cast<int16_t>(std::clamp(value * envelope, -1.0, 1.0) * 26000.0);
    }
    return ZVSampleDecoder::pcm16(pcm, 1, CLICK_RATE).value_or(ZVSample{});
}
