/*
 * Answers two kinds of question: how long a file plays, found by reading and decoding the whole of
 * it, and what a mixer bus is set to, found by turning its name into an id first.
 */
#include "audio/zv_audio_check.hpp"

#include <cstdint>
#include <span>

#include "base/zv_files.hpp"

std::optional<double> ZVAudioCheck::duration(const std::string& path) {
    std::optional<std::string> bytes = ZVFiles::read_text(path);
    if (!bytes) return std::nullopt;
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    // The match is case-sensitive, so "a.WAV" goes to the Ogg decoder.
    const bool wav = path.size() >= 4 && path.compare(path.size() - 4, 4, ".wav") == 0;
    std::optional<ZVSample> sample = wav ? ZVSampleDecoder::wav(data) : ZVSampleDecoder::ogg(data);
    if (!sample) return std::nullopt;
    return sample->seconds();
}

std::optional<ZVBusId> ZVAudioCheck::bus(std::string_view name) {
    // The index is cast to the id, so NAMES must keep the order of ZVBusId.
    for (int i = 0; i < ZVMixBus::BUS_COUNT; ++i) {
        if (name == ZVMixBus::NAMES[i]) return static_cast<ZVBusId>(i);
    }
    return std::nullopt;
}

std::optional<double> ZVAudioCheck::bus_volume_db(const ZVMixer& mixer, std::string_view name) {
    std::optional<ZVBusId> id = bus(name);
    if (!id) return std::nullopt;
    return mixer.bus_volume_db(*id);
}
