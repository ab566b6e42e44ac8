// Once a match runs, a frame of the controller and a drawing of the HUD
// allocate nothing (the goals' flashes and the replay buffer's doubling aside).
#include <gtest/gtest.h>

#include <atomic>

#include "platform/zv_platform.hpp"
#include "run/zv_content.hpp"
#include "run/zv_options.hpp"
#include "run/zv_text.hpp"
#include "sim/zv_state.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/zv_draw2d.hpp"
#include "view/zv_match_controller.hpp"
#include "view/zv_renderer.hpp"

// The suite's one replacement of operator new (in test_draw2d.cpp) counts
// into these while armed.
namespace zv_alloc_count {
extern std::atomic<bool> g_counting;
extern std::atomic<int> g_allocations;
} // namespace zv_alloc_count
using zv_alloc_count::g_allocations;
using zv_alloc_count::g_counting;

namespace {

class QuietPlatform final : public ZVPlatform {
public:
    ZVWindowState state;
    double clock = 10.0;
    QuietPlatform() {
        state.width = state.drawable_width = 1280;
        state.height = state.drawable_height = 720;
    }
    bool open(const ZVWindowConfig&) override { return true; }
    bool is_open() const override { return true; }
    void close() override {}
    ZVWindowState window() const override { return state; }
    void set_fullscreen(bool) override {}
    void set_vsync(bool) override {}
    void set_portrait(bool) override {}
    void set_title(const char*) override {}
    void swap_buffers() override {}
    ZVGlContextInfo gl_info() const override { return {}; }
    bool poll_event(ZVInputEvent&) override { return false; }
    void set_motion_coalescing(bool) override {}
    void set_mouse_captured(bool) override {}
    bool mouse_captured() const override { return true; }
    double action_strength(ZVAction) const override { return 0.0; }
    int pad_count() const override { return 0; }
    void rumble(int, double, double, double) override {}
    void vibrate(int) override {}
    double now() const override { return clock; }
    ZVPlatformFacts facts() const override { return {}; }
    bool start_audio_driver() override { return false; }
};

TEST(MatchViewAllocations, ARunningMatchFrameAllocatesNothing) {
    QuietPlatform platform;
    ZVRenderer renderer;
    ZVTextShaper shaper;
    ZVOptions options;
    ZVContent content = ZVContent::load();
    ZVClientContext context{platform, renderer, shaper, options, content, {}, true};
    ZVText::set_locale("fr");
    ZVMatchController c(context);
    c.start();
    ZVDraw2D draw;
    const double dt = 1.0 / 60.0;
    for (int i = 0; i < 240; ++i) {
        platform.clock += dt;
        c.frame(dt);
    }
    draw.begin(1280, 720);
    c.hud().draw(draw);
    ASSERT_GT(c.flow().state().tick, 0);

    int quiet_frames = 0;
    for (int i = 0; i < 300; ++i) {
        const ZVState& s = c.flow().state();
        const int64_t goals = s.score0 + s.score1;
        const size_t capacity = c.flow().recorder().replay().inputs.capacity();
        const bool banner = !c.banner().text.empty();
        g_allocations = 0;
        g_counting = true;
        platform.clock += dt;
        c.frame(dt);
        draw.begin(1280, 720);
        c.hud().draw(draw);
        g_counting = false;
        const ZVState& after = c.flow().state();
        // A goal flashes a text; a full replay buffer doubles.
        if (after.score0 + after.score1 != goals || banner != !c.banner().text.empty() ||
            c.flow().recorder().replay().inputs.capacity() != capacity)
            continue;
        ++quiet_frames;
        EXPECT_EQ(g_allocations, 0) << "frame " << i << ", tick " << after.tick;
    }
    EXPECT_GT(quiet_frames, 200);
}

} // namespace
