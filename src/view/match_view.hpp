#pragma once
// The client's one scene controller: the match being shown, the fixed-step
// loop that advances it, who steers each seat, the replay recorder, the arena,
// the HUD, the countdown, the flash banner, focus and back handling, keyboard
// shortcuts and the hot reload of the tuning and controls files.
//
// It starts on the home page; "play" starts a free duel against the computer,
// which ends on a small panel (play again, home). Escape or the pad's Start
// pause it; R goes home.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "view/zv_screen.hpp"

class ZVMatchView : public ZVScreen {
public:
    explicit ZVMatchView(ZVClientContext& context);
    ~ZVMatchView() override;

    // The controller's start, once, when the game scene is created.
    void start();

    void on_event(const ZVInputEvent& event) override;
    void frame(double delta) override;
    bool finished() const override;

    // Window notifications.
    void focus_lost();
    void focus_gained();
    void back_requested();

    // The broadcast layout (B key; also for start-up's developer switch).
    void set_broadcast(bool on);
    // A computer player of that level plays the player's seat in every match (-1: the player does).
    void set_autopilot(int level);
    // Every match from this seed instead of one drawn from the clock.
    void set_seed(int64_t seed);
    // What is on show: an open picker ("language_picker", "style_picker"),
    // the menu's page ("home", "settings"...), else "match", else "none".
    const char* showing() const;
    // The settings asked for the determinism gate screen (true once per ask).
    bool take_gate_request();
    // The current match's score, seat 0's team first; nothing without a match.
    std::optional<std::array<int64_t, 2>> score() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};
