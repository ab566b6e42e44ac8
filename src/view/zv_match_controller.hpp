#pragma once
// The client's match controller behind ZVMatchView: its start (data, options,
// language, display, pointer capture, HUD), the per-frame update around the
// loop rules of ZVMatchFlow, who steers seat 0, the cues of each step that a
// solo duel needs (goals, scores, the end of the match), rendering with the
// puck interpolated and the mallets extrapolated, the countdown, the flash
// banner, focus and back, the keyboard shortcuts and the hot reload of the
// tuning and controls files.
//
// Screens that do not exist yet (menus, runs, LAN, online, TV, training) have
// named seams; until the menus exist a solo duel against the computer starts
// at once, and R plays again.
//
// It draws only when the renderer is ready, so tests drive it with a fake
// platform and a renderer that was never initialised.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/zv_web_clients.hpp"
#include "run/zv_controls.hpp"
#include "run/zv_options.hpp"
#include "run/zv_profile.hpp"
#include "run/zv_skin.hpp"
#include "view/zv_arena.hpp"
#include "view/zv_camera.hpp"
#include "view/zv_feedback.hpp"
#include "view/zv_hud.hpp"
#include "view/zv_input_source.hpp"
#include "view/zv_match_cues.hpp"
#include "view/zv_match_flow.hpp"
#include "view/zv_scene.hpp"
#include "view/zv_screen.hpp"
#include "view_core/zv_frame_clock.hpp"

class ZVMatchController final : public ZVSeatReader {
public:
    static constexpr double WATCH_EVERY = 0.5; // seconds between looks at the tuning files
    static constexpr double FPS_SMOOTHING = 0.06;
    static constexpr double HUE_DEGREES_PER_SECOND = 18.0;
    static constexpr double TRAIL_HEIGHT = 0.006;
    static constexpr double VERSUS_PITCH = 88.0;
    static constexpr int64_t AUTOPILOT_SEED_MIX = 0x41A7;

    explicit ZVMatchController(ZVClientContext& context);
    ~ZVMatchController() override;
    ZVMatchController(const ZVMatchController&) = delete;
    ZVMatchController& operator=(const ZVMatchController&) = delete;

    void start();
    void on_event(const ZVInputEvent& event);
    void frame(double delta);
    // The program should end (the back request with nothing left to close).
    bool quit_requested() const { return _quit; }

    void focus_lost();
    void focus_gained();
    void back_requested();
    void set_broadcast(bool on);
    // A computer player of that level (0 to 6) plays seat 0 in every match
    // from the next one on, instead of the player's input source; -1 gives the
    // seat back to the player.
    void set_autopilot(int64_t level);
    // Every new match from this seed instead of the clock (reproducible captures).
    void set_seed(int64_t seed) { _fixed_seed = seed; }

    // --- the controller's helpers, also for the screens to come --------------------
    // A short message on the banner (1.4 s unless said).
    void flash(std::string_view text, double seconds = ZVFlashBanner::HOLD);
    // The key's text, or its ".touch" variant on a touch screen when the language has one.
    std::string hint(std::string_view key) const;
    void capture_mouse(bool on);
    // A free duel against the computer, with the countdown.
    void play_again();
    void new_match();
    void make_bots(int64_t seed) { _flow.make_bots(seed); }
    void set_level(int64_t level);
    void reload_tuning(bool automatic);
    void fit_camera();
    void fit_gui_scale();
    void layout_hud();

    // --- reading, for tests and tools ------------------------------------------------
    ZVMatchFlow& flow() { return _flow; }
    const ZVMatchFlow& flow() const { return _flow; }
    const ZVHud& hud() const { return _hud; }
    ZVHud& hud() { return _hud; }
    // The distribution service's clients (update row, uploads, voice packs);
    // null before start().
    ZVWebClients* web() { return _web.get(); }
    const ZVFlashBanner& banner() const { return _banner; }
    const ZVCamera& camera() const { return _camera; }
    const ZVInputSource& source() const { return _source; }
    const ZVOptions& options() const { return _options; }
    const ZVArena& arena() const { return _arena; }
    const ZVScene& scene() const { return _scene; }
    const ZVFeedback& feedback() const { return _feedback; }
    const ZVMatchCues& cues() const { return _cues; }
    bool mouse_free() const { return _mouse_free; }
    bool focused() const { return _focused; }
    double fps_smoothed() const { return _fps_smoothed; }
    bool active_match() const;
    float gui_scale() const;

private:
    // ZVSeatReader
    ZVInput seat0(const ZVState& state, double delta) override;
    ZVInput seat1(const ZVState& state, double delta) override;
    std::optional<ZVInput> seat0_step(const ZVState& state) override;
    void stepped() override { _detect_events(); }

    void _apply_display();
    void _tame_gpu();
    void _apply_controls();
    void _watch_files(double delta);
    void _countdown_said(int seconds);
    void _render(double alpha, double delta);
    void _refresh_hud();
    void _draw();
    void _detect_events();
    void _carry_out(const ZVCue& cue);
    void _end_of_match();
    void _refresh_goal_mouths();
    void _build_arena();
    ZVJson _duel_context() const;
    void _on_key(const ZVInputEvent& event);
    void _pause_match();
    double _clock_seconds() const;
    ZVInputSource::Actions _actions() const;

    ZVClientContext& _context;
    ZVOptions& _options;

    ZVMatchFlow _flow;
    ZVScene _scene;
    ZVArena _arena{_scene};
    ZVCamera _camera;
    ZVVec3 _camera_home;
    ZVHud _hud;
    ZVFlashBanner _banner;
    ZVInputSource _source, _source1;
    int64_t _autopilot_level = -1;
    std::optional<int64_t> _fixed_seed;
    std::optional<ZVAi> _autopilot;

    ZVTuning _tuning;
    ZVControls _controls;
    // What the platform says of the device, taken at start.
    ZVDeviceFacts _device;
    ZVProfile _profile;
    std::unique_ptr<ZVWebClients> _web;
    ZVSkin _skin;
    std::string _duel_skin_now;
    std::vector<ZVSide> _sides;

    // The packaged files the hot reload watches; a time that cannot be read is 0.
    static long long _stamp(const std::string& path);
    std::string _tuning_path, _controls_path;
    long long _tuning_stamp = 0, _controls_stamp = 0;
    double _watch_timer = WATCH_EVERY;
    double _fps_smoothed = 60.0;
    double _elapsed = 0.0; // frame time summed: the clock of captures
    bool _started = false;
    bool _focused = true;
    bool _mouse_free = false;
    bool _menu_open = false;    // the menus come later
    bool _overlay_open = false; // so does the choice overlay
    bool _quit = false;
    bool _relayout = false;

    // Rings, trail, shake and vibration; the cues of each step and their memory.
    ZVFeedback _feedback{&_context.platform, _context.audio};
    ZVMatchCues _cues;
    bool _again_hint = false;
};
