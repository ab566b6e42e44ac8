// Browser backend of the platform interface (emscripten): the page's canvas
// "#canvas" with a WebGL 2 context (OpenGL ES 3.0 for the renderer), html5.h
// events for the pointer, fingers, keys, window size, focus and visibility, and
// the Gamepad API sampled once per frame, the history back as the back
// request. swap_buffers() hands the frame to
// the page and waits for its next animation frame (Asyncify), so the client's
// own loop runs unchanged and the page stays responsive.
// Contents: page snippets · key names · the platform · window and context ·
//   window state, pointer and vibration · game pads · events · made-up inputs.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/zv_clock.hpp"
#include "base/zv_log.hpp"
#include "platform/zv_platform.hpp"

namespace {

constexpr const char* CANVAS = "#canvas";

// --- page snippets -------------------------------------------------------------------------------

// Resolves at the page's next animation frame: the frame just drawn is shown
// meanwhile, and every event that arrived is delivered to the callbacks. The
// page counts the frames, notes when the first one came and adds up the
// milliseconds the program worked between frames (its tests read them).
EM_ASYNC_JS(void, zv_page_next_frame, (), {
    var now = performance.now();
    Module['zvFrames'] = (Module['zvFrames'] || 0) + 1;
    if (!Module['zvFirstFrame']) Module['zvFirstFrame'] = now;
    if (Module['zvResumed']) Module['zvBusy'] = (Module['zvBusy'] || 0) + now - Module['zvResumed'];
    await new Promise(function(resolve) { requestAnimationFrame(function() { resolve(); }); });
    Module['zvResumed'] = performance.now();
});

// The browser's history back is the platform's back request. The page keeps
// one history entry of its own above the one it was opened on: leaving it is
// counted, and it is put back at the next frame's first poll, so a back that
// ends the program (the home page's) lets the page go back for real.
EM_JS(void, zv_page_history_arm, (), {
    try {
        var h = Module['zvHistory'];
        if (!h) {
            h = Module['zvHistory'] = {armed : false, backs : 0};
            window.addEventListener(
                'popstate', function() {
                    if (!h.armed) return;
                    h.armed = false;
                    h.backs++;
                });
        }
        if (!h.armed) {
            history.pushState({zv : 1}, "");
            h.armed = true;
        }
    } catch (e) {
    }
});

// The program has ended (the home page's back, the gate closed): the page
// goes back to the one before it, above the entry of its own.
EM_JS(void, zv_page_history_leave, (), {
    try {
        var h = Module['zvHistory'];
        if (h) history.go(h.armed ? -2 : -1);
    } catch (e) {
    }
});

// The history backs since the last call.
EM_JS(int, zv_page_history_backs, (), {
    var h = Module['zvHistory'];
    if (!h) return 0;
    var n = h.backs;
    h.backs = 0;
    return n;
});

EM_JS(int, zv_page_touch_points, (), { return (navigator.maxTouchPoints | 0); });

EM_JS(int, zv_page_has_audio, (), { return (window.AudioContext || window.webkitAudioContext) ? 1 : 0; });
// A new tab, cut off from this page (noopener); 0 when the browser refused it.
EM_JS(int, zv_page_open_url, (const char* url),
      { return window.open(UTF8ToString(url), "_blank", "noopener") ? 1 : 0; });

EM_JS(int, zv_page_coarse_pointer, (),
      { return (typeof matchMedia == 'function' && matchMedia('(pointer: coarse)').matches) ? 1 : 0; });

EM_JS(int, zv_page_screen_size, (int height), {
    var ratio = window.devicePixelRatio || 1;
    return Math.round((height ? screen.height : screen.width) * ratio);
});

// The real renderer behind "WebKit WebGL" when the page may know it
// (SwiftShader in a headless browser).
EM_JS(void, zv_page_renderer, (char* out, int size), {
    var text = "";
    try {
        var gl = GL.currentContext && GL.currentContext.GLctx;
        if (gl) {
            var info = gl.getExtension('WEBGL_debug_renderer_info');
            text =
                String(info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER));
        }
    } catch (e) {
    }
    stringToUTF8(text, out, size);
});

EM_JS(void, zv_page_lock_orientation, (int portrait), {
    try {
        if (screen.orientation && screen.orientation.lock)
            screen.orientation.lock(portrait ? 'portrait' : 'any').catch(function(){});
    } catch (e) {
    }
});

EM_JS(void, zv_page_set_title, (const char* title), { document.title = UTF8ToString(title); });

