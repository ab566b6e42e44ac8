#pragma once
// The game's mixer: three buses ("Musique", "Effets", "Voix") into a master bus
// whose chain starts with a hard limiter at OUTPUT_CEILING_DB; a pool of 12
// effect channels, one voice channel with priorities, and the looping music
// layers, all rendered as interleaved stereo float at 48 kHz.
//
// Threads: the main thread calls everything above "Mixing thread"; render()
// runs on the device's callback thread (or in a test, on the caller's). The
// main thread's calls become fixed-size commands on a single-producer
// single-consumer queue that render() drains at the start of each block; what
// the main thread reads back (meters, positions, what plays) is published by
// render() in atomics. No lock is shared, and render() never allocates or frees:
// the samples and tracks it reads are owned here on the main thread and freed
// by collect() only once the mixer has moved past every command naming them.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/zv_mix_bus.hpp"
#include "audio/zv_music_layers.hpp"
#include "audio/zv_sample_player.hpp"
#include "audio/zv_spsc_queue.hpp"

class ZVMixer {
public:
    static constexpr int CHANNELS = ZVChannelPool::CHANNELS;
    static constexpr double OUTPUT_CEILING_DB = -0.6;
    static constexpr double MUSIC_CUTOFF_MAX = 16000.0; // the music low-pass at creation
    static constexpr double MUSIC_FLOOR = 24.0;
    static constexpr double MUSIC_FLOOR_SMALL = 90.0;
    static constexpr double SFX_FLOOR = 20.0;
    static constexpr double SFX_FLOOR_SMALL = 70.0;
    static constexpr size_t QUEUE_SIZE = 512;

    ZVMixer();
    ZVMixer(const ZVMixer&) = delete;
    ZVMixer& operator=(const ZVMixer&) = delete;

    // Effects: the sample must outlive its playback (effect samples are loaded
    // once for the program's life).
    void play_effect(const ZVSample* sample, double volume_db, double pitch);
    void stop_effects();

    // Voice: a new line may start when it is urgent, when nothing is spoken, or
    // when its priority is strictly higher than the line being spoken.
    static bool speaks_over(bool speaking_now, int current_priority, int new_priority, bool urgent);
    // True when the line starts; the priority is held until it ends.
    bool say(std::shared_ptr<const ZVSample> sample, int priority, bool urgent, double pitch,
             double volume_db = 0.0);
    bool speaking() const;
    int voice_priority() const { return speaking() ? _voice_priority : 0; }
    void stop_voice();

    // A sample played straight into the master bus, past the three buses and
    // their chains (the sound probe tells a fault of a bus from one of the
    // output so). One at a time: a new one replaces the last. False for an
    // empty sample.
    bool play_on_master(std::shared_ptr<const ZVSample> sample, double volume_db = 0.0);
    void stop_on_master();

    // Music: false, and the old music goes on, when the track cannot play (no
    // layers, fewer thresholds than layers, an empty layer).
    bool set_music(std::shared_ptr<const ZVMusicTrack> track, double intensity);
    void stop_music();
    // The layers' gains follow the intensity through their thresholds.
    void set_intensity(double intensity);
    bool music_playing() const;
    double music_seconds() const;
    double beat_phase() const;
    double beat_pulse(double intensity) const;

    // Buses and their chains; an effect of a kind already on a bus is retuned.
    void set_bus_volume(ZVBusId bus, double db);
    void set_bus_muted(ZVBusId bus, bool muted);
    void set_bus_solo(ZVBusId bus, bool solo);
    void set_effect(ZVBusId bus, ZVEffectKind kind, double value);
    // The high-passes for small speakers (90 Hz music, 70 Hz effects) or not.
    void set_small_speakers(bool on);
    bool small_speakers() const { return _small_speakers; }
    double bus_volume_db(ZVBusId bus) const { return _mirror[static_cast<int>(bus)].volume_db; }
    bool bus_muted(ZVBusId bus) const { return _mirror[static_cast<int>(bus)].muted; }
    // The peak of the last rendered block, linear.
    float bus_peak(ZVBusId bus) const {
        return _peaks[static_cast<int>(bus)].load(std::memory_order_relaxed);
    }

    // Everything stops: music, voice (priority 0), every effect channel.
    void silence();
    int effects_playing() const { return _effects_playing.load(std::memory_order_relaxed); }
    // Commands lost to a full queue since start.
    int dropped_commands() const { return _dropped; }
    // Frees what the mixer no longer reads. Called once per frame.
    void collect();

    // Report lines: "master   %+.1f dB, %s" then one "%-8s %+.1f dB, %s" per bus;
    // and the routing, one "  bus %d  %-8s → %-8s %+.1f dB%s%s" per bus.
    std::vector<std::string> bus_report() const;
    std::vector<std::string> routing_report() const;

    // Mixing thread: count frames of interleaved stereo into out.
    void render(float* out, int frames);
    // The same as a plain callback: user is the mixer.
    static void render_callback(void* user, float* out, int frames);

private:
    enum class Op {
        EFFECT,
        STOP_EFFECTS,
        VOICE,
        STOP_VOICE,
        MUSIC,
        STOP_MUSIC,
        INTENSITY,
        VOLUME,
        MUTE,
        SOLO,
        EFFECT_PARAM,
        MASTER_PLAY,
        MASTER_STOP
    };
    struct Command {
        Op op = Op::STOP_EFFECTS;
        const void* pointer = nullptr;
        int index = 0;
        int kind = 0;
        double a = 0.0;
        double b = 0.0;
        uint32_t id = 0;
        uint64_t serial = 0;
    };
    struct BusMirror {
        double volume_db = 0.0;
        bool muted = false;
        bool solo = false;
    };
    struct Held {
        std::shared_ptr<const void> object;
        uint64_t until; // freed once the mixer processed this serial
    };

    void _send(Command c);
    void _apply(const Command& c);
    void _render_block(float* out, int frames);

    // Main thread.
    uint64_t _serial = 0;
    int _dropped = 0;
    uint32_t _voice_started = 0;
    uint32_t _voice_silenced = 0;
    int _voice_priority = 0;
    std::shared_ptr<const ZVSample> _voice_hold;
    std::shared_ptr<const ZVMusicTrack> _music_hold;
    std::shared_ptr<const ZVSample> _master_hold;
    std::vector<Held> _retired;
    BusMirror _mirror[ZVMixBus::BUS_COUNT];
    bool _small_speakers = false;

    // Mixing thread.
    ZVSpscQueue<Command, QUEUE_SIZE> _queue;
    ZVMixBus _buses[ZVMixBus::BUS_COUNT];
    bool _muted[ZVMixBus::BUS_COUNT] = {};
    bool _solo[ZVMixBus::BUS_COUNT] = {};
    ZVChannelPool _pool;
    ZVSamplePlayer _voice;
    ZVSamplePlayer _on_master;
    ZVMusicLayers _music;

    // Published by the mixing thread.
    std::atomic<uint64_t> _processed{0};
    std::atomic<uint32_t> _voice_ended{0};
    std::atomic<int64_t> _music_position{-1}; // -1 while no music plays
    std::atomic<int> _effects_playing{0};
    std::atomic<float> _peaks[ZVMixBus::BUS_COUNT] = {};
};
