#include "view/zv_match_controller.hpp"

// Contents: start · options and display · per-frame update · rendering · cues · new match · events
//   and keys · focus, back and capture · HUD and camera fit.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "base/zv_system.hpp"
#include "platform/zv_platform.hpp"
#include "run/zv_content.hpp"
#include "run/zv_rewards.hpp"
#include "run/zv_sim_texts.hpp"
#include "run/zv_super.hpp"
#include "run/zv_text.hpp"
#include "run/zv_tuning_file.hpp"
#include "sim/zv_state.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/zv_audio.hpp"
#include "view/zv_renderer.hpp"

namespace {

ZVRgba to_rgba(const ZVColor& c) { return {c.r, c.g, c.b, c.a}; }

std::string first_starter(const ZVOrderedJson& rewards, std::string_view kind) {
    const ZVOrderedJson* starters = zvjson::find(rewards, "starters");
    if (!starters) return {};
    const ZVOrderedJson* list = zvjson::find(*starters, kind);
    if (!list || !list->is_array() || list->empty() || !(*list)[0].is_string()) return {};
    return (*list)[0].get<std::string>();
}

} // namespace

ZVMatchController::ZVMatchController(ZVClientContext& context)
    : _context(context), _options(context.options) {}

ZVMatchController::~ZVMatchController() {
    _save_options_now();
    _save_run_now();
    if (_context.renderer.ready()) _context.renderer.release(_scene);
}

// --- start ---------------------------------------------------------------------------------------

void ZVMatchController::start() {
    if (_started) return;
    _started = true;

    // 1. Data, profile and options; cosmetics the player does not own are dropped.
    _tuning = ZVTuningFile::load_default();
    _controls = ZVControls::load_default();
    // --tout-ouvert on the command line opens every cosmetic item.
    ZVProfile::set_args(_context.args);
    _profile = ZVProfile::load_or_new(_context.content);
    const ZVPlatformFacts facts = _context.platform.facts();
    ZVDeviceFacts device;
    device.phone_or_tablet = facts.handheld;
    device.touch_screen = facts.touch_screen;
    device.modern_graphics = !facts.software_renderer;
    device.screen_width_px = facts.screen_width;
    device.screen_height_px = facts.screen_height;
    device.screen_dpi = facts.dpi;
    device.browser = ZVSystem::in_browser();
    _device = device;
    _options = ZVOptions::load_or_new(_controls);
    _options.drop_unowned(
        [this](std::string_view kind, std::string_view id) { return _profile.owns(kind, id); },
        [this](std::string_view kind) { return first_starter(_context.content.rewards, kind); });

    // 2. The language.
    const std::string stored = _options.locale;
    const std::string code = _options.choose_locale(_profile.locale);
    _context.text.set_locale(code);
    _context.shaper.set_language(code);
    if (code != stored) _options.save();

    // 3. Portrait, the display, the files' times, the controls.
    if (!_context.capturing && _options.portrait != _context.platform.window().portrait)
        _context.platform.set_portrait(_options.portrait);
    _apply_display();
    _tuning_path = ZVTuningFile::path();
    _controls_path = ZVControls::path();
    _tuning_stamp = _stamp(_tuning_path);
    _controls_stamp = _stamp(_controls_path);
    _apply_controls();

    // 4. The 3D environment, the feedback view, the pointer, the GUI scale and the HUD.
    _skin = ZVSkin::load_skin(_context.content.skins, _options.skin);
    _tame_gpu();
    _feedback.attach(_scene);
    _feedback.set_impact_style(ZVImpactStyle::load_style(_context.content.impacts, _options.impact_style));
    _feedback.set_trail_style(ZVTrailStyle::load_style(_context.content.trails, _options.trail_style));
    _feedback.vibration_enabled = _options.vibration;
    capture_mouse(true);
    fit_gui_scale();
    _hud.build(_context.content, _context.text, &_context.shaper, ZVOptions::handheld(_device));
    _hud.on_pause = [this] { _pause_match(); };
    _hud.set_hint(hint("ui.hud.hints"));

    // 5. to 7.: the distribution service's clients (regions, the locale's
    // voice pack, the uploader, the updater); the menu's events are drained
    // each frame and after each event (_drain_menu).
    ZVWebClients::Start web;
    web.device.browser = ZVSystem::in_browser();
    web.device.android = ZVSystem::os_name() == "Android";
    web.device.modern_graphics = device.modern_graphics;
    web.send_replays = _options.send_replays;
    web.locale = code;
    if (_context.audio) web.voice_sample = _context.audio->voice_sample(code);
    _web =
        std::make_unique<ZVWebClients>(ZVWebService::from_settings(_options.web_base, _options.web_ca), web);
    _wire_web();
    // The audio engine's locale, music style and speakers.
    if (_context.audio) {
        _context.audio->set_locale(code);
        if (!_options.music_style.empty()) _context.audio->set_style(_options.music_style);
        _context.audio->set_small_speakers(_options.small_speakers);
    }
    // The volumes, the vibration switch and the uploader follow the options from the start.
    _options_to_services();
    // The flags of the language picker.
    _flags = ZVFlags::load(_context.content.data_dir);
    // 8. The chosen ascension.
    _chosen_ascension = std::clamp<int64_t>(_profile.unlocked, 0, ZVProfile::MAX_ASCENSION);
    _make_run_flow();

    // 9. The command line: --tv-bench and --tv, --ranked and --online;
    // otherwise the run under way when the program closed, or the home page.
    if (!_start_tv_from_command_line()) {
        if (_online_requested()) {
            _show_start();
            _start_online_from_command_line();
        } else if (!_resume_run()) {
            _show_start();
        }
    }
}

