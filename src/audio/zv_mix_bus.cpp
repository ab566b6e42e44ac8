/*
 * Runs one bus block in place: volume, then the effects in chain order, then the peak. Gains and
 * filter states persist between calls, so consecutive blocks join smoothly. The owner clears the
 * buffer, adds sound to it and then calls process() with the same frame count, at most
 * BLOCK_FRAMES.
 */
#include "audio/zv_mix_bus.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Multiplies by a gain moving linearly from `from` to `to` across the block.
void ramp(float* frames, int count, float from, float to) {
    if (from == to) {
        if (from == 1.0f) return;
        for (int i = 0; i < 2 * count; ++i) frames[i] *= from;
        return;
    }
    // The step is added before multiplying, so the last frame lands on the target: 0 to 1 over
    // four frames gives 0.25, 0.5, 0.75, 1.
    const float step = (to - from) / static_cast<float>(count);
    float g = from;
    for (int i = 0; i < count; ++i) {
        g += step;
        frames[2 * i] *= g;
        frames[2 * i + 1] *= g;
    }
}

} // namespace

int ZVMixBus::set_effect(ZVEffectKind kind, double value) {
    int at = -1;
    for (int i = 0; i < _count; ++i)
        if (_effects[i].kind == kind) at = i;
    if (at < 0) {
        // Refused before anything is changed, so a full chain stays as it was.
        if (_count == MAX_EFFECTS) return -1;
        at = _count++;
        _effects[at] = ZVBusEffect{};
        _effects[at].kind = kind;
        // A new gain stage starts at its value rather than ramping from 0 dB.
        if (kind == ZVEffectKind::GAIN)
            _effects[at].gain = static_cast<float>(ZVAudioFormat::db_to_linear(value));
    }
    ZVBusEffect& e = _effects[at];
    e.value = value;
    switch (kind) {
    case ZVEffectKind::LIMITER:
        e.limiter.set_ceiling_db(value);
        break;
    case ZVEffectKind::LOW_PASS:
        e.filter.set(ZVFilterKind::LOW_PASS, value);
        break;
    case ZVEffectKind::HIGH_PASS:
        e.filter.set(ZVFilterKind::HIGH_PASS, value);
        break;
    // Only the stored value changes; process() converts it and ramps from the gain in use.
    case ZVEffectKind::GAIN:
        break;
    }
    return at;
}

const ZVBusEffect* ZVMixBus::effect(ZVEffectKind kind) const {
    for (int i = 0; i < _count; ++i)
        if (_effects[i].kind == kind) return &_effects[i];
    return nullptr;
}

void ZVMixBus::set_volume_db(double db) {
    _volume_db = db;
    _volume = static_cast<float>(ZVAudioFormat::db_to_linear(db));
}

// Samples past these frames keep their old content.
void ZVMixBus::clear(int frames) { std::fill_n(_buffer.begin(), 2 * frames, 0.0f); }

void ZVMixBus::process(int frames) {
    float* data = _buffer.data();
    ramp(data, frames, _volume_now, _volume);
    // The next block starts from the gain this one ended on.
    _volume_now = _volume;
    for (int i = 0; i < _count; ++i) {
        ZVBusEffect& e = _effects[i];
        switch (e.kind) {
        case ZVEffectKind::LIMITER:
            e.limiter.process(data, frames);
            break;
        case ZVEffectKind::LOW_PASS:
        case ZVEffectKind::HIGH_PASS:
            e.filter.process(data, frames);
            break;
        case ZVEffectKind::GAIN: {
            const float target = static_cast<float>(ZVAudioFormat::db_to_linear(e.value));
            ramp(data, frames, e.gain, target);
            e.gain = target;
            break;
        }
        }
    }
    // Measured after the chain, so it shows what the volume and effects let through.
    float peak = 0.0f;
    for (int i = 0; i < 2 * frames; ++i) peak = std::max(peak, std::abs(data[i]));
    _peak = peak;
}
