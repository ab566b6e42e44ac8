#pragma once
// What the program may assume about the device it runs on, read once the window
// and its GL context exist.
#include <string>
#include <string_view>

struct ZVPlatformFacts {
    bool handheld = false;     // a phone or a tablet
    bool touch_screen = false; // at least one touch device
    int screen_width = 0;      // the display's size in pixels
    int screen_height = 0;
    double dpi = 96.0;             // the display's density; 96 when the system does not say
    bool software_renderer = true; // llvmpipe, softpipe, SwiftShader...: no bloom, no multisampling
    std::string renderer_name;     // GL_RENDERER
    std::string gl_version;        // GL_VERSION

    // True for renderer names of CPU rasterisers (case-insensitive).
    static bool is_software_renderer(std::string_view renderer);
};
