#pragma once
// What the self-check asks of the audio library: whether a file plays, how
// long it lasts, and the buses of a mixer by name.
#include <optional>
#include <string>
#include <string_view>

#include "audio/zv_mixer.hpp"

class ZVAudioCheck {
public:
    // Seconds of sound in a WAV file (by its extension) or an Ogg Vorbis
    // file; nullopt when it is missing or does not decode. No warning.
    static std::optional<double> duration(const std::string& path);
    // The volume of the mixer's bus of that name ("Master", "Musique",
    // "Effets", "Voix"); nullopt for any other name.
    static std::optional<double> bus_volume_db(const ZVMixer& mixer, std::string_view name);
    // The bus of that name.
    static std::optional<ZVBusId> bus(std::string_view name);
};
