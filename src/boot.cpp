// Start-up: loads the options and the language, then reads the command line and
// becomes a developer screen, the dedicated host or the client (studio splash,
// game splash, then the game). The client loads the packaged content once,
// installs its super table and hands the chosen font to its text shaper.
//
// Developer switches of the client:
//   --size WxH        window size (default 1280x720)
//   --capture FILE    renders --frames N frames (default 120) at a fixed 1/60 s
//                     of whatever the program shows, writes the last one as a
//                     PNG and quits
//   --frames N        without --capture: quits after N frames and prints timings
//   --sans-intro      no splash screens
//   --diffusion       the match in its broadcast layout
//   --input-script FILE  timed inputs ("FRAME kind args...") delivered through
//                     the platform's event queue, frame by frame
//   --graine N        every free duel starts from seed N instead of the clock
//   --autopilot [LEVEL]  a computer player of level LEVEL (0 to 6, default 4)
//                     plays the player's seat
//   --durees-images FILE  each frame's duration in milliseconds, with the
//                     screen on show, one line a frame
// With --frames or --capture, the match's score is printed at the end.
//
// Contents: without a window · the client · diagnostics · main.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/zv_audio_check.hpp"
#include "audio/zv_mixer.hpp"
#include "base/zv_clock.hpp"
#include "base/zv_crash_handler.hpp"
#include "base/zv_log.hpp"
#include "base/zv_paths.hpp"
#include "base/zv_system.hpp"
#include "host/zv_dedicated.hpp"
#include "host/zv_server_loop.hpp"
#include "net/zv_command_line.hpp"
#include "platform/zv_audio_output.hpp"
#include "platform/zv_platform.hpp"
#include "run/zv_content.hpp"
#include "run/zv_controls.hpp"
#include "run/zv_font_choice.hpp"
#include "run/zv_options.hpp"
#include "run/zv_self_check.hpp"
#include "run/zv_text.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/match_view.hpp"
#include "view/zv_audio.hpp"
#include "view/zv_boot_args.hpp"
#include "view/zv_capture.hpp"
#include "view/zv_gate_screen.hpp"
#include "view/zv_input_script.hpp"
#include "view/zv_renderer.hpp"
#include "view/zv_sound_probe.hpp"
#include "view/zv_splash.hpp"
#include "view/zv_studio_splash.hpp"
#include "view/zv_touch_probe.hpp"

namespace {

constexpr double FIXED_STEP = 1.0 / 60.0;
constexpr double MAX_FRAME_TIME = 0.25;

// --- without a window ----------------------------------------------------------------------------

// A screen the platform cannot show: no display at all (SDL's offscreen or
// dummy drivers render but nobody sees them).
bool without_display() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver) return false;
    std::string_view d = driver;
    return d == "offscreen" || d == "dummy";
}

using ZVGameScene = ZVMatchView;

enum class ZVStage : int { STUDIO = 0, SPLASH = 1, GAME = 2, GATE = 3, PROBE = 4, GATE_FROM_GAME = 5 };

// The gate with no window to show it in: the same lines, on standard output.
int gate_without_window(const ZVText& text) {
    ZVGateRun run(std::cout, text);
    while (!run.done()) run.step();
    return run.status();
}

// --- the client ----------------------------------------------------------------------------------

