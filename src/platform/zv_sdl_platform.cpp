// Desktop backend of the platform interface, over SDL2 with an OpenGL ES 3.0
// context (Mesa's EGL; under SDL_VIDEODRIVER=offscreen no display server).
// Contents: SDL codes to platform events · the platform · window and context · window state,
//   pointer and vibration · game pads · events · made-up inputs.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/zv_clock.hpp"
#include "base/zv_log.hpp"
#include "platform/zv_platform.hpp"
#include "platform/zv_sdl_keys.hpp"

namespace {

// --- SDL codes to platform events ----------------------------------------------------------------

SDL_GameControllerButton sdl_pad_button_of(ZVPadButton button) {
    // Used only by _inject_pad, to turn a made-up button into the number the virtual pad knows;
    // pad_button_of goes the other way for incoming events.
    switch (button) {
    case ZVPadButton::A:
        return SDL_CONTROLLER_BUTTON_A;
    case ZVPadButton::B:
        return SDL_CONTROLLER_BUTTON_B;
    case ZVPadButton::X:
        return SDL_CONTROLLER_BUTTON_X;
    case ZVPadButton::Y:
        return SDL_CONTROLLER_BUTTON_Y;
    case ZVPadButton::BACK:
        return SDL_CONTROLLER_BUTTON_BACK;
    case ZVPadButton::GUIDE:
        return SDL_CONTROLLER_BUTTON_GUIDE;
    case ZVPadButton::START:
        return SDL_CONTROLLER_BUTTON_START;
    case ZVPadButton::LEFT_STICK:
        return SDL_CONTROLLER_BUTTON_LEFTSTICK;
    case ZVPadButton::RIGHT_STICK:
        return SDL_CONTROLLER_BUTTON_RIGHTSTICK;
    case ZVPadButton::LEFT_SHOULDER:
        return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
    case ZVPadButton::RIGHT_SHOULDER:
        return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
    case ZVPadButton::DPAD_UP:
        return SDL_CONTROLLER_BUTTON_DPAD_UP;
    case ZVPadButton::DPAD_DOWN:
        return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    case ZVPadButton::DPAD_LEFT:
        return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    case ZVPadButton::DPAD_RIGHT:
        return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    // Buttons without an SDL counterpart here, OTHER among them, come out as INVALID, which
    // _inject_pad refuses before it touches the virtual pad.
    default:
        return SDL_CONTROLLER_BUTTON_INVALID;
    }
}

SDL_GameControllerAxis sdl_pad_axis_of(ZVPadAxis axis) {
    switch (axis) {
    case ZVPadAxis::LEFT_X:
        return SDL_CONTROLLER_AXIS_LEFTX;
    case ZVPadAxis::LEFT_Y:
        return SDL_CONTROLLER_AXIS_LEFTY;
    case ZVPadAxis::RIGHT_X:
        return SDL_CONTROLLER_AXIS_RIGHTX;
    case ZVPadAxis::RIGHT_Y:
        return SDL_CONTROLLER_AXIS_RIGHTY;
    case ZVPadAxis::TRIGGER_LEFT:
        return SDL_CONTROLLER_AXIS_TRIGGERLEFT;
    // Any value not named above counts as the right trigger, so the result is a valid axis number
    // in every case.
    default:
        return SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    }
}

// Keys at the W, A, S and D positions feed the actions on any layout.
bool action_of_scancode(SDL_Scancode code, ZVAction& out) {
    // Scancodes name a position, not a letter: on an AZERTY keyboard the key at the W position
    // types Z and still gives UP. When the result is false, out is left unwritten, so the caller
    // must test the result first.
    switch (code) {
    case SDL_SCANCODE_A:
        out = ZVAction::LEFT;
        return true;
    case SDL_SCANCODE_D:
        out = ZVAction::RIGHT;
        return true;
    case SDL_SCANCODE_W:
        out = ZVAction::UP;
        return true;
    case SDL_SCANCODE_S:
        out = ZVAction::DOWN;
        return true;
    default:
        return false;
    }
}

// Takes the raw byte from SDL's button event. A button not listed becomes OTHER, so its press
// still reaches the game as a PAD_BUTTON event.
ZVPadButton pad_button_of(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return ZVPadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
        return ZVPadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
        return ZVPadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
        return ZVPadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK:
        return ZVPadButton::BACK;
    case SDL_CONTROLLER_BUTTON_GUIDE:
        return ZVPadButton::GUIDE;
    case SDL_CONTROLLER_BUTTON_START:
        return ZVPadButton::START;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return ZVPadButton::LEFT_STICK;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return ZVPadButton::RIGHT_STICK;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return ZVPadButton::LEFT_SHOULDER;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return ZVPadButton::RIGHT_SHOULDER;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return ZVPadButton::DPAD_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return ZVPadButton::DPAD_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return ZVPadButton::DPAD_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return ZVPadButton::DPAD_RIGHT;
    default:
        return ZVPadButton::OTHER;
    }
}

