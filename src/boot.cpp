// Start-up: reads the command line and becomes the dedicated host (later) or
// the client. For now the client shows the developer scene.
//
//   --size WxH        window size (default 1280x720)
//   --capture FILE    renders --frames N frames (default 120) at a fixed 1/60 s,
//                     writes the last one as a PNG and quits
//   --frames N        without --capture: quits after N frames and prints timings
//   --serve           the dedicated host (not in this build yet)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/zv_clock.hpp"
#include "platform/zv_log.hpp"
#include "platform/zv_platform.hpp"
#include "platform/zv_text_shaper.hpp"
#include "run/zv_tuning_file.hpp"
#include "view/zv_capture.hpp"
#include "view/zv_render_dev_scene.hpp"
#include "view/zv_renderer.hpp"

namespace {

constexpr double FIXED_STEP = 1.0 / 60.0;
constexpr double MAX_FRAME_TIME = 0.25;

struct BootArgs {
    bool serve = false;
    std::string capture;
    int frames = 120;
    bool frames_given = false;
    int width = 1280;
    int height = 720;
    bool ok = true;
};

// "--name" or "name", as every switch is also accepted without its dashes.
bool is_switch(std::string_view arg, std::string_view name) {
    return arg == name ||
           (arg.size() == name.size() + 2 && arg.substr(0, 2) == "--" && arg.substr(2) == name);
}

std::optional<int> whole_number(std::string_view text, int lo, int hi) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < lo || value > hi) return std::nullopt;
    return value;
}

BootArgs read_args(int argc, char** argv) {
    BootArgs args;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        bool has_next = i + 1 < argc;
        if (is_switch(a, "serve")) {
            args.serve = true;
        } else if (a == "--capture") {
            if (!has_next) {
                ZVLog::warn("Option --capture sans fichier");
                args.ok = false;
            } else {
                args.capture = argv[++i];
            }
        } else if (a == "--frames") {
            auto n = has_next ? whole_number(argv[i + 1], 1, 1000000) : std::nullopt;
            if (!n) {
                ZVLog::warnf("Nombre d'images illisible : %s", has_next ? argv[i + 1] : "");
                args.ok = false;
            } else {
                args.frames = *n;
                args.frames_given = true;
            }
            if (has_next) ++i;
        } else if (a == "--size") {
            std::string_view text = has_next ? std::string_view(argv[i + 1]) : std::string_view();
            size_t x = text.find('x');
            auto w = x == std::string_view::npos ? std::nullopt : whole_number(text.substr(0, x), 64, 16384);
            auto h = x == std::string_view::npos ? std::nullopt : whole_number(text.substr(x + 1), 64, 16384);
            if (!w || !h) {
                ZVLog::warnf("Taille de fenêtre illisible : %s", std::string(text));
                args.ok = false;
            } else {
                args.width = *w;
                args.height = *h;
            }
            if (has_next) ++i;
        }
    }
    return args;
}

int run_client(const BootArgs& args, double launched) {
    const bool capturing = !args.capture.empty();
    std::unique_ptr<ZVPlatform> platform = ZVPlatform::create();
    ZVWindowConfig config;
    config.width = args.width;
    config.height = args.height;
    config.vsync = !capturing && !args.frames_given;
    if (!platform->open(config)) {
        if (capturing) ZVLog::warnf("Capture impossible, pas de fenêtre : %s", args.capture);
        return 1;
    }
    ZVPlatformFacts facts = platform->facts();
    platform->set_motion_coalescing(false);

    ZVRenderer renderer;
    if (!renderer.init(facts)) {
        if (capturing) ZVLog::warnf("Capture impossible, rendu indisponible : %s", args.capture);
        return 1;
    }
    ZVTextShaper text;
    renderer.set_atlas(&text.atlas());

    ZVScene scene;
    ZVDevScene dev;
    dev.build(scene, ZVTuningFile::load_default());
    scene.environment.bloom = ZVRenderer::bloom_allowed(ZVQuality::HIGH, facts);

    ZVCamera camera;
    ZVWindowState window = platform->window();
    dev.fit_camera(camera, static_cast<float>(window.width), static_cast<float>(window.height));

    const int frame_limit = capturing || args.frames_given ? args.frames : 0;
    double first_frame = -1.0;
    double last = platform->now();
    double loop_start = last;
    bool running = true;
    bool captured = false;
    int frames = 0;
    while (running) {
        ZVInputEvent event;
        while (platform->poll_event(event)) {
            if (event.kind == ZVEventKind::QUIT) running = false;
            if (event.kind == ZVEventKind::KEY && event.pressed && event.key == ZVKey::ESCAPE)
                running = false;
            if (event.kind == ZVEventKind::KEY && event.pressed && !event.repeat && event.key == ZVKey::F11)
                platform->set_fullscreen(!platform->window().fullscreen);
            if (event.kind == ZVEventKind::WINDOW_RESIZED) {
                window = platform->window();
                dev.fit_camera(camera, static_cast<float>(window.width), static_cast<float>(window.height));
            }
        }
        if (!running && !capturing) break;
        double now = platform->now();
        double dt = capturing ? FIXED_STEP : std::min(now - last, MAX_FRAME_TIME);
        last = now;

        dev.update(scene, frames == 0 ? 0.0 : dt);
        renderer.begin_frame(window.drawable_width, window.drawable_height, static_cast<float>(window.width),
                             static_cast<float>(window.height), scene.environment.background);
        renderer.draw_scene(scene, camera);
        dev.draw_overlay(renderer.ui(), &text, static_cast<float>(window.width),
                         static_cast<float>(window.height));
        renderer.end_frame();
        ++frames;
        if (capturing && frames == frame_limit) {
            // The back buffer is read before the swap leaves it undefined.
            auto pixels = ZVCapture::read_framebuffer(window.drawable_width, window.drawable_height);
            captured =
                ZVCapture::write_png(args.capture, pixels, window.drawable_width, window.drawable_height);
        }
        // Timed runs wait for each frame to be drawn, so the rate is the renderer's own.
        if (args.frames_given) glFinish();
        platform->swap_buffers();
        if (first_frame < 0.0) first_frame = ZVClock::now() - launched;
        if (frame_limit > 0 && frames >= frame_limit) running = false;
    }
    double elapsed = platform->now() - loop_start;
    renderer.release(scene);
    renderer.shutdown();
    platform->close();

    if (args.frames_given || capturing) {
        std::printf(
            "%d images en %.3f s : %.1f images par seconde ; première image %.3f s après le lancement (%s)\n",
            frames, elapsed, elapsed > 0.0 ? frames / elapsed : 0.0, first_frame,
            facts.renderer_name.c_str());
    }
    if (capturing && !captured) {
        ZVLog::warnf("Capture échouée : %s", args.capture);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const double launched = ZVClock::now();
    BootArgs args = read_args(argc, argv);
    if (args.serve) {
        std::puts("L'hôte de jeu dédié viendra plus tard : aucune fenêtre n'est ouverte.");
        return 0;
    }
    if (!args.ok) return 2;
    return run_client(args, launched);
}
