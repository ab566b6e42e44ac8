// The match controller's local modes: the TV and its bench from the command
// line, training, versus on one screen and local doubles from the home page,
// and what the end of each kind of match leads to. The rules that need no
// window are ZVTvPlayback, ZVTvBench, ZVSeatPlan and ZVEndOfMatch.
// Contents: the command line · modes · the TV · the bench · training · versus and doubles ·
//   the end of a match.
#include <algorithm>
#include <cstdio>

#include "base/zv_files.hpp"
#include "platform/zv_platform.hpp"
#include "run/zv_content.hpp"
#include "run/zv_text.hpp"
#include "view/zv_audio.hpp"
#include "view/zv_boot_args.hpp"
#include "view/zv_match_controller.hpp"

namespace {

// True as soon as one argument is the named switch; how a switch is spelled is left to ZVBootArgs.
bool has_switch(const std::vector<std::string>& args, std::string_view name) {
    return std::any_of(args.begin(), args.end(),
                       [name](const std::string& a) { return ZVBootArgs::is_switch(a, name); });
}

// Gives the tape's bytes, or nothing when the file cannot be read. The TV receives this function
// as its reader, so a failed read reaches it as an empty optional and not as an empty tape.
std::optional<std::vector<uint8_t>> read_tape(const std::string& path) {
    std::optional<std::string> text = ZVFiles::read_text(path);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

} // namespace

// --- the command line ----------------------------------------------------------------------------

bool ZVMatchController::_start_tv_from_command_line() {
    const std::vector<std::string>& args = _context.args;
    // The bench is tested first, so it wins when both switches are given. The result tells the
    // caller whether a TV was started.
    if (has_switch(args, "tv-bench")) {
        _start_tv(true);
        return true;
    }
    if (has_switch(args, "tv")) {
        _start_tv(false);
        return true;
    }
    return false;
}

// --- modes ---------------------------------------------------------------------------------------

void ZVMatchController::_forget_modes() {
    // Every local mode starts through here, so a run still in progress is abandoned when another
    // mode begins. The start methods set their own flags after this call, since it would wipe
    // them.
    if (_modes.runs && _modes.runs->has_run()) _modes.runs->abandon();
    _modes.lesson.reset();
    _modes.lesson_title.clear();
    _modes.mode_lines.clear();
    _flow.training = false;
    _flow.versus = false;
    _flow.ally_level.reset();
    _free_duel = false;
    _duel_skin_now.clear();
    // A run's foe may have played above the levels the keys reach.
    _flow.ai_level = std::min(_flow.ai_level, ZVMatchFlow::MAX_AI_LEVEL);
    // The home page's request clears the TV's match; its programme goes with it.
    _modes.tv.reset();
    // Dropped after the TV, whose callback reads the next programme through this pointer.
    _modes.channel.reset();
    _close_overlay();
    _source.touch_half = -1;
    _source1.touch_half = -1;
}

// The mode is not stored: it is worked out on each call from the flags and objects that the start
// methods set and _forget_modes() clears.
ZVMatchMode ZVMatchController::_match_mode() const {
    return ZVEndOfMatch::mode_of(false, _modes.tv != nullptr, _flow.training, _flow.versus,
                                 _modes.runs && _modes.runs->has_run(), _flow.seats);
}

// --- the TV --------------------------------------------------------------------------------------

void ZVMatchController::_start_tv(bool bench) {
    _menu.close();
    _forget_modes();
    _flow.loadout.clear();
    _flow.foe_loadout.clear();
    _flow.clear();
    capture_mouse(false);
    set_broadcast(true);
    if (bench) _modes.bench.emplace(ZVTvBench::duration_from(_context.args));
    // The channel has to exist before the first next() below, because the TV's callback
    // dereferences it. The callback also captures this controller, so the TV must not outlive it.
    _modes.channel = std::make_unique<ZVChannel>();
    _modes.tv = std::make_unique<ZVTvPlayback>([this] { return _modes.channel->next(); }, read_tape,
                                               _context.content.supers);
    // Loads the first programme at once and shows it through the same path as later ones, so the
    // table is ready before the first _tv_frame().
    ZVTvPlayback::Frame f;
    _modes.tv->next(&f);
    _tv_loaded(f);
}

// Returns false when there is no TV, which leaves the frame to the caller. True means the frame
// was handled and drawn here, including under an open menu.
bool ZVMatchController::_tv_frame(double delta) {
    if (!_modes.tv) return false;
    if (_context.audio)
        _context.audio->set_intensity(ZVMatchCues::music_intensity(
            _modes.tv->has_state() ? &_modes.tv->state() : nullptr, 0, _modes.overlay.is_open()));
    // Under the pause of a page nothing plays.
    if (_menu.is_open()) {
        _banner.age(delta);
        _draw();
        return true;
    }
    // The callback gives the flow the tape's previous and current states before looking for
    // events, so cues are sought on the pair being shown. A programme loaded by this update is set
    // up afterwards, by _tv_loaded(), before anything is rendered.
    const ZVTvPlayback::Frame f = _modes.tv->update(delta, [this] {
        _flow.show(_modes.tv->previous(), _modes.tv->state(), _modes.tv->tape()->seed_value);
        _detect_events();
    });
    _tv_loaded(f);
    if (f.render && _flow.has_match()) {
        _render(f.alpha, delta);
    } else {
        _banner.age(delta);
        _hud.set_banner(_banner.text, static_cast<float>(_banner.opacity));
    }
    _draw();
    return true;
}

// Called with every frame's result, but past the empty notice it acts only on a frame that loaded
// a tape with a state. Cues and trail are cleared so that nothing of the last programme carries
// over.
void ZVMatchController::_tv_loaded(const ZVTvPlayback::Frame& f) {
    if (f.empty) flash(_context.text.t("ui.tv.empty"));
    if (!f.loaded || !_modes.tv->has_state()) return;
    _flow.show(_modes.tv->previous(), _modes.tv->state(), _modes.tv->tape()->seed_value);
    _cues.reset();
    _feedback.clear_trail();
    // The arena is also rebuilt when the number of sides differs from what is on screen, for
    // instance when a tape with four sides follows one with two. The camera is then fitted to the
    // new table.
    if (f.rebuild || _sides.size() != _modes.tv->state().sides.size()) {
        _arena.goal_scale = {1.0, 1.0};
        _build_arena();
        fit_camera();
    }
    _hud.forget_powers();
    _refresh_hud();
    if (_context.audio) _context.audio->play("duel_start");
}

// --- the bench -----------------------------------------------------------------------------------

void ZVMatchController::_bench_frame(double delta) {
    // Nothing happens until frame() answers true. The report is then printed and flushed, the
    // options are saved and the quit flag is set; done() keeps later frames from entering again.
    if (!_modes.bench || _modes.bench->done()) return;
    if (!_modes.bench->frame(delta, _modes.tv && _modes.tv->has_tape())) return;
    std::fputs((_modes.bench->report() + "\n").c_str(), stdout);
    std::fflush(stdout);
    _save_options_now();
    _quit = true;
}

// --- training ------------------------------------------------------------------------------------

void ZVMatchController::_start_training() {
    _menu.close();
    _forget_modes();
    _flow.seats = 2;
    _flow.loadout.clear();
    _flow.foe_loadout.clear();
    _source.touch_half = -1;
    capture_mouse(true);
    // The lesson's table is set on the new match before its recording starts.
    _flow.training = true;
    // The lesson has to be in place before play_again() starts the match. The mode lines come
    // after it, once there is both a match and a lesson to describe.
    _modes.lesson = ZVTraining::start(_context.content.lessons);
    play_again();
    flash(_context.text.t("training.title"));
    _refresh_mode_lines();
    layout_hud();
}

void ZVMatchController::_watch_lesson() {
    if (!_modes.lesson || _modes.lesson->finished() || !_flow.has_match()) return;
    // Runs on the flow's last two states and goes on only when observe() reports something new.
    // The lesson may have finished in that same call, hence the second test of finished() below
    // for the closing sounds.
    if (!_modes.lesson->observe(_flow.previous(), _flow.state())) return;
    _play("super_ready");
    flash(_modes.lesson->title(_context.text));
    if (_modes.lesson->finished()) {
        _play("run_win");
        if (_context.audio) _context.audio->say("win", 4);
    }
    _refresh_mode_lines();
}

// --- versus and doubles --------------------------------------------------------------------------

void ZVMatchController::_start_versus() {
    _menu.close();
    _forget_modes();
    _flow.versus = true;
    _flow.seats = 2;
    _flow.loadout.clear();
    _flow.foe_loadout.clear();
    // The plan is applied after _forget_modes(), which sets both touch halves to -1. The second
    // source's mode is chosen before _apply_controls() runs.
    const ZVSeatPlan plan = ZVSeatPlan::versus();
    _source.touch_half = plan.seats[0].touch_half;
    _source1.touch_half = plan.seats[1].touch_half;
    _source1.mode = plan.seats[1].stick ? ZVInputSource::Mode::STICK : ZVInputSource::Mode::POINTER;
    _apply_controls();
    capture_mouse(false);
    play_again();
    flash(_context.text.t("ui.flash.versus"));
}

void ZVMatchController::_start_doubles() {
    _menu.close();
    _forget_modes();
    // Made after _forget_modes(), so the plan gets the AI level already capped there. The seat
    // count follows the plan, and its third seat, index 2, gives the ally's style.
    const ZVSeatPlan plan = ZVSeatPlan::doubles(_flow.foe_style, _flow.ai_level);
    _flow.seats = static_cast<int64_t>(plan.seats.size());
    _flow.ally_style = plan.seats[2].style;
    _flow.loadout.clear();
    _flow.foe_loadout.clear();
    capture_mouse(true);
    play_again();
    if (_context.audio) _context.audio->say("duo_start", 1);
    flash(_context.text.t("ui.start.doubles"));
}

// --- the end of a match --------------------------------------------------------------------------

void ZVMatchController::_end_plan(const ZVEndPlan& plan) {
    // The three parts of the plan are independent and run in this order: rewards, panel, run. The
    // flow's state is read only when a panel is wanted, to put the two scores on it.
    if (plan.local_match_reward) _reward(_profile.record_rewards(ZVRunRecord::local_match_events()));
    if (plan.panel != ZVEndPlan::Panel::NONE) {
        const ZVState& s = _flow.state();
        const ZVScreenTexts st{_context.text, _context.content, ZVOptions::touch(_device), {}};
        _show_overlay(plan.panel == ZVEndPlan::Panel::VERSUS
                          ? ZVRunScreens::versus_end(st, s.score0, s.score1)
                          : ZVRunScreens::doubles_end(st, s.score0, s.score1));
    }
    // Comes last, after any reward and panel of the same plan.
    if (plan.run_duel) _run_duel_finished();
}