EM_JS(void, zv_page_rumble, (int index, double weak, double strong, int ms), {
    try {
        var pads = navigator.getGamepads ? navigator.getGamepads() : [];
        var pad = pads[index];
        if (pad && pad.vibrationActuator)
            pad.vibrationActuator.playEffect('dual-rumble',
                                             {duration : ms, weakMagnitude : weak, strongMagnitude : strong});
    } catch (e) {
    }
});

// --- key names -----------------------------------------------------------------------------------

struct NamedKey {
    const char* name; // KeyboardEvent.key
    ZVKey key;
};

constexpr NamedKey NAMED_KEYS[] = {
    {"Backspace", ZVKey::BACKSPACE}, {"Tab", ZVKey::TAB},
    {"Enter", ZVKey::RETURN},        {"Escape", ZVKey::ESCAPE},
    {"ArrowLeft", ZVKey::LEFT},      {"ArrowRight", ZVKey::RIGHT},
    {"ArrowUp", ZVKey::UP},          {"ArrowDown", ZVKey::DOWN},
    {"Home", ZVKey::HOME},           {"End", ZVKey::END},
    {"PageUp", ZVKey::PAGE_UP},      {"PageDown", ZVKey::PAGE_DOWN},
    {"Delete", ZVKey::DELETE},       {"BrowserBack", ZVKey::BACK},
    {"GoBack", ZVKey::BACK},
};

// Modifiers are told apart by their position (KeyboardEvent.code).
constexpr NamedKey MODIFIER_CODES[] = {
    {"ShiftLeft", ZVKey::LEFT_SHIFT},  {"ShiftRight", ZVKey::RIGHT_SHIFT},
    {"ControlLeft", ZVKey::LEFT_CTRL}, {"ControlRight", ZVKey::RIGHT_CTRL},
    {"AltLeft", ZVKey::LEFT_ALT},      {"AltRight", ZVKey::RIGHT_ALT},
};

ZVKey key_of(std::string_view key, std::string_view code) {
    for (const NamedKey& k : MODIFIER_CODES)
        if (code == k.name) return k.key;
    if (key.size() == 1) {
        char c = key[0];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c >= 32 && c < 127) return static_cast<ZVKey>(c);
        return ZVKey::UNKNOWN;
    }
    for (const NamedKey& k : NAMED_KEYS)
        if (key == k.name) return k.key;
    if (key.size() >= 2 && key[0] == 'F') {
        int n = 0;
        for (char c : key.substr(1)) {
            if (c < '0' || c > '9') return ZVKey::UNKNOWN;
            n = n * 10 + (c - '0');
        }
        if (n >= 1 && n <= 12) return static_cast<ZVKey>(static_cast<int>(ZVKey::F1) + n - 1);
    }
    return ZVKey::UNKNOWN;
}

// The KeyboardEvent.key of a platform key (made-up inputs), "" when none.
const char* page_key_of(ZVKey key, char (&one)[2]) {
    const int k = static_cast<int>(key);
    if (k >= 32 && k < 127) {
        one[0] = static_cast<char>(k);
        one[1] = '\0';
        return one;
    }
    for (const NamedKey& n : NAMED_KEYS)
        if (n.key == key) return n.name;
    return "";
}

// Keys at the W, A, S and D positions feed the actions on any layout.
bool action_of_code(std::string_view code, ZVAction& out) {
    if (code == "KeyA")
        out = ZVAction::LEFT;
    else if (code == "KeyD")
        out = ZVAction::RIGHT;
    else if (code == "KeyW")
        out = ZVAction::UP;
    else if (code == "KeyS")
        out = ZVAction::DOWN;
    else
        return false;
    return true;
}

