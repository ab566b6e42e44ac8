#pragma once
// The client's match controller behind ZVMatchView: its start (data, options,
// language, display, pointer capture, HUD), the per-frame update around the
// loop rules of ZVMatchFlow, who steers seat 0, the cues of each step that a
// solo duel needs (goals, scores, the end of the match), rendering with the
// puck interpolated and the mallets extrapolated, the countdown, the flash
// banner, focus and back, the keyboard shortcuts and the hot reload of the
// tuning and controls files.
//
// The home page (also the pause menu), the settings, the credits and the
// free duel's end panel are ZVMenu pages, dispatched in zv_match_pages.cpp.
// Online and LAN play (the waiting panel, the online step, rooms, the ranked
// menus, hosting and joining on the local network) are zv_match_online.cpp
// and zv_match_lan.cpp. Runs and their screens (zv_match_runs.cpp) and the
// local modes, TV, training, versus, local doubles and the bench
// (zv_match_local_modes.cpp), show their screens on the choice overlay.
//
// It draws only when the renderer is ready, so tests drive it with a fake
// platform and a renderer that was never initialised.
//
// Contents: headers · the state of runs and local modes · the controller.

// --- headers -------------------------------------------------------------------------------------

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/zv_host_service.hpp"
#include "net/zv_discovery.hpp"
#include "net/zv_session.hpp"
#include "net/zv_web_clients.hpp"
#include "run/zv_channel.hpp"
#include "run/zv_controls.hpp"
#include "run/zv_options.hpp"
#include "run/zv_profile.hpp"
#include "run/zv_run.hpp"
#include "run/zv_skin.hpp"
#include "run/zv_training.hpp"
#include "view/zv_arena.hpp"
#include "view/zv_camera.hpp"
#include "view/zv_feedback.hpp"
#include "view/zv_flags.hpp"
#include "view/zv_grid_picker.hpp"
#include "view/zv_home_pages.hpp"
#include "view/zv_hud.hpp"
#include "view/zv_input_source.hpp"
#include "view/zv_lang_picker.hpp"
#include "view/zv_match_cues.hpp"
#include "view/zv_match_flow.hpp"
#include "view/zv_menu.hpp"
#include "view/zv_overlay.hpp"
#include "view/zv_run_flow.hpp"
#include "view/zv_scene.hpp"
#include "view/zv_screen.hpp"
#include "view_core/zv_end_of_match.hpp"
#include "view_core/zv_frame_clock.hpp"
#include "view_core/zv_local_modes.hpp"
#include "view_core/zv_online_rules.hpp"

// --- the state of runs and local modes ---------------------------------------------------------

struct ZVMatchModes {
    // The choice overlay of the run screens and the end panels, and which screen it shows.
    ZVOverlay overlay;
    ZVRunScreenKind overlay_screen = ZVRunScreenKind::NONE;
    // The run chain, made at start.
    std::unique_ptr<ZVRunFlow> runs;
    std::optional<ZVTraining> lesson;
    // The TV once started, its programme and its bench.
    std::unique_ptr<ZVChannel> channel;
    std::unique_ptr<ZVTvPlayback> tv;
    std::optional<ZVTvBench> bench;
    // The HUD's lines of the mode in play, made again when the mode's values change.
    std::string mode_lines, lesson_title;
    // The kept run changed the profile in memory: saved once the delay runs out.
    bool run_unsaved = false;
    double run_save_timer = 0.0;
};

// --- the controller ------------------------------------------------------------------------------

class ZVMatchController final : public ZVSeatReader {
public:
    static constexpr double WATCH_EVERY = 0.5; // seconds between looks at the tuning files
    static constexpr double FPS_SMOOTHING = 0.06;
    static constexpr double HUE_DEGREES_PER_SECOND = 18.0;
    static constexpr double TRAIL_HEIGHT = 0.006;
    static constexpr double VERSUS_PITCH = 88.0;
    static constexpr int64_t AUTOPILOT_SEED_MIX = 0x41A7;
    // Seconds between the end of a free duel and its end panel.
    static constexpr double END_PANEL_DELAY = 1.2;
    // Seconds after the last change before the options are written: the disk's
    // wait never lands in the frame that redraws a page, and a burst of steps
    // writes once.
    static constexpr double SAVE_DELAY = 1.0;

