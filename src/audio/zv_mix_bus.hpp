#pragma once
// A mix bus: the sum of what plays on it, scaled by its volume, through its
// effect chain (in the order the effects were added), measured by a peak meter,
// then sent to the master bus (the master sends to the output). A bus holds at
// most MAX_EFFECTS effects; an effect of a kind already on the bus is reused
// rather than added twice.
#include <array>

#include "audio/zv_biquad.hpp"
#include "audio/zv_limiter.hpp"

enum class ZVEffectKind { LIMITER = 0, LOW_PASS = 1, HIGH_PASS = 2, GAIN = 3 };

// The four buses, in the order of the reports.
enum class ZVBusId { MASTER = 0, MUSIC = 1, EFFECTS = 2, VOICE = 3 };

struct ZVBusEffect {
    ZVEffectKind kind = ZVEffectKind::GAIN;
    // The limiter's ceiling in dB, a filter's cutoff in Hz, the gain stage's dB.
    double value = 0.0;
    ZVBiquad filter;
    ZVLimiter limiter;
    float gain = 1.0f; // the gain stage's linear gain now, ramped toward value
};

class ZVMixBus {
public:
    static constexpr int MAX_EFFECTS = 4;
    static constexpr int BUS_COUNT = 4;
    static constexpr const char* NAMES[BUS_COUNT] = {"Master", "Musique", "Effets", "Voix"};

    // Adds an effect of this kind, or retunes the one already there. The index in
    // the chain, or -1 when the chain is full.
    int set_effect(ZVEffectKind kind, double value);
    // The effect of this kind on the bus, or nullptr.
    const ZVBusEffect* effect(ZVEffectKind kind) const;
    int effect_count() const { return _count; }

    // The volume ramps over one block to avoid a click.
    void set_volume_db(double db);
    double volume_db() const { return _volume_db; }

    // The bus's own buffer: what plays on it is added here, then process() runs.
    float* buffer() { return _buffer.data(); }
    void clear(int frames);
    // Volume, chain and meter over the first frames of the buffer.
    void process(int frames);

    // The highest absolute sample of the last processed block.
    float peak() const { return _peak; }

private:
    std::array<ZVBusEffect, MAX_EFFECTS> _effects{};
    int _count = 0;
    double _volume_db = 0.0;
    float _volume = 1.0f;
    float _volume_now = 1.0f;
    float _peak = 0.0f;
    std::array<float, ZVAudioFormat::BLOCK_FRAMES * 2> _buffer{};
};