// The name a player reads on the key, in the style of the desktop's ("A",
// "Left", "Return", "Space").
void label_of(std::string_view key, char* out, int size) {
    std::string_view name = key;
    if (key == " ")
        name = "Space";
    else if (key == "Enter")
        name = "Return";
    else if (key.substr(0, 5) == "Arrow")
        name = key.substr(5);
    int n = std::min<int>(static_cast<int>(name.size()), size - 1);
    std::memcpy(out, name.data(), static_cast<size_t>(n));
    out[n] = '\0';
    if (n == 1 && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
}

// The standard Gamepad mapping's buttons (triggers 6 and 7 are axes here).
ZVPadButton pad_button_of(int index) {
    switch (index) {
    case 0:
        return ZVPadButton::A;
    case 1:
        return ZVPadButton::B;
    case 2:
        return ZVPadButton::X;
    case 3:
        return ZVPadButton::Y;
    case 4:
        return ZVPadButton::LEFT_SHOULDER;
    case 5:
        return ZVPadButton::RIGHT_SHOULDER;
    case 8:
        return ZVPadButton::BACK;
    case 9:
        return ZVPadButton::START;
    case 10:
        return ZVPadButton::LEFT_STICK;
    case 11:
        return ZVPadButton::RIGHT_STICK;
    case 12:
        return ZVPadButton::DPAD_UP;
    case 13:
        return ZVPadButton::DPAD_DOWN;
    case 14:
        return ZVPadButton::DPAD_LEFT;
    case 15:
        return ZVPadButton::DPAD_RIGHT;
    case 16:
        return ZVPadButton::GUIDE;
    default:
        return ZVPadButton::OTHER;
    }
}

// --- the platform --------------------------------------------------------------------------------

class ZVBrowserPlatform final : public ZVPlatform {
public:
    ~ZVBrowserPlatform() override { close(); }

    bool open(const ZVWindowConfig& config) override;
    bool is_open() const override { return _context > 0; }
    void close() override;

    ZVWindowState window() const override;
    void set_fullscreen(bool on) override;
    void set_vsync(bool on) override { _vsync = on; } // the page always paces by its animation frames
    void set_portrait(bool on) override;
    void set_title(const char* title) override { zv_page_set_title(title ? title : ""); }
    void swap_buffers() override;
    ZVGlContextInfo gl_info() const override { return _gl; }

    bool poll_event(ZVInputEvent& out) override;
    bool inject(const ZVSyntheticInput& input) override;
    // The page delivers every motion as its own event already.
    void set_motion_coalescing(bool on) override { _coalescing = on; }
    void set_mouse_captured(bool on) override;
    bool mouse_captured() const override { return _captured; }
    double action_strength(ZVAction action) const override;

    int pad_count() const override { return _pad_total; }
    void rumble(int pad, double weak, double strong, double seconds) override;
    void vibrate(int milliseconds) override;

    double now() const override { return ZVClock::now(); }
    ZVPlatformFacts facts() const override { return _facts; }
    // Web Audio needs no driver of its own: true when the page has it.
    bool start_audio_driver() override { return zv_page_has_audio() != 0; }
    bool open_url(const std::string& url) override {
        return openable_url(url) && zv_page_open_url(url.c_str()) != 0;
    }

private:
    static constexpr int MAX_PADS = 8;
    static constexpr int QUEUE = 256; // a frame's worth of page events, fixed: no allocation
    static constexpr int VIRTUAL_PAD = -2;

    struct Pad {
        int source = -1; // the page's gamepad index, VIRTUAL_PAD for made-up inputs, -1 free
        double axes[6] = {};
        bool buttons[17] = {};
        bool dpad[4] = {}; // left, right, up, down
    };

    static EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void* self);
    static EM_BOOL on_wheel(int type, const EmscriptenWheelEvent* e, void* self);
    static EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void* self);
    static EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void* self);
    static EM_BOOL on_resize(int type, const EmscriptenUiEvent* e, void* self);
    static EM_BOOL on_focus(int type, const EmscriptenFocusEvent* e, void* self);
    static EM_BOOL on_visibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);
    static EM_BOOL on_pointer_lock(int type, const EmscriptenPointerlockChangeEvent* e, void* self);

    void _push(const ZVInputEvent& event);
    void _push_action(ZVAction action, bool pressed, double value);
    void _mouse(int type, double x, double y, double dx, double dy, int button, bool from_touch);
    void _key(std::string_view key, std::string_view code, bool pressed, bool repeat);
    void _finger(ZVEventKind kind, int64_t raw, double x, double y);
    void _fit_canvas();
    void _read_facts();
    void _sample_pads();
    int _pad_slot(int source, bool add);
    void _pad_button(int slot, ZVPadButton button, bool pressed);
    void _pad_axis(int slot, ZVPadAxis axis, double value);

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE _context = 0;
    bool _captured = false;
    bool _coalescing = false;
    bool _vsync = true;
    bool _portrait = false;
    bool _focused = true;
    bool _pads_sampled = false;
    int _css_width = 0, _css_height = 0;
    int _drawable_width = 0, _drawable_height = 0;
    double _ratio = 1.0;
    ZVGlContextInfo _gl;
    ZVPlatformFacts _facts;
    ZVFingerSlots _fingers;
    double _finger_last[ZVFingerSlots::MAX_FINGERS][2] = {};
    int64_t _mouse_finger = -1; // the finger that also moves the pointer, as desktops do
    Pad _pads[MAX_PADS];
    int _pad_total = 0;
    bool _keys[ZVActions::COUNT] = {};
    ZVInputEvent _queue[QUEUE];
    int _queue_head = 0;
    int _queue_size = 0;
    double _script_mouse[2] = {0.0, 0.0};
};

