#pragma once
// The one interface the client uses to reach the device: window, OpenGL ES 3.0
// context, input events, game pads, clock and device facts. A desktop backend
// (SDL2) implements it, and a browser backend (emscripten: the page's canvas,
// WebGL 2 and html5.h events) with the same calls.
//
// Everything runs on the main thread. Events are polled once per frame.
#include <memory>
#include <string>

#include "platform/zv_gl_context.hpp"
#include "platform/zv_input_events.hpp"
#include "platform/zv_platform_facts.hpp"
#include "platform/zv_synthetic_input.hpp"
#include "platform/zv_window.hpp"

class ZVPlatform {
public:
    virtual ~ZVPlatform() = default;

    // The backend of this build: SDL2 on desktops, the page in a browser.
    // Nothing is opened yet.
    static std::unique_ptr<ZVPlatform> create();

    // Opens the window with an OpenGL ES 3.0 context made current. False, with a
    // French warning logged, when no window or no such context could be made.
    virtual bool open(const ZVWindowConfig& config) = 0;
    virtual bool is_open() const = 0;
    virtual void close() = 0;

    // Window.
    virtual ZVWindowState window() const = 0;
    virtual void set_fullscreen(bool on) = 0;
    virtual void set_vsync(bool on) = 0;
    // Portrait sizing: phones lock the orientation; desktops give the window a
    // portrait shape of the same area's height.
    virtual void set_portrait(bool on) = 0;
    virtual void set_title(const char* title) = 0;
    virtual void swap_buffers() = 0;
    virtual ZVGlContextInfo gl_info() const = 0;

    // Events: the next pending event into out, false when none is left. Resize,
    // focus and back requests arrive here too, as events.
    virtual bool poll_event(ZVInputEvent& out) = 0;
    // Puts a made-up input on the backend's own event queue: a later
    // poll_event returns it translated as if a device had sent it. False when
    // the backend cannot (no window yet, no virtual game pad).
    virtual bool inject(const ZVSyntheticInput& input) {
        (void)input;
        return false;
    }
    // Every pointer motion is its own event (no merging within a frame).
    virtual void set_motion_coalescing(bool on) = 0;
    // Captured: the pointer is hidden and only relative motion is delivered.
    virtual void set_mouse_captured(bool on) = 0;
    virtual bool mouse_captured() const = 0;
    // Strength in [0, 1] of a named action now (keys, d-pad, left stick).
    virtual double action_strength(ZVAction action) const = 0;

    // Game pads.
    virtual int pad_count() const = 0;
    // Rumble with two motor powers in [0, 1] for some seconds; nothing when the
    // pad cannot rumble or does not exist.
    virtual void rumble(int pad, double weak, double strong, double seconds) = 0;
    // Handheld vibration for some milliseconds; nothing without such a device.
    virtual void vibrate(int milliseconds) = 0;

    // Clock: monotonic seconds.
    virtual double now() const = 0;

    // Device facts; the renderer's are known once open() succeeded.
    virtual ZVPlatformFacts facts() const = 0;

    // The audio device driver: the system's when a device opens, else SDL's
    // silent "dummy" driver. True when some driver runs.
    virtual bool start_audio_driver() = 0;

    // Hands an http:// or https:// address to the system's browser (in a
    // browser: a new tab). False for any other address, or when the system
    // took none; a backend without a browser to ask says false.
    virtual bool open_url(const std::string& url) {
        (void)url;
        return false;
    }
    // Whether open_url() would pass an address on: http:// or https://, no
    // control character or space.
    static bool openable_url(std::string_view url);
};
