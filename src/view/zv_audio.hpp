#pragma once
// The game's sound engine: effects picked from named groups ("ui_move",
// "hit_hard"...), scale notes for puck contacts, the commentator's lines with
// priorities and a fallback language, and layered music that opens with the
// match's intensity, is muffled at each goal and ducked under a super. It
// reads audio.json (and the optional audio_skins.json) from the packaged data
// and plays through the mixer's buses "Musique", "Effets" and "Voix".
//
// Nothing sounds before start(); a missing manifest, group, sample or layer
// leaves that part silent with one warning. Main thread only: the mixer hands
// everything to the mixing thread itself.
//
// Contents: constants · start and options · effects · voice · music · frame ·
// reports.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/zv_mixer.hpp"
#include "audio/zv_sample.hpp"
#include "base/zv_json.hpp"
#include "platform/zv_audio_output.hpp"

class ZVOptions;

class ZVAudio {
public:
    // --- constants ---------------------------------------------------------------------------
    static constexpr const char* MANIFEST = "audio.json";
    static constexpr const char* SKIN_MANIFEST = "audio_skins.json";
    static constexpr const char* SFX_PATH = "assets/audio/sfx/%s.wav";
    static constexpr const char* VOICE_PATH = "assets/audio/voice/%s/%s.ogg";
    static constexpr const char* MUSIC_PATH = "assets/audio/music/%s.ogg";
    // Downloaded voice packs: <user>/voix/<locale>/<name>.ogg, used once the
    // pack's completion marker exists.
    static constexpr const char* PACK_DIR = "voix";
    static constexpr const char* PACK_COMPLETE = ".complet";
    static constexpr const char* VOICE_FALLBACK = "fr";
    static constexpr const char* SKIN_PREFIX = "skin:";

    static constexpr int CHANNELS = ZVMixer::CHANNELS;
    static constexpr double PITCH_SPREAD = 0.06;
    static constexpr double VOICE_PITCH_SPREAD = 0.02;
    static constexpr double OUTPUT_CEILING_DB = ZVMixer::OUTPUT_CEILING_DB;
    static constexpr double INTENSITY_RISE = 3.2; // per second
    static constexpr double INTENSITY_FALL = 0.35;
    static constexpr double MAX_STEP = 0.25;
    static constexpr double GOAL_DUCK_SECONDS = 0.75;
    static constexpr double GOAL_DUCK_CUTOFF = 240.0;
    static constexpr double MUSIC_CUTOFF_MIN = 520.0;
    static constexpr double MUSIC_CUTOFF_MAX = ZVMixer::MUSIC_CUTOFF_MAX;
    static constexpr double DUCK_RELEASE = 0.55;
    static constexpr double DUCK_DB = -7.0;
    static constexpr double DEFAULT_BPM = 160.0;
    static constexpr double NEXT_LINE_WAIT = 3.0;

    // A uniform value in [0, 1): the engine's own generator, seeded from the
    // clock unless a test injects one.
    using Uniform = std::function<double()>;

    // Manifests are read from data_dir (the packaged data), samples from its
    // asset root, voice packs from user_dir.
    ZVAudio(std::string data_dir, std::string user_dir);
    ZVAudio(const ZVAudio&) = delete;
    ZVAudio& operator=(const ZVAudio&) = delete;

    // --- start and options -------------------------------------------------------------------
    // Buses, the master limiter, the manifests, the effect samples and the
    // default style's music. Calls before it do nothing.
    void start();
    bool started() const { return _started; }
    void set_random(Uniform uniform) { _uniform = std::move(uniform); }
    // The mixer's buses are made with it; this only records that the options
    // asked for them, for the report.
    void ensure_buses() { _buses_ready = true; }
    // The four bus volumes of the options (a volume at or below 0.001 mutes its bus).
    void apply_audio(const ZVOptions& options);
    void set_small_speakers(bool on);
    // What the device opened, for the report.
    void set_output_info(const ZVAudioOutputInfo& info) { _output = info; }
    // The device itself, kept alive each frame by update() and asked for the
    // report's page context; it must outlive those calls (nullptr: none).
    void watch_output(ZVAudioOutput* output) { _device = output; }
    ZVMixer& mixer() { return _mixer; }
    const ZVMixer& mixer() const { return _mixer; }

    // --- effects -----------------------------------------------------------------------------
    // One sound of the group at a random pitch around pitch; an unknown group plays nothing.
    void play(std::string_view group, double volume_db = 0.0, double spread = PITCH_SPREAD,
              double pitch = 1.0);
    // The sample at index (clamped to the group) at pitch 1.
    void play_at(std::string_view group, int64_t index, double volume_db = 0.0);
    // The feedback's generated click, kept here for the engine's life so that it
    // outlives any playback; the first one given stays.
    void set_click(ZVSample click);
    bool has_click() const { return !_click.empty(); }
    void play_click(double volume_db, double pitch);
    void hit(double intensity, double spin = 0.0);
    void rail(double intensity);
    void cushion(double intensity);
    // A scale note: "wood" on a rail, "mark" on a mallet, degree in list order.
    void note(bool on_rail, int64_t degree, double volume_db = 0.0);
    bool has_group(std::string_view group) const { return _groups.count(std::string(group)) != 0; }
    int group_count() const { return static_cast<int>(_groups.size()); }
    // The index last picked for a group, or for a voice key; -1 before any.
    int64_t last_effect_pick(std::string_view group) const;
    int64_t last_line_pick(std::string_view key) const;

