#pragma once
// An audio output with no device, for the client's suites: the test pulls
// frames itself with pull(), as a device callback would, and reads them back.
#include <vector>

#include "platform/zv_audio_output.hpp"

class ZVFakeAudioOutput final : public ZVAudioOutput {
public:
    std::vector<float> pulled; // interleaved stereo, every frame pulled so far
    ZVAudioOutputInfo reported{.rate = RATE,
                               .buffer_frames = BUFFER_FRAMES,
                               .latency_ms = 1000.0 * BUFFER_FRAMES / RATE,
                               .driver = "fake",
                               .silent = true};

    bool start(ZVAudioRender render, void* user) override {
        _render = render;
        _user = user;
        return true;
    }
    void stop() override { _render = nullptr; }
    bool running() const override { return _render != nullptr; }
    ZVAudioOutputInfo info() const override { return reported; }

    // One device buffer of frames through the render function; nothing when stopped.
    void pull(int frames = BUFFER_FRAMES) {
        if (_render == nullptr) return;
        const size_t at = pulled.size();
        pulled.resize(at + 2 * static_cast<size_t>(frames), 0.0f);
        _render(_user, pulled.data() + at, frames);
    }

private:
    ZVAudioRender _render = nullptr;
    void* _user = nullptr;
};
