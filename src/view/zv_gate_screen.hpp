#pragma once
// The determinism gate in the game: the same five matches as the tool, one
// per displayed frame so the screen stays responsive, then a verdict against
// the packaged reference.
//
//   ZVGateRun     the matches, the printed lines and the verdict (no drawing)
//   ZVGateScreen  the full-screen panel that shows them, with a back button
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "run/zv_color.hpp"
#include "view/zv_screen.hpp"
#include "view/zv_ui_button.hpp"
#include "view/zv_ui_label.hpp"
#include "view/zv_ui_stack.hpp"
#include "view/zv_ui_widget.hpp"

class ZVGateRun {
public:
    enum class Verdict : int { PENDING = 0, NO_REFERENCE = 1, SAME = 2, DIFFERENT = 3 };
    static constexpr uint32_t NOREF_COLOR = 0xffc95c;
    static constexpr uint32_t SAME_COLOR = 0x3ecbe3;
    static constexpr uint32_t DIFF_COLOR = 0xff3f6e;

    // One test match: seed -> fingerprint.
    using MatchFn = std::function<uint32_t(int64_t)>;

    // Reads the reference and prints the opening lines to out. The matches
    // are ZVGate's unless told otherwise; the verdict reads text.
    ZVGateRun(std::ostream& out, const ZVText& text, MatchFn match = {});

    // Plays the next seed and prints its line; after the last one, decides
    // and prints the verdict. Nothing once done.
    void step();
    bool done() const { return _verdict != Verdict::PENDING; }

    Verdict verdict() const { return _verdict; }
    // 1 when a fingerprint differs from the reference, else 0.
    int status() const { return _verdict == Verdict::DIFFERENT ? 1 : 0; }
    // The verdict's text and colour (empty and grey while pending).
    std::string verdict_text() const;
    uint32_t verdict_color() const;
    // One line per finished seed: the seed in 9 columns, a space, 16 hex digits.
    std::string results_text() const;
    const std::vector<uint32_t>& fingerprints() const { return _prints; }
    // The reference's fingerprints; none when the file is missing or not an object.
    const std::optional<std::vector<std::optional<uint64_t>>>& reference() const { return _reference; }

    // The operating system, " · navigateur" in a browser, the architecture,
    // the runtime, joined by " · ".
    static std::string system_line();

private:
    std::ostream& _out;
    ZVText _text;
    MatchFn _match;
    std::optional<std::vector<std::optional<uint64_t>>> _reference;
    std::vector<uint32_t> _prints;
    std::vector<int64_t> _differing;
    Verdict _verdict = Verdict::PENDING;
};

class ZVGateScreen : public ZVScreen {
public:
    static constexpr uint32_t PANEL_COLOR = ZVPalette::BACKDROP;

    // headless: no display to stay on (a capture, an offscreen driver): the
    // screen ends itself once the verdict is drawn, with the verdict's status.
    ZVGateScreen(ZVClientContext& context, bool headless, std::ostream& out);

    void on_event(const ZVInputEvent& event) override;
    void frame(double delta) override;
    bool finished() const override { return _closed || (_headless && _verdict_drawn); }
    int exit_status() const override { return _run.status(); }

    const ZVGateRun& run() const { return _run; }

private:
    ZVClientContext& _context;
    bool _headless = false;
    ZVGateRun _run;
    int _frames = 0;
    bool _verdict_drawn = false;
    bool _closed = false;
    ZVUiLayer _ui;
    ZVPanel* _panel = nullptr;
    ZVLabel* _results = nullptr;
    ZVLabel* _verdict = nullptr;
    ZVButton* _back = nullptr;
};