    // Which index a pick takes: a random one, moved on by one when it repeats
    // the last pick of the same key. last is updated.
    static int64_t pick_index(int64_t count, double uniform, int64_t& last);

    // Linear interpolation of a volume range by s clamped to [0, 1].
    static double by_strength(double from_db, double to_db, double s);
    // Which group hit() plays for an intensity.
    static const char* hit_group(double intensity);

    // --- voice -------------------------------------------------------------------------------
    void set_locale(std::string_view code);
    const std::string& voice_locale() const { return _locale; }
    bool has_voice() const { return !_locale.empty(); }
    bool has_lines(std::string_view key) const;
    // True when a line started.
    bool say(std::string_view key, int priority = 1, bool urgent = false);
    static bool speaks_over(bool speaking_now, int current_priority, int new_priority, bool urgent) {
        return ZVMixer::speaks_over(speaking_now, current_priority, new_priority, urgent);
    }
    int speaking_priority() const { return _mixer.voice_priority(); }
    // A line that follows the one being said (a goal's "double_goal" after its
    // goal line): said at once when the speaker is free, else as soon as it is,
    // within NEXT_LINE_WAIT seconds. One line waits at most; a newer one replaces it.
    bool say_after(std::string_view key, int priority = 1);
    bool line_waiting() const { return !_next_line.empty(); }
    // The packaged path of the locale's first line, or "".
    std::string voice_sample(std::string_view code) const;
    // Where a sample name of a locale is found: packaged, else a complete
    // downloaded pack; "" when neither has it.
    std::string voice_file(std::string_view code, std::string_view name) const;

    // --- music -------------------------------------------------------------------------------
    void set_style(std::string_view id);
    bool set_skin_music(std::string_view skin);
    bool has_skin_music(std::string_view skin) const { return _per_skin.count(std::string(skin)) != 0; }
    int skin_music_count() const { return static_cast<int>(_per_skin.size()); }
    const std::string& music_style() const { return _style; }
    std::vector<std::string> style_ids() const;
    std::string style_title(std::string_view id) const;
    bool has_music() const { return _mixer.music_playing(); }
    void set_intensity(double value);
    double intensity() const { return _intensity; }
    double intensity_target() const { return _target; }
    void punctuate();
    void duck();
    double beat_phase() const { return _mixer.beat_phase(); }
    double beat_pulse() const { return _mixer.beat_pulse(_intensity); }
    void silence();
    // The thresholds of the music playing now.
    const std::vector<double>& thresholds() const { return _thresholds; }

    // The music low-pass for an intensity while no punch runs, or during a
    // punch with time_left of GOAL_DUCK_SECONDS.
    static double music_cutoff(double intensity, double punch_left);
    // The music gain stage while a duck has time_left of DUCK_RELEASE.
    static double duck_db(double duck_left);

    // --- frame -------------------------------------------------------------------------------
    // Once per displayed frame: the intensity moves toward its target, the
    // punch and duck run down, the layers and filters follow, and what the
    // mixer no longer reads is freed.
    void update(double frame_time);
    double cutoff_now() const { return _cutoff; }
    double duck_db_now() const { return _duck_db; }

    // --- reports -----------------------------------------------------------------------------
    std::string report() const;
    std::string playing_report() const;
    // For the sound probe and the self-check: packaged paths, "" when none.
    const std::string& first_effect() const { return _first_effect; }
    std::string first_music_layer() const;

private:
    struct Music {
        std::vector<std::string> layers;
        std::vector<double> enter;
        double bpm = DEFAULT_BPM;
        std::string title;
    };
    // A track with the samples it plays.
    struct OwnedTrack : ZVMusicTrack {
        std::vector<std::unique_ptr<ZVSample>> owned;
    };

    double _random() { return _uniform(); }
    std::string _path(const char* pattern, std::string_view a) const;
    void _load_manifest();
    static std::optional<Music> _read_music(const ZVOrderedJson& description, std::string_view id);
    std::string _resolve_style(std::string_view id) const;
    bool _swap_music(const Music& music);
    void _apply_music();
    std::shared_ptr<const ZVSample> _voice_sample(const std::string& path);
    const std::vector<std::string>* _lines(std::string_view code, std::string_view key) const;

    std::string _data_dir, _asset_dir, _user_dir;
    ZVMixer _mixer;
    Uniform _uniform;
    bool _started = false;
    bool _buses_ready = false;
    std::optional<ZVAudioOutputInfo> _output;
    ZVAudioOutput* _device = nullptr;

    std::map<std::string, std::vector<std::unique_ptr<ZVSample>>, std::less<>> _groups;
    std::string _first_effect;
    ZVSample _click;
    // locale -> key -> sample names
    std::map<std::string, std::map<std::string, std::vector<std::string>, std::less<>>, std::less<>> _voice;
    std::vector<std::pair<std::string, Music>> _styles; // manifest order
    std::map<std::string, Music, std::less<>> _per_skin;
    std::string _default_style;
    std::string _style;
    std::vector<double> _thresholds;
    std::string _locale;

    // The last index picked per key: effect groups and voice keys apart (a
    // group and a line may share a name).
    std::map<std::string, int64_t, std::less<>> _last_effect, _last_line;

    std::string _next_line;
    int _next_priority = 0;
    double _next_wait = 0.0;

    double _intensity = 0.0, _target = 0.0;
    double _punch_left = 0.0, _duck_left = 0.0;
    double _cutoff = MUSIC_CUTOFF_MAX, _duck_db = 0.0;
    double _sent_cutoff = -1.0, _sent_duck = 1.0, _sent_intensity = -1.0;
};