// The result also indexes Pad::axes, which has six entries, one for each axis named here. An
// unlisted SDL axis falls to TRIGGER_RIGHT and so stays inside that array.
ZVPadAxis pad_axis_of(Uint8 axis) {
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        return ZVPadAxis::LEFT_X;
    case SDL_CONTROLLER_AXIS_LEFTY:
        return ZVPadAxis::LEFT_Y;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        return ZVPadAxis::RIGHT_X;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        return ZVPadAxis::RIGHT_Y;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        return ZVPadAxis::TRIGGER_LEFT;
    default:
        return ZVPadAxis::TRIGGER_RIGHT;
    }
}

// --- the platform --------------------------------------------------------------------------------

class ZVSdlPlatform final : public ZVPlatform {
public:
    // close() skips whatever is already released, so destroying a platform that was closed before,
    // or never opened, does no second release.
    ~ZVSdlPlatform() override { close(); }

    bool open(const ZVWindowConfig& config) override;
    bool is_open() const override { return _window != nullptr; }
    void close() override;

    ZVWindowState window() const override;
    void set_fullscreen(bool on) override;
    void set_vsync(bool on) override;
    void set_portrait(bool on) override;
    void set_title(const char* title) override {
        if (_window) SDL_SetWindowTitle(_window, title);
    }
    void swap_buffers() override {
        if (_window) SDL_GL_SwapWindow(_window);
    }
    ZVGlContextInfo gl_info() const override { return _gl; }

    bool poll_event(ZVInputEvent& out) override;
    bool inject(const ZVSyntheticInput& input) override;
    // SDL delivers every motion as its own event already.
    void set_motion_coalescing(bool on) override { _coalescing = on; }
    void set_mouse_captured(bool on) override;
    bool mouse_captured() const override { return _captured; }
    double action_strength(ZVAction action) const override;

    int pad_count() const override { return _pad_total; }
    void rumble(int pad, double weak, double strong, double seconds) override;
    void vibrate(int milliseconds) override;

    double now() const override { return ZVClock::now(); }
    ZVPlatformFacts facts() const override { return _facts; }
    bool start_audio_driver() override;
    bool open_url(const std::string& url) override;

private:
    // Also the range of pad numbers that events and rumble() use: 0 to 7.
    static constexpr int MAX_PADS = 8;
    // One SDL key event makes at most three entries: KEY, ACTION and BACK_REQUEST. The larger
    // burst comes from open(), which can push one PAD_ADDED for each of the 8 pad slots before
    // anyone polls.
    static constexpr int QUEUE = 8;

    // One slot of _pads. The slot is free exactly when controller is null, and its position in the
    // array is the pad number given to the game, so slots are never shifted when a pad leaves.
    struct Pad {
        SDL_GameController* controller = nullptr;
        // SDL's id for this connection of the pad. Button, axis and removal events carry it, and
        // _pad_index searches by it.
        SDL_JoystickID instance = -1;
        // Last reported values, -1 to 1, indexed by ZVPadAxis; action_strength reads them between
        // events.
        double axes[6] = {};
        bool dpad[4] = {}; // left, right, up, down
    };

    bool _translate(const SDL_Event& event);
    void _push(const ZVInputEvent& event);
    int _pad_index(SDL_JoystickID instance) const;
    void _add_pad(int device_index);
    void _remove_pad(SDL_JoystickID instance);
    void _read_facts();
    void _push_action(ZVAction action, bool pressed, double value);
    bool _inject_pad(const ZVSyntheticInput& input);

    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    // True once SDL_Init has succeeded. It decides whether close() calls SDL_Quit and whether
    // poll_event may ask SDL for events.
    bool _sdl_started = false;
    bool _captured = false;
    bool _coalescing = false;
    // The state the driver accepted, not the one asked for; see set_vsync.
    bool _vsync = false;
    bool _portrait = false;
    // The landscape window's size, restored when portrait is switched off.
    int _landscape_w = 1280, _landscape_h = 720;
    // Filled by open() from SDL's attributes, then major and minor are refined in _read_facts from
    // the driver's own version string.
    ZVGlContextInfo _gl;
    ZVPlatformFacts _facts;
    // Maps SDL's 64-bit finger ids to small slot numbers, taken at touch down and given back at
    // touch up.
    ZVFingerSlots _fingers;
    Pad _pads[MAX_PADS];
    int _pad_total = 0;
    // Held state by action, not by key, so action_strength can be asked at any moment without
    // looking at SDL's keyboard.
    bool _keys[ZVActions::COUNT] = {};
    // Ring buffer between SDL and poll_event: _queue_head is the oldest entry and _queue_size the
    // number waiting.
    ZVInputEvent _queue[QUEUE];
    int _queue_head = 0;
    int _queue_size = 0;

    // Made-up inputs: the pointer and fingers they last placed (for relative
    // motion), and the virtual game pad they steer, attached on first use.
    static constexpr int SCRIPT_FINGERS = 10;
    // Touch device id stamped on made-up finger events; _translate looks at the finger id alone.
    static constexpr SDL_TouchID SCRIPT_TOUCH = 0x5a56;
    double _script_mouse[2] = {0.0, 0.0};
    double _script_fingers[SCRIPT_FINGERS][2] = {};
    // Device index from SDL_JoystickAttachVirtual; -1 while no virtual pad is attached.
    int _virtual_device = -1;
    SDL_Joystick* _virtual_pad = nullptr;
};