// --- options and display -------------------------------------------------------------------------

void ZVMatchController::_apply_display() {
    ZVAppliedOptions applied = _options.apply_values(_device);
    // The scene's anti-aliasing and resolution scale, from the quality.
    _context.renderer.set_scene_quality(ZVOptions::MSAA[static_cast<size_t>(std::clamp(applied.msaa, 0, 2))],
                                        applied.resolution_scale);
    if (_context.capturing) return; // captures keep their fixed window
    // Only a change goes to the driver: setting the swap interval can stall a frame.
    if (applied.vsync != _context.platform.window().vsync) _context.platform.set_vsync(applied.vsync);
    if (applied.set_window_mode && applied.fullscreen != _context.platform.window().fullscreen)
        _context.platform.set_fullscreen(applied.fullscreen);
    // Audio buses follow with the audio engine.
}

void ZVMatchController::_tame_gpu() {
    ++_scene_version;
    ZVEnvironment& env = _scene.environment;
    env.background = to_rgba(_skin.background);
    env.ambient = to_rgba(_skin.ambient);
    env.ambient_energy = static_cast<float>(_skin.ambient_energy);
    env.lights[0] = {ZVLight::Kind::DIRECTIONAL, {-0.3f, -1.0f, -0.4f}, ZVRgba::hex(0xfff4e8), 0.85f, 0.0f};
    env.lights[1] = {ZVLight::Kind::DIRECTIONAL, {0.5f, -0.6f, 0.6f}, ZVRgba::hex(0x9fc8ff), 0.25f, 0.0f};
    env.lights[2] = {ZVLight::Kind::POINT, {0.0f, 0.9f, 0.0f}, ZVRgba::hex(0xffffff), 0.35f, 3.0f};
    int quality = std::clamp(_options.quality, 0, 2);
    const bool bloom = ZVRenderer::bloom_allowed(static_cast<ZVQuality>(quality), _context.platform.facts());
    env.bloom = bloom;
    _arena.emission_scale = bloom ? ZVSkin::EMISSION_SCALE_BLOOM : ZVSkin::EMISSION_SCALE_NO_BLOOM;
}

void ZVMatchController::_apply_controls() {
    for (ZVInputSource* s : {&_source, &_source1}) {
        s->mouse_sensitivity = _options.mouse_sensitivity;
        s->stick_speed = _controls.stick_speed;
    }
    _source.touch_offset_px = _options.touch_offset;
    if (_flow.versus) _source1.touch_offset_px = -_options.touch_offset;
}

