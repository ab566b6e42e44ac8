#pragma once
// Input and window events as the platform delivers them: plain records with no
// allocation, so a frame's events cost nothing but a copy.
#include <cstdint>
#include <string_view>

enum class ZVEventKind : int {
    NONE = 0,
    MOUSE_MOTION = 1,    // x, y; dx, dy (relative motion, the only one that counts while captured)
    MOUSE_BUTTON = 2,    // button (1 left, 2 middle, 3 right), pressed, x, y
    MOUSE_WHEEL = 3,     // dx, dy in notches
    TOUCH_DOWN = 4,      // finger, x, y in window pixels
    TOUCH_UP = 5,        // finger, x, y
    TOUCH_DRAG = 6,      // finger, x, y; dx, dy
    KEY = 7,             // key, key_label, pressed, repeat
    PAD_ADDED = 8,       // pad
    PAD_REMOVED = 9,     // pad
    PAD_BUTTON = 10,     // pad, button (ZVPadButton), pressed
    PAD_AXIS = 11,       // pad, axis (ZVPadAxis), value in [-1, 1]
    ACTION = 12,         // action, pressed, value (strength in [0, 1])
    WINDOW_RESIZED = 13, // width, height in window pixels
    FOCUS_GAINED = 14,
    FOCUS_LOST = 15,
    BACK_REQUEST = 16, // the system's back key (phones), or the browser's history back
    QUIT = 17,
};

// Key codes: printable keys are their lower-case ASCII value; the others below.
enum class ZVKey : int {
    UNKNOWN = 0,
    BACKSPACE = 8,
    TAB = 9,
    RETURN = 13,
    ESCAPE = 27,
    SPACE = 32,
    F1 = 1001,
    F2 = 1002,
    F3 = 1003,
    F4 = 1004,
    F5 = 1005,
    F6 = 1006,
    F7 = 1007,
    F8 = 1008,
    F9 = 1009,
    F10 = 1010,
    F11 = 1011,
    F12 = 1012,
    LEFT = 1020,
    RIGHT = 1021,
    UP = 1022,
    DOWN = 1023,
    HOME = 1024,
    END = 1025,
    PAGE_UP = 1026,
    PAGE_DOWN = 1027,
    DELETE = 1028,
    LEFT_SHIFT = 1040,
    RIGHT_SHIFT = 1041,
    LEFT_CTRL = 1042,
    RIGHT_CTRL = 1043,
    LEFT_ALT = 1044,
    RIGHT_ALT = 1045,
    BACK = 1050, // a phone's back key; also raises BACK_REQUEST
};

enum class ZVPadButton : int {
    A = 0,
    B = 1,
    X = 2,
    Y = 3,
    BACK = 4,
    GUIDE = 5,
    START = 6,
    LEFT_STICK = 7,
    RIGHT_STICK = 8,
    LEFT_SHOULDER = 9,
    RIGHT_SHOULDER = 10,
    DPAD_UP = 11,
    DPAD_DOWN = 12,
    DPAD_LEFT = 13,
    DPAD_RIGHT = 14,
    OTHER = 15,
};

enum class ZVPadAxis : int {
    LEFT_X = 0,
    LEFT_Y = 1,
    RIGHT_X = 2,
    RIGHT_Y = 3,
    TRIGGER_LEFT = 4,
    TRIGGER_RIGHT = 5,
};

// The named actions the input source reads by strength. Keys, the d-pad and the
// left stick feed them.
enum class ZVAction : int {
    LEFT = 0,
    RIGHT = 1,
    UP = 2,
    DOWN = 3,
};

struct ZVInputEvent {
    static constexpr int LABEL_SIZE = 16;

    ZVEventKind kind = ZVEventKind::NONE;
    double x = 0.0; // window pixels
    double y = 0.0;
    double dx = 0.0;
    double dy = 0.0;
    double value = 0.0;
    int button = 0;
    int finger = -1; // finger index 0, 1, ... in touch order, reused after lifting
    int pad = -1;    // game-pad index 0, 1, ... in connection order
    int axis = 0;
    int width = 0;
    int height = 0;
    ZVKey key = ZVKey::UNKNOWN;
    ZVAction action = ZVAction::LEFT;
    bool pressed = false;
    bool repeat = false;
    bool from_touch = false; // a mouse event the platform made from a finger (fingers come as TOUCH_* too)
    char key_label[LABEL_SIZE] = {}; // the key's name in the current layout, UTF-8, NUL-terminated

    std::string_view label() const;
};

class ZVActions {
public:
    static constexpr int COUNT = 4;
    // "zv_left", "zv_right", "zv_up", "zv_down".
    static const char* name(ZVAction action);
    // The action of a name, or false for an unknown name.
    static bool from_name(std::string_view name, ZVAction& out);
    // The action an arrow key feeds, or false. Backends also bind the keys at
    // the W, A, S and D positions, whatever the layout prints on them.
    static bool from_key(ZVKey key, ZVAction& out);
};

// Assigns small finger indices to the platform's raw finger ids: the lowest free
// index at touch down, freed at touch up. Raw ids are arbitrary 64-bit values.
class ZVFingerSlots {
public:
    static constexpr int MAX_FINGERS = 10;
    // Index for a new finger, or -1 when every slot is taken.
    int press(int64_t raw_id);
    // Index of a finger already down, or -1.
    int find(int64_t raw_id) const;
    // Frees and returns the finger's index, or -1 when it was not down.
    int release(int64_t raw_id);
    void clear();

private:
    int64_t _ids[MAX_FINGERS] = {};
    bool _used[MAX_FINGERS] = {};
};
