#pragma once
// The self-check report on the packaged content (--selfcheck and
// tools/selfcheck): the power catalogue, the default tuning, the controls, the
// main scene, the interface font and the audio manifest with its samples, the
// saved volumes and the audio buses. Each check prints its line when it
// passes; the failures are listed at the end, and the result is the exit
// status (0: everything in place, 1: something failed).
//
// What needs the mixer and a decoder comes in through ZVSelfCheckAudio, which
// the caller fills from the audio library and its output.
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct ZVSelfCheckAudio {
    // Seconds of sound in a file; nullopt when it does not decode as audio.
    std::function<std::optional<double>(const std::string& path)> duration;
    // A bus's volume in dB once the buses were ensured; nullopt when the bus
    // does not exist.
    std::function<std::optional<double>(std::string_view bus)> bus_volume_db;
    int mix_rate = 48000;
    std::string driver = "aucun";
    // In a browser: the page's audio context as the page reports it.
    bool browser = false;
    std::string context_state = "relais absent";
};

class ZVSelfCheck {
public:
    static constexpr int MIN_POWERS = 20;
    // The main scene of this build: the arena's table skins, which the game
    // scene cannot be built without.
    static constexpr const char* MAIN_SCENE = "skins.json";
    static constexpr const char* AUDIO_MANIFEST = "audio.json";
    // In the audio manifest: the languages whose voice lines come from voice
    // packs rather than from the packaged data (a list of codes). They are
    // not counted as missing voices.
    static constexpr const char* VOICE_PACKS_KEY = "voice_packs";

    // Runs every check over the packaged data directory and the options file,
    // prints the report and returns 0 or 1.
    static int report(std::ostream& out, const ZVSelfCheckAudio& audio);

    // The packaged paths of the samples the audio manifest names.
    static std::string effect_path(std::string_view name);
    static std::string voice_path(std::string_view language, std::string_view name);
    static std::string music_path(std::string_view name);
};