void ZVMatchController::_watch_files(double delta) {
    _watch_timer -= std::max(delta, 0.0);
    if (_watch_timer > 0.0) return;
    _watch_timer = WATCH_EVERY;
    const long long tuning = _stamp(_tuning_path);
    const long long controls = _stamp(_controls_path);
    if (tuning != 0 && tuning != _tuning_stamp) {
        reload_tuning(true);
        return;
    }
    if (controls != 0 && controls != _controls_stamp) {
        _controls_stamp = controls;
        _controls = ZVControls::load_default();
        _apply_controls();
        fit_camera();
        flash(_context.text.t("ui.flash.controls"));
    }
}

long long ZVMatchController::_stamp(const std::string& path) { return std::max(ZVFiles::mtime(path), 0LL); }

void ZVMatchController::reload_tuning(bool automatic) {
    _tuning_stamp = _stamp(_tuning_path);
    _controls_stamp = _stamp(_controls_path);
    _tuning = ZVTuningFile::load_default();
    _controls = ZVControls::load_default();
    _apply_controls();
    // The lesson under way (none yet) would be kept, its adjustments not applied again.
    new_match();
    flash(_context.text.t(automatic ? "ui.flash.tuning.auto" : "ui.flash.tuning"));
}

// --- per-frame update ----------------------------------------------------------------------------

void ZVMatchController::frame(double delta) {
    if (!_started) return;
    _elapsed += std::max(delta, 0.0);
    // 1. The bench.
    _bench_frame(delta);
    // 2. HUD visibility and the smoothed frame rate; the menu's pad repeats.
    _menu.update(delta);
    _drain_menu();
    _picker.update(delta);
    _lang.update(delta);
    _drain_pickers();
    _modes.overlay.update(delta);
    _drain_overlay();
    _hud.set_visible(!_modes.overlay.is_open() && !_menu.is_open());
    _fps_smoothed += FPS_SMOOTHING * (1.0 / std::max(delta, 0.0001) - _fps_smoothed);
    // 3. and 4. The LAN step; while a session exists, the online step instead of the loop.
    _lan_step(delta);
    if (_session) {
        _online_step(delta);
        return;
    }
    // 5. The TV.
    if (_tv_frame(delta)) return;
    // 6. Hot reload, and the distribution service's transfers.
    _watch_files(delta);
    if (_web) _web->frame(delta);
    // Options changed a moment ago are written now.
    if (_options_dirty) {
        _save_timer -= std::max(delta, 0.0);
        if (_save_timer <= 0.0) _save_options_now();
    }
    _save_run_later(delta);
    // 7. The music's intensity (runs and the overlay come with their screens).
    if (_context.audio)
        _context.audio->set_intensity(ZVMatchCues::music_intensity(
            _flow.has_match() ? &_flow.state() : nullptr,
            _modes.runs && _modes.runs->run() ? _modes.runs->run()->act : 0, _modes.overlay.is_open()));

    // 8. to 13.
    const bool blocked = _modes.overlay.is_open() || _menu.is_open();
    ZVMatchFlow::Frame f = _flow.update(delta, _focused, blocked, *this);
    switch (f.kind) {
    case ZVMatchFlow::Frame::Kind::IDLE:
        // Nothing advances; the last picture is drawn again, with the flash aged.
        _banner.age(delta);
        _hud.set_banner(_banner.text, static_cast<float>(_banner.opacity));
        _draw();
        return;
    case ZVMatchFlow::Frame::Kind::COUNTDOWN:
        if (f.announced != ZVCountdown::NONE) _countdown_said(f.announced);
        break;
    case ZVMatchFlow::Frame::Kind::PLAY:
        break;
    }
    const ZVCountdown& c = _flow.countdown();
    _hud.set_countdown(_hud.countdown().text, static_cast<float>(c.label_opacity), c.label_visible);
    // 14.
    _render(f.alpha, delta);
    _draw();
}