// --- window and context --------------------------------------------------------------------------

bool ZVBrowserPlatform::open(const ZVWindowConfig& config) {
    if (_context > 0) return true;
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    for (int attempt = config.multisample ? 0 : 1; attempt < 2 && _context <= 0; ++attempt) {
        attrs.antialias = attempt == 0 ? EM_TRUE : EM_FALSE;
        _context = emscripten_webgl_create_context(CANVAS, &attrs);
    }
    if (_context <= 0) {
        ZVLog::warnf("Contexte OpenGL ES 3.0 impossible à créer : %s", "WebGL 2 indisponible");
        _context = 0;
        return false;
    }
    emscripten_webgl_make_context_current(_context);
    emscripten_webgl_get_context_attributes(_context, &attrs);
    _gl.major = 3;
    _gl.minor = 0;
    _gl.es = true;
    _gl.depth_bits = attrs.depth ? 24 : 0;
    _gl.samples = attrs.antialias ? 4 : 0;
    _vsync = config.vsync;
    _portrait = config.portrait;
    if (_portrait) zv_page_lock_orientation(1);
    _fit_canvas();
    _read_facts();

    emscripten_set_mousedown_callback(CANVAS, this, EM_TRUE, on_mouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, on_mouse);
    emscripten_set_mousemove_callback(CANVAS, this, EM_TRUE, on_mouse);
    emscripten_set_wheel_callback(CANVAS, this, EM_TRUE, on_wheel);
    emscripten_set_touchstart_callback(CANVAS, this, EM_TRUE, on_touch);
    emscripten_set_touchend_callback(CANVAS, this, EM_TRUE, on_touch);
    emscripten_set_touchmove_callback(CANVAS, this, EM_TRUE, on_touch);
    emscripten_set_touchcancel_callback(CANVAS, this, EM_TRUE, on_touch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, on_key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, on_key);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, on_resize);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, on_focus);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, on_focus);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, on_visibility);
    emscripten_set_pointerlockchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE,
                                              on_pointer_lock);
    zv_page_history_arm();
    return true;
}

void ZVBrowserPlatform::close() {
    if (_context <= 0) return;
    zv_page_history_leave();
    emscripten_html5_remove_all_event_listeners();
    if (_captured) emscripten_exit_pointerlock();
    emscripten_webgl_destroy_context(_context);
    _context = 0;
    _captured = false;
    _queue_size = 0;
}

// The canvas fills its box in the page (the page's style sizes it); its
// backing store follows at the display's density.
void ZVBrowserPlatform::_fit_canvas() {
    double w = 0.0, h = 0.0;
    emscripten_get_element_css_size(CANVAS, &w, &h);
    _ratio = std::max(emscripten_get_device_pixel_ratio(), 0.25);
    _css_width = std::max(static_cast<int>(std::lround(w)), 1);
    _css_height = std::max(static_cast<int>(std::lround(h)), 1);
    _drawable_width = std::max(static_cast<int>(std::lround(w * _ratio)), 1);
    _drawable_height = std::max(static_cast<int>(std::lround(h * _ratio)), 1);
    emscripten_set_canvas_element_size(CANVAS, _drawable_width, _drawable_height);
}

void ZVBrowserPlatform::_read_facts() {
    ZVPlatformFacts facts;
    facts.touch_screen = zv_page_touch_points() > 0;
    facts.handheld = facts.touch_screen && zv_page_coarse_pointer() != 0;
    facts.screen_width = zv_page_screen_size(0);
    facts.screen_height = zv_page_screen_size(1);
    facts.dpi = 96.0 * _ratio;
    char renderer[256] = {};
    zv_page_renderer(renderer, sizeof renderer);
    const GLubyte* version = glGetString(GL_VERSION);
    facts.renderer_name = renderer;
    facts.gl_version = version ? reinterpret_cast<const char*>(version) : "";
    facts.software_renderer = ZVPlatformFacts::is_software_renderer(facts.renderer_name);
    _facts = facts;
}

void ZVBrowserPlatform::swap_buffers() {
    if (_context <= 0) return;
    zv_page_next_frame();
    _pads_sampled = false;
}

// --- window state, pointer and vibration ---------------------------------------------------------

