#pragma once
// What the command line makes of the process: a developer screen, the
// dedicated host or the client, and the client's developer switches.
// Parsing only: start-up acts on the result.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/zv_server_loop.hpp"

enum class ZVBootMode : int {
    CLIENT = 0,
    GATE = 1,
    SELFCHECK = 2,
    TACTILE = 3,
    SOUND = 4,
    SERVE = 5,
};

struct ZVBootArgs {
    static constexpr int DEFAULT_WIDTH = 1280;
    static constexpr int DEFAULT_HEIGHT = 720;
    static constexpr int DEFAULT_FRAMES = 120;
    static constexpr int DEFAULT_AUTOPILOT = 4;
    static constexpr int MAX_AUTOPILOT = 6;

    ZVBootMode mode = ZVBootMode::CLIENT;
    bool sound_auto = false; // "--son-auto": the sound probe plays by itself
    // The dedicated host's ports (read whatever the mode; used with SERVE).
    ZVServerOptions host;

    // Developer switches of the client.
    int width = DEFAULT_WIDTH;
    int height = DEFAULT_HEIGHT;
    std::string capture; // --capture FILE.png: render frames at a fixed step, write the last one
    int frames = DEFAULT_FRAMES;
    bool frames_given = false; // --frames N without --capture: quit after N frames, print timings
    bool skip_intro = false;   // --sans-intro: no splash screens
    bool broadcast = false;    // --diffusion: the match in its broadcast layout
    std::string input_script;  // --input-script FILE: timed inputs through the event queue
    // --durees-images FILE: each frame's duration written to FILE, one line a
    // frame: "FRAME MILLISECONDS SCREEN" (the screen or page on show).
    std::string frame_times;
    std::optional<int64_t> seed; // --graine N: every free duel starts from this seed
    int autopilot = -1;          // --autopilot [LEVEL]: a computer player of that level plays seat 0; -1 off
    // False when a switch could not be read (each logged one warning).
    bool ok = true;

    bool capturing() const { return !capture.empty(); }

    // The program's arguments followed by the user's (no program name).
    // Modes are checked in this order, first match wins: gate, self-check,
    // touch probe, sound probe, host; else the client.
    static ZVBootArgs parse(std::span<const std::string> args);

    // "--name" or "name".
    static bool is_switch(std::string_view arg, std::string_view name);

    // The warning for a host served on another port than its compatibility
    // level's, or nothing.
    static std::optional<std::string> port_warning(const ZVServerOptions& host);
};