void ZVMatchController::_countdown_said(int seconds) {
    ZVAudio* audio = _context.audio;
    if (seconds > 0) {
        char digit[16];
        std::snprintf(digit, sizeof digit, "%d", seconds);
        _hud.set_countdown(digit, 1.0f, true);
        if (audio) {
            audio->say(ZVFormat::sprintf("count_%d", seconds), 5, true);
            audio->play("ui_select");
        }
    } else {
        _hud.set_countdown(_context.text.t("ui.countdown.go"), 1.0f, true);
        if (audio) {
            audio->say("fight", 6, true);
            audio->play("duel_start");
        }
    }
}

ZVInput ZVMatchController::seat0(const ZVState& state, double delta) {
    // The autopilot answers per step; the frame keeps its last answer.
    if (_autopilot) return _flow.target();
    return _source.read(_camera, state, 0, delta, _actions());
}

std::optional<ZVInput> ZVMatchController::seat0_step(const ZVState& state) {
    if (!_autopilot) return std::nullopt;
    return _autopilot->think(state);
}

void ZVMatchController::set_autopilot(int64_t level) {
    _autopilot_level = level < 0 ? -1 : std::min(level, ZVAi::MAX_LEVEL);
    _autopilot.reset();
    if (_autopilot_level >= 0 && _flow.has_match())
        _autopilot = ZVAi::make(_flow.match_seed() ^ AUTOPILOT_SEED_MIX, 0, _autopilot_level);
}

ZVInput ZVMatchController::seat1(const ZVState& state, double delta) {
    return _source1.read(_camera, state, 1, delta, _actions());
}

ZVInputSource::Actions ZVMatchController::_actions() const {
    ZVInputSource::Actions a{};
    for (int i = 0; i < ZVActions::COUNT; ++i)
        a[static_cast<size_t>(i)] = _context.platform.action_strength(static_cast<ZVAction>(i));
    return a;
}

double ZVMatchController::_clock_seconds() const {
    return _context.capturing ? _elapsed : _context.platform.now();
}

// --- rendering -----------------------------------------------------------------------------------

void ZVMatchController::_render(double alpha, double delta) {
    if (!_flow.has_match()) return;
    const double a = std::clamp(alpha, 0.0, 1.0);
    const ZVState& s = _flow.state();
    const ZVState& p = _flow.previous();
    // 1. The puck between the last two states.
    const double px = p.puck_x + (s.puck_x - p.puck_x) * a;
    const double py = p.puck_y + (s.puck_y - p.puck_y) * a;
    _arena.place_puck(px, py, s.puck_spin, delta);
    // 2. The mallets pushed forward along their velocity.
    const double ahead = a * ZVFrameClock::DT;
    for (int64_t seat = 0; seat < s.player_count(); ++seat) {
        const size_t i = static_cast<size_t>(seat) * 4;
        _arena.place(static_cast<int>(seat), s.mallets[i] + s.mallets[i + 2] * ahead,
                     s.mallets[i + 1] + s.mallets[i + 3] * ahead);
    }
    // 3. The beat pulse, the feedback's heat and trail, the camera's shake.
    _arena.set_pulse((_context.audio ? _context.audio->beat_pulse() : 0.0) * _options.light_pulse);
    _feedback.heat = s.rally_heat();
    // A puck put back at the serve point leaves no streak behind it.
    if (!s.serve_event)
        _feedback.push_trail(
            {static_cast<float>(px), static_cast<float>(TRAIL_HEIGHT), static_cast<float>(-py)});
    _feedback.update(delta);
    // Captures keep a steady camera: the shake comes from an unseeded generator.
    const ZVVec3 shake = _feedback.shake_offset(delta);
    _camera.position = _context.capturing ? _camera_home : _camera_home + shake;
    // 4. Banner, HUD, hue.
    _banner.age(delta);
    if (_flow.finished() && _free_duel && !_menu.is_open()) {
        // The result's flash first, then the end panel over the final score.
        _end_timer -= std::max(delta, 0.0);
        if (_end_timer <= 0.0) _show_end();
    }
    _refresh_hud();
    _arena.set_hue_shift(std::fmod(HUE_DEGREES_PER_SECOND * _clock_seconds(), 360.0));
    // 5. The run's best rally.
    if (ZVRun* run = _modes.runs ? _modes.runs->run() : nullptr)
        run->best_rally = std::max(run->best_rally, s.rally_hits);
    // 6. The puck's look during a super.
    const bool fired = s.super_phase == Super::FIRED;
    const bool arming = s.super_phase == Super::ARMING;
    const bool vanish =
        fired && s.super_value(s.super_kind, "hidden", 0.0) > 0.0 && s.super_fast < s.super_span / 3;
    _arena.set_super(fired, arming, vanish);
}

