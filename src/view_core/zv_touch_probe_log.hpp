#pragma once
// What the touch probe shows, without a window: the event lines, the counters,
// the text block and the marks of the last positioned events.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct ZVTouchMark {
    double x = 0.0;
    double y = 0.0;
    double ring_radius = 0.0; // stroke RING_WIDTH
    uint32_t rgb = 0;
    double alpha = 1.0;
};

class ZVTouchProbeLog {
public:
    enum class Kind : int32_t {
        FINGER_DOWN = 0,
        FINGER_UP = 1,
        DRAG = 2,
        MOUSE_DOWN = 3,
        MOUSE_UP = 4,
        KEY = 5
    };

    static constexpr uint32_t BACKGROUND = 0x080c10;
    static constexpr uint32_t MOUSE_COLOR = 0xff5546;
    static constexpr uint32_t TOUCH_COLOR = 0x2fd8f5;
    static constexpr size_t LINES = 8;
    static constexpr size_t MARKS = 12;
    static constexpr double RING_WIDTH = 3.0;
    static constexpr double DOT_RADIUS = 5.0;
    static constexpr const char* TITLE = "SONDE TACTILE — posez un doigt";

    // index: the finger, the mouse button or the key code.
    void record(Kind kind, int64_t index, double x, double y);

    // The text block: counters, screen, touch facts, an empty line, the last
    // LINES event lines.
    std::string text(int64_t width, int64_t height, double scale, bool touch_available,
                     bool mouse_from_finger) const;
    // The last MARKS positioned events (keys have none), oldest first.
    std::vector<ZVTouchMark> marks() const;

    int64_t fingers() const { return _fingers; }
    int64_t mouse_presses() const { return _mouse; }
    int64_t drags() const { return _drags; }
    int64_t keys() const { return _keys; }

private:
    struct Point {
        double x;
        double y;
        bool mouse;
    };
    std::deque<std::string> _lines;
    std::deque<Point> _points;
    int64_t _fingers = 0;
    int64_t _mouse = 0;
    int64_t _drags = 0;
    int64_t _keys = 0;
};
