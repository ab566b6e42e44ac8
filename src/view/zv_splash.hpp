#pragma once
// The game's splash: the table icon with its puck pulse over the game's name,
// faded in, held, faded out once. In a browser it waits for a gesture behind
// a prompt. The title voice line is said once the fade-in ends.
#include <functional>
#include <string>
#include <string_view>

#include "run/zv_color.hpp"
#include "view/zv_screen.hpp"
#include "view/zv_splash_clock.hpp"
#include "view/zv_splash_frame.hpp"
#include "view/zv_splash_icons.hpp"
#include "view/zv_ui_label.hpp"
#include "view/zv_ui_stack.hpp"
#include "view/zv_ui_widget.hpp"

class ZVSplash : public ZVScreen {
public:
    static constexpr double HOLD = 2.2;
    static constexpr double FADE_IN = 0.35;
    static constexpr double FADE_OUT = 0.3;
    static constexpr uint32_t BACKGROUND = ZVPalette::BACKDROP;
    static constexpr uint32_t WORD_COLOR = 0xff6656;
    static constexpr uint32_t PROMPT_COLOR = 0x8fa6b4;
    static constexpr float SPACING = 6.0f;
    static constexpr float PROMPT_SIZE = 22.0f;
    static constexpr const char* WORD = "ZELVORANT";
    static constexpr const char* TITLE_LINE = "title";
    static constexpr int TITLE_PRIORITY = 9;

    ZVSplash(ZVClientContext& context, bool prompt);

    // The voice: a line id and its priority. The audio engine, with the saved
    // volumes applied, plugs in here.
    std::function<void(std::string_view line, int priority)> say;

    void on_event(const ZVInputEvent& event) override;
    void frame(double delta) override;
    bool finished() const override { return _clock.done(); }

    // Sizes for a window in pixels: the icon's height and the word's font size.
    static float icon_height(float width, float height);
    static int word_size(float width, float height);

    const ZVSplashClock& clock() const { return _clock; }

private:
    void _layout(float width, float height);

    ZVClientContext& _context;
    ZVSplashClock _clock;
    ZVSplashIcon _icon;
    ZVUiLayer _ui;
    ZVPanel* _background = nullptr;
    ZVStack* _column = nullptr;
    ZVCanvas* _table = nullptr;
    ZVLabel* _word = nullptr;
    ZVSplashPrompt _prompt;
    float _laid_w = -1.0f;
    float _laid_h = -1.0f;
};