    explicit ZVMatchController(ZVClientContext& context);
    ~ZVMatchController() override;
    ZVMatchController(const ZVMatchController&) = delete;
    ZVMatchController& operator=(const ZVMatchController&) = delete;

    void start();
    void on_event(const ZVInputEvent& event);
    void frame(double delta);
    // The program should end (the back request with nothing left to close).
    bool quit_requested() const { return _quit; }
    // The gate row was chosen: start-up shows the gate screen, then this again.
    bool take_gate_request() { return std::exchange(_gate_requested, false); }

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
    // The key's text, or its ".pad" variant after pad input, or its ".touch" variant on a touch
    // screen, when the language has one.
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
    // The 2D layer: the HUD, then the open page (the renderer's, or a test's batch).
    void draw_2d(ZVDraw2D& draw);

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
    const ZVMenu& menu() const { return _menu; }
    const ZVGridPicker& style_picker() const { return _picker; }
    const ZVLangPicker& language_picker() const { return _lang; }
    // The page on show: "home", "settings", "credits", "room_code" or "end".
    const std::string& page() const { return _page; }
    const std::string& room_typed() const { return _room_typed; }
    const ZVProfile& profile() const { return _profile; }
    double fps_smoothed() const { return _fps_smoothed; }
    // The choice overlay of the run screens and the end panels.
    const ZVOverlay& overlay() const { return _modes.overlay; }
    // Which screen the overlay shows (NONE when closed).
    ZVRunScreenKind overlay_screen() const {
        return _modes.overlay.is_open() ? _modes.overlay_screen : ZVRunScreenKind::NONE;
    }
    // The run chain; null before start().
    const ZVRunFlow* runs() const { return _modes.runs.get(); }
    // The TV once started (it lasts for the program's life), and its bench.
    const ZVTvPlayback* tv() const { return _modes.tv.get(); }
    const ZVTvBench* bench() const { return _modes.bench ? &*_modes.bench : nullptr; }
    const std::optional<ZVTraining>& lesson() const { return _modes.lesson; }
    // The HUD's lines of the mode in play.
    const std::string& mode_lines() const { return _modes.mode_lines; }
    bool active_match() const;
    float gui_scale() const;
    // Online and local-network play (zv_match_online.cpp, zv_match_lan.cpp).
    const ZVSession* session() const { return _session.get(); }
    bool mirrored() const { return _mirrored; }
    const std::string& status_text() const { return _status_text; }
    const std::string& server_text() const { return _server_text; }
    bool lan_hosting() const { return _lan_host != nullptr; }
    const ZVDiscovery* discovery() const { return _discovery.get(); }
    size_t room_format() const { return _room_format; }
    bool room_draft() const { return _room_draft; }
    // Where LAN play listens and probes; tests move it to free ports on 127.0.0.1.
    struct LanPorts {
        int64_t game = ZVPorts::GAME_UDP;
        int64_t discovery = ZVPorts::DISCOVERY_UDP;
        std::string probe_address = "255.255.255.255";
        std::string bind_address; // all interfaces
    };
    void set_lan_ports(LanPorts ports) { _lan_ports = std::move(ports); }

private:
    // ZVSeatReader
    ZVInput seat0(const ZVState& state, double delta) override;
    ZVInput seat1(const ZVState& state, double delta) override;
    std::optional<ZVInput> seat0_step(const ZVState& state) override;
    void stepped() override {
        _detect_events();
        _watch_lesson();
    }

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