ZVWindowState ZVBrowserPlatform::window() const {
    ZVWindowState state;
    if (_context <= 0) return state;
    state.width = _css_width;
    state.height = _css_height;
    state.drawable_width = _drawable_width;
    state.drawable_height = _drawable_height;
    state.content_scale = _ratio;
    state.focused = _focused;
    EmscriptenFullscreenChangeEvent fs;
    state.fullscreen = emscripten_get_fullscreen_status(&fs) == EMSCRIPTEN_RESULT_SUCCESS && fs.isFullscreen;
    state.vsync = _vsync;
    state.portrait = _portrait;
    return state;
}

void ZVBrowserPlatform::set_fullscreen(bool on) {
    // Pages may only enter full screen from a gesture: deferred until the next one.
    if (on)
        emscripten_request_fullscreen(CANVAS, EM_TRUE);
    else
        emscripten_exit_fullscreen();
}

void ZVBrowserPlatform::set_portrait(bool on) {
    _portrait = on;
    zv_page_lock_orientation(on ? 1 : 0);
}

void ZVBrowserPlatform::set_mouse_captured(bool on) {
    if (_context <= 0) return;
    // Pointer lock also needs a gesture; until it is granted the pointer moves freely.
    if (on)
        emscripten_request_pointerlock(CANVAS, EM_TRUE);
    else
        emscripten_exit_pointerlock();
    _captured = on;
}

double ZVBrowserPlatform::action_strength(ZVAction action) const {
    int i = static_cast<int>(action);
    if (i < 0 || i >= ZVActions::COUNT) return 0.0;
    double strength = _keys[i] ? 1.0 : 0.0;
    for (const Pad& pad : _pads) {
        if (pad.source == -1) continue;
        if (pad.dpad[i]) strength = 1.0;
        double x = pad.axes[static_cast<int>(ZVPadAxis::LEFT_X)];
        double y = pad.axes[static_cast<int>(ZVPadAxis::LEFT_Y)];
        double v = action == ZVAction::LEFT    ? -x
                   : action == ZVAction::RIGHT ? x
                   : action == ZVAction::UP    ? -y
                                               : y;
        strength = std::max(strength, std::clamp(v, 0.0, 1.0));
    }
    return strength;
}

void ZVBrowserPlatform::rumble(int pad, double weak, double strong, double seconds) {
    if (pad < 0 || pad >= MAX_PADS || _pads[pad].source < 0 || seconds <= 0.0) return;
    int ms = static_cast<int>(std::min(seconds, 10.0) * 1000.0);
    zv_page_rumble(_pads[pad].source, std::clamp(weak, 0.0, 1.0), std::clamp(strong, 0.0, 1.0), ms);
}

// The Vibration API: phones vibrate, other devices ignore it.
void ZVBrowserPlatform::vibrate(int milliseconds) {
    if (milliseconds > 0) emscripten_vibrate(std::min(milliseconds, 10000));
}

// --- game pads -----------------------------------------------------------------------------------

int ZVBrowserPlatform::_pad_slot(int source, bool add) {
    for (int i = 0; i < MAX_PADS; ++i)
        if (_pads[i].source == source) return i;
    if (!add) return -1;
    for (int i = 0; i < MAX_PADS; ++i) {
        if (_pads[i].source != -1) continue;
        _pads[i] = Pad{};
        _pads[i].source = source;
        ++_pad_total;
        ZVInputEvent added;
        added.kind = ZVEventKind::PAD_ADDED;
        added.pad = i;
        _push(added);
        return i;
    }
    return -1;
}

void ZVBrowserPlatform::_pad_button(int slot, ZVPadButton button, bool pressed) {
    ZVInputEvent out;
    out.kind = ZVEventKind::PAD_BUTTON;
    out.pad = slot;
    out.button = static_cast<int>(button);
    out.pressed = pressed;
    _push(out);
    int dpad = button == ZVPadButton::DPAD_LEFT    ? 0
               : button == ZVPadButton::DPAD_RIGHT ? 1
               : button == ZVPadButton::DPAD_UP    ? 2
               : button == ZVPadButton::DPAD_DOWN  ? 3
                                                   : -1;
    if (dpad >= 0) {
        _pads[slot].dpad[dpad] = pressed;
        _push_action(static_cast<ZVAction>(dpad), pressed, pressed ? 1.0 : 0.0);
    }
}

void ZVBrowserPlatform::_pad_axis(int slot, ZVPadAxis axis, double value) {
    ZVInputEvent out;
    out.kind = ZVEventKind::PAD_AXIS;
    out.pad = slot;
    out.axis = static_cast<int>(axis);
    out.value = std::clamp(value, -1.0, 1.0);
    _pads[slot].axes[out.axis] = out.value;
    _push(out);
}

