#pragma once
// The window as the game sees it: what it asks for at opening and what it can
// read back every frame. Sizes are in window pixels (the unit of pointer
// events) unless named drawable (framebuffer pixels).

struct ZVWindowConfig {
    const char* title = "Zelvorant";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool resizable = true;
    // Phones: lock to portrait. Desktops: a window taller than wide (width and
    // height swapped when given landscape).
    bool portrait = false;
    bool multisample = false; // 4x multisampling of the default framebuffer, when available
};

struct ZVWindowState {
    int width = 0; // window pixels
    int height = 0;
    int drawable_width = 0; // framebuffer pixels
    int drawable_height = 0;
    double content_scale = 1.0; // framebuffer pixels per window pixel: the display's scale (2 on
                                // high-density screens), a starting point for the GUI scale
    bool focused = false;
    bool fullscreen = false;
    bool vsync = false;
    bool portrait = false;

    bool is_portrait() const { return height > width; }
};
