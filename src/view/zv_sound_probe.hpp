#pragma once
// The sound probe (--son, --son-auto): a dark screen that plays one trial
// after another through the game's sound engine, on the device start-up
// opened, so a person notes which letters they hear; the peaks of every bus
// are printed after each trial. In automatic mode it ends the program after
// the last one.
//
// The game's own paths are the engine's calls: trial A is its hit at
// intensity 1 (group "hit_hard", +1.5 dB), trial C its voice line "goal_for"
// at priority 9, urgent, G its music with every layer open. The trials "on
// Master" play a sample straight into the mixer's master bus, past the three
// buses. Without a sound engine (no audio driver) nothing plays and each
// trial says so.
#include <array>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "audio/zv_sample.hpp"
#include "view/zv_screen.hpp"
#include "view/zv_ui_label.hpp"
#include "view/zv_ui_stack.hpp"
#include "view/zv_ui_widget.hpp"
#include "view_core/zv_sound_probe_run.hpp"

class ZVSoundProbe : public ZVScreen {
public:
    ZVSoundProbe(ZVClientContext& context, bool automatic, std::ostream& out);
    ~ZVSoundProbe() override;

    void on_event(const ZVInputEvent& event) override;
    void frame(double delta) override;
    bool finished() const override { return _run.finished(); }

    const ZVSoundProbeRun& run() const { return _run; }

private:
    // The samples the trials put on the master bus, loaded once; null when the
    // manifest names none or the file does not decode.
    struct Samples {
        std::shared_ptr<const ZVSample> first_effect;
        std::shared_ptr<const ZVSample> first_voice;
        std::shared_ptr<const ZVSample> first_layer;
        std::shared_ptr<const ZVSample> packed_effect; // the first effect as Ogg Vorbis, beside its WAV
        std::string first_group;                       // the manifest's first effect group
    };

    void _load();
    void _start_trial(int index);
    // Plays a sample straight into the master bus; false when there is none.
    bool _play_master(const std::shared_ptr<const ZVSample>& sample);

    ZVClientContext& _context;
    ZVAudio* _audio;
    ZVSoundProbeRun _run;
    Samples _samples;

    ZVUiLayer _ui;
    ZVPanel* _panel = nullptr;
    ZVLabel* _letter = nullptr;
    ZVLabel* _what = nullptr;
    ZVLabel* _why = nullptr;
};
