#pragma once
// The audio device: a stream of interleaved stereo float at 48 kHz that the
// device pulls through a render function, called on the device's own thread.
// The desktop backend opens SDL2's default device, or SDL's silent "dummy"
// driver when no device opens, so the game goes on without sound. In a web
// page the page's Web Audio pulls it, on the main thread between frames, and
// sounds once the page has had a gesture.
//
// The render function must not block, allocate or take a lock the main thread
// holds for longer than a hand-off: the game's mixer (src/audio) qualifies.
#include <memory>
#include <string>

using ZVAudioRender = void (*)(void* user, float* out, int frames);

struct ZVAudioOutputInfo {
    int rate = 48000;
    int buffer_frames = 0;   // frames per device buffer
    double latency_ms = 0.0; // one device buffer
    std::string driver;      // "pulseaudio", "alsa", "dummy"...
    bool silent = false;     // the dummy driver: nothing is heard
};

class ZVAudioOutput {
public:
    static constexpr int RATE = 48000;
    static constexpr int BUFFER_FRAMES = 512;

    virtual ~ZVAudioOutput() = default;

    // The output of this build: SDL2's on desktops, the page's Web Audio in a
    // browser. Nothing is opened yet.
    static std::unique_ptr<ZVAudioOutput> create();
    // SDL2's output (desktop builds). Nothing is opened yet.
    static std::unique_ptr<ZVAudioOutput> create_sdl();

    // Opens the device and starts pulling from render. False, with a French
    // warning, only when not even the dummy driver runs.
    virtual bool start(ZVAudioRender render, void* user) = 0;
    // Stops pulling; once it returns, render is not called again.
    virtual void stop() = 0;
    virtual bool running() const = 0;
    virtual ZVAudioOutputInfo info() const = 0;
    // A page's audio context as the page reports it ("running", "suspended"...);
    // "" where there is none.
    virtual std::string context_state() const { return {}; }
    // Once per frame: a page resumes its audio context when it is suspended
    // (it may only start after a gesture). Nothing elsewhere.
    virtual void keep_alive() {}
};