// --- window and context --------------------------------------------------------------------------

bool ZVSdlPlatform::open(const ZVWindowConfig& config) {
    // A second call while the window is open succeeds without looking at the new configuration.
    if (_window) return true;
    // Mesa's EGL gives the ES context on X11, Wayland and offscreen alike.
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    // The hints go before SDL_Init because the video driver reads its choice of EGL while it
    // starts.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // With warping off, relative mode uses the raw motion of the mouse instead of moving the
    // pointer back to the centre again and again.
    SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_MODE_WARP, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        ZVLog::warnf("Vidéo indisponible : %s", SDL_GetError());
        return false;
    }
    // Set before the window exists, so that close() on the failure paths below also shuts SDL
    // down.
    _sdl_started = true;

    // Both sides are at least 64, so a zero or negative size in the configuration still gives a
    // usable window.
    int width = std::max(config.width, 64);
    int height = std::max(config.height, 64);
    _portrait = config.portrait;
    // Only a wide size is remembered as landscape; a square or tall one leaves the 1280 x 720
    // default for the way back from portrait.
    if (width > height) {
        _landscape_w = width;
        _landscape_h = height;
    }
    // 1280 x 720 becomes 720 x 1280. A size that is already tall is kept, since swapping it would
    // turn it back to landscape.
    if (_portrait && width > height) std::swap(width, height);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    // Attempt 0 asks for 4 samples per pixel and attempt 1 for none. Without multisample in the
    // configuration the loop starts at 1, so there is a single try; it ends as soon as a context
    // exists.
    for (int attempt = config.multisample ? 0 : 1; attempt < 2 && !_context; ++attempt) {
        // Attributes stay set between attempts, so each try starts from SDL's defaults. They must
        // be set before SDL_CreateWindow, which picks the pixel format from them.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, attempt == 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attempt == 0 ? 4 : 0);
        _window = SDL_CreateWindow(config.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, flags);
        if (!_window) continue;
        _context = SDL_GL_CreateContext(_window);
        // The pixel format belongs to the window, so trying without multisampling needs a new
        // window, not just a new context.
        if (!_context) {
            SDL_DestroyWindow(_window);
            _window = nullptr;
        }
    }
    if (!_window) {
        ZVLog::warnf("Fenêtre impossible à ouvrir : %s", SDL_GetError());
        close();
        return false;
    }
    if (!_context) {
        ZVLog::warnf("Contexte OpenGL ES 3.0 impossible à créer : %s", SDL_GetError());
        close();
        return false;
    }
    // The attribute queries below and glGetString in _read_facts read from the current context, so
    // this must come first.
    SDL_GL_MakeCurrent(_window, _context);
    int profile = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &_gl.major);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &_gl.minor);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &_gl.depth_bits);
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &_gl.samples);
    _gl.es = profile == SDL_GL_CONTEXT_PROFILE_ES;
    // Comes after the context is made, because set_vsync does nothing without one.
    set_vsync(config.vsync);
    _read_facts();
    // Picks up pads that are already plugged in. SDL may also queue an added event for the same
    // pads; _add_pad recognises their instance id and ignores the second one.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) _add_pad(i);
    return true;
}

// Releases in the reverse order of dependence: pads, context, window, then SDL itself. Each handle
// is cleared once released, which lets open() call this half way through and the destructor call
// it again.
void ZVSdlPlatform::close() {
    for (Pad& pad : _pads) {
        if (pad.controller) SDL_GameControllerClose(pad.controller);
        pad = Pad{};
    }
    _pad_total = 0;
    // The virtual pad is open twice, once as a controller in _pads and once as this joystick. SDL
    // counts the openings, so each needs its own close.
    if (_virtual_pad) SDL_JoystickClose(_virtual_pad);
    _virtual_pad = nullptr;
    // The device can be detached only while SDL's joystick system still runs, hence before
    // SDL_Quit.
    if (_virtual_device >= 0) SDL_JoystickDetachVirtual(_virtual_device);
    _virtual_device = -1;
    if (_context) SDL_GL_DeleteContext(_context);
    _context = nullptr;
    if (_window) SDL_DestroyWindow(_window);
    _window = nullptr;
    if (_sdl_started) SDL_Quit();
    _sdl_started = false;
    _captured = false;
}

