/*
 * Runs a sequence of listening trials and draws the current one as centred text. The constructor
 * loads the samples named by the audio manifest and mutes the music bus. Each frame then advances
 * the engine, reads the bus peaks and passes them to _run, whose answer decides whether
 * _start_trial changes the texts and the sound. The probe also runs with no engine: the trials
 * still advance, but their texts report that nothing plays.
 */
#include "view/zv_sound_probe.hpp"

#include <algorithm>
#include <cmath>

#include "base/zv_files.hpp"
#include "base/zv_format.hpp"
#include "base/zv_json.hpp"
#include "base/zv_paths.hpp"
#include "platform/zv_platform.hpp"
#include "run/zv_color.hpp"
#include "view/zv_audio.hpp"
#include "view/zv_renderer.hpp"

namespace {

// A sample that decodes and is not empty; no warning for a missing file.
std::shared_ptr<const ZVSample> load(const std::string& path) {
    if (path.empty()) return nullptr;
    std::optional<std::string> bytes = ZVFiles::read_text(path);
    if (!bytes) return nullptr;
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    // The length test comes first because size() - 4 would wrap on a shorter path and make compare
    // throw. Whatever does not end in exactly ".wav" goes to the Ogg decoder.
    const bool wav = path.size() >= 4 && path.compare(path.size() - 4, 4, ".wav") == 0;
    std::optional<ZVSample> s = wav ? ZVSampleDecoder::wav(data) : ZVSampleDecoder::ogg(data);
    if (!s || s->empty()) return nullptr;
    return std::make_shared<const ZVSample>(std::move(*s));
}

// Returns the first string in the array, skipping entries of other types; a null pointer, a
// non-array or an array without strings gives an empty name.
std::string first_name(const ZVOrderedJson* list) {
    if (!list || !list->is_array()) return {};
    for (const ZVOrderedJson& v : *list) {
        if (v.is_string()) return v.get<std::string>();
    }
    return {};
}

// Samples are under the asset root, which need not be the data folder.
std::string sfx(const std::string& name, const char* ext) {
    return ZVPaths::asset_file(ZVFormat::sprintf("assets/audio/sfx/%s%s", name, ext));
}

} // namespace

ZVSoundProbe::ZVSoundProbe(ZVClientContext& context, bool automatic, std::ostream& out)
    : _context(context), _audio(context.audio && context.audio->started() ? context.audio : nullptr),
      _run(automatic, out) {
    _load();
    if (_audio) {
        // The music waits for its trial, every layer open.
        _audio->mixer().set_bus_muted(ZVBusId::MUSIC, true);
        _audio->set_intensity(1.0);
    }

    _panel = &_ui.root.add<ZVPanel>();
    _panel->set_color(ZVRgba::hex(0, 0.0f));
    _panel->padding = 32.0f;
    ZVStack& column = _panel->add<ZVStack>();
    column.vertical = true;
    column.spacing = 14.0f;
    // These three labels are kept as members because _start_trial rewrites them; the list and the
    // footer stay fixed.
    _letter = &column.add<ZVLabel>(ZVSoundProbeRun::START_LETTER, 96.0f, ZVRgba::hex(0xe8eef3));
    _what = &column.add<ZVLabel>(ZVSoundProbeRun::START_WHAT, 26.0f, ZVRgba::hex(0xe8eef3));
    _why = &column.add<ZVLabel>(ZVSoundProbeRun::START_WHY, 20.0f, ZVRgba::hex(0x8fa6b4));
    ZVLabel& list = column.add<ZVLabel>(ZVSoundProbeRun::trial_list(), 16.0f, ZVRgba::hex(0x8fa6b4));
    ZVLabel& footer = column.add<ZVLabel>(ZVSoundProbeRun::FOOTER, 20.0f, ZVRgba::hex(0xffc95c));
    for (ZVLabel* l : {_letter, _what, _why, &list, &footer}) l->align = ZVAlign::CENTER;
}

ZVSoundProbe::~ZVSoundProbe() {
    // What the master bus still plays belongs to the mixer, which outlives the probe.
    if (_audio) _audio->silence();
}

// Fills _samples from the manifest. Whatever is missing or malformed leaves its sample null, which
// the trials report when they come up.
void ZVSoundProbe::_load() {
    std::optional<ZVOrderedJson> manifest = ZVJsonIO::read_file_ordered(ZVPaths::data_file("audio.json"));
    if (!manifest || !manifest->is_object()) return;
    if (const ZVOrderedJson* groups = zvjson::find(*manifest, "sfx"); groups && groups->is_object()) {
        for (const auto& [group, list] : groups->items()) {
            const std::string name = first_name(&list);
            // A group without a usable name is passed over. The first named one ends the search
            // even if its files fail to load, so the group and both effect samples always come
            // from the same entry.
            if (name.empty()) continue;
            _samples.first_group = group;
            _samples.first_effect = load(sfx(name, ".wav"));
            _samples.packed_effect = load(sfx(name, ".ogg"));
            break;
        }
    }
    if (const ZVOrderedJson* voice = zvjson::find(*manifest, "voice"); voice && voice->is_object()) {
        for (const auto& [language, lines] : voice->items()) {
            if (!lines.is_object()) continue;
            std::string name;
            for (const auto& [key, list] : lines.items()) {
                (void)key;
                name = first_name(&list);
                if (!name.empty()) break;
            }
            // A language with no named line gives way to the next; as with effects, the choice
            // rests on the name, not on whether the file decodes.
            if (name.empty()) continue;
            _samples.first_voice =
                load(ZVPaths::asset_file(ZVFormat::sprintf("assets/audio/voice/%s/%s.ogg", language, name)));
            break;
        }
    }
    const ZVOrderedJson* music = zvjson::find(*manifest, "music");
    const ZVOrderedJson* styles = music ? zvjson::find(*music, "styles") : nullptr;
    if (styles && styles->is_object()) {
        for (const auto& [id, style] : styles->items()) {
            (void)id;
            const ZVOrderedJson* layers = zvjson::find(style, "layers");
            if (!layers || !layers->is_array()) continue;
            for (const ZVOrderedJson& layer : *layers) {
                if (!layer.is_string()) continue;
                _samples.first_layer = load(ZVPaths::asset_file(
                    ZVFormat::sprintf("assets/audio/music/%s.ogg", layer.get<std::string>())));
                // Unlike the effect and the voice, the search for a layer goes on until one loads,
                // first within this style and then in the following ones.
                if (_samples.first_layer) break;
            }
            if (_samples.first_layer) break;
        }
    }
}

