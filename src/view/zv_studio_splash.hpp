#pragma once
// The studio's splash: its hooded mascot over the studio name, faded in,
// held, faded out once. In a browser it waits for a gesture behind a prompt.
#include <string>

#include "run/zv_color.hpp"
#include "view/zv_screen.hpp"
#include "view/zv_splash_clock.hpp"
#include "view/zv_splash_frame.hpp"
#include "view/zv_splash_icons.hpp"
#include "view/zv_ui_label.hpp"
#include "view/zv_ui_stack.hpp"
#include "view/zv_ui_widget.hpp"

class ZVStudioSplash : public ZVScreen {
public:
    static constexpr double HOLD = 1.3;
    static constexpr double FADE_IN = 0.3;
    static constexpr double FADE_OUT = 0.28;
    static constexpr uint32_t BACKGROUND = ZVPalette::BACKDROP;
    static constexpr uint32_t NAME_COLOR = 0xd92b31;
    static constexpr uint32_t SUB_COLOR = 0x8fa6b4;
    static constexpr float SPACING = 18.0f;
    static constexpr float PROMPT_SIZE = 20.0f;
    static constexpr float SUB_SCALE = 0.44f;
    static constexpr const char* NAME = "TALMORINE";
    static constexpr const char* SUB = "CORPORATION";

    // prompt: wait for a gesture (a browser may start audio only after one).
    ZVStudioSplash(ZVClientContext& context, bool prompt);

    void on_event(const ZVInputEvent& event) override;
    void frame(double delta) override;
    bool finished() const override { return _clock.done(); }

    // Sizes for a window in pixels: the mascot's side and the name's font size.
    static float icon_side(float width, float height);
    static int name_size(float width, float height);

    const ZVSplashClock& clock() const { return _clock; }

private:
    void _layout(float width, float height);

    ZVClientContext& _context;
    ZVSplashClock _clock;
    ZVStudioIcon _icon;
    ZVUiLayer _ui;
    ZVPanel* _background = nullptr;
    ZVStack* _column = nullptr;
    ZVCanvas* _mascot = nullptr;
    ZVLabel* _name = nullptr;
    ZVLabel* _sub = nullptr;
    ZVSplashPrompt _prompt;
    float _laid_w = -1.0f;
    float _laid_h = -1.0f;
};
