#pragma once
// The OpenGL ES 3.0 API (WebGL 2 in a browser) and what the context offers.
// Desktop backends link Mesa's GLESv2 directly: no loader.
#include <GLES3/gl3.h>

struct ZVGlContextInfo {
    int major = 0;
    int minor = 0;
    int depth_bits = 0;
    int samples = 0;
    bool es = false;
};
