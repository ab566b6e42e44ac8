/*
 * Mixes looping music layers into a stereo buffer and works out the beat's phase and pulse.
 * start() sets the gains, set_intensity() moves only their targets, and mix() ramps to those
 * targets over one block. Read positions are derived from the shared frame counter at each block,
 * not stored per layer. The track is held by bare pointer, so it must stay alive until stop() or
 * another start().
 */
#include "audio/zv_music_layers.hpp"

#include <algorithm>
#include <cmath>

#include "audio/zv_audio_format.hpp"

double ZVMusicLayers::layer_gain(double intensity, double enter) {
    // With enter 0.5, intensity 0.375 gives (0.375 - 0.5 + 0.25) / 0.25 = 0.5.
    const double open = std::clamp((intensity - enter + LAYER_FADE) / LAYER_FADE, 0.0, 1.0);
    return std::max(open, LAYER_FLOOR);
}

double ZVMusicLayers::beat_phase(double position_seconds, double bpm) {
    // The negated test also turns away a NaN tempo.
    if (!(bpm > 0.0) || position_seconds < 0.0) return 0.0;
    const double beat = 60.0 / bpm;
    return std::fmod(position_seconds, beat) / beat;
}

double ZVMusicLayers::beat_pulse(double phase, double intensity) {
    return std::exp(-4.5 * phase) * intensity;
}

void ZVMusicLayers::start(const ZVMusicTrack* track, double intensity) {
    // Cleared before the checks, so a refused track leaves nothing playing.
    _track = nullptr;
    if (track == nullptr || track->layers.empty() || track->enter.size() < track->layers.size()) return;
    _track = track;
    // The gain arrays hold MAX_LAYERS entries; further layers are ignored.
    _layers = std::min<int>(static_cast<int>(track->layers.size()), ZVMusicTrack::MAX_LAYERS);
    _position = 0;
    for (int i = 0; i < _layers; ++i) _gain[i] = static_cast<float>(ZVAudioFormat::db_to_linear(START_DB));
    set_intensity(intensity);
    // The layers open at their gains for the intensity from the first frame.
    for (int i = 0; i < _layers; ++i) _gain[i] = _target[i];
}

void ZVMusicLayers::set_intensity(double intensity) {
    if (_track == nullptr) return;
    const double s = std::clamp(intensity, 0.0, 1.0);
    for (int i = 0; i < _layers; ++i) _target[i] = static_cast<float>(layer_gain(s, _track->enter[i]));
}

void ZVMusicLayers::mix(float* out, int count) {
    if (_track == nullptr) return;
    for (int l = 0; l < _layers; ++l) {
        const ZVSample* s = _track->layers[l];
        const float from = _gain[l], to = _target[l];
        // Stored before the skip below, so an empty layer's gain stays current too.
        _gain[l] = to;
        if (s == nullptr || s->empty()) continue;
        const float* data = s->frames.data();
        const int64_t length = s->frame_count();
        const float step_gain = (to - from) / static_cast<float>(count);
        float g = from;
        if (s->rate == ZVAudioFormat::MIX_RATE) {
            int64_t at = _position % length;
            for (int i = 0; i < count; ++i) {
                // Stepping before use makes the block's last frame reach the target: from 0 to 1
                // over 4 frames gives 0.25, 0.5, 0.75, 1.
                g += step_gain;
                out[2 * i] += data[2 * at] * g;
                out[2 * i + 1] += data[2 * at + 1] * g;
                if (++at == length) at = 0;
            }
            continue;
        }
        // Another rate: the same counter scaled to the layer's rate, interpolated.
        const double ratio = static_cast<double>(s->rate) / ZVAudioFormat::MIX_RATE;
        double pos = std::fmod(static_cast<double>(_position) * ratio, static_cast<double>(length));
        for (int i = 0; i < count; ++i) {
            g += step_gain;
            const int64_t at = static_cast<int64_t>(pos);
            // The last frame blends into the first, which keeps the loop point continuous.
            const int64_t next = at + 1 < length ? at + 1 : 0;
            const float t = static_cast<float>(pos - static_cast<double>(at));
            out[2 * i] += (data[2 * at] + (data[2 * next] - data[2 * at]) * t) * g;
            out[2 * i + 1] += (data[2 * at + 1] + (data[2 * next + 1] - data[2 * at + 1]) * t) * g;
            pos += ratio;
            if (pos >= static_cast<double>(length)) pos -= static_cast<double>(length);
        }
    }
    // Moved once, after the loop, because each layer reads the same value.
    _position += count;
}