    // --- pages and their dispatch (zv_match_pages.cpp) ------------------------------------
    void _show_start();
    // Another page, starting on the row select (else its first).
    void _goto(std::string_view page, std::string_view select = {});
    void _show_page();
    void _show_home();
    void _show_settings();
    void _show_credits();
    void _show_room_code();
    void _show_end();
    void _layout_menu();
    // Shows a menu page over a dimmed table and lays it out: the full pages by
    // default, a smaller panel when told.
    void _show_menu_page(const ZVMenuPage& page, float backdrop = 0.72f, float max_width = ZVMenu::WIDTH);
    // Routes one event to the open menu; true when it took it.
    bool _menu_event(const ZVInputEvent& event);
    void _drain_menu();
    void _on_menu_activated(std::string_view id);
    void _on_menu_changed(std::string_view id, int step);
    void _on_menu_slid(std::string_view id, float ratio);
    void _on_menu_closed();
    // One step back from the platform's back request, whatever is open.
    void _go_back();
    void _resume();
    void _start_free_duel();
    void _commit_options();
    void _save_options_soon();
    void _save_options_now();
    void _open_style_picker(std::string_view kind);
    void _on_style_picked(std::string_view id);
    void _apply_style(std::string_view kind, std::string_view id);
    void _open_language_picker();
    void _on_language_picked(std::string_view code);
    // Routes one event to an open picker (true: it took it), and drains both pickers.
    bool _picker_event(const ZVInputEvent& event);
    void _drain_pickers();
    void _picker_closed();
    void _cycle_language();
    void _toggle_portrait();
    void _set_portrait(bool on);
    void _not_yet();
    // Room-code typing while a room row is selected: true when the key was taken.
    bool _type_room_key(const ZVInputEvent& event);
    void _play(std::string_view group);
    ZVDeviceFacts _device_facts() const { return _device; }

    // --- settings, hints and the web service's rows (zv_match_settings.cpp) -----------------
    // The device the event says the player uses now; the hints follow a change.
    void _note_input(const ZVInputEvent& event);
    void _hints_changed();
    // The updater opens pages through the platform and redraws the update row.
    void _wire_web();
    // The update row's value (_update_status_string of the home and settings
    // pages): empty in a browser or without an updater.
    std::string _update_status_string() const;
    void _fill_update_facts(ZVHomeFacts& facts) const;
    // The update row activated: install, wait, open the download page, or check.
    void _activate_update();
    // Flashes that the download page opens, and opens it (the update row, and
    // the first option of the online end panel of an outdated client).
    void _open_download_page();
    // The options the sound engine, the feedback and the uploader follow,
    // applied after each change of the settings and at start.
    void _options_to_services();
    // One impact of the current style at the table's centre, heard and seen.
    void _impact_demo();
    // A language picked in the picker: the commentator's, and its voice pack.
    void _voice_language(const std::string& code);
    // --- online play (zv_match_online.cpp) -------------------------------------------------
    // The command line's --ranked or --online at start; false when neither.
    bool _online_requested() const;
    bool _start_online_from_command_line();
    // The home and room rows that lead online; true when the id was one of them.
    bool _online_menu_activated(std::string_view id);
    bool _online_menu_changed(std::string_view id, int step);
    // Draws the room or LAN page when it is the one on show.
    bool _show_online_page();
    bool _online_menu_closed();
    void _start_online(ZVProtocol::Lobby lobby, std::string_view room = "", int64_t target_wins = 1,
                       bool draft_bonus = false);
    void _start_online_at(std::string_view host, int64_t port, ZVProtocol::Lobby lobby,
                          std::string_view room = "", int64_t target_wins = 1, bool draft_bonus = false);
    void _online_step(double delta);
    void _begin_online_duel();
    void _copy_view();
    void _detect_online_events();
    void _announce_pause();
    std::string _waiting_text() const;
    void _show_waiting(std::string_view status);
    void _ranked_sync();
    void _show_ranked_panel();
    void _show_ladder_end();
    bool _ranked_or_series() const;
    bool _my_turn() const;
    void _finish_stay();
    // The overlay's answers while a session exists.
    void _online_overlay_chosen(int index);
    void _online_overlay_dismissed();
    // Closes and forgets the session (no page shown): going home calls it.
    void _drop_session();
    void _leave_online();
    // The overlay drawn over the HUD, laid out again after a change.
    void _draw_overlay(ZVDraw2D& draw);
    void _overlay_shown();
    int64_t _local_seat() const;
    std::string _mode_lines() const;
    int64_t _series_target() const;
    std::string _net_line() const;
    void _show_room_page();

