/*
 * Loads effect groups, voice lines and layered music from JSON manifests, then turns game events
 * into calls on the mixer. start() prepares the buses and fills the tables; until then the play,
 * say and style calls return without effect. Effects go out at once, a voice line must first win
 * over the one being spoken, and music is swapped as a whole track. Intensity, the goal punch and
 * the duck are stored as a target and two countdowns, which update() advances each frame and
 * _apply_music() turns into mixer settings.
 */
#include "view/zv_audio.hpp"

// Contents: start and options · effects · voice · music · frame · reports.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "base/zv_files.hpp"
#include "base/zv_format.hpp"
#include "base/zv_log.hpp"
#include "base/zv_paths.hpp"
#include "base/zv_system.hpp"
#include "run/zv_options.hpp"

namespace {

// The engine's own generator (xorshift32), apart from the simulation's.
ZVAudio::Uniform clock_uniform() {
    // Both halves of the tick count go into the seed, so the high bits are not lost. A zero state
    // would stay zero through every xorshift step, hence the replacement seed.
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    uint32_t seed = static_cast<uint32_t>(ticks) ^ static_cast<uint32_t>(ticks >> 32);
    if (seed == 0) seed = 0x9e3779b9u;
    return [state = seed]() mutable {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Dropping the low 8 bits leaves 24, and dividing by 2^24 gives a value from 0 up to but
        // not including 1, the range pick_index expects.
        return static_cast<double>(state >> 8) / 16777216.0;
    };
}

// Tolerates malformed manifest entries: anything but an array gives an empty list, and elements
// that are not strings are skipped.
std::vector<std::string> names_of(const ZVOrderedJson& list) {
    std::vector<std::string> out;
    if (!list.is_array()) return out;
    for (const ZVOrderedJson& v : list)
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

// Exact, case-sensitive match against the mixer's bus names; an unknown name gives nullopt, which
// apply_audio skips.
std::optional<ZVBusId> bus_named(std::string_view name) {
    for (int b = 0; b < ZVMixBus::BUS_COUNT; ++b)
        if (name == ZVMixBus::NAMES[b]) return static_cast<ZVBusId>(b);
    return std::nullopt;
}

} // namespace

// The asset folder is derived from the member _data_dir, not from the parameter, which has been
// moved from by then. Members are initialised in declaration order, so _data_dir has to stay
// declared before _asset_dir.
ZVAudio::ZVAudio(std::string data_dir, std::string user_dir)
    : _data_dir(std::move(data_dir)), _asset_dir(ZVPaths::asset_root(_data_dir)),
      _user_dir(std::move(user_dir)), _uniform(clock_uniform()) {}

std::string ZVAudio::_path(const char* pattern, std::string_view a) const {
    return _asset_dir + "/" + ZVFormat::sprintf(pattern, std::string(a));
}

// --- start and options ---------------------------------------------------------------------------

void ZVAudio::start() {
    // Repeated calls do nothing. The flag is set before loading, so a missing or unreadable
    // manifest is not retried: the tables stay empty and later calls find nothing to play.
    if (_started) return;
    _started = true;
    ensure_buses();
    _load_manifest();
}

// Fills the effect, voice and music tables, then puts on the starting style. Each section is
// optional and checked for its type, so a damaged one leaves its table empty without stopping the
// others.
void ZVAudio::_load_manifest() {
    const std::string path = _data_dir + "/" + MANIFEST;
    if (!ZVFiles::exists(path)) {
        ZVLog::warnf("Aucun manifeste audio : le jeu sera muet (%s)", path);
        return;
    }
    std::optional<ZVOrderedJson> doc = ZVJsonIO::read_file_ordered(path);
    if (!doc || !doc->is_object()) {
        ZVLog::warnf("Manifeste audio illisible : %s", path);
        return;
    }
    // Effect groups: names whose file is missing are skipped, empty groups dropped.
    if (const ZVOrderedJson* sfx = zvjson::find(*doc, "sfx"); sfx && sfx->is_object()) {
        for (auto it = sfx->begin(); it != sfx->end(); ++it) {
            std::vector<std::unique_ptr<ZVSample>> samples;
            for (const std::string& name : names_of(it.value())) {
                const std::string file = _path(SFX_PATH, name);
                if (!ZVFiles::exists(file)) continue;
                // Effects are decoded here, up front, so play() only has to pick a pointer. A file
                // that decodes to nothing is dropped like a missing one.
                ZVSample s = ZVSampleDecoder::load(file);
                if (s.empty()) continue;
                // Each sample has its own allocation, so the raw pointers play() gives the mixer
                // do not depend on where the vector keeps its elements.
                samples.push_back(std::make_unique<ZVSample>(std::move(s)));
                if (_first_effect.empty()) _first_effect = file;
            }
            if (samples.empty()) continue;
            _groups[it.key()] = std::move(samples);
        }
    }
    if (const ZVOrderedJson* voice = zvjson::find(*doc, "voice"); voice && voice->is_object()) {
        for (auto loc = voice->begin(); loc != voice->end(); ++loc) {
            if (!loc.value().is_object()) continue;
            // The entry is created even if the locale lists no keys, so set_locale() will accept
            // that code. Only names are stored; the voice files are looked up and decoded when a
            // line is spoken.
            auto& table = _voice[loc.key()];
            for (auto key = loc.value().begin(); key != loc.value().end(); ++key)
                table[key.key()] = names_of(key.value());
        }
    }
    const ZVOrderedJson* music = zvjson::find(*doc, "music");
    if (music && music->is_object()) {
        // The default may be empty or name an unknown style; _resolve_style() below then settles
        // on the first style listed.
        _default_style = zvjson::string(*music, "default", "");
        if (const ZVOrderedJson* styles = zvjson::find(*music, "styles"); styles && styles->is_object())
            for (auto it = styles->begin(); it != styles->end(); ++it)
                if (std::optional<Music> m = _read_music(it.value(), it.key()))
                    _styles.emplace_back(it.key(), std::move(*m));
        if (const ZVOrderedJson* skins = zvjson::find(*music, "per_skin"); skins && skins->is_object())
            for (auto it = skins->begin(); it != skins->end(); ++it)
                if (std::optional<Music> m = _read_music(it.value(), it.key())) _per_skin[it.key()] = *m;
    }
    // The second manifest adds music per skin and is read after the main one, so its entry
    // replaces an earlier one for the same skin.
    const std::string skins_path = _data_dir + "/" + SKIN_MANIFEST;
    if (ZVFiles::exists(skins_path)) {
        std::optional<ZVOrderedJson> extra = ZVJsonIO::read_file_ordered(skins_path);
        if (!extra || !extra->is_object()) {
            ZVLog::warnf("Manifeste des habillages illisible : %s", skins_path);
        } else if (const ZVOrderedJson* skins = zvjson::find(*extra, "per_skin");
                   skins && skins->is_object()) {
            for (auto it = skins->begin(); it != skins->end(); ++it) {
                std::optional<Music> m = _read_music(it.value(), it.key());
                if (!m) continue;
                // An entry counts only if every layer file exists; otherwise music already listed
                // for that skin stays in place. An entry without layers passes this test, as
                // all_of is true for an empty list.
                const bool complete =
                    std::all_of(m->layers.begin(), m->layers.end(), [this](const std::string& l) {
                        return ZVFiles::exists(_path(MUSIC_PATH, l));
                    });
                if (complete) _per_skin[it.key()] = *m;
            }
        }
    }
    // Done last because it needs the finished style table. With no styles at all the name is empty
    // and no music is set.
    const std::string first = _resolve_style(_default_style);
    if (first.empty()) return;
    _style = first;
    for (const auto& [id, m] : _styles)
        if (id == first) _swap_music(m);
}

// Reads one style or skin entry; only a description that is not an object is refused. Missing
// fields get defaults, with the id standing in for the title. Whether there are enough thresholds
// for the layers is checked later, in _swap_music().
std::optional<ZVAudio::Music> ZVAudio::_read_music(const ZVOrderedJson& description, std::string_view id) {
    if (!description.is_object()) return std::nullopt;
    Music m;
    if (const ZVOrderedJson* layers = zvjson::find(description, "layers")) m.layers = names_of(*layers);
    if (m.layers.size() > ZVMusicTrack::MAX_LAYERS) m.layers.resize(ZVMusicTrack::MAX_LAYERS);
    // Thresholds are clamped to 0..1, the same range set_intensity() allows. Entries that are not
    // numbers are left out, so the ones after them move up a layer.
    if (const ZVOrderedJson* enter = zvjson::find(description, "enter"); enter && enter->is_array())
        for (const ZVOrderedJson& v : *enter)
            if (v.is_number()) m.enter.push_back(std::clamp(v.get<double>(), 0.0, 1.0));
    m.bpm = zvjson::number(description, "bpm", DEFAULT_BPM);
    m.title = zvjson::string(description, "title", id);
    return m;
}

// Prepares the buses itself, so options can be applied before start(). Levels for unknown bus
// names are ignored.
void ZVAudio::apply_audio(const ZVOptions& options) {
    ensure_buses();
    for (const ZVBusLevel& level : options.audio_values()) {
        std::optional<ZVBusId> bus = bus_named(level.bus);
        if (!bus) continue;
        _mixer.set_bus_muted(*bus, level.muted);
        // The mute flag is sent separately, and a muted bus gets 0 dB here instead of its stored
        // level.
        _mixer.set_bus_volume(*bus, level.muted ? 0.0 : level.volume_db);
    }
}

void ZVAudio::set_small_speakers(bool on) { _mixer.set_small_speakers(on); }

// --- effects -------------------------------------------------------------------------------------

int64_t ZVAudio::pick_index(int64_t count, double uniform, int64_t& last) {
    if (count <= 1) {
        last = 0;
        return 0;
    }
    // The clamp keeps the index valid even if the generator were to return exactly 1.0.
    int64_t i = std::clamp<int64_t>(static_cast<int64_t>(uniform * static_cast<double>(count)), 0, count - 1);
    if (i == last) i = (i + 1) % count;
    last = i;
    return i;
}

// Plays a random sample of the group, varying the pitch by up to spread either way. Unknown groups
// are silently ignored, and the loader drops empty groups, so a group that is found has at least
// one sample.
void ZVAudio::play(std::string_view group, double volume_db, double spread, double pitch) {
    if (!_started) return;
    auto it = _groups.find(group);
    if (it == _groups.end()) return;
    // A group's first play starts from -1, which matches no index, so that first pick is never
    // shifted.
    auto [memory, fresh] = _last_effect.try_emplace(std::string(group), -1);
    (void)fresh;
    const int64_t i = pick_index(static_cast<int64_t>(it->second.size()), _random(), memory->second);
    const double jitter = (2.0 * _random() - 1.0) * spread;
    _mixer.play_effect(it->second[static_cast<size_t>(i)].get(), volume_db, pitch + jitter);
}

// Index play() chose last for the group, -1 before its first play. play_at() does not record its
// index here.
int64_t ZVAudio::last_effect_pick(std::string_view group) const {
    auto it = _last_effect.find(group);
    return it == _last_effect.end() ? -1 : it->second;
}

// The memory is kept per line key and not per locale, and it holds the pick from the current
// locale's list even when say() ended up using the fallback voice.
int64_t ZVAudio::last_line_pick(std::string_view key) const {
    auto it = _last_line.find(key);
    return it == _last_line.end() ? -1 : it->second;
}

// Plays a chosen sample at its natural pitch, for groups whose order has meaning, such as the
// degrees note() passes. An index out of range is clamped: in a group of 5, 9 plays the last
// sample and -1 the first.
void ZVAudio::play_at(std::string_view group, int64_t index, double volume_db) {
    if (!_started) return;
    auto it = _groups.find(group);
    if (it == _groups.end()) return;
    const int64_t i = std::clamp<int64_t>(index, 0, static_cast<int64_t>(it->second.size()) - 1);
    _mixer.play_effect(it->second[static_cast<size_t>(i)].get(), volume_db, 1.0);
}

// Only the first non-empty click is kept. play_click() hands the mixer the address of this member,
// so the sample behind it must not change once it is in use.
void ZVAudio::set_click(ZVSample click) {
    if (_click.empty()) _click = std::move(click);
}

void ZVAudio::play_click(double volume_db, double pitch) {
    if (!_started) return;
    _mixer.play_effect(&_click, volume_db, pitch);
}

// Linear in decibels, with s clamped: from -3.5 to 1.5 dB, a strength of 0.5 gives -1.0 dB.
double ZVAudio::by_strength(double from_db, double to_db, double s) {
    return from_db + (to_db - from_db) * std::clamp(s, 0.0, 1.0);
}

// The bounds belong to the softer group: exactly 0.62 is still hit_mid and exactly 0.28 still
// hit_light.
const char* ZVAudio::hit_group(double intensity) {
    const double s = std::clamp(intensity, 0.0, 1.0);
    return s > 0.62 ? "hit_hard" : s > 0.28 ? "hit_mid" : "hit_light";
}

// Strength picks both the sample group and the level, while spin only raises the pitch, by at most
// 6 %. A spin of 3 or -3 gives 1.03, and from 6 upward it stays at 1.06.
void ZVAudio::hit(double intensity, double spin) {
    const double s = std::clamp(intensity, 0.0, 1.0);
    play(hit_group(s), by_strength(-3.5, 1.5, s), 0.06,
         1.0 + 0.06 * std::clamp(std::abs(spin) / 6.0, 0.0, 1.0));
}

void ZVAudio::rail(double intensity) { play("rail", by_strength(-6.0, 0.0, intensity), 0.06, 1.0); }

void ZVAudio::cushion(double intensity) {
    const double s = std::clamp(intensity, 0.0, 1.0);
    // Harder contacts sound louder and lower: strength 0 plays at -7 dB and pitch 1.06, strength 1
    // at -1.5 dB and pitch 0.90.
    play("cushion", by_strength(-7.0, -1.5, s), 0.05, 1.06 - 0.16 * s);
}

void ZVAudio::note(bool on_rail, int64_t degree, double volume_db) {
    play_at(on_rail ? "wood" : "mark", degree, volume_db);
}

// --- voice ---------------------------------------------------------------------------------------

void ZVAudio::set_locale(std::string_view code) {
    if (_voice.count(std::string(code)) != 0)
        _locale = std::string(code);
    else if (_voice.count(VOICE_FALLBACK) != 0)
        _locale = VOICE_FALLBACK;
    else
        _locale.clear();
}

// Null means the locale or key is unknown; a key listed without names gives an empty list instead,
// so callers check for both. The pointer refers into the voice table.
const std::vector<std::string>* ZVAudio::_lines(std::string_view code, std::string_view key) const {
    auto loc = _voice.find(code);
    if (loc == _voice.end()) return nullptr;
    auto it = loc->second.find(key);
    return it == loc->second.end() ? nullptr : &it->second;
}

bool ZVAudio::has_lines(std::string_view key) const {
    const std::vector<std::string>* list = has_voice() ? _lines(_locale, key) : nullptr;
    return list != nullptr && !list->empty();
}

// The packaged file wins over the same line in a downloaded pack in the user folder. An empty
// string means neither has it.
std::string ZVAudio::voice_file(std::string_view code, std::string_view name) const {
    const std::string packaged =
        _asset_dir + "/" + ZVFormat::sprintf(VOICE_PATH, std::string(code), std::string(name));
    if (ZVFiles::exists(packaged)) return packaged;
    // A pack half-written by a crash has no marker yet and is never read.
    const std::string folder = _user_dir + "/" + PACK_DIR + "/" + std::string(code);
    if (!ZVFiles::exists(folder + "/" + PACK_COMPLETE)) return {};
    const std::string pack = folder + "/" + std::string(name) + ".ogg";
    return ZVFiles::exists(pack) ? pack : std::string();
}

// Decoded anew for each line, with shared ownership so the mixer can hold the sample after say()
// returns. Null if nothing could be decoded.
std::shared_ptr<const ZVSample> ZVAudio::_voice_sample(const std::string& path) {
    ZVSample s = ZVSampleDecoder::load(path);
    if (s.empty()) return nullptr;
    return std::make_shared<const ZVSample>(std::move(s));
}

// Returns false whenever the line is not spoken. The priority check comes before the pick and the
// decoding, so a refused line costs no file access and leaves the no-repeat memory alone.
bool ZVAudio::say(std::string_view key, int priority, bool urgent) {
    if (!_started || !has_voice()) return false;
    const std::vector<std::string>* list = _lines(_locale, key);
    if (list == nullptr) return false;
    if (!speaks_over(_mixer.speaking(), _mixer.voice_priority(), priority, urgent)) return false;
    if (list->empty()) return false;
    auto [memory, fresh] = _last_line.try_emplace(std::string(key), -1);
    (void)fresh;
    const int64_t i = pick_index(static_cast<int64_t>(list->size()), _random(), memory->second);
    std::string file = voice_file(_locale, (*list)[static_cast<size_t>(i)]);
    if (file.empty()) {
        // The chosen line has no file in this locale, so a line under the same key is drawn from
        // the fallback locale, unless that is the current one.
        if (_locale == VOICE_FALLBACK || _voice.count(VOICE_FALLBACK) == 0) return false;
        const std::vector<std::string>* french = _lines(VOICE_FALLBACK, key);
        if (french == nullptr || french->empty()) return false;
        // A throwaway memory: the fallback list may have another length, and its pick should not
        // overwrite the index kept for the locale's own list.
        int64_t last = -1;
        const int64_t j = pick_index(static_cast<int64_t>(french->size()), _random(), last);
        file = _asset_dir + "/" +
               ZVFormat::sprintf(VOICE_PATH, std::string(VOICE_FALLBACK), (*french)[static_cast<size_t>(j)]);
        if (!ZVFiles::exists(file)) return false;
    }
    std::shared_ptr<const ZVSample> sample = _voice_sample(file);
    if (!sample) return false;
    const double pitch = 1.0 + (2.0 * _random() - 1.0) * VOICE_PITCH_SPREAD;
    return _mixer.say(std::move(sample), priority, urgent, pitch);
}

// Speaks now if the voice is free, otherwise holds the line for update(). There is one slot, so a
// later call replaces the waiting line. True for a held line means only that it was accepted; it
// is dropped if the voice stays busy for NEXT_LINE_WAIT seconds.
bool ZVAudio::say_after(std::string_view key, int priority) {
    if (!_started || !has_lines(key)) return false;
    if (!_mixer.speaking()) return say(key, priority);
    _next_line = std::string(key);
    _next_priority = priority;
    _next_wait = NEXT_LINE_WAIT;
    return true;
}

// Path of the first name found for the locale, in the table's key order. The path is built without
// checking that the file exists; it is empty if the locale is unknown or has no names.
std::string ZVAudio::voice_sample(std::string_view code) const {
    auto loc = _voice.find(code);
    if (loc == _voice.end()) return {};
    for (const auto& [key, names] : loc->second)
        if (!names.empty())
            return _asset_dir + "/" + ZVFormat::sprintf(VOICE_PATH, std::string(code), names.front());
    return {};
}

// --- music ---------------------------------------------------------------------------------------

std::string ZVAudio::_resolve_style(std::string_view id) const {
    for (const auto& [style, m] : _styles)
        if (style == id) return style;
    return _styles.empty() ? std::string() : _styles.front().first;
}

std::vector<std::string> ZVAudio::style_ids() const {
    std::vector<std::string> ids;
    for (const auto& [id, m] : _styles) ids.push_back(id);
    return ids;
}

std::string ZVAudio::style_title(std::string_view id) const {
    for (const auto& [style, m] : _styles)
        if (style == id) return m.title;
    return std::string(id);
}

// Builds the whole track before touching the mixer, so a missing layer or too few thresholds
// returns false with the current music still in place.
bool ZVAudio::_swap_music(const Music& music) {
    if (music.layers.empty() || music.enter.size() < music.layers.size()) return false;
    auto track = std::make_shared<OwnedTrack>();
    for (const std::string& layer : music.layers) {
        const std::string file = _path(MUSIC_PATH, layer);
        ZVSample s = ZVFiles::exists(file) ? ZVSampleDecoder::load(file) : ZVSample{};
        if (s.empty()) {
            ZVLog::warnf("Couche de musique absente : %s", layer);
            return false;
        }
        // The track owns its samples and lists raw pointers to them. Separate allocations keep
        // those pointers valid while the vector grows, and the shared track keeps the samples
        // alive as long as it is held.
        track->owned.push_back(std::make_unique<ZVSample>(std::move(s)));
        track->layers.push_back(track->owned.back().get());
    }
    // Surplus thresholds are cut so that there is exactly one per layer; the size check at the top
    // makes this range valid.
    track->enter.assign(music.enter.begin(), music.enter.begin() + static_cast<long>(music.layers.size()));
    track->bpm = music.bpm;
    if (!_mixer.set_music(track, _intensity)) return false;
    _thresholds = track->enter;
    // Forgets the last cutoff sent, so _apply_music() sends it again for the new track even if the
    // value is unchanged.
    _sent_cutoff = -1.0;
    _apply_music();
    return true;
}

void ZVAudio::set_style(std::string_view id) {
    if (!_started) return;
    const std::string style = _resolve_style(id);
    // Asking for the style already on does not reload or restart it. After skin music _style holds
    // a prefixed name, so going back to an ordinary style passes this test and swaps.
    if (style.empty() || style == _style) return;
    _style = style;
    for (const auto& [sid, m] : _styles)
        if (sid == style) _swap_music(m);
}

// False before start() or for a skin without music of its own, which leaves the current style
// playing.
bool ZVAudio::set_skin_music(std::string_view skin) {
    auto it = _per_skin.find(skin);
    if (!_started || it == _per_skin.end()) return false;
    // The prefix keeps a skin's name apart from a style of the same id, so set_style() can tell
    // the two and a repeated call for the same skin does not reload its layers.
    const std::string id = std::string(SKIN_PREFIX) + std::string(skin);
    if (_style == id) return true;
    _style = id;
    _swap_music(it->second);
    return true;
}

// Sets only the goal; update() moves the actual intensity toward it at separate rise and fall
// rates.
void ZVAudio::set_intensity(double value) { _target = std::clamp(value, 0.0, 1.0); }

// Restarts the low-pass dip in full, even if one is still running, and applies it now instead of
// at the next update().
void ZVAudio::punctuate() {
    if (!_started) return;
    _punch_left = GOAL_DUCK_SECONDS;
    _apply_music();
}

void ZVAudio::duck() {
    if (!_started) return;
    _duck_left = DUCK_RELEASE;
    _apply_music();
}

void ZVAudio::silence() {
    if (!_started) return;
    // The waiting line goes too, otherwise update() would speak it as soon as the voice fell
    // quiet.
    _next_line.clear();
    _mixer.silence();
}

// Interpolates by ratio, not by difference, so equal steps sound like equal changes in pitch:
// intensity 0.5 gives the geometric mean of the two limits. While a punch runs it overrides the
// intensity.
double ZVAudio::music_cutoff(double intensity, double punch_left) {
    if (punch_left > 0.0) {
        // b runs from 0 at the hit to 1 at the end, and squaring it makes the filter open slowly
        // at first: halfway through, b * b is 0.25, a quarter of the way up in octaves.
        const double b = 1.0 - std::min(punch_left, GOAL_DUCK_SECONDS) / GOAL_DUCK_SECONDS;
        return GOAL_DUCK_CUTOFF * std::pow(MUSIC_CUTOFF_MAX / GOAL_DUCK_CUTOFF, b * b);
    }
    const double s = std::clamp(intensity, 0.0, 1.0);
    return MUSIC_CUTOFF_MIN * std::pow(MUSIC_CUTOFF_MAX / MUSIC_CUTOFF_MIN, s);
}

// The full DUCK_DB right after duck(), easing to 0 dB as the countdown ends. The square makes most
// of the release come early: at half time only a quarter of the decibels remain.
double ZVAudio::duck_db(double duck_left) {
    const double k = std::clamp(duck_left, 0.0, DUCK_RELEASE) / DUCK_RELEASE;
    return DUCK_DB * k * k;
}

// --- frame ---------------------------------------------------------------------------------------

void ZVAudio::update(double frame_time) {
    // Device upkeep and the mixer's collection run even before start(); everything after the check
    // needs the loaded state.
    if (_device) _device->keep_alive();
    _mixer.collect();
    if (!_started) return;
    // The cap keeps one long frame from finishing a fade or using up the waiting line's time in a
    // single jump.
    const double step = std::clamp(frame_time, 0.0, MAX_STEP);
    // min and max stop the ramp exactly on the target, without overshoot, so an idle intensity
    // settles and _apply_music() has nothing more to send.
    if (_intensity < _target)
        _intensity = std::min(_target, _intensity + INTENSITY_RISE * step);
    else
        _intensity = std::max(_target, _intensity - INTENSITY_FALL * step);
    _punch_left = std::max(0.0, _punch_left - step);
    _duck_left = std::max(0.0, _duck_left - step);
    if (!_next_line.empty()) {
        _next_wait -= step;
        // Checked before the timeout, so a voice that falls free on the very frame the wait runs
        // out still speaks the line. say() is given a view of _next_line, which is why it is
        // cleared only afterwards.
        if (!_mixer.speaking()) {
            say(_next_line, _next_priority);
            _next_line.clear();
        } else if (_next_wait <= 0.0) {
            _next_line.clear();
        }
    }
    _apply_music();
}

// Derives the settings from the current state and sends those that differ from the last ones sent.
// Exact comparison is enough, because the intensity stops on its target and the countdowns on 0.
void ZVAudio::_apply_music() {
    _cutoff = music_cutoff(_intensity, _punch_left);
    _duck_db = duck_db(_duck_left);
    // Only changes are sent: an idle frame puts nothing on the queue.
    if (_intensity != _sent_intensity) {
        _mixer.set_intensity(_intensity);
        _sent_intensity = _intensity;
    }
    if (_cutoff != _sent_cutoff) {
        _mixer.set_effect(ZVBusId::MUSIC, ZVEffectKind::LOW_PASS, _cutoff);
        _sent_cutoff = _cutoff;
    }
    if (_duck_db != _sent_duck) {
        _mixer.set_effect(ZVBusId::MUSIC, ZVEffectKind::GAIN, _duck_db);
        _sent_duck = _duck_db;
    }
}

// --- reports -------------------------------------------------------------------------------------

std::string ZVAudio::report() const {
    std::vector<std::string> lines;
    lines.push_back(ZVFormat::sprintf("effets   %d groupes", group_count()));
    lines.push_back(ZVFormat::sprintf("musique  %s, %d couches, lecture %s", _style,
                                      static_cast<int>(_thresholds.size()), has_music() ? "oui" : "NON"));
    lines.push_back(ZVFormat::sprintf("voix     %s", has_voice() ? "oui" : "non"));
    std::vector<std::string> buses = _mixer.bus_report();
    // Before the buses are ready, their lines are replaced by an absent mark. Index 0 keeps the
    // mixer's own line, and the names are looked up by position, so bus_report() has to follow the
    // order of NAMES.
    if (!_buses_ready)
        for (size_t b = 1; b < buses.size(); ++b) {
            std::string name = ZVMixBus::NAMES[b];
            std::transform(name.begin(), name.end(), name.begin(), [](char c) {
                // The cast to unsigned char is required: tolower is undefined for negative values
                // other than EOF, and char may be signed.
                return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            });
            buses[b] = ZVFormat::sprintf("%-8s ABSENT", name);
        }
    lines.insert(lines.end(), buses.begin(), buses.end());
    // Without a known output, a default-constructed record is reported instead.
    const ZVAudioOutputInfo out = _output.value_or(ZVAudioOutputInfo{});
    lines.push_back(ZVFormat::sprintf("sortie   %d Hz, %.0f ms de latence", out.rate, out.latency_ms));
    if (ZVSystem::in_browser()) {
        const std::string state = _device ? _device->context_state() : std::string();
        lines.push_back(ZVFormat::sprintf("contexte %s", state.empty() ? "inconnu" : state));
    }
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

// A snapshot of what is sounding now, where report() describes what is loaded and set up. Both
// fields of the voice line come from the same speaking flag, read once so that they agree.
std::string ZVAudio::playing_report() const {
    std::vector<std::string> lines;
    lines.push_back(ZVFormat::sprintf("effets   %d / %d lecteurs en train de jouer, %d groupes chargés",
                                      _mixer.effects_playing(), CHANNELS, group_count()));
    const bool speaking = _mixer.speaking();
    lines.push_back(ZVFormat::sprintf("voix     lecteur %s, flux %s", speaking ? "en train de jouer" : "MUET",
                                      speaking ? "chargé" : "absent"));
    lines.push_back(ZVFormat::sprintf("musique  %s", has_music() ? "en train de jouer" : "MUETTE"));
    for (const std::string& l : _mixer.routing_report()) lines.push_back(l);
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

// Path of the first layer of the first style that has any, built without checking that the file
// exists; empty if no style has layers.
std::string ZVAudio::first_music_layer() const {
    for (const auto& [id, m] : _styles)
        if (!m.layers.empty()) return _path(MUSIC_PATH, m.layers.front());
    return {};
}