// The Gamepad API has no events for buttons and axes: the pads' states are
// read once a frame and their changes become events.
void ZVBrowserPlatform::_sample_pads() {
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    const int count = std::min(emscripten_get_num_gamepads(), 16);
    bool seen[MAX_PADS] = {};
    for (int index = 0; index < count; ++index) {
        EmscriptenGamepadEvent state;
        if (emscripten_get_gamepad_status(index, &state) != EMSCRIPTEN_RESULT_SUCCESS || !state.connected)
            continue;
        int slot = _pad_slot(index, true);
        if (slot < 0) continue;
        seen[slot] = true;
        Pad& pad = _pads[slot];
        for (int b = 0; b < std::min(state.numButtons, 17); ++b) {
            bool down = state.digitalButton[b] != 0;
            if (b == 6 || b == 7) {
                ZVPadAxis axis = b == 6 ? ZVPadAxis::TRIGGER_LEFT : ZVPadAxis::TRIGGER_RIGHT;
                double v = std::clamp(state.analogButton[b], 0.0, 1.0);
                if (v != pad.axes[static_cast<int>(axis)]) _pad_axis(slot, axis, v);
                continue;
            }
            if (down == pad.buttons[b]) continue;
            pad.buttons[b] = down;
            _pad_button(slot, pad_button_of(b), down);
        }
        for (int a = 0; a < std::min(state.numAxes, 4); ++a) {
            double v = std::clamp(state.axis[a], -1.0, 1.0);
            if (v != pad.axes[a]) _pad_axis(slot, static_cast<ZVPadAxis>(a), v);
        }
    }
    for (int i = 0; i < MAX_PADS; ++i) {
        if (_pads[i].source < 0 || seen[i]) continue;
        _pads[i] = Pad{};
        --_pad_total;
        ZVInputEvent removed;
        removed.kind = ZVEventKind::PAD_REMOVED;
        removed.pad = i;
        _push(removed);
    }
}

// --- events --------------------------------------------------------------------------------------

void ZVBrowserPlatform::_push(const ZVInputEvent& event) {
    if (_queue_size == QUEUE) return; // a frame that falls this far behind loses the newest events
    _queue[(_queue_head + _queue_size) % QUEUE] = event;
    ++_queue_size;
}

void ZVBrowserPlatform::_push_action(ZVAction action, bool pressed, double value) {
    ZVInputEvent event;
    event.kind = ZVEventKind::ACTION;
    event.action = action;
    event.pressed = pressed;
    event.value = value;
    _push(event);
}

bool ZVBrowserPlatform::poll_event(ZVInputEvent& out) {
    if (!_pads_sampled && _context > 0) {
        _pads_sampled = true;
        _sample_pads();
        for (int backs = zv_page_history_backs(); backs > 0; --backs) {
            ZVInputEvent back;
            back.kind = ZVEventKind::BACK_REQUEST;
            _push(back);
        }
        zv_page_history_arm();
    }
    if (_queue_size == 0) return false;
    out = _queue[_queue_head];
    _queue_head = (_queue_head + 1) % QUEUE;
    --_queue_size;
    return true;
}

void ZVBrowserPlatform::_mouse(int type, double x, double y, double dx, double dy, int button,
                               bool from_touch) {
    ZVInputEvent out;
    out.x = x;
    out.y = y;
    out.from_touch = from_touch;
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        out.kind = ZVEventKind::MOUSE_MOTION;
        out.dx = dx;
        out.dy = dy;
    } else {
        out.kind = ZVEventKind::MOUSE_BUTTON;
        out.button = button;
        out.pressed = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    }
    _push(out);
}

EM_BOOL ZVBrowserPlatform::on_mouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto* p = static_cast<ZVBrowserPlatform*>(self);
    // The page numbers buttons 0 left, 1 middle, 2 right.
    int button = e->button == 0 ? 1 : e->button == 1 ? 2 : e->button == 2 ? 3 : e->button + 1;
    p->_mouse(type, static_cast<double>(e->targetX), static_cast<double>(e->targetY),
              static_cast<double>(e->movementX), static_cast<double>(e->movementY), button, false);
    // Presses on the canvas select no text and scroll nothing; a release anywhere
    // else in the page is left to it.
    return type != EMSCRIPTEN_EVENT_MOUSEUP;
}