// Needs the window and a current GL context, so open() calls it after both exist. The facts are
// gathered in a local and stored whole at the end; a query that fails leaves that field at its
// default.
void ZVSdlPlatform::_read_facts() {
    ZVPlatformFacts facts;
#if defined(__ANDROID__) || defined(__IPHONEOS__)
    facts.handheld = true;
#else
    facts.handheld = SDL_IsTablet() == SDL_TRUE;
#endif
    facts.touch_screen = SDL_GetNumTouchDevices() > 0;
    // SDL answers with a negative index on failure; the first display is used then.
    int display = std::max(SDL_GetWindowDisplayIndex(_window), 0);
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0) {
        facts.screen_width = mode.w;
        facts.screen_height = mode.h;
    }
    float ddpi = 0.0f;
    // The diagonal DPI is taken only when the query works and gives more than 1, so a screen that
    // reports no real size does not replace the default.
    if (SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 1.0f) facts.dpi = ddpi;
    const GLubyte* renderer = glGetString(GL_RENDERER);
    // glGetString can return null, and a std::string must not be built from a null pointer; hence
    // the empty text below.
    const GLubyte* version = glGetString(GL_VERSION);
    facts.renderer_name = renderer ? reinterpret_cast<const char*>(renderer) : "";
    facts.gl_version = version ? reinterpret_cast<const char*>(version) : "";
    facts.software_renderer = ZVPlatformFacts::is_software_renderer(facts.renderer_name);
    // SDL reports the version asked for; the context may offer more ("OpenGL ES 3.2 Mesa ...").
    int major = 0, minor = 0;
    // "OpenGL ES 3.2 Mesa ..." gives 3 and 2. Both numbers must be read, otherwise the version SDL
    // reported in open() stays.
    if (std::sscanf(facts.gl_version.c_str(), "OpenGL ES %d.%d", &major, &minor) == 2) {
        _gl.major = major;
        _gl.minor = minor;
    }
    _facts = facts;
}

// --- window state, pointer and vibration ---------------------------------------------------------

