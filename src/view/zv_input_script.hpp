#pragma once
// Timed input for a client nobody sits at: a text file of lines
// "FRAME kind args...", read once at start into a list sorted by frame, then
// delivered frame by frame through the platform's own event queue, so every
// input takes the path a device's input takes.
//
// Kinds: key NAME down|up|tap · click X Y · move X Y · mouse X Y down|up
// [BUTTON] · wheel DY · touch FINGER down|up|move X Y · pad BUTTON down|up|tap ·
// pad-axis AXIS VALUE · quit. A tap (and a click) is pressed at its frame and
// released at the next. '#' starts a comment line; blank lines are skipped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zv_synthetic_input.hpp"

class ZVPlatform;

struct ZVScriptEvent {
    int64_t frame = 0; // the displayed frame (0 is the first) before which it arrives
    ZVSyntheticInput input;
};

class ZVInputScript {
public:
    static constexpr int64_t MAX_FRAME = 100000000;

    // Every input in delivery order (by frame, then by line).
    std::vector<ZVScriptEvent> events;
    // One French warning per line that could not be read (that line is skipped).
    std::vector<std::string> warnings;

    // Reads a script's text; name is the file's, for the warnings.
    static ZVInputScript parse(std::string_view text, std::string_view name);
    // Reads the file and logs each warning; an unreadable file is one warning
    // and an empty script.
    static ZVInputScript load(const std::string& path);

    // A key of its SDL name ("Down", "Return", "Escape", "a", "F1"...), any case.
    static bool key_of_name(std::string_view name, ZVKey& out);
    // a, b, x, y, start, back, guide, dpup, dpdown, dpleft, dpright, lb, rb, ls, rs.
    static bool pad_button_of_name(std::string_view name, ZVPadButton& out);
    // leftx, lefty, rightx, righty, lefttrigger, righttrigger.
    static bool pad_axis_of_name(std::string_view name, ZVPadAxis& out);

    // Hands the platform every input due by frame (inclusive), in order; what
    // was handed is not handed again. Allocates nothing.
    void deliver(int64_t frame, ZVPlatform& platform);
    bool done() const { return _next >= events.size(); }

private:
    size_t _next = 0;
};
