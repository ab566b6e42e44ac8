// The one translation unit that compiles the Ogg Vorbis decoder (Debian's
// libstb-dev ships the whole single-file library as stb_vorbis.h: without
// STB_VORBIS_HEADER_ONLY it brings its implementation). CMake compiles this
// file with its warnings off: they are the library's, not ours.
#include <cstdlib>

#include "audio/zv_sample.hpp"

#undef STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>

std::optional<ZVSample> ZVSampleDecoder::ogg(std::span<const uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > 0x7fffffff) return std::nullopt;
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    if (v == nullptr) return std::nullopt;
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    if (info.channels < 1 || info.sample_rate < 1000) {
        stb_vorbis_close(v);
        return std::nullopt;
    }
    ZVSample out;
    out.rate = static_cast<int>(info.sample_rate);
    const unsigned total = stb_vorbis_stream_length_in_samples(v);
    out.frames.reserve(static_cast<size_t>(total) * 2);
    for (;;) {
        float** channels = nullptr;
        const int n = stb_vorbis_get_frame_float(v, nullptr, &channels);
        if (n <= 0) break;
        const float* l = channels[0];
        const float* r = info.channels > 1 ? channels[1] : channels[0];
        for (int i = 0; i < n; ++i) {
            out.frames.push_back(l[i]);
            out.frames.push_back(r[i]);
        }
    }
    stb_vorbis_close(v);
    if (out.frames.empty()) return std::nullopt;
    return out;
}
