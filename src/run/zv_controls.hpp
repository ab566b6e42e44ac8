#pragma once
// The packaged record of default control settings, the file "controls" in the
// packaged data (a JSON object). Data side only: options read it for their
// defaults, the input sources for the stick speed.
#include <optional>
#include <string>
#include <string_view>

struct ZVControls {
    static constexpr const char* FILE_NAME = "controls";

    static constexpr double MOUSE_SENSITIVITY_MIN = 0.0005;
    static constexpr double MOUSE_SENSITIVITY_MAX = 0.02;
    static constexpr double CAMERA_PITCH_MIN = 25.0;
    static constexpr double CAMERA_PITCH_MAX = 89.0;
    static constexpr double CAMERA_MARGIN_MIN = 0.0;
    static constexpr double CAMERA_MARGIN_MAX = 0.3;

    double mouse_sensitivity = 0.0026; // metres per pixel of captured mouse motion
    double camera_pitch_deg = 66.0;
    double camera_margin = 0.02; // share of the window left round the fitted table
    double touch_offset_px = 90.0;
    double stick_speed = 1.9; // metres per second at full deflection
    bool vsync = true;

    static std::string path();
    // Modification time of the packaged file, 0 when unknown. The client polls
    // it and calls load_default again when it changes.
    static long long stamp();
    // Read afresh on every call, never cached; the defaults when the file is
    // missing or is not a controls record (one warning either way).
    static ZVControls load_default();
    // A record from JSON text: keys it lacks, or holds with the wrong type,
    // keep their defaults; ranged numbers are clamped. nullopt when the text is
    // not a JSON object.
    static std::optional<ZVControls> parse(std::string_view text);
};