void ZVMatchController::_refresh_hud() {
    if (!_flow.has_match()) return;
    ZVHudFrame f;
    f.state = &_flow.state();
    f.local_seat = _local_seat();
    const std::string mode_lines = _mode_lines(), net_line = _net_line();
    f.mode_lines = mode_lines;
    f.net_line = net_line;
    f.training = _flow.training;
    f.tv = _modes.tv != nullptr;
    f.mode_lines = _modes.mode_lines;
    f.lesson_title = _modes.lesson_title;
    f.show_fps = _options.show_fps;
    f.fps = _fps_smoothed;
    f.mouse_free = _mouse_free;
    f.clock_ms = static_cast<int64_t>(_clock_seconds() * 1000.0);
    f.mine = &_flow.loadout;
    f.foe = &_flow.foe_loadout;
    f.pause_visible = active_match() && !_modes.tv;
    ZVHudUpdate u = _hud.refresh(f);
    if (u.super_to_name) {
        flash(ZVSuper::title_of(_context.content, _context.text, static_cast<int>(*u.super_to_name)));
        _feedback.super_fired();
    }
    // Laid out after this frame's refresh: the next frame shows the new places.
    if (_relayout) layout_hud();
    _relayout = u.relayout;
    _hud.set_banner(_banner.text, static_cast<float>(_banner.opacity));
}

void ZVMatchController::_draw() {
    ZVRenderer& r = _context.renderer;
    if (!r.ready()) return;
    const ZVWindowState w = _context.platform.window();
    _scene.update_world();
    r.begin_frame(w.drawable_width, w.drawable_height, static_cast<float>(w.width),
                  static_cast<float>(w.height), _scene.environment.background);
    // Under an open page or overlay nothing moves: the table's last picture is
    // shown again rather than drawn, unless something changed it since.
    // Without a match there is no table: the cleared background is the whole picture.
    const bool still = (_menu.is_open() || _modes.overlay.is_open()) && _scene_version == _drawn_version;
    if (_flow.has_match() && (!still || !r.redraw_last_scene(_scene))) r.draw_scene(_scene, _camera);
    _drawn_version = _scene_version;
    draw_2d(r.ui());
    r.end_frame();
}

void ZVMatchController::draw_2d(ZVDraw2D& draw) {
    _hud.draw(draw);
    _draw_overlay(draw);
    if (!_menu.is_open()) return;
    // The flash shows in front of the page.
    _menu.set_toast(_banner.text, static_cast<float>(_banner.opacity));
    ZVUiContext ctx{&draw, &_context.shaper};
    // A picker covers the whole screen: the page under it would only show through.
    if (_picker.is_open())
        _picker.draw(ctx);
    else if (_lang.is_open())
        _lang.draw(ctx);
    else
        _menu.draw(ctx);
}

// --- cues ----------------------------------------------------------------------------------------

void ZVMatchController::_detect_events() {
    ZVCueContext c;
    c.broadcast = _hud.broadcast();
    c.commentator_mood = _options.commentator_mood;
    c.match_seed = _flow.match_seed();
    if (const ZVRun* run = _modes.runs && !_modes.tv ? _modes.runs->run() : nullptr) {
        c.run = true;
        c.first_act_ascension0 = run->act == 0 && run->ascension == 0;
        c.run_ends_on_win = run->is_boss_duel() && run->act >= ZVRun::ACTS - 1;
        c.run_ends_on_loss = true;
    }
    for (const ZVCue& cue : _cues.detect(_flow.previous(), _flow.state(), c)) _carry_out(cue);
}