int run_client(const ZVBootArgs& args, const std::vector<std::string>& argv, ZVOptions& options,
               const ZVContent& content, double launched) {
    const bool capturing = args.capturing();
    const bool gate = args.mode == ZVBootMode::GATE;
    const ZVText text(content.strings, options.locale);
    std::unique_ptr<ZVPlatform> platform = ZVPlatform::create();
    ZVWindowConfig config;
    config.width = args.width;
    config.height = args.height;
    config.vsync = !capturing && !args.frames_given && options.vsync;
    if (!platform->open(config)) {
        if (capturing)
            ZVLog::warnf("Capture impossible, pas de fenêtre : %s", args.capture);
        else if (gate)
            return gate_without_window(text);
        return 1;
    }
    const ZVPlatformFacts facts = platform->facts();

    ZVRenderer renderer;
    if (!renderer.init(facts)) {
        if (capturing) ZVLog::warnf("Capture impossible, rendu indisponible : %s", args.capture);
        platform->close();
        return 1;
    }
    ZVTextShaper shaper;
    shaper.set_language(text.locale());
    if (std::optional<ZVFontFile> font = ZVFontChoice::font_of(content, options.font_style))
        shaper.set_primary_font(font->path);
    renderer.set_atlas(&shaper.atlas());

    // The sound engine for the program's life, on the device (SDL's silent
    // driver when none opens), with the saved volumes before anything sounds.
    ZVAudio audio(content.data_dir.empty() ? ZVPaths::data_dir() : content.data_dir, ZVPaths::user_dir());
    std::unique_ptr<ZVAudioOutput> output = ZVAudioOutput::create_sdl();
    // Without any driver pulling the mix the engine stays stopped: nothing
    // would free what the mixer was handed.
    if (!gate && output->start(&ZVMixer::render_callback, &audio.mixer())) {
        audio.set_output_info(output->info());
        audio.watch_output(output.get());
        audio.start();
        audio.apply_audio(options);
        audio.set_locale(text.locale());
    }

    ZVClientContext context{*platform, renderer, shaper, options, content, argv, capturing, text};
    context.audio = &audio;
    const bool prompt = ZVSystem::in_browser();
    std::unique_ptr<ZVScreen> screen;
    std::unique_ptr<ZVScreen> parked; // the game while the gate screen shows over it
    ZVGameScene* game = nullptr;
    ZVStage stage = ZVStage::GAME;
    auto start_game = [&] {
        auto scene = std::make_unique<ZVGameScene>(context);
        game = scene.get();
        screen = std::move(scene);
        if (args.seed) game->set_seed(*args.seed);
        game->start();
        if (args.broadcast) game->set_broadcast(true);
        if (args.autopilot >= 0) game->set_autopilot(args.autopilot);
        stage = ZVStage::GAME;
    };
    if (gate) {
        screen = std::make_unique<ZVGateScreen>(context, capturing || without_display(), std::cout);
        stage = ZVStage::GATE;
    } else if (args.mode == ZVBootMode::TACTILE) {
        screen = std::make_unique<ZVTouchProbe>(context);
        stage = ZVStage::PROBE;
    } else if (args.mode == ZVBootMode::SOUND) {
        screen = std::make_unique<ZVSoundProbe>(context, args.sound_auto, std::cout);
        stage = ZVStage::PROBE;
    } else {
        // Every pointer motion counts: the mallet follows each one.
        platform->set_motion_coalescing(false);
        if (args.skip_intro) {
            start_game();
        } else {
            screen = std::make_unique<ZVStudioSplash>(context, prompt);
            stage = ZVStage::STUDIO;
        }
    }

    // Read once: each frame hands the platform what is due from a ready list.
    ZVInputScript script;
    if (!args.input_script.empty()) script = ZVInputScript::load(args.input_script);

    // Each frame's duration, for the frame-time measurements.
    std::FILE* frame_times = nullptr;
    if (!args.frame_times.empty()) {
        frame_times = std::fopen(args.frame_times.c_str(), "w");
        if (!frame_times)
            ZVLog::warnf("Fichier des durées d'images impossible à écrire : %s", args.frame_times);
    }
    auto showing = [&]() -> const char* {
        switch (stage) {
        case ZVStage::STUDIO:
            return "studio";
        case ZVStage::SPLASH:
            return "splash";
        case ZVStage::GATE:
        case ZVStage::GATE_FROM_GAME:
            return "gate";
        case ZVStage::PROBE:
            return "probe";
        case ZVStage::GAME:
            return game ? game->showing() : "none";
        }
        return "none";
    };

    ZVStopSignal::clear();
    ZVStopSignal::install();
    const int frame_limit = capturing || args.frames_given ? args.frames : 0;
    double first_frame = -1.0, first_game_frame = -1.0;
    double last = platform->now();
    const double loop_start = last;
    bool running = true, captured = false;
    int frames = 0, status = 0;
    while (running) {
        const double frame_start = platform->now();
        script.deliver(frames, *platform);
        ZVInputEvent event;
        while (platform->poll_event(event)) {
            if (event.kind == ZVEventKind::QUIT) running = false;
            if (event.kind == ZVEventKind::KEY && event.pressed && !event.repeat && event.key == ZVKey::F11)
                platform->set_fullscreen(!platform->window().fullscreen);
            const bool to_game = game && stage == ZVStage::GAME;
            if (to_game && event.kind == ZVEventKind::FOCUS_LOST)
                game->focus_lost();
            else if (to_game && event.kind == ZVEventKind::FOCUS_GAINED)
                game->focus_gained();
            else if (to_game && event.kind == ZVEventKind::BACK_REQUEST)
                game->back_requested();
            else
                screen->on_event(event);
        }
        if (ZVStopSignal::requested()) running = false;
        if (!running) break;
        const double now = platform->now();
        const double dt = capturing ? FIXED_STEP : std::min(now - last, MAX_FRAME_TIME);
        last = now;

        const bool game_frame = stage == ZVStage::GAME;
        screen->frame(dt);
        // The engine's intensity, punch and duck, and what the mixer has let go.
        audio.update(dt);
        ++frames;
        const bool ending = screen->finished() &&
                            (stage == ZVStage::GAME || stage == ZVStage::GATE || stage == ZVStage::PROBE);
        if (capturing && !captured && (frames == frame_limit || ending)) {
            // The back buffer is read before the swap leaves it undefined.
            const ZVWindowState window = platform->window();
            auto pixels = ZVCapture::read_framebuffer(window.drawable_width, window.drawable_height);
            captured =
                ZVCapture::write_png(args.capture, pixels, window.drawable_width, window.drawable_height);
        }
        // Timed runs wait for each frame to be drawn, so the rate is the renderer's own.
        if (args.frames_given || frame_times) glFinish();
        platform->swap_buffers();
        if (frame_times)
            std::fprintf(frame_times, "%d %.3f %s\n", frames - 1, (platform->now() - frame_start) * 1000.0,
                         showing());
        if (first_frame < 0.0) first_frame = ZVClock::now() - launched;
        if (game_frame && first_game_frame < 0.0) first_game_frame = ZVClock::now() - launched;
        if (frame_limit > 0 && frames >= frame_limit) running = false;

        // The settings' gate row: the gate screen over the game, which waits for it.
        if (stage == ZVStage::GAME && game && game->take_gate_request()) {
            parked = std::move(screen);
            screen = std::make_unique<ZVGateScreen>(context, false, std::cout);
            stage = ZVStage::GATE_FROM_GAME;
        } else if (screen->finished()) {
            switch (stage) {
            case ZVStage::STUDIO: {
                auto splash = std::make_unique<ZVSplash>(context, prompt);
                splash->say = [&audio](std::string_view line, int priority) { audio.say(line, priority); };
                screen = std::move(splash);
                stage = ZVStage::SPLASH;
                break;
            }
            case ZVStage::SPLASH:
                screen.reset();
                start_game();
                break;
            case ZVStage::GATE_FROM_GAME:
                screen = std::move(parked);
                stage = ZVStage::GAME;
                break;
            case ZVStage::GAME:
            case ZVStage::GATE:
            case ZVStage::PROBE:
                status = screen->exit_status();
                running = false;
                break;
            }
        }
    }
    const double elapsed = platform->now() - loop_start;
    const std::optional<std::array<int64_t, 2>> score = game ? game->score() : std::nullopt;
    ZVStopSignal::uninstall();
    output->stop();
    if (frame_times) std::fclose(frame_times);
    game = nullptr;
    screen.reset();
    parked.reset();
    renderer.shutdown();
    platform->close();

    if (args.frames_given || capturing) {
        std::printf(
            "%d images en %.3f s : %.1f images par seconde ; première image %.3f s après le lancement (%s)\n",
            frames, elapsed, elapsed > 0.0 ? frames / elapsed : 0.0, first_frame,
            facts.renderer_name.c_str());
        if (first_game_frame >= 0.0 && !gate)
            std::printf("première image du jeu %.3f s après le lancement\n", first_game_frame);
        if (score)
            std::printf("score %lld - %lld\n", static_cast<long long>((*score)[0]),
                        static_cast<long long>((*score)[1]));
    }
    if (capturing && !captured) {
        ZVLog::warnf("Capture échouée : %s", args.capture);
        return 1;
    }
    return status;
}

