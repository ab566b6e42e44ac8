/*
 * Plays samples by stepping a fractional position through their frames and adding the result into
 * the caller's buffer. The sample pointer doubles as the playing state: start() sets it, mix()
 * clears it at the end of the sound, and take() reads it to find an idle channel.
 */
#include "audio/zv_sample_player.hpp"

#include <algorithm>

#include "audio/zv_audio_format.hpp"

void ZVSamplePlayer::start(const ZVSample* sample, double volume_db, double pitch, uint32_t id) {
    _sample = sample != nullptr && !sample->empty() ? sample : nullptr;
    _position = 0.0;
    _pitch = std::clamp(pitch, 0.01, 16.0);
    // A 24000 Hz sample at pitch 2 advances 2 × 24000 / 48000 = 1 frame per output frame.
    _step = _sample != nullptr ? _pitch * _sample->rate / ZVAudioFormat::MIX_RATE : 1.0;
    _volume = static_cast<float>(ZVAudioFormat::db_to_linear(volume_db));
    _elapsed = 0;
    _id = id;
}

void ZVSamplePlayer::mix(float* out, int count) {
    if (_sample == nullptr) return;
    const float* data = _sample->frames.data();
    const int64_t last = _sample->frame_count() - 1;
    const float volume = _volume;
    double pos = _position;
    int i = 0;
    for (; i < count; ++i) {
        const int64_t at = static_cast<int64_t>(pos);
        if (at > last) break;
        const float t = static_cast<float>(pos - static_cast<double>(at));
        // The last frame blends with itself, so nothing is read past the end.
        const int64_t next = at < last ? at + 1 : at;
        const float* a = data + 2 * at;
        const float* b = data + 2 * next;
        out[2 * i] += (a[0] + (b[0] - a[0]) * t) * volume;
        out[2 * i + 1] += (a[1] + (b[1] - a[1]) * t) * volume;
        pos += _step;
    }
    _position = pos;
    _elapsed += i;
    // The second test frees the channel at once when the sound ends exactly with the block.
    if (i < count || static_cast<int64_t>(pos) > last) _sample = nullptr;
}

int ZVChannelPool::take() const {
    int oldest = 0;
    for (int i = 0; i < CHANNELS; ++i) {
        if (!_channels[i].playing()) return i;
        // On a tie the lower index is kept.
        if (_channels[i].elapsed() > _channels[oldest].elapsed()) oldest = i;
    }
    return oldest;
}

int ZVChannelPool::playing() const {
    return static_cast<int>(std::count_if(std::begin(_channels), std::end(_channels),
                                          [](const ZVSamplePlayer& c) { return c.playing(); }));
}

void ZVChannelPool::mix(float* out, int count) {
    for (ZVSamplePlayer& c : _channels) c.mix(out, count);
}

void ZVChannelPool::stop_all() {
    for (ZVSamplePlayer& c : _channels) c.stop();
}
