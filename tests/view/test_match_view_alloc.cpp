// Once a match runs, a frame of the controller and a drawing of the HUD
// allocate nothing (the goals' flashes and the replay buffer's doubling aside).
#include <gtest/gtest.h>

#include "support/zv_alloc_counter.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_fake_platform.hpp"
#include "support/zv_temp_dir.hpp"

#include "platform/zv_platform.hpp"
#include "run/zv_content.hpp"
#include "run/zv_options.hpp"
#include "run/zv_text.hpp"
#include "sim/zv_state.hpp"
#include "support/zv_test_text.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/zv_draw2d.hpp"
#include "view/zv_match_controller.hpp"
#include "view/zv_renderer.hpp"

namespace {

TEST(MatchViewAllocations, ARunningMatchFrameAllocatesNothing) {
    ZVLogOpened log;
    ZVTempDir user;
    ZVEnvGuard user_env{"ZV_USER_DIR", user.path.c_str()};
    ZVFakePlatform platform;
    platform.clock = 10.0;
    ZVRenderer renderer;
    ZVTextShaper shaper;
    ZVOptions options;
    ZVContent content = ZVContent::load();
    ZVClientContext context{platform, renderer, shaper, options, content, {}, true, ZVText(content.strings)};
    context.text.set_locale("fr");
    ZVMatchController c(context);
    c.set_seed(4);
    c.start();
    // "play" on the home page starts a run; the second row of its map is a duel.
    ZVInputEvent enter;
    enter.kind = ZVEventKind::KEY;
    enter.key = ZVKey::RETURN;
    enter.pressed = true;
    c.on_event(enter);
    enter.key = static_cast<ZVKey>('2');
    c.on_event(enter);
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
        long allocated = 0;
        {
            ZVAllocCounter counter;
            platform.clock += dt;
            c.frame(dt);
            draw.begin(1280, 720);
            c.hud().draw(draw);
            allocated = counter.allocations();
        }
        const ZVState& after = c.flow().state();
        // A goal flashes a text; a full replay buffer doubles.
        if (after.score0 + after.score1 != goals || banner != !c.banner().text.empty() ||
            c.flow().recorder().replay().inputs.capacity() != capacity)
            continue;
        ++quiet_frames;
        EXPECT_EQ(allocated, 0) << "frame " << i << ", tick " << after.tick;
    }
    EXPECT_GT(quiet_frames, 200);
}

} // namespace