EM_BOOL ZVBrowserPlatform::on_wheel(int, const EmscriptenWheelEvent* e, void* self) {
    auto* p = static_cast<ZVBrowserPlatform*>(self);
    // Lines or pages (deltaMode 1, 2) count as notches; pixels by a hundred.
    double scale = e->deltaMode == DOM_DELTA_PIXEL ? 0.01 : 1.0;
    ZVInputEvent out;
    out.kind = ZVEventKind::MOUSE_WHEEL;
    out.dx = e->deltaX * scale;
    out.dy = -e->deltaY * scale; // positive away from the user, as on desktops
    p->_push(out);
    return EM_TRUE;
}

void ZVBrowserPlatform::_finger(ZVEventKind kind, int64_t raw, double x, double y) {
    ZVInputEvent out;
    out.kind = kind;
    out.finger = kind == ZVEventKind::TOUCH_DOWN ? _fingers.press(raw)
                 : kind == ZVEventKind::TOUCH_UP ? _fingers.release(raw)
                                                 : _fingers.find(raw);
    if (out.finger < 0) return;
    double* last = _finger_last[out.finger];
    out.x = x;
    out.y = y;
    if (kind == ZVEventKind::TOUCH_DRAG) {
        out.dx = x - last[0];
        out.dy = y - last[1];
    }
    last[0] = x;
    last[1] = y;
    _push(out);
    // The first finger down also drives the pointer, as desktop systems do.
    if (kind == ZVEventKind::TOUCH_DOWN && _mouse_finger < 0) _mouse_finger = raw;
    if (raw != _mouse_finger) return;
    if (kind == ZVEventKind::TOUCH_DOWN) {
        _mouse(EMSCRIPTEN_EVENT_MOUSEMOVE, x, y, x - _script_mouse[0], y - _script_mouse[1], 1, true);
        _mouse(EMSCRIPTEN_EVENT_MOUSEDOWN, x, y, 0, 0, 1, true);
    } else if (kind == ZVEventKind::TOUCH_DRAG) {
        _mouse(EMSCRIPTEN_EVENT_MOUSEMOVE, x, y, out.dx, out.dy, 1, true);
    } else {
        _mouse(EMSCRIPTEN_EVENT_MOUSEUP, x, y, 0, 0, 1, true);
        _mouse_finger = -1;
    }
    _script_mouse[0] = x;
    _script_mouse[1] = y;
}

EM_BOOL ZVBrowserPlatform::on_touch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto* p = static_cast<ZVBrowserPlatform*>(self);
    const ZVEventKind kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? ZVEventKind::TOUCH_DOWN
                             : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? ZVEventKind::TOUCH_DRAG
                                                                  : ZVEventKind::TOUCH_UP;
    for (int i = 0; i < std::min(e->numTouches, 32); ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        p->_finger(kind, static_cast<int64_t>(t.identifier), static_cast<double>(t.targetX),
                   static_cast<double>(t.targetY));
    }
    // No emulated mouse events from the page: the fingers already drive the pointer.
    return EM_TRUE;
}

void ZVBrowserPlatform::_key(std::string_view key, std::string_view code, bool pressed, bool repeat) {
    ZVInputEvent out;
    out.kind = ZVEventKind::KEY;
    out.key = key_of(key, code);
    out.pressed = pressed;
    out.repeat = repeat;
    label_of(key, out.key_label, ZVInputEvent::LABEL_SIZE);
    _push(out);
    ZVAction action;
    if (!repeat && (ZVActions::from_key(out.key, action) || action_of_code(code, action))) {
        _keys[static_cast<int>(action)] = pressed;
        _push_action(action, pressed, pressed ? 1.0 : 0.0);
    }
    if (pressed && out.key == ZVKey::BACK) {
        ZVInputEvent back;
        back.kind = ZVEventKind::BACK_REQUEST;
        _push(back);
    }
}

EM_BOOL ZVBrowserPlatform::on_key(int type, const EmscriptenKeyboardEvent* e, void* self) {
    auto* p = static_cast<ZVBrowserPlatform*>(self);
    const std::string_view key = e->key;
    p->_key(key, e->code, type == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat != 0);
    // The page keeps its own shortcuts (reload, developer tools, with modifiers);
    // the game's keys do not scroll it.
    const ZVKey k = key_of(key, e->code);
    const bool function_key = k >= ZVKey::F1 && k <= ZVKey::F12 && k != ZVKey::F11;
    return !(e->ctrlKey || e->metaKey || function_key || k == ZVKey::UNKNOWN);
}

