#pragma once
// What start-up hands to whatever the window shows (a splash, the gate screen,
// the game scene), and the little every such screen answers. One screen is
// current at a time; start-up's frame loop feeds it events, then advances and
// draws it once per displayed frame.
#include <string>
#include <vector>

#include "platform/zv_input_events.hpp"
#include "run/zv_text.hpp"

class ZVPlatform;
class ZVRenderer;
class ZVTextShaper;
class ZVOptions;
class ZVAudio;
struct ZVContent;

struct ZVClientContext {
    ZVPlatform& platform;
    ZVRenderer& renderer;
    ZVTextShaper& shaper;
    ZVOptions& options;
    // The packaged content start-up loaded; it outlives every screen.
    const ZVContent& content;
    // The program's arguments followed by the user arguments (argv[0] left out).
    std::vector<std::string> args;
    // Rendering a fixed number of frames for --capture: no real clock, no pointer capture.
    bool capturing = false;
    // The player's texts: the content's string table in the chosen language.
    // The controller changes the language; every screen reads it from here.
    ZVText text;
    // The sound engine, when start-up made one; screens play through it if set.
    ZVAudio* audio = nullptr;
};

class ZVScreen {
public:
    virtual ~ZVScreen() = default;
    // Every input and window event, in arrival order, before the frame's update.
    virtual void on_event(const ZVInputEvent& event) = 0;
    // One displayed frame: advance by delta seconds, then draw into the renderer
    // (scene and 2D layer); start-up swaps the buffers afterwards.
    virtual void frame(double delta) = 0;
    // The screen is over: start-up moves on to the next one.
    virtual bool finished() const { return false; }
    // For screens that end the program (the gate screen without a display).
    virtual int exit_status() const { return 0; }
};
