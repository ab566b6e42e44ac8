/*
 * Turns WAV bytes, 16-bit samples or a file path into stereo float frames. load() picks a decoder
 * by the file's extension and turns a failure into a warning and an empty sample. wav() walks the
 * RIFF chunks and hands the samples to pcm16(), which checks channels and rate again because it
 * can be called directly.
 */
#include "audio/zv_sample.hpp"

#include <cstring>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"

namespace {

// The top byte is cast first: as a promoted int, 0x80 or more shifted by 24 would reach the sign
// bit.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr uint16_t WAVE_PCM = 1;
constexpr uint16_t WAVE_EXTENSIBLE = 0xFFFE;

} // namespace

std::optional<ZVSample> ZVSampleDecoder::wav(std::span<const uint8_t> bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    int channels = 0, rate = 0, bits = 0;
    bool format_ok = false;
    std::span<const uint8_t> data;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint8_t* head = bytes.data() + at;
        const uint64_t size = le32(head + 4);
        const size_t body = at + 8;
        const size_t available = bytes.size() - body;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            if (size < 16 || size > available) return std::nullopt;
            uint16_t format = le16(head + 8);
            channels = le16(head + 10);
            rate = static_cast<int>(le32(head + 12));
            bits = le16(head + 22);
            // The extensible form keeps its real format code 24 bytes into the chunk body, hence
            // the minimum of 26.
            if (format == WAVE_EXTENSIBLE && size >= 26) format = le16(head + 32);
            format_ok = format == WAVE_PCM;
        } else if (std::memcmp(head, "data", 4) == 0) {
            // A truncated file keeps the frames it has.
            data = bytes.subspan(body, size < available ? size : available);
            // The walk ends here, so "fmt " must come before "data" or the file is refused.
            break;
        }
        // A body at 20 with size 5 leads to the next header at 26.
        at = body + size + (size & 1); // chunks are padded to an even size
    }
    if (!format_ok || bits != 16 || (channels != 1 && channels != 2) || rate < 1000 || rate > 384000 ||
        data.empty())
        return std::nullopt;
    // An odd last byte is dropped.
    std::vector<int16_t> samples(data.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(le16(data.data() + 2 * i));
    return pcm16(samples, channels, rate);
}

std::optional<ZVSample> ZVSampleDecoder::pcm16(std::span<const int16_t> samples, int channels, int rate) {
    if ((channels != 1 && channels != 2) || rate < 1000 || rate > 384000) return std::nullopt;
    // An incomplete last frame is dropped: 5 stereo samples make 2 frames.
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    if (frames == 0) return std::nullopt;
    ZVSample out;
    out.rate = rate;
    out.frames.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just below 1.0.
        const float l = samples[channels * i] / 32768.0f;
        out.frames[2 * i] = l;
        out.frames[2 * i + 1] = channels == 2 ? samples[channels * i + 1] / 32768.0f : l;
    }
    return out;
}

ZVSample ZVSampleDecoder::load(const std::string& path) {
    const std::optional<std::string> text = ZVFiles::read_text(path);
    if (!text) {
        ZVLog::warnf("Son introuvable : %s", path);
        return {};
    }
    // The span only views text, which has to outlive the decoding.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text->data()), text->size());
    const bool is_wav = path.size() >= 4 && path.compare(path.size() - 4, 4, ".wav") == 0;
    std::optional<ZVSample> sample = is_wav ? wav(bytes) : ogg(bytes);
    if (!sample) {
        ZVLog::warnf("Son illisible : %s", path);
        return {};
    }
    return std::move(*sample);
}