// --- diagnostics ---------------------------------------------------------------------------------

// The self-check report, with the game's mixer on the audio output as the
// saved volumes set it; the exit status is the report's.
int run_selfcheck(const ZVOptions& options) {
    ZVMixer mixer;
    for (const ZVBusLevel& level : options.audio_values()) {
        if (std::optional<ZVBusId> bus = ZVAudioCheck::bus(level.bus)) {
            mixer.set_bus_volume(*bus, level.volume_db);
            mixer.set_bus_muted(*bus, level.muted);
        }
    }
    std::unique_ptr<ZVAudioOutput> output = ZVAudioOutput::create_sdl();
    ZVSelfCheckAudio audio;
    audio.duration = &ZVAudioCheck::duration;
    audio.bus_volume_db = [&](std::string_view bus) { return ZVAudioCheck::bus_volume_db(mixer, bus); };
    if (output->start(&ZVMixer::render_callback, &mixer)) {
        const ZVAudioOutputInfo info = output->info();
        audio.mix_rate = info.rate;
        audio.driver = info.driver;
    }
    audio.browser = ZVSystem::in_browser();
    if (const std::string state = output->context_state(); !state.empty()) audio.context_state = state;
    const int status = ZVSelfCheck::report(std::cout, audio);
    output->stop();
    return status;
}

} // namespace

// --- main ----------------------------------------------------------------------------------------

int main(int argc, char** argv) {
    const double launched = ZVClock::now();
    ZVCrashHandler::install();
    const std::vector<std::string> args = ZVCommandLine::from_argv(argc, argv);

    ZVOptions options = ZVOptions::load_or_new(ZVControls::load_default());
    options.choose_locale("");

    const ZVBootArgs boot = ZVBootArgs::parse(args);
    switch (boot.mode) {
    case ZVBootMode::SELFCHECK:
        return run_selfcheck(options);
    case ZVBootMode::SERVE:
        // The dedicated host: no window, the same host as zelvorant-server.
        return zv_run_dedicated_host(args, options.locale);
    case ZVBootMode::GATE:
    case ZVBootMode::TACTILE:
    case ZVBootMode::SOUND:
    case ZVBootMode::CLIENT:
        break;
    }
    if (!boot.ok) return 2;
    const ZVContent content = ZVContent::load();
    return run_client(boot, args, options, content, launched);
}