    // --- local-network play (zv_match_lan.cpp) ---------------------------------------------
    void _open_lan();
    void _show_lan_page();
    void _lan_step(double delta);
    void _host_lan();
    void _join_lan(int64_t index);
    void _stop_lan();
    // --- runs (zv_match_runs.cpp) ----------------------------------------------------------
    void _make_run_flow();
    // Home rows "play", "duo" and "daily".
    void _start_run(int64_t seed, int64_t seats, bool daily);
    // The run kept in the profile, taken up at start-up; false when there is none.
    bool _resume_run();
    // Shows what the run's flow says after a call: its screen, its duel or the home page.
    void _after_run_step(const ZVRunStep& step);
    void _sync_run();
    void _begin_run_duel();
    void _run_duel_finished();
    void _play_run_cues();
    // A report of record_rewards outside a run duel: announced, gathered while a run exists.
    void _reward(const ZVRewardsReport& report);
    void _show_rewards();
    void _refresh_mode_lines();
    // The profile holding the kept run, written SAVE_DELAY after its last change.
    void _save_run_later(double delta);
    void _save_run_now();
    // The language changed: the mode's lines and the open run screen in the new one.
    void _modes_texts_changed();
    // --- the overlay -------------------------------------------------------------------------
    void _show_overlay(const ZVRunScreen& screen);
    void _close_overlay();
    void _layout_overlay();
    // Routes one event to the open overlay; true when it took it.
    bool _overlay_event(const ZVInputEvent& event);
    void _drain_overlay();
    void _on_overlay_choice(int index);
    void _on_overlay_dismissed();

    // --- local modes (zv_match_local_modes.cpp) -----------------------------------------------
    // --tv-bench and --tv on the command line; false when neither is there.
    bool _start_tv_from_command_line();
    void _start_tv(bool bench);
    // The TV's part of the frame; false when the TV is off.
    bool _tv_frame(double delta);
    void _tv_loaded(const ZVTvPlayback::Frame& f);
    void _bench_frame(double delta);
    void _start_training();
    void _watch_lesson();
    void _start_versus();
    void _start_doubles();
    // The end-of-match branch of the kind of match that ended.
    void _end_plan(const ZVEndPlan& plan);
    ZVMatchMode _match_mode() const;
    // Forgets every mode (run, lesson, versus, local doubles) before another starts.
    void _forget_modes();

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
    bool _quit = false;
    bool _gate_requested = false;
    bool _relayout = false;
    // Bumped by whatever changes the table's picture while nothing moves
    // (arena, lighting, camera); the last version drawn.
    uint64_t _scene_version = 1, _drawn_version = 0;

    // Rings, trail, shake and vibration; the cues of each step and their memory.
    ZVFeedback _feedback{&_context.platform, _context.audio};
    ZVMatchCues _cues;
    bool _again_hint = false;

    // --- pages ---------------------------------------------------------------------------
    ZVMenu _menu;
    ZVInputKind _last_input = ZVInputKind::KEYBOARD_MOUSE;
    std::string _page = "home";
    int64_t _chosen_ascension = 0;
    std::string _room_typed;
    int _room_char = 0;      // the code page's character
    std::string _room_for;   // the room row that opened the code page
    std::string _style_kind; // the style picker open, when one is
    bool _free_duel = false; // a free duel against the computer is under way
    double _end_timer = END_PANEL_DELAY;
    bool _options_dirty = false;
    double _save_timer = 0.0;
    bool _credits_read = false; // the credits file is read when first shown
    ZVCredits _credits;
    std::string _shown_toast;
    // The style and font pickers, and the language picker over the flags.
    ZVGridPicker _picker;
    ZVFlags _flags;
    ZVLangPicker _lang{_flags};

    // --- online and local-network play -----------------------------------------------------
    bool _overlay_dirty = false;
    std::unique_ptr<ZVSession> _session;
    std::string _status_text;
    bool _online_done = false;
    int64_t _seen_tick = -1;
    int64_t _paused_left = -1;
    std::string _server_text;
    bool _mirrored = false;
    int64_t _run_version = 0;
    std::unique_ptr<ZVRun> _online_run;
    bool _online_shown = false; // a displayed table follows the session's view
    int64_t _net_report = ZVOnlineRules::NET_REPORT_EVERY;
    ZVOnceGoals _once_goals;
    double _online_clock = 0.0; // captures: the wall clock at the last online frame
    size_t _room_format = ZVOnlineRules::DEFAULT_FORMAT;
    bool _room_draft = true;
    std::unique_ptr<ZVHostService> _lan_host;
    double _lan_accumulator = 0.0;
    std::unique_ptr<ZVDiscovery> _discovery;
    std::string _lan_signature;
    LanPorts _lan_ports;
    // Runs and the local modes.
    ZVMatchModes _modes;
};
