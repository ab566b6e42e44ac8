// The self-check report without a window: the packaged content, the audio
// manifest and its samples, the saved volumes on the game's mixer. The exit
// status is the report's (0: everything in place, 1: something failed).
#include <iostream>

#include "audio/zv_audio_check.hpp"
#include "audio/zv_mixer.hpp"
#include "run/zv_controls.hpp"
#include "run/zv_options.hpp"
#include "run/zv_self_check.hpp"

int main() {
    // The buses as the saved volumes set them; no device is opened here.
    ZVMixer mixer;
    for (const ZVBusLevel& level : ZVOptions::load_or_new(ZVControls::load_default()).audio_values()) {
        if (std::optional<ZVBusId> bus = ZVAudioCheck::bus(level.bus)) {
            mixer.set_bus_volume(*bus, level.volume_db);
            mixer.set_bus_muted(*bus, level.muted);
        }
    }
    ZVSelfCheckAudio audio;
    audio.duration = &ZVAudioCheck::duration;
    audio.bus_volume_db = [&](std::string_view bus) { return ZVAudioCheck::bus_volume_db(mixer, bus); };
    audio.mix_rate = 48000;
    audio.driver = "aucun";
    return ZVSelfCheck::report(std::cout, audio);
}
