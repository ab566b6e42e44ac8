#pragma once
// The sound probe (--son, --son-auto): a dark screen that plays one trial
// after another on the game's mixer and its own master-bus player, so a person
// notes which letters they hear; the peaks of every bus are printed after
// each trial. In automatic mode it ends the program after the last one.
//
// The probe drives the mixer and the audio output directly: trial A plays the
// hit sound the way the sound engine's hit at intensity 1 does (group
// "hit_hard", +1.5 dB), trial C the voice line "goal_for" at priority 9,
// urgent.
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "audio/zv_mixer.hpp"
#include "audio/zv_sample.hpp"
#include "platform/zv_audio_output.hpp"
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
    // The samples the trials play, loaded once; empty when the manifest names
    // none or the file does not decode.
    struct Samples {
        std::optional<ZVSample> hit;
        std::shared_ptr<const ZVSample> goal_for;
        std::optional<ZVSample> first_effect;
        std::optional<ZVSample> first_voice;
        std::optional<ZVSample> first_layer;
        std::optional<ZVSample> packed_effect; // the first effect as Ogg Vorbis, beside its WAV
        std::vector<ZVSample> music;           // the default style's layers
        ZVMusicTrack track;
    };

    void _load(const std::string& locale);
    void _start_trial(int index);
    // Plays a sample on the master player (mixed after the mixer's master bus).
    bool _play_master(const std::optional<ZVSample>& sample);
    static void _render(void* self, float* out, int frames);

    ZVClientContext& _context;
    ZVSoundProbeRun _run;
    Samples _samples;
    ZVMixer _mixer;
    std::unique_ptr<ZVAudioOutput> _output;
    // Main thread to mixing thread: the sample the master player starts next.
    std::atomic<const ZVSample*> _master_request{nullptr};
    std::atomic<uint32_t> _master_serial{0};
    // Mixing thread only.
    ZVSamplePlayer _master_player;
    uint32_t _master_started = 0;
    // Mixing thread to main thread: the left-channel peak of the last block.
    std::atomic<float> _master_peak{0.0f};

    ZVUiLayer _ui;
    ZVPanel* _panel = nullptr;
    ZVLabel* _letter = nullptr;
    ZVLabel* _what = nullptr;
    ZVLabel* _why = nullptr;
};
