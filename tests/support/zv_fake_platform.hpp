#pragma once
// A platform with no window, no device and no events, for the client's suites:
// a window state the test sets, a clock it advances, and a record of pointer
// captures. It allocates nothing after construction unless the pointer
// capture changes.
#include <string>
#include <utility>
#include <vector>

#include "platform/zv_platform.hpp"

class ZVFakePlatform final : public ZVPlatform {
public:
    ZVWindowState state;
    ZVPlatformFacts reported;   // what facts() returns
    std::vector<bool> captures; // every set_mouse_captured call
    double clock = 100.0;

    explicit ZVFakePlatform(int width = 1280, int height = 720) {
        state.width = state.drawable_width = width;
        state.height = state.drawable_height = height;
        state.focused = true;
    }
    bool open(const ZVWindowConfig&) override { return true; }
    bool is_open() const override { return true; }
    void close() override {}
    ZVWindowState window() const override { return state; }
    void set_fullscreen(bool on) override { state.fullscreen = on; }
    void set_vsync(bool on) override { state.vsync = on; }
    // Turning to portrait or back swaps the window's sides, as a phone does.
    void set_portrait(bool on) override {
        state.portrait = on;
        if (on != state.is_portrait()) {
            std::swap(state.width, state.height);
            std::swap(state.drawable_width, state.drawable_height);
        }
    }
    void set_title(const char*) override {}
    void swap_buffers() override {}
    ZVGlContextInfo gl_info() const override { return {}; }
    bool poll_event(ZVInputEvent&) override { return false; }
    void set_motion_coalescing(bool) override {}
    void set_mouse_captured(bool on) override { captures.push_back(on); }
    bool mouse_captured() const override { return !captures.empty() && captures.back(); }
    double action_strength(ZVAction) const override { return 0.0; }
    int pad_count() const override { return 0; }
    // Rumble and vibration calls, kept only when asked (keeping them allocates).
    struct Rumble {
        int pad;
        double weak, strong, seconds;
    };
    bool record_vibration = false;
    std::vector<Rumble> rumbles;
    std::vector<int> vibrations; // milliseconds
    void rumble(int pad, double weak, double strong, double seconds) override {
        if (record_vibration) rumbles.push_back({pad, weak, strong, seconds});
    }
    void vibrate(int milliseconds) override {
        if (record_vibration) vibrations.push_back(milliseconds);
    }
    double now() const override { return clock; }
    ZVPlatformFacts facts() const override { return reported; }
    bool start_audio_driver() override { return false; }
    // Every address handed to the system's browser that would be opened.
    std::vector<std::string> opened_urls;
    bool open_url(const std::string& url) override {
        if (!openable_url(url)) return false;
        opened_urls.push_back(url);
        return true;
    }
};
