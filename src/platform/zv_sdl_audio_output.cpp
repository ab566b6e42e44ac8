// SDL2's audio output: the device's callback fills SDL's buffer through the
// render function. SDL converts from 48 kHz stereo float when the device wants
// another format.
#include <SDL2/SDL.h>

#include "base/zv_log.hpp"
#include "platform/zv_audio_output.hpp"

namespace {

// Holds at most one device and one reference on SDL's audio subsystem; _subsystem remembers that
// reference so each successful init is matched by one quit.
class ZVSdlAudioOutput final : public ZVAudioOutput {
public:
    ~ZVSdlAudioOutput() override { stop(); }

    bool start(ZVAudioRender render, void* user) override {
        // Closing first means no callback is running while _render and _user change.
        stop();
        _render = render;
        _user = user;
        if (_open()) return true;
        // No device: the dummy driver consumes the stream in silence.
        const std::string reason = SDL_GetError();
        // SDL picks its driver when the subsystem starts, so it must go down before the hint can
        // count. The reason was copied beforehand because later SDL calls may replace the error
        // text.
        _close_subsystem();
        // Override priority also beats a driver named in the environment.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        const bool opened = _open();
        // The next start tries the system's device again.
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (opened) {
            ZVLog::warnf("Aucune sortie audio (%s) : le jeu continue sans son", reason);
            _info.silent = true;
            return true;
        }
        ZVLog::warnf("Sortie audio impossible, même muette : %s", SDL_GetError());
        _close_subsystem();
        return false;
    }

    void stop() override {
        if (_device != 0) {
            SDL_CloseAudioDevice(_device); // waits for a running callback
            _device = 0;
        }
        _close_subsystem();
    }

    bool running() const override { return _device != 0; }
    // Still describes the last opened device after stop(); running() tells whether one is open.
    ZVAudioOutputInfo info() const override { return _info; }

private:
    // Runs on SDL's audio thread, not the main one. A stereo float frame takes 8 bytes, so 8192
    // bytes ask for 1024 frames.
    static void _callback(void* self, Uint8* stream, int bytes) {
        auto* me = static_cast<ZVSdlAudioOutput*>(self);
        const int frames = bytes / static_cast<int>(2 * sizeof(float));
        me->_render(me->_user, reinterpret_cast<float*>(stream), frames);
    }

    // On a device failure the subsystem stays up; start() closes it before trying another driver
    // or giving up.
    bool _open() {
        if (!_subsystem) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
            _subsystem = true;
        }
        SDL_AudioSpec want{};
        want.freq = RATE;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = BUFFER_FRAMES;
        want.callback = &_callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // The last 0 allows no format change: SDL converts, the callback always sees the wanted
        // format, and RATE below stays true whatever the device runs at.
        _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (_device == 0) return false;
        const char* driver = SDL_GetCurrentAudioDriver();
        _info = ZVAudioOutputInfo{};
        _info.rate = RATE;
        _info.buffer_frames = have.samples;
        // At 48 kHz, 1024 samples give about 21.3 ms.
        _info.latency_ms = 1000.0 * have.samples / RATE;
        _info.driver = driver != nullptr ? driver : "";
        _info.silent = _info.driver == "dummy";
        // A device opens paused; callbacks begin only after this call.
        SDL_PauseAudioDevice(_device, 0);
        return true;
    }

    void _close_subsystem() {
        if (!_subsystem) return;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _subsystem = false;
    }

    ZVAudioRender _render = nullptr;
    void* _user = nullptr;
    SDL_AudioDeviceID _device = 0;
    bool _subsystem = false;
    ZVAudioOutputInfo _info;
};

} // namespace

std::unique_ptr<ZVAudioOutput> ZVAudioOutput::create_sdl() { return std::make_unique<ZVSdlAudioOutput>(); }

std::unique_ptr<ZVAudioOutput> ZVAudioOutput::create() { return create_sdl(); }