void ZVMatchController::_carry_out(const ZVCue& cue) {
    ZVAudio* audio = _context.audio;
    switch (cue.kind) {
    case ZVCueKind::FLASH:
        flash(cue.second
                  ? ZVFormat::sprintf("%s — %s", _context.text.t(cue.name), _context.text.t(cue.second))
                  : _context.text.t(cue.name));
        break;
    case ZVCueKind::GOAL_MOUTHS:
        _refresh_goal_mouths();
        break;
    case ZVCueKind::RECENTER:
        _source.recenter(_flow.state(), 0);
        break;
    case ZVCueKind::MATCH_END:
        _end_of_match();
        break;
    case ZVCueKind::SUPER_COUNTED:
        if (ZVRun* run = _modes.runs ? _modes.runs->run() : nullptr) ++run->supers_fired;
        break;
    default:
        ZVMatchCues::play(cue, audio, _feedback);
        break;
    }
}

void ZVMatchController::_end_of_match() {
    const ZVEndPlan plan = ZVEndOfMatch::plan(_match_mode());
    if (plan.finish_recording && !_flow.recorder().finish(_flow.state(), _duel_context()).empty() &&
        plan.survey_uploads && _web)
        _web->upload().recenser();
    // The free duel ends on its panel, after the result's flash.
    _end_timer = END_PANEL_DELAY;
    _end_plan(plan);
}

ZVJson ZVMatchController::_duel_context() const {
    ZVEndOfMatch::Context c;
    c.mode = _match_mode();
    c.run = _modes.runs ? _modes.runs->run() : nullptr;
    c.foe_style_label = ZVSimTexts::style_label(_context.text, _flow.foe_style);
    c.foe_level = _flow.ai_level;
    c.powers = &_flow.loadout;
    c.foe_powers = &_flow.foe_loadout;
    auto rewards = ZVJsonIO::parse(ZVJsonIO::dump(_profile.reward_context().to_json()));
    if (rewards) c.rewards = *rewards;
    if (_modes.lesson) c.lesson = _modes.lesson->current().id;
    return ZVEndOfMatch::context(_context.text, c);
}

void ZVMatchController::_refresh_goal_mouths() {
    const ZVState& s = _flow.state();
    if (s.goal_shrink.size() < 2) return;
    const std::array<double, 2> wanted{s.goal_shrink[0], s.goal_shrink[1]};
    if (wanted == _arena.goal_scale) return;
    _arena.goal_scale = wanted;
    _build_arena();
    fit_camera();
}

void ZVMatchController::_build_arena() {
    ++_scene_version;
    const ZVState& s = _flow.state();
    _sides.clear();
    for (const auto& side : s.sides) _sides.push_back(side ? *side : ZVSide{});
    ZVSkin duel = _duel_skin_now.empty() ? _skin : ZVSkin::load_skin(_context.content.skins, _duel_skin_now);
    _arena.build_all(*s.tuning, _sides, duel);
}

// --- new match -----------------------------------------------------------------------------------

void ZVMatchController::play_again() {
    new_match();
    _flow.start_countdown();
    _hud.set_countdown("", 0.0f, false);
}

void ZVMatchController::new_match() {
    // 1. No lesson or tape yet; the cues' memory.
    _cues.reset();
    _feedback.clear_trail();
    // 2. to 5.
    const int64_t seed =
        _fixed_seed.value_or(ZVMatchFlow::seed_from_time(static_cast<int64_t>(std::time(nullptr))));
    _flow.new_match(seed, _tuning, _context.content.supers);
    if (_autopilot_level >= 0) _autopilot = ZVAi::make(seed ^ AUTOPILOT_SEED_MIX, 0, _autopilot_level);
    _arena.goal_scale = {1.0, 1.0};
    _build_arena();
    // 6.
    _hud.forget_powers();
    _source.recenter(_flow.state(), 0);
    if (_flow.versus) _source1.recenter(_flow.state(), 1);
    _flow.set_target(ZVInput::make(0.0, ZVMatchFlow::START_TARGET_Y));
    if (_again_hint) {
        _banner = ZVFlashBanner{};
        _again_hint = false;
    }
    // The texts first, so the fit measures what the HUD will show.
    _refresh_hud();
    fit_camera();
    _render(0.0, 0.0);
    // 7.
    if (_context.audio) _context.audio->play("duel_start");
}