EM_BOOL ZVBrowserPlatform::on_resize(int, const EmscriptenUiEvent*, void* self) {
    auto* p = static_cast<ZVBrowserPlatform*>(self);
    const int w = p->_css_width, h = p->_css_height;
    const double ratio = p->_ratio;
    p->_fit_canvas();
    if (w == p->_css_width && h == p->_css_height && ratio == p->_ratio) return EM_FALSE;
    ZVInputEvent out;
    out.kind = ZVEventKind::WINDOW_RESIZED;
    out.width = p->_css_width;
    out.height = p->_css_height;
    p->_push(out);
    return EM_FALSE;
}

EM_BOOL ZVBrowserPlatform::on_focus(int type, const EmscriptenFocusEvent*, void* self) {
    auto* p = static_cast<ZVBrowserPlatform*>(self);
    const bool focused = type == EMSCRIPTEN_EVENT_FOCUS;
    if (focused == p->_focused) return EM_FALSE;
    p->_focused = focused;
    ZVInputEvent out;
    out.kind = focused ? ZVEventKind::FOCUS_GAINED : ZVEventKind::FOCUS_LOST;
    p->_push(out);
    return EM_FALSE;
}

// A hidden page (another tab, a phone's home screen) counts as a lost focus.
EM_BOOL ZVBrowserPlatform::on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    EmscriptenFocusEvent none;
    std::memset(&none, 0, sizeof none);
    return on_focus(e->hidden ? EMSCRIPTEN_EVENT_BLUR : EMSCRIPTEN_EVENT_FOCUS, &none, self);
}

// The page may end the lock itself (Escape): the capture ends with it.
EM_BOOL ZVBrowserPlatform::on_pointer_lock(int, const EmscriptenPointerlockChangeEvent* e, void* self) {
    auto* p = static_cast<ZVBrowserPlatform*>(self);
    if (!e->isActive) p->_captured = false;
    return EM_FALSE;
}

// --- made-up inputs ----------------------------------------------------------------------------

// The page offers no queue to put an event on: a made-up input goes through
// the same translation as the page's own events, onto the same queue.
bool ZVBrowserPlatform::inject(const ZVSyntheticInput& input) {
    if (_context <= 0) return false;
    switch (input.kind) {
    case ZVSyntheticKind::KEY: {
        char one[2] = {};
        const char* key = page_key_of(input.key, one);
        if (!*key) return false;
        _key(key, "", input.pressed, false);
        return true;
    }
    case ZVSyntheticKind::MOUSE_MOTION:
        _mouse(EMSCRIPTEN_EVENT_MOUSEMOVE, input.x, input.y, input.x - _script_mouse[0],
               input.y - _script_mouse[1], 0, false);
        _script_mouse[0] = input.x;
        _script_mouse[1] = input.y;
        return true;
    case ZVSyntheticKind::MOUSE_BUTTON:
        _mouse(input.pressed ? EMSCRIPTEN_EVENT_MOUSEDOWN : EMSCRIPTEN_EVENT_MOUSEUP, input.x, input.y, 0, 0,
               std::clamp(input.button, 1, 5), false);
        return true;
    case ZVSyntheticKind::MOUSE_WHEEL: {
        ZVInputEvent out;
        out.kind = ZVEventKind::MOUSE_WHEEL;
        out.dy = input.value;
        _push(out);
        return true;
    }
    case ZVSyntheticKind::TOUCH: {
        if (input.finger < 0 || input.finger >= ZVFingerSlots::MAX_FINGERS) return false;
        const ZVEventKind kind = input.phase == ZVTouchPhase::DOWN ? ZVEventKind::TOUCH_DOWN
                                 : input.phase == ZVTouchPhase::UP ? ZVEventKind::TOUCH_UP
                                                                   : ZVEventKind::TOUCH_DRAG;
        _finger(kind, 0x5a560000 + input.finger, input.x, input.y);
        return true;
    }
    case ZVSyntheticKind::PAD_BUTTON:
    case ZVSyntheticKind::PAD_AXIS: {
        const int slot = _pad_slot(VIRTUAL_PAD, true);
        if (slot < 0) return false;
        if (input.kind == ZVSyntheticKind::PAD_BUTTON) {
            if (input.pad_button == ZVPadButton::OTHER) return false;
            _pad_button(slot, input.pad_button, input.pressed);
        } else {
            _pad_axis(slot, input.axis, input.value);
        }
        return true;
    }
    case ZVSyntheticKind::QUIT: {
        ZVInputEvent out;
        out.kind = ZVEventKind::QUIT;
        _push(out);
        return true;
    }
    }
    return false;
}

} // namespace

std::unique_ptr<ZVPlatform> ZVPlatform::create() { return std::make_unique<ZVBrowserPlatform>(); }
