// SDL's audio output on the silent driver, as on CI: it opens, pulls 48 kHz
// stereo float from the render function, and stops pulling once stopped. A
// driver that cannot start falls back to the silent one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/zv_log.hpp"
#include "platform/zv_audio_output.hpp"
#include "support/zv_env_guard.hpp"

namespace {

struct Counter {
    std::atomic<long> frames{0};
};

void count(void* user, float* out, int frames) {
    auto* c = static_cast<Counter*>(user);
    for (int i = 0; i < 2 * frames; ++i) out[i] = 0.25f;
    c->frames += frames;
}

bool wait_for_frames(const Counter& c, long at_least) {
    for (int i = 0; i < 400 && c.frames.load() < at_least; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return c.frames.load() >= at_least;
}

TEST(AudioOutput, TheSilentDriverPullsFromTheRenderFunction) {
    struct Case {
        const char* driver;
    };
    // "dummy" as asked; an unknown driver falls back to it.
    for (const Case c : {Case{"dummy"}, Case{"sans_pilote"}}) {
        ZVEnvGuard env("SDL_AUDIODRIVER", c.driver);
        ZVLog::set_stderr(false);
        Counter counter;
        auto output = ZVAudioOutput::create_sdl();
        ASSERT_TRUE(output->start(&count, &counter)) << c.driver;
        ZVLog::set_stderr(true);
        EXPECT_TRUE(output->running());
        EXPECT_EQ(output->info().driver, "dummy");
        EXPECT_TRUE(output->info().silent);
        EXPECT_EQ(output->info().rate, 48000);
        EXPECT_GT(output->info().latency_ms, 0.0);
        EXPECT_TRUE(wait_for_frames(counter, 2 * ZVAudioOutput::BUFFER_FRAMES)) << c.driver;
        output->stop();
        EXPECT_FALSE(output->running());
        const long after = counter.frames.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(counter.frames.load(), after);
    }
}

} // namespace