void ZVMatchController::set_level(int64_t level) {
    const int64_t now = _flow.set_level(level);
    flash(_context.text.t("ui.flash.level", now));
}

// --- events and keys -----------------------------------------------------------------------------

void ZVMatchController::on_event(const ZVInputEvent& event) {
    if (!_started) return;
    _note_input(event);
    _source.observe(event);
    if (_flow.versus) _source1.observe(event);

    switch (event.kind) {
    case ZVEventKind::WINDOW_RESIZED:
        fit_gui_scale();
        fit_camera();
        _menu.forget_pointer();
        _layout_menu();
        _layout_overlay();
        return;
    case ZVEventKind::FOCUS_LOST:
        focus_lost();
        return;
    case ZVEventKind::FOCUS_GAINED:
        focus_gained();
        return;
    case ZVEventKind::BACK_REQUEST:
        back_requested();
        return;
    default:
        break;
    }

    // An open picker comes first, then an open menu: what they take goes no further.
    if (_picker_event(event)) return;
    if (_menu_event(event)) return;
    if (_overlay_event(event)) return;
    // The pad's Start pauses an active match.
    if (event.kind == ZVEventKind::PAD_BUTTON && event.pressed &&
        event.button == static_cast<int>(ZVPadButton::START) && active_match() && !_menu.is_open()) {
        _pause_match();
        return;
    }
    // The pause button takes pointer events in the GUI's space.
    if (!_menu.is_open() &&
        (event.kind == ZVEventKind::MOUSE_BUTTON || event.kind == ZVEventKind::MOUSE_MOTION ||
         event.kind == ZVEventKind::TOUCH_DOWN || event.kind == ZVEventKind::TOUCH_UP)) {
        ZVInputEvent gui = event;
        const float s = gui_scale();
        gui.x /= s;
        gui.y /= s;
        if (_hud.handle(gui)) return;
    }
    // 1. A press while the pointer is free takes it back.
    if (ZVInputSource::is_press(event) && _mouse_free && !_modes.overlay.is_open() && !_menu.is_open() &&
        _flow.has_match()) {
        capture_mouse(true);
        return;
    }
    // 2. Typing a room code on the home page.
    if (_type_room_key(event)) return;
    // 3. Keys.
    if (event.kind == ZVEventKind::KEY && event.pressed && !event.repeat) _on_key(event);
}

void ZVMatchController::_on_key(const ZVInputEvent& event) {
    switch (static_cast<int>(event.key)) {
    case static_cast<int>(ZVKey::ESCAPE):
        if (active_match() && !_menu.is_open())
            _pause_match();
        else if (_flow.has_match() && !_menu.is_open() && !_modes.overlay.is_open())
            capture_mouse(_mouse_free);
        break;
    case 'p':
        _toggle_portrait();
        break;
    case 'l':
        _cycle_language();
        break;
    case static_cast<int>(ZVKey::F1):
        flash(_context.audio ? _context.audio->report() : _context.text.t("ui.flash.audio.none"),
              ZVFlashBanner::LONG_HOLD);
        break;
    case 'b':
        set_broadcast(!_hud.broadcast());
        break;
    case 'r':
        // Online, R leaves the session; otherwise home.
        if (_session)
            _leave_online();
        else
            _show_start();
        break;
    case 't':
        // The TV's tapes and an online stay keep their own tables.
        if (_flow.has_match() && !_session && !_modes.tv) reload_tuning(false);
        break;
    case '[':
        if (!_session) set_level(_flow.ai_level - 1);
        break;
    case ']':
        if (!_session) set_level(_flow.ai_level + 1);
        break;
    default:
        break;
    }
}

// --- focus, back and capture ---------------------------------------------------------------------

void ZVMatchController::focus_lost() {
    _focused = false;
    if (!_mouse_free) {
        _mouse_free = true;
        _source.mode = ZVInputSource::Mode::POINTER;
        // Released for the platform too, or the window would take the pointer
        // back by itself on return while the source reads it as free.
        if (!_context.capturing) _context.platform.set_mouse_captured(false);
    }
}