// Without an engine the mixer is never reached and the result is false, which the caller shows as
// NO_STREAM.
bool ZVSoundProbe::_play_master(const std::shared_ptr<const ZVSample>& sample) {
    return _audio && _audio->mixer().play_on_master(sample);
}

// The index counts from 0 in letter order, so 0 is A, 5 is F and 8 is I. It must be a valid
// position in TRIALS, as it is not checked here.
void ZVSoundProbe::_start_trial(int index) {
    const ZVSoundProbeRun::Trial& trial = ZVSoundProbeRun::TRIALS[static_cast<size_t>(index)];
    _letter->text = trial.letter;
    _what->text = trial.what;
    _why->text = trial.why;
    if (!_audio) {
        if (index != 5) _why->text = ZVSoundProbeRun::NO_STREAM; // F is silence anyway
        return;
    }
    // Set at every start, so the music opens for its own trial and is muted again by the next one.
    _audio->mixer().set_bus_muted(ZVBusId::MUSIC, index != ZVSoundProbeRun::MUSIC_TRIAL);
    // What the last trial put on the master ends with it (E's music layer would
    // otherwise run on under F, the silent control).
    _audio->mixer().stop_on_master();
    bool played = true;
    switch (index) {
    case 0: // the game's hit at intensity 1
        // The result of hit() is not used, so the group's presence stands in for success.
        played = _audio->has_group("hit_hard");
        _audio->hit(1.0);
        break;
    case 1:
        played = _play_master(_samples.first_effect);
        break;
    case 2:
        played = _audio->say("goal_for", 9, true);
        break;
    case 3:
        played = _play_master(_samples.first_voice);
        break;
    case 4:
        played = _play_master(_samples.first_layer);
        break;
    case 5: // the control: nothing at all
        // The master is already stopped and the music muted above; ending effects and voice
        // removes the tails of earlier trials.
        _audio->mixer().stop_effects();
        _audio->mixer().stop_voice();
        break;
    case 6: // the engine's own music
        // Nothing is started here: unmuting the bus above makes the music audible, at the
        // intensity the constructor set.
        played = _audio->has_music();
        break;
    case 7: // a channel freed at that moment
        // Effects must stop before play_at, since the trial is about playing on a channel released
        // just before.
        _audio->mixer().stop_effects();
        played = _audio->has_group(_samples.first_group);
        _audio->play_at(_samples.first_group, 0);
        break;
    case 9: // started by the player as it is made, like the music layers
        played = _play_master(_samples.first_effect);
        break;
    case 10: // the same effect, packaged as Ogg Vorbis like the music
        played = _play_master(_samples.packed_effect);
        break;
    // Index 8 lands here because frame() makes its sound.
    default:
        break;
    }
    if (!played) _why->text = ZVSoundProbeRun::NO_STREAM;
}

// Input has no effect; the trials advance through frame() alone.
void ZVSoundProbe::on_event(const ZVInputEvent& event) { (void)event; }

void ZVSoundProbe::frame(double delta) {
    std::array<double, 4> peaks = {0.0, 0.0, 0.0, 0.0};
    if (_audio) {
        // The engine's frame: the intensity, the voice that waits, what the mixer has let go.
        _audio->update(delta);
        const ZVMixer& m = _audio->mixer();
        peaks = {m.bus_peak(ZVBusId::MASTER), m.bus_peak(ZVBusId::MUSIC), m.bus_peak(ZVBusId::EFFECTS),
                 m.bus_peak(ZVBusId::VOICE)};
    }
    // The peaks were read before this call, so they belong to the trial still running and not to
    // the one that may start now. A negative result means no trial starts on this frame.
    const int started = _run.frame(peaks);
    if (started >= 0) _start_trial(started);
    // Trial I asks again on every frame.
    if (_run.current() == 8 && _audio) _audio->play_at(_samples.first_group, 0);

    ZVRenderer& renderer = _context.renderer;
    const ZVWindowState window = _context.platform.window();
    const float scale = renderer.content_scale();
    renderer.begin_frame(window.drawable_width, window.drawable_height, static_cast<float>(window.width),
                         static_cast<float>(window.height), ZVRgba::hex(ZVPalette::BACKDROP));
    // Layout works in units of the content scale: a window 1280 wide at scale 2 is laid out as
    // 640.
    const float w = static_cast<float>(window.width) / scale;
    const float h = static_cast<float>(window.height) / scale;
    ZVUiContext ui{&renderer.ui(), &_context.shaper};
    // The panel is stretched to the whole window on every frame, so a resize needs no handling of
    // its own.
    _panel->min_width = w;
    _panel->min_height = h;
    _ui.layout(ui, w, h);
    _ui.draw(ui);
    renderer.end_frame();
}
