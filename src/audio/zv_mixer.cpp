/*
 * Splits the mixer between a main thread, which queues numbered commands, and a mixing thread,
 * which applies them at the start of each block and then mixes voices, effects and music through
 * their buses into the master. State flows back through atomics: voice end, music position, peaks
 * and the last serial handled. Shared samples and tracks that are replaced wait in _retired until
 * that serial shows that the mixing thread has moved on, and collect() then releases them on the
 * main thread.
 */
#include "audio/zv_mixer.hpp"

#include <algorithm>
#include <cctype>

#include "base/zv_format.hpp"

namespace {

int at(ZVBusId bus) { return static_cast<int>(bus); }

std::string lower(const char* name) {
    std::string s = name;
    // std::tolower is undefined for negative values, hence the unsigned cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

ZVMixer::ZVMixer() {
    // The chains are built here, before any thread renders.
    _buses[at(ZVBusId::MASTER)].set_effect(ZVEffectKind::LIMITER, OUTPUT_CEILING_DB);
    // Effects run in the order added here: low-pass, high-pass, gain. Later commands for these
    // kinds retune them in place.
    _buses[at(ZVBusId::MUSIC)].set_effect(ZVEffectKind::LOW_PASS, MUSIC_CUTOFF_MAX);
    _buses[at(ZVBusId::MUSIC)].set_effect(ZVEffectKind::HIGH_PASS, MUSIC_FLOOR);
    _buses[at(ZVBusId::MUSIC)].set_effect(ZVEffectKind::GAIN, 0.0);
    _buses[at(ZVBusId::EFFECTS)].set_effect(ZVEffectKind::HIGH_PASS, SFX_FLOOR);
}

// ---- Main thread -----------------------------------------------------------

void ZVMixer::_send(Command c) {
    // The serial advances even when the queue is full, so a dropped command leaves a gap in the
    // numbering.
    c.serial = ++_serial;
    if (!_queue.push(c)) ++_dropped;
}

// The pointer is borrowed: nothing here holds the sample, so the caller must keep it alive while
// it can still play.
void ZVMixer::play_effect(const ZVSample* sample, double volume_db, double pitch) {
    if (sample == nullptr || sample->empty()) return;
    _send({.op = Op::EFFECT, .pointer = sample, .a = volume_db, .b = pitch});
}

void ZVMixer::stop_effects() { _send({.op = Op::STOP_EFFECTS}); }

// Equal priority does not interrupt: with 2 speaking, a new 2 is refused and a 3 gets through,
// unless the new one is urgent.
bool ZVMixer::speaks_over(bool speaking_now, int current_priority, int new_priority, bool urgent) {
    return urgent || !speaking_now || new_priority > current_priority;
}

// Ids tell voices apart: when 5 cuts off 4, the mixing thread reports 4 as ended, and 5 still
// counts as speaking until 5 itself is reported or silenced.
bool ZVMixer::speaking() const {
    return _voice_started != _voice_silenced &&
           _voice_started != _voice_ended.load(std::memory_order_acquire);
}

bool ZVMixer::say(std::shared_ptr<const ZVSample> sample, int priority, bool urgent, double pitch,
                  double volume_db) {
    if (!sample || sample->empty()) return false;
    if (!speaks_over(speaking(), voice_priority(), priority, urgent)) return false;
    ++_voice_started;
    _voice_priority = priority;
    _send({.op = Op::VOICE, .pointer = sample.get(), .a = volume_db, .b = pitch, .id = _voice_started});
    // This must follow _send(), because _serial is then the number of the command that replaces
    // the old sample. The old one stays alive until that number has been processed.
    if (_voice_hold) _retired.push_back({std::move(_voice_hold), _serial});
    _voice_hold = std::move(sample);
    return true;
}

bool ZVMixer::play_on_master(std::shared_ptr<const ZVSample> sample, double volume_db) {
    if (!sample || sample->empty()) return false;
    _send({.op = Op::MASTER_PLAY, .pointer = sample.get(), .a = volume_db});
    if (_master_hold) _retired.push_back({std::move(_master_hold), _serial});
    _master_hold = std::move(sample);
    return true;
}

// The sample stays in _master_hold until another one replaces it.
void ZVMixer::stop_on_master() { _send({.op = Op::MASTER_STOP}); }

void ZVMixer::stop_voice() {
    // Marking the latest id as silenced makes speaking() false at once, without waiting for the
    // next block.
    _voice_silenced = _voice_started;
    _voice_priority = 0;
    _send({.op = Op::STOP_VOICE});
}

bool ZVMixer::set_music(std::shared_ptr<const ZVMusicTrack> track, double intensity) {
    // Checked before queuing, so the mixing thread receives only tracks with one to MAX_LAYERS
    // non-empty layers and an enter value for each.
    if (!track || track->layers.empty() || track->layers.size() > ZVMusicTrack::MAX_LAYERS ||
        track->enter.size() < track->layers.size())
        return false;
    for (const ZVSample* layer : track->layers)
        if (layer == nullptr || layer->empty()) return false;
    _send({.op = Op::MUSIC, .pointer = track.get(), .a = intensity});
    if (_music_hold) _retired.push_back({std::move(_music_hold), _serial});
    _music_hold = std::move(track);
    return true;
}

void ZVMixer::stop_music() {
    _send({.op = Op::STOP_MUSIC});
    // Emptying the hold makes music_playing() false immediately, while the track itself lives on
    // until the stop has been processed.
    if (_music_hold) _retired.push_back({std::move(_music_hold), _serial});
    _music_hold.reset();
}

void ZVMixer::set_intensity(double intensity) { _send({.op = Op::INTENSITY, .a = intensity}); }

bool ZVMixer::music_playing() const {
    // The position is published at the end of a block, so music started from silence reads as not
    // playing until one has been rendered.
    return _music_hold && _music_position.load(std::memory_order_relaxed) >= 0;
}

double ZVMixer::music_seconds() const {
    const int64_t frames = _music_position.load(std::memory_order_relaxed);
    return frames < 0 ? 0.0 : static_cast<double>(frames) / ZVAudioFormat::MIX_RATE;
}

double ZVMixer::beat_phase() const {
    if (!music_playing()) return 0.0;
    return ZVMusicLayers::beat_phase(music_seconds(), _music_hold->bpm);
}

double ZVMixer::beat_pulse(double intensity) const {
    if (!music_playing()) return 0.0;
    return ZVMusicLayers::beat_pulse(beat_phase(), intensity);
}

void ZVMixer::set_bus_volume(ZVBusId bus, double db) {
    // The reports read this main-thread copy, so they never touch the buses while they are being
    // mixed.
    _mirror[at(bus)].volume_db = db;
    _send({.op = Op::VOLUME, .index = at(bus), .a = db});
}

void ZVMixer::set_bus_muted(ZVBusId bus, bool muted) {
    _mirror[at(bus)].muted = muted;
    _send({.op = Op::MUTE, .index = at(bus), .a = muted ? 1.0 : 0.0});
}

void ZVMixer::set_bus_solo(ZVBusId bus, bool solo) {
    _mirror[at(bus)].solo = solo;
    _send({.op = Op::SOLO, .index = at(bus), .a = solo ? 1.0 : 0.0});
}

void ZVMixer::set_effect(ZVBusId bus, ZVEffectKind kind, double value) {
    _send({.op = Op::EFFECT_PARAM, .index = at(bus), .kind = static_cast<int>(kind), .a = value});
}

void ZVMixer::set_small_speakers(bool on) {
    _small_speakers = on;
    set_effect(ZVBusId::MUSIC, ZVEffectKind::HIGH_PASS, on ? MUSIC_FLOOR_SMALL : MUSIC_FLOOR);
    set_effect(ZVBusId::EFFECTS, ZVEffectKind::HIGH_PASS, on ? SFX_FLOOR_SMALL : SFX_FLOOR);
}

void ZVMixer::silence() {
    stop_music();
    stop_voice();
    stop_effects();
}

void ZVMixer::collect() {
    // The acquire pairs with the release in _render_block(): once a serial is visible here, the
    // block that applied it is finished.
    const uint64_t done = _processed.load(std::memory_order_acquire);
    std::erase_if(_retired, [done](const Held& h) { return h.until <= done; });
}

std::vector<std::string> ZVMixer::bus_report() const {
    std::vector<std::string> lines;
    const BusMirror& m = _mirror[at(ZVBusId::MASTER)];
    lines.push_back(ZVFormat::sprintf("master   %+.1f dB, %s", m.volume_db, m.muted ? "coupé" : "actif"));
    for (int b = 1; b < ZVMixBus::BUS_COUNT; ++b)
        lines.push_back(ZVFormat::sprintf("%-8s %+.1f dB, %s", lower(ZVMixBus::NAMES[b]),
                                          _mirror[b].volume_db, _mirror[b].muted ? "coupé" : "actif"));
    return lines;
}

std::vector<std::string> ZVMixer::routing_report() const {
    bool any_solo = false;
    for (const BusMirror& m : _mirror) any_solo = any_solo || m.solo;
    std::vector<std::string> lines;
    for (int b = 0; b < ZVMixBus::BUS_COUNT; ++b) {
        const char* send = b == 0 ? "sortie" : ZVMixBus::NAMES[0];
        lines.push_back(ZVFormat::sprintf("  bus %d  %-8s → %-8s %+.1f dB%s%s", b, ZVMixBus::NAMES[b], send,
                                          _mirror[b].volume_db, _mirror[b].muted ? "  COUPÉE" : "",
                                          any_solo && !_mirror[b].solo ? "  SOLO AILLEURS" : ""));
    }
    return lines;
}

// ---- Mixing thread ---------------------------------------------------------

void ZVMixer::_apply(const Command& c) {
    switch (c.op) {
    case Op::EFFECT: {
        ZVSamplePlayer& channel = _pool.channel(_pool.take());
        channel.start(static_cast<const ZVSample*>(c.pointer), c.a, c.b);
        break;
    }
    case Op::STOP_EFFECTS:
        _pool.stop_all();
        break;
    case Op::VOICE:
        // The interrupted voice's id has to be published before start() replaces it.
        if (_voice.playing()) _voice_ended.store(_voice.id(), std::memory_order_release);
        _voice.start(static_cast<const ZVSample*>(c.pointer), c.a, c.b, c.id);
        break;
    case Op::STOP_VOICE:
        if (_voice.playing()) _voice_ended.store(_voice.id(), std::memory_order_release);
        _voice.stop();
        break;
    case Op::MASTER_PLAY:
        _on_master.start(static_cast<const ZVSample*>(c.pointer), c.a, 1.0);
        break;
    case Op::MASTER_STOP:
        _on_master.stop();
        break;
    case Op::MUSIC:
        _music.start(static_cast<const ZVMusicTrack*>(c.pointer), c.a);
        break;
    case Op::STOP_MUSIC:
        _music.stop();
        break;
    case Op::INTENSITY:
        _music.set_intensity(c.a);
        break;
    case Op::VOLUME:
        _buses[c.index].set_volume_db(c.a);
        break;
    case Op::MUTE:
        _muted[c.index] = c.a != 0.0;
        break;
    case Op::SOLO:
        _solo[c.index] = c.a != 0.0;
        break;
    case Op::EFFECT_PARAM:
        _buses[c.index].set_effect(static_cast<ZVEffectKind>(c.kind), c.a);
        break;
    }
}

// The user pointer must be the ZVMixer itself, since it is cast back unchecked.
void ZVMixer::render_callback(void* user, float* out, int frames) {
    static_cast<ZVMixer*>(user)->render(out, frames);
}

void ZVMixer::render(float* out, int frames) {
    while (frames > 0) {
        // A request for 600 frames becomes blocks of 256, 256 and 88, and queued commands are
        // picked up before each one.
        const int n = std::min(frames, ZVAudioFormat::BLOCK_FRAMES);
        _render_block(out, n);
        out += 2 * n;
        frames -= n;
    }
}

void ZVMixer::_render_block(float* out, int frames) {
    Command c;
    uint64_t last = 0;
    // Every waiting command is applied before any sound is mixed, so they all take effect on the
    // block's first frame.
    while (_queue.pop(c)) {
        _apply(c);
        last = c.serial;
    }

    const int music = at(ZVBusId::MUSIC), effects = at(ZVBusId::EFFECTS), voice = at(ZVBusId::VOICE);
    for (ZVMixBus& bus : _buses) bus.clear(frames);
    _pool.mix(_buses[effects].buffer(), frames);
    const bool voice_was_playing = _voice.playing();
    _voice.mix(_buses[voice].buffer(), frames);
    // Catches a voice that ran out of samples during this block; interrupted and stopped voices
    // are reported in _apply().
    if (voice_was_playing && !_voice.playing()) _voice_ended.store(_voice.id(), std::memory_order_release);
    _music.mix(_buses[music].buffer(), frames);

    bool any_solo = false;
    // With solo on bus 1 alone, buses 2 and 3 are left out of the sum.
    for (int b = 1; b < ZVMixBus::BUS_COUNT; ++b) any_solo = any_solo || _solo[b];
    float* master = _buses[at(ZVBusId::MASTER)].buffer();
    for (int b = 1; b < ZVMixBus::BUS_COUNT; ++b) {
        // Muted buses are processed too, so their ramps, filters and meters keep moving and
        // unmuting does not resume from stale state.
        _buses[b].process(frames);
        if (_muted[b] || (any_solo && !_solo[b])) continue;
        const float* in = _buses[b].buffer();
        for (int i = 0; i < 2 * frames; ++i) master[i] += in[i];
    }
    // Added after the bus sum, so the solo and mute flags of the other buses do not affect it, but
    // the master's volume, limiter and mute do.
    _on_master.mix(master, frames);
    _buses[at(ZVBusId::MASTER)].process(frames);
    if (_muted[at(ZVBusId::MASTER)])
        std::fill_n(out, 2 * frames, 0.0f);
    else
        std::copy_n(master, 2 * frames, out);

    for (int b = 0; b < ZVMixBus::BUS_COUNT; ++b)
        _peaks[b].store(_buses[b].peak(), std::memory_order_relaxed);
    _effects_playing.store(_pool.playing(), std::memory_order_relaxed);
    _music_position.store(_music.playing() ? _music.position() : -1, std::memory_order_relaxed);
    // Published last, when the block has finished with the pointers it used. Zero means no command
    // came, and the earlier value stands.
    if (last != 0) _processed.store(last, std::memory_order_release);
}