ZVWindowState ZVSdlPlatform::window() const {
    ZVWindowState state;
    if (!_window) return state;
    SDL_GetWindowSize(_window, &state.width, &state.height);
    SDL_GL_GetDrawableSize(_window, &state.drawable_width, &state.drawable_height);
    // Drawable pixels per window unit: a drawable 2560 wide in a window 1280 wide gives 2.0. A
    // zero width gives 1.0 instead of a division by zero.
    state.content_scale = state.width > 0 ? static_cast<double>(state.drawable_width) / state.width : 1.0;
    Uint32 flags = SDL_GetWindowFlags(_window);
    state.focused = (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
    state.fullscreen = (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
    state.vsync = _vsync;
    state.portrait = _portrait;
    return state;
}

void ZVSdlPlatform::set_fullscreen(bool on) {
    // The desktop kind of full screen covers the display at its present resolution, without a
    // change of video mode.
    if (_window) SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void ZVSdlPlatform::set_vsync(bool on) {
    if (!_context) return;
    // A swap interval the driver refuses is recorded as off, so window() reports what is in
    // effect.
    _vsync = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0 ? on : false;
}

void ZVSdlPlatform::set_portrait(bool on) {
    if (!_window) {
        _portrait = on;
        return;
    }
    if (_facts.handheld) {
        // Phones and tablets turn the screen; the window follows by itself.
        _portrait = on;
        return;
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    // Nothing to do only when the flag and the real shape both agree. A portrait window the user
    // has dragged wide still gets its portrait size back.
    if (on == _portrait && (h > w) == on) return;
    if (on) {
        // A portrait window that fits the screen: 94 % of its usable height,
        // 62 % of that wide, centred. The landscape size is kept for the way back.
        if (w > h) {
            // A window that is tall already must not overwrite the saved landscape size.
            _landscape_w = w;
            _landscape_h = h;
        }
        SDL_Rect usable{0, 0, 0, 0};
        const int display = std::max(SDL_GetWindowDisplayIndex(_window), 0);
        if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.h <= 0) usable = {0, 0, h, w};
        // With a usable height of 1040, ph is 977 and pw is 605 (977 x 0.62, cut to a whole
        // number). Neither side goes below 64.
        const int ph = std::max(static_cast<int>(usable.h * 0.94), 64);
        const int pw = std::max(static_cast<int>(ph * 0.62), 64);
        SDL_SetWindowSize(_window, pw, ph);
        // The origin of the usable area is added because it need not be 0, 0, for instance on a
        // second display or beside a panel. In an area of 1920 x 1040 at 0, 0 the 605 x 977 window
        // lands at 657, 31.
        SDL_SetWindowPosition(_window, usable.x + (usable.w - pw) / 2, usable.y + (usable.h - ph) / 2);
    } else {
        // Resized before it is centred, since SDL centres with the size the window has at that
        // moment. The window stays on the display it is on.
        SDL_SetWindowSize(_window, _landscape_w, _landscape_h);
        SDL_SetWindowPosition(_window, SDL_WINDOWPOS_CENTERED_DISPLAY(SDL_GetWindowDisplayIndex(_window)),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(SDL_GetWindowDisplayIndex(_window)));
    }
    _portrait = on;
}

void ZVSdlPlatform::set_mouse_captured(bool on) {
    if (!_window) return;
    if (SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) != 0) {
        // Some drivers cannot warp or confine the pointer: hide it and keep going.
        SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
    }
    // Set even when relative mode was refused, because the pointer is hidden then and the game
    // goes on treating it as captured.
    _captured = on;
}

// Takes the strongest source: a held key or a direction on the pad's cross counts as 1.0, a left
// stick counts by how far it is pushed. All connected pads are asked, so any of them can steer.
double ZVSdlPlatform::action_strength(ZVAction action) const {
    int i = static_cast<int>(action);
    // The value indexes _keys, so anything outside the action range answers 0 instead of reading
    // past the array.
    if (i < 0 || i >= ZVActions::COUNT) return 0.0;
    double strength = _keys[i] ? 1.0 : 0.0;
    for (const Pad& pad : _pads) {
        if (!pad.controller) continue;
        // Works because dpad is laid out in the order of the ZVAction values: left, right, up,
        // down.
        if (pad.dpad[i]) strength = 1.0;
        double x = pad.axes[static_cast<int>(ZVPadAxis::LEFT_X)];
        double y = pad.axes[static_cast<int>(ZVPadAxis::LEFT_Y)];
        // SDL's stick axes grow to the right and downwards, so left and up need the sign turned.
        double v = action == ZVAction::LEFT    ? -x
                   : action == ZVAction::RIGHT ? x
                   : action == ZVAction::UP    ? -y
                                               : y;
        // The clamp drops the opposite direction: with x at -0.5, LEFT gets 0.5 and RIGHT gets 0.
        // No dead zone is applied here.
        strength = std::max(strength, std::clamp(v, 0.0, 1.0));
    }
    return strength;
}

void ZVSdlPlatform::rumble(int pad, double weak, double strong, double seconds) {
    // An empty slot, a pad number out of range or a time of zero or less is ignored without a
    // message.
    if (pad < 0 || pad >= MAX_PADS || !_pads[pad].controller || seconds <= 0.0) return;
    // Scales 0 to 1 onto SDL's 16-bit motor range: 0.5 becomes 32767 and 1.0 becomes 65535.
    auto motor = [](double v) { return static_cast<Uint16>(std::clamp(v, 0.0, 1.0) * 65535.0); };
    // Limited to ten seconds, so a request for 60 becomes 10000 ms; the limit also keeps the
    // conversion to Uint32 in range.
    Uint32 ms = static_cast<Uint32>(std::min(seconds, 10.0) * 1000.0);
    // SDL's low-frequency motor is the strong one.
    SDL_GameControllerRumble(_pads[pad].controller, motor(strong), motor(weak), ms);
}

void ZVSdlPlatform::vibrate(int milliseconds) {
    (void)milliseconds; // desktops have no handheld vibrator
}

bool ZVSdlPlatform::open_url(const std::string& url) {
    // An address that openable_url turns down never reaches the system and is not logged here;
    // only a failure of SDL_OpenURL is.
    if (!openable_url(url)) return false;
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    ZVLog::warnf("Adresse non ouverte : %s (%s)", url, SDL_GetError());
    return false;
}

bool ZVSdlPlatform::start_audio_driver() {
    if (SDL_WasInit(SDL_INIT_AUDIO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
    // When no real audio driver starts, SDL's "dummy" driver plays into nothing, so a machine
    // without a sound device can still run the mixer. The hint must be set before the second try,
    // which reads it.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

// --- game pads -----------------------------------------------------------------------------------

int ZVSdlPlatform::_pad_index(SDL_JoystickID instance) const {
    // Empty slots are skipped even if their id matches. The result is -1 for a pad that was never
    // given a slot.
    for (int i = 0; i < MAX_PADS; ++i)
        if (_pads[i].controller && _pads[i].instance == instance) return i;
    return -1;
}

void ZVSdlPlatform::_add_pad(int device_index) {
    // A device index can shift as pads come and go, while the instance id stays fixed for the
    // connection, so the id is what gets stored.
    SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device_index);
    if (_pad_index(instance) >= 0) return;
    for (int i = 0; i < MAX_PADS; ++i) {
        // The lowest free slot wins: when pad 0 leaves, the next pad to arrive becomes pad 0 and
        // the others keep their numbers. With all eight taken the loop ends and the new pad is
        // ignored.
        if (_pads[i].controller) continue;
        SDL_GameController* controller = SDL_GameControllerOpen(device_index);
        if (!controller) return;
        // Clears the slot first, so axes and directions start at rest.
        _pads[i] = Pad{};
        _pads[i].controller = controller;
        _pads[i].instance = instance;
        ++_pad_total;
        ZVInputEvent added;
        added.kind = ZVEventKind::PAD_ADDED;
        added.pad = i;
        _push(added);
        return;
    }
}

void ZVSdlPlatform::_remove_pad(SDL_JoystickID instance) {
    // A removal for a pad that never had a slot is dropped, which keeps _pad_total in step with
    // the slots in use.
    int i = _pad_index(instance);
    if (i < 0) return;
    SDL_GameControllerClose(_pads[i].controller);
    // Emptying the slot also takes the pad out of action_strength, so a stick held over while
    // unplugged does not go on steering.
    _pads[i] = Pad{};
    --_pad_total;
    ZVInputEvent removed;
    removed.kind = ZVEventKind::PAD_REMOVED;
    removed.pad = i;
    _push(removed);
}

// --- events --------------------------------------------------------------------------------------

void ZVSdlPlatform::_push(const ZVInputEvent& event) {
    if (_queue_size == QUEUE) return; // the queue holds the few events one SDL event can make
    // Writes just behind the last waiting entry and wraps round: head 6 with 3 waiting gives slot
    // 9 % 8 = 1.
    _queue[(_queue_head + _queue_size) % QUEUE] = event;
    ++_queue_size;
}

void ZVSdlPlatform::_push_action(ZVAction action, bool pressed, double value) {
    ZVInputEvent event;
    event.kind = ZVEventKind::ACTION;
    event.action = action;
    event.pressed = pressed;
    event.value = value;
    _push(event);
}

bool ZVSdlPlatform::poll_event(ZVInputEvent& out) {
    SDL_Event event;
    // Waiting entries go out before SDL is asked again, which keeps the events made from one SDL
    // event together and in order. The loop goes on because an SDL event may translate to nothing;
    // false then means SDL has no more.
    while (_queue_size == 0) {
        if (!_sdl_started || SDL_PollEvent(&event) == 0) return false;
        _translate(event);
    }
    out = _queue[_queue_head];
    _queue_head = (_queue_head + 1) % QUEUE;
    --_queue_size;
    return true;
}

// Turns one SDL event into zero or more queue entries. Cases that make a single event fill out and
// break to the push at the end; keys and pad buttons push their own entries and return.
bool ZVSdlPlatform::_translate(const SDL_Event& event) {
    ZVInputEvent out;
    int w = 1, h = 1;
    if (_window) SDL_GetWindowSize(_window, &w, &h);
    switch (event.type) {
    case SDL_QUIT:
        out.kind = ZVEventKind::QUIT;
        break;
    // On mobile systems going to the background and coming back are reported as loss and gain of
    // focus, so the game handles one pair of events.
    case SDL_APP_WILLENTERBACKGROUND:
        out.kind = ZVEventKind::FOCUS_LOST;
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        out.kind = ZVEventKind::FOCUS_GAINED;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        // SDL sends this kind for any change of size, including those made by set_portrait and
        // set_fullscreen, not only for drags by the user.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.kind = ZVEventKind::WINDOW_RESIZED;
            out.width = event.window.data1;
            out.height = event.window.data2;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.kind = ZVEventKind::FOCUS_GAINED;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.kind = ZVEventKind::FOCUS_LOST;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            out.kind = ZVEventKind::QUIT;
            break;
        default:
            return false;
        }
        break;
    case SDL_MOUSEMOTION:
        out.kind = ZVEventKind::MOUSE_MOTION;
        out.x = event.motion.x;
        out.y = event.motion.y;
        out.dx = event.motion.xrel;
        out.dy = event.motion.yrel;
        // SDL can make mouse events out of touches; the flag lets the game tell them from a real
        // mouse and not count one touch twice.
        out.from_touch = event.motion.which == SDL_TOUCH_MOUSEID;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out.kind = ZVEventKind::MOUSE_BUTTON;
        // For the mouse this field holds SDL's button number, while PAD_BUTTON events put a
        // ZVPadButton value in the same field.
        out.button = event.button.button;
        out.pressed = event.type == SDL_MOUSEBUTTONDOWN;
        out.x = event.button.x;
        out.y = event.button.y;
        out.from_touch = event.button.which == SDL_TOUCH_MOUSEID;
        break;
    case SDL_MOUSEWHEEL:
        out.kind = ZVEventKind::MOUSE_WHEEL;
        out.dx = event.wheel.x;
        out.dy = event.wheel.y;
        out.from_touch = event.wheel.which == SDL_TOUCH_MOUSEID;
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        int64_t raw = static_cast<int64_t>(event.tfinger.fingerId);
        if (event.type == SDL_FINGERDOWN) {
            out.kind = ZVEventKind::TOUCH_DOWN;
            out.finger = _fingers.press(raw);
        } else if (event.type == SDL_FINGERUP) {
            out.kind = ZVEventKind::TOUCH_UP;
            out.finger = _fingers.release(raw);
        } else {
            out.kind = ZVEventKind::TOUCH_DRAG;
            out.finger = _fingers.find(raw);
        }
        // A finger without a slot makes no event, for instance a drag whose touch down was never
        // seen.
        if (out.finger < 0) return false;
        // SDL gives finger positions as fractions of the window: 0.25 across a window 1280 wide
        // becomes 320.
        out.x = event.tfinger.x * w;
        out.y = event.tfinger.y * h;
        out.dx = event.tfinger.dx * w;
        out.dy = event.tfinger.dy * h;
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        out.kind = ZVEventKind::KEY;
        out.key = ZVSdlKeys::key_of(event.key.keysym.sym);
        out.pressed = event.type == SDL_KEYDOWN;
        out.repeat = event.key.repeat != 0;
        const char* name = SDL_GetKeyName(event.key.keysym.sym);
        if (name) {
            // strncpy writes no end mark when the name fills the space, so the last byte is set by
            // hand below.
            std::strncpy(out.key_label, name, ZVInputEvent::LABEL_SIZE - 1);
            out.key_label[ZVInputEvent::LABEL_SIZE - 1] = '\0';
        }
        _push(out);
        ZVAction action;
        // Repeats still go out as KEY events but not as actions, so holding a key gives one press
        // and one release of its action. The key's own meaning is tried first, its position on the
        // keyboard second.
        if (!out.repeat &&
            (ZVActions::from_key(out.key, action) || action_of_scancode(event.key.keysym.scancode, action))) {
            _keys[static_cast<int>(action)] = out.pressed;
            _push_action(action, out.pressed, out.pressed ? 1.0 : 0.0);
        }
        if (out.pressed && out.key == ZVKey::BACK) {
            ZVInputEvent back;
            back.kind = ZVEventKind::BACK_REQUEST;
            _push(back);
        }
        return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // In an added event "which" is a device index, but in a removed event it is an instance
        // id; that is why the two helpers take different arguments.
        _add_pad(event.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        _remove_pad(event.cdevice.which);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        out.kind = ZVEventKind::PAD_BUTTON;
        out.pad = _pad_index(event.cbutton.which);
        if (out.pad < 0) return false;
        ZVPadButton button = pad_button_of(event.cbutton.button);
        out.button = static_cast<int>(button);
        out.pressed = event.type == SDL_CONTROLLERBUTTONDOWN;
        _push(out);
        // The numbers serve twice: as the index into dpad and as the ZVAction value in the cast
        // below. Changing the order of either breaks both this and action_strength.
        int dpad = button == ZVPadButton::DPAD_LEFT    ? 0
                   : button == ZVPadButton::DPAD_RIGHT ? 1
                   : button == ZVPadButton::DPAD_UP    ? 2
                   : button == ZVPadButton::DPAD_DOWN  ? 3
                                                       : -1;
        if (dpad >= 0) {
            _pads[out.pad].dpad[dpad] = out.pressed;
            _push_action(static_cast<ZVAction>(dpad), out.pressed, out.pressed ? 1.0 : 0.0);
        }
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        out.kind = ZVEventKind::PAD_AXIS;
        out.pad = _pad_index(event.caxis.which);
        if (out.pad < 0) return false;
        ZVPadAxis axis = pad_axis_of(event.caxis.axis);
        out.axis = static_cast<int>(axis);
        // The raw range runs from -32768 to 32767, so the lowest value would come out just under
        // -1 without the clamp.
        out.value = std::clamp(event.caxis.value / 32767.0, -1.0, 1.0);
        _pads[out.pad].axes[out.axis] = out.value;
        break;
    }
    default:
        return false;
    }
    _push(out);
    return true;
}

// --- made-up inputs ----------------------------------------------------------------------------

bool ZVSdlPlatform::inject(const ZVSyntheticInput& input) {
    // Made-up inputs are pushed into SDL's own queue and come back through poll_event and
    // _translate like real ones, so SDL and a window are needed.
    if (!_sdl_started || !_window) return false;
    SDL_Event e;
    // Fields left at zero matter: repeat stays 0, so a made-up key can trigger its action, and a
    // mouse event's "which" differs from SDL_TOUCH_MOUSEID.
    std::memset(&e, 0, sizeof e);
    const Uint32 window_id = SDL_GetWindowID(_window);
    switch (input.kind) {
    case ZVSyntheticKind::KEY: {
        const SDL_Keycode sym = static_cast<SDL_Keycode>(ZVSdlKeys::sdl_key_of(input.key));
        if (sym == SDLK_UNKNOWN) return false;
        e.type = input.pressed ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window_id;
        e.key.state = input.pressed ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        // The scancode is filled in as well, because _translate falls back on the key's position
        // to find an action.
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        break;
    }
    case ZVSyntheticKind::MOUSE_MOTION:
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window_id;
        e.motion.x = static_cast<Sint32>(std::lround(input.x));
        e.motion.y = static_cast<Sint32>(std::lround(input.y));
        // Movement is measured from the last made-up motion, which starts at 0, 0: a first move to
        // 100, 50 reports 100, 50 as its change.
        e.motion.xrel = static_cast<Sint32>(std::lround(input.x - _script_mouse[0]));
        e.motion.yrel = static_cast<Sint32>(std::lround(input.y - _script_mouse[1]));
        _script_mouse[0] = input.x;
        _script_mouse[1] = input.y;
        break;
    case ZVSyntheticKind::MOUSE_BUTTON:
        e.type = input.pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window_id;
        // SDL's numbers run from 1 (left) to 5 (second extra button); others are pulled to the
        // nearest end.
        e.button.button = static_cast<Uint8>(std::clamp(input.button, 1, 5));
        e.button.state = input.pressed ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(std::lround(input.x));
        e.button.y = static_cast<Sint32>(std::lround(input.y));
        break;
    case ZVSyntheticKind::MOUSE_WHEEL:
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = window_id;
        // _translate reads the whole steps in y; preciseY carries the unrounded value.
        e.wheel.y = static_cast<Sint32>(std::lround(input.value));
        e.wheel.preciseY = static_cast<float>(input.value);
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        break;
    case ZVSyntheticKind::TOUCH: {
        // The finger number indexes _script_fingers, so it is checked before use.
        if (input.finger < 0 || input.finger >= SCRIPT_FINGERS) return false;
        int w = 1, h = 1;
        SDL_GetWindowSize(_window, &w, &h);
        double* last = _script_fingers[input.finger];
        e.type = input.phase == ZVTouchPhase::DOWN ? SDL_FINGERDOWN
                 : input.phase == ZVTouchPhase::UP ? SDL_FINGERUP
                                                   : SDL_FINGERMOTION;
        e.tfinger.touchId = SCRIPT_TOUCH;
        e.tfinger.fingerId = input.finger;
        e.tfinger.windowID = window_id;
        // The reverse of the scaling in _translate: x 320 in a window 1280 wide is sent as 0.25.
        // The lower limit of 1 avoids dividing by a zero size.
        e.tfinger.x = static_cast<float>(input.x / std::max(w, 1));
        e.tfinger.y = static_cast<float>(input.y / std::max(h, 1));
        // Only a move carries a change, measured from where this finger was last placed: 320 to
        // 384 in a window 1280 wide sends 0.05, which _translate turns back into 64.
        if (input.phase == ZVTouchPhase::MOVE) {
            e.tfinger.dx = static_cast<float>((input.x - last[0]) / std::max(w, 1));
            e.tfinger.dy = static_cast<float>((input.y - last[1]) / std::max(h, 1));
        }
        e.tfinger.pressure = input.phase == ZVTouchPhase::UP ? 0.0f : 1.0f;
        last[0] = input.x;
        last[1] = input.y;
        break;
    }
    case ZVSyntheticKind::PAD_BUTTON:
    case ZVSyntheticKind::PAD_AXIS:
        // Pads do not use the event built here; SDL raises the event itself once the virtual pad's
        // state changes.
        return _inject_pad(input);
    case ZVSyntheticKind::QUIT:
        e.type = SDL_QUIT;
        break;
    }
    // Exactly 1 means queued; 0 means an event filter dropped it and a negative number is an
    // error.
    return SDL_PushEvent(&e) == 1;
}

// The pad is one of SDL's virtual joysticks, which SDL maps as a game
// controller: its buttons and axes go through SDL's joystick and controller
// layers, which raise the button and axis events the real pads raise.
bool ZVSdlPlatform::_inject_pad(const ZVSyntheticInput& input) {
    if (!_virtual_pad) {
        // SDL drops joystick input while no window of the program has the
        // keyboard focus, and a window of the offscreen driver never gets it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // Sized by the controller enums, so a controller button or axis number can be used
        // directly as the joystick's. There are no hats: the cross is made of buttons.
        _virtual_device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        if (_virtual_device < 0) {
            ZVLog::warnf("Manette virtuelle impossible : %s", SDL_GetError());
            return false;
        }
        _virtual_pad = SDL_JoystickOpen(_virtual_device);
        if (!_virtual_pad || !SDL_IsGameController(_virtual_device)) {
            ZVLog::warnf("Manette virtuelle impossible : %s", SDL_GetError());
            // Undoes the half-finished set-up, so the next made-up pad input starts again from the
            // beginning.
            if (_virtual_pad) SDL_JoystickClose(_virtual_pad);
            _virtual_pad = nullptr;
            SDL_JoystickDetachVirtual(_virtual_device);
            _virtual_device = -1;
            return false;
        }
        // Opened as a pad now, before its first value is set: the controller
        // layer reports only changes seen while it is open, and the added
        // event comes before the first button or axis.
        _add_pad(_virtual_device);
        // _add_pad reports nothing back, so looking up the instance id shows whether the pad was
        // opened and given a slot.
        if (_pad_index(SDL_JoystickInstanceID(_virtual_pad)) < 0) {
            ZVLog::warnf("Manette virtuelle impossible : %s", SDL_GetError());
            return false;
        }
    }
    if (input.kind == ZVSyntheticKind::PAD_BUTTON) {
        const SDL_GameControllerButton button = sdl_pad_button_of(input.pad_button);
        if (button == SDL_CONTROLLER_BUTTON_INVALID) return false;
        // The value is only stored here; SDL raises the event when it next updates its joysticks,
        // which polling for events does. A press and a release set between two polls therefore
        // leave no trace.
        return SDL_JoystickSetVirtualButton(_virtual_pad, button, input.pressed ? 1 : 0) == 0;
    }
    const double v = std::clamp(input.value, -1.0, 1.0);
    // Uses the same 32767 as _translate, so -1, 0 and 1 keep their value on the way through; 0.5
    // is sent as 16384.
    const Sint16 raw = static_cast<Sint16>(std::lround(v * 32767.0));
    return SDL_JoystickSetVirtualAxis(_virtual_pad, sdl_pad_axis_of(input.axis), raw) == 0;
}

} // namespace

// Returns the platform not yet opened: the caller owns it and must call open() before a window, a
// GL context or events exist.
std::unique_ptr<ZVPlatform> ZVPlatform::create() { return std::make_unique<ZVSdlPlatform>(); }