void ZVMatchController::focus_gained() { _focused = true; }

void ZVMatchController::back_requested() { _go_back(); }

bool ZVMatchController::active_match() const {
    // A run, versus or a lesson; the free duel counts too.
    return _flow.has_match() && !_flow.finished() &&
           (_flow.versus || _flow.training || _free_duel || (_modes.runs && _modes.runs->has_run()));
}

void ZVMatchController::_pause_match() {
    if (!active_match()) return;
    // The home page is the pause menu; the open menu stops the loop.
    _goto("home");
    capture_mouse(false);
}

void ZVMatchController::capture_mouse(bool on) {
    _mouse_free = !on;
    _source.mode = on ? ZVInputSource::Mode::CAPTURED : ZVInputSource::Mode::POINTER;
    if (!_context.capturing) _context.platform.set_mouse_captured(on);
}

void ZVMatchController::set_broadcast(bool on) {
    if (!_hud.set_broadcast(on)) return;
    fit_camera();
    flash(_context.text.t(on ? "ui.broadcast.on" : "ui.broadcast.off"));
}

void ZVMatchController::flash(std::string_view text, double seconds) {
    _again_hint = false;
    _banner.show(text, seconds);
    _hud.set_banner(_banner.text, static_cast<float>(_banner.opacity));
}

std::string ZVMatchController::hint(std::string_view key) const {
    return ZVInputKinds::hint(_context.text, key, _last_input, ZVOptions::touch(_device));
}

// --- HUD and camera fit --------------------------------------------------------------------------

float ZVMatchController::gui_scale() const { return _context.renderer.content_scale(); }

void ZVMatchController::fit_gui_scale() {
    const ZVWindowState w = _context.platform.window();
    const float f = std::max(_context.renderer.content_scale(), 0.01f);
    const double wanted = _options.gui_scale(_device, _context.content.fonts, w.width, w.height);
    if (std::abs(wanted - f) > 0.001) _context.renderer.set_content_scale(static_cast<float>(wanted));
}

void ZVMatchController::fit_camera() {
    ++_scene_version;
    const ZVWindowState w = _context.platform.window();
    const float width = static_cast<float>(std::max(w.width, 1)),
                height = static_cast<float>(std::max(w.height, 1));
    const float s = gui_scale();
    _camera.set_viewport(width, height);
    const ZVTuning& t = _flow.has_match() ? *_flow.state().tuning : _tuning;
    const float half_w = static_cast<float>(t.half_w), half_h = static_cast<float>(t.half_h);
    const double pitch = _flow.versus ? VERSUS_PITCH : _options.camera_pitch;
    auto reserve_for = [&](const ZVTableBox& box) {
        ZVTableBox g{box.left / s, box.top / s, box.right / s, box.bottom / s};
        ZVHudReserve r = _hud.layout_and_reserve(width / s, height / s, g);
        return ZVHudReserve{r.top * s, r.bottom * s, r.side * s};
    };
    ZVCameraFit::Result result = ZVCameraFit::fit(_camera, half_w, half_h, static_cast<float>(pitch),
                                                  static_cast<float>(_controls.camera_margin), reserve_for);
    _camera_home = result.home;
    for (ZVInputSource* src : {&_source, &_source1}) src->touch_split_y = height * 0.5;
}

void ZVMatchController::layout_hud() {
    const ZVWindowState w = _context.platform.window();
    const float width = static_cast<float>(std::max(w.width, 1)),
                height = static_cast<float>(std::max(w.height, 1));
    const float s = gui_scale();
    const ZVTuning& t = _flow.has_match() ? *_flow.state().tuning : _tuning;
    ZVCamera at_home = _camera;
    at_home.position = _camera_home;
    ZVTableBox box =
        ZVCameraFit::table_box(at_home, static_cast<float>(t.half_w), static_cast<float>(t.half_h));
    _hud.layout(width / s, height / s, {box.left / s, box.top / s, box.right / s, box.bottom / s});
    for (ZVInputSource* src : {&_source, &_source1}) src->touch_split_y = height * 0.5;
}
