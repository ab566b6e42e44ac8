#include "view/zv_sound_probe.hpp"

#include <algorithm>
#include <cmath>

#include "base/zv_files.hpp"
#include "base/zv_format.hpp"
#include "base/zv_json.hpp"
#include "base/zv_paths.hpp"
#include "platform/zv_platform.hpp"
#include "run/zv_color.hpp"
#include "view/zv_renderer.hpp"

namespace {

// A sample that decodes and is not empty; no warning for a missing file.
std::optional<ZVSample> load(const std::string& path) {
    std::optional<std::string> bytes = ZVFiles::read_text(path);
    if (!bytes) return std::nullopt;
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    const bool wav = path.size() >= 4 && path.compare(path.size() - 4, 4, ".wav") == 0;
    std::optional<ZVSample> s = wav ? ZVSampleDecoder::wav(data) : ZVSampleDecoder::ogg(data);
    if (!s || s->empty()) return std::nullopt;
    return s;
}

std::string first_name(const ZVOrderedJson* list) {
    if (!list || !list->is_array()) return {};
    for (const ZVOrderedJson& v : *list) {
        if (v.is_string()) return v.get<std::string>();
    }
    return {};
}

std::string sfx(const std::string& name, const char* ext) {
    return ZVPaths::data_file(ZVFormat::sprintf("assets/audio/sfx/%s%s", name, ext));
}

} // namespace

ZVSoundProbe::ZVSoundProbe(ZVClientContext& context, bool automatic, std::ostream& out)
    : _context(context), _run(automatic, out) {
    _load(context.text.locale());
    _mixer.set_bus_muted(ZVBusId::MUSIC, true);
    if (!_samples.track.layers.empty()) _mixer.set_music(std::make_shared<ZVMusicTrack>(_samples.track), 1.0);
    _output = ZVAudioOutput::create_sdl();
    _output->start(&ZVSoundProbe::_render, this);

    _panel = &_ui.root.add<ZVPanel>();
    _panel->set_color(ZVRgba::hex(0, 0.0f));
    _panel->padding = 32.0f;
    ZVStack& column = _panel->add<ZVStack>();
    column.vertical = true;
    column.spacing = 14.0f;
    _letter = &column.add<ZVLabel>(ZVSoundProbeRun::START_LETTER, 96.0f, ZVRgba::hex(0xe8eef3));
    _what = &column.add<ZVLabel>(ZVSoundProbeRun::START_WHAT, 26.0f, ZVRgba::hex(0xe8eef3));
    _why = &column.add<ZVLabel>(ZVSoundProbeRun::START_WHY, 20.0f, ZVRgba::hex(0x8fa6b4));
    ZVLabel& list = column.add<ZVLabel>(ZVSoundProbeRun::trial_list(), 16.0f, ZVRgba::hex(0x8fa6b4));
    ZVLabel& footer = column.add<ZVLabel>(ZVSoundProbeRun::FOOTER, 20.0f, ZVRgba::hex(0xffc95c));
    for (ZVLabel* l : {_letter, _what, _why, &list, &footer}) l->align = ZVAlign::CENTER;
}

ZVSoundProbe::~ZVSoundProbe() {
    if (_output) _output->stop();
}

void ZVSoundProbe::_load(const std::string& locale) {
    std::optional<ZVOrderedJson> manifest = ZVJsonIO::read_file_ordered(ZVPaths::data_file("audio.json"));
    if (!manifest || !manifest->is_object()) return;
    if (const ZVOrderedJson* groups = zvjson::find(*manifest, "sfx"); groups && groups->is_object()) {
        const std::string hit = first_name(zvjson::find(*groups, "hit_hard"));
        if (!hit.empty()) _samples.hit = load(sfx(hit, ".wav"));
        for (const auto& [group, list] : groups->items()) {
            (void)group;
            const std::string name = first_name(&list);
            if (name.empty()) continue;
            _samples.first_effect = load(sfx(name, ".wav"));
            _samples.packed_effect = load(sfx(name, ".ogg"));
            break;
        }
    }
    if (const ZVOrderedJson* voice = zvjson::find(*manifest, "voice"); voice && voice->is_object()) {
        auto voice_file = [](const std::string& language, const std::string& name) {
            return ZVPaths::data_file(ZVFormat::sprintf("assets/audio/voice/%s/%s.ogg", language, name));
        };
        for (const std::string& language : {locale, std::string("fr")}) {
            const ZVOrderedJson* lines = zvjson::find(*voice, language);
            const std::string name = lines ? first_name(zvjson::find(*lines, "goal_for")) : std::string();
            if (name.empty()) continue;
            if (std::optional<ZVSample> s = load(voice_file(language, name))) {
                _samples.goal_for = std::make_shared<const ZVSample>(std::move(*s));
                break;
            }
        }
        for (const auto& [language, lines] : voice->items()) {
            if (!lines.is_object()) continue;
            std::string name;
            for (const auto& [key, list] : lines.items()) {
                (void)key;
                name = first_name(&list);
                if (!name.empty()) break;
            }
            if (name.empty()) continue;
            _samples.first_voice = load(voice_file(language, name));
            break;
        }
    }
    const ZVOrderedJson* music = zvjson::find(*manifest, "music");
    const ZVOrderedJson* styles = music ? zvjson::find(*music, "styles") : nullptr;
    if (styles && styles->is_object()) {
        for (const auto& [id, style] : styles->items()) {
            (void)id;
            const ZVOrderedJson* layers = zvjson::find(style, "layers");
            if (!layers || !layers->is_array() || layers->empty()) continue;
            for (const ZVOrderedJson& layer : *layers) {
                if (!layer.is_string()) continue;
                const std::string path = ZVPaths::data_file(
                    ZVFormat::sprintf("assets/audio/music/%s.ogg", layer.get<std::string>()));
                std::optional<ZVSample> s = load(path);
                if (!_samples.first_layer && s) _samples.first_layer = s;
                if (s && _samples.music.size() < ZVMusicTrack::MAX_LAYERS)
                    _samples.music.push_back(std::move(*s));
            }
            break;
        }
    }
    // Every layer fully open: the probe plays the music as loud as it gets.
    for (const ZVSample& s : _samples.music) {
        _samples.track.layers.push_back(&s);
        _samples.track.enter.push_back(0.0);
    }
}

bool ZVSoundProbe::_play_master(const std::optional<ZVSample>& sample) {
    if (!sample) return false;
    _master_request.store(&*sample, std::memory_order_release);
    _master_serial.fetch_add(1, std::memory_order_release);
    return true;
}

void ZVSoundProbe::_start_trial(int index) {
    const ZVSoundProbeRun::Trial& trial = ZVSoundProbeRun::TRIALS[static_cast<size_t>(index)];
    _letter->text = trial.letter;
    _what->text = trial.what;
    _why->text = trial.why;
    _mixer.set_bus_muted(ZVBusId::MUSIC, index != ZVSoundProbeRun::MUSIC_TRIAL);
    bool played = true;
    switch (index) {
    case 0: // the game's hit at intensity 1
        if (_samples.hit) _mixer.play_effect(&*_samples.hit, 1.5, 1.0);
        break;
    case 1:
        played = _play_master(_samples.first_effect);
        break;
    case 2:
        if (_samples.goal_for) _mixer.say(_samples.goal_for, 9, true, 1.0);
        break;
    case 3:
        played = _play_master(_samples.first_voice);
        break;
    case 4:
        played = _play_master(_samples.first_layer);
        break;
    case 7: // a channel freed at that moment
        _mixer.stop_effects();
        if (_samples.first_effect) _mixer.play_effect(&*_samples.first_effect, 0.0, 1.0);
        break;
    case 9: // started by the player as it is made, like the music layers
        played = _play_master(_samples.first_effect);
        break;
    case 10: // the same effect, packaged as Ogg Vorbis like the music
        played = _play_master(_samples.packed_effect);
        break;
    default:
        break;
    }
    if (!played) _why->text = ZVSoundProbeRun::NO_STREAM;
}

void ZVSoundProbe::_render(void* self, float* out, int frames) {
    auto* p = static_cast<ZVSoundProbe*>(self);
    p->_mixer.render(out, frames);
    const uint32_t serial = p->_master_serial.load(std::memory_order_acquire);
    if (serial != p->_master_started) {
        p->_master_started = serial;
        p->_master_player.start(p->_master_request.load(std::memory_order_acquire), 0.0, 1.0);
    }
    p->_master_player.mix(out, frames);
    float peak = 0.0f;
    for (int i = 0; i < frames; ++i) {
        out[2 * i] = std::clamp(out[2 * i], -1.0f, 1.0f);
        out[2 * i + 1] = std::clamp(out[2 * i + 1], -1.0f, 1.0f);
        peak = std::max(peak, std::fabs(out[2 * i]));
    }
    p->_master_peak.store(peak, std::memory_order_relaxed);
}

void ZVSoundProbe::on_event(const ZVInputEvent& event) { (void)event; }

void ZVSoundProbe::frame(double delta) {
    (void)delta;
    _mixer.collect();
    const std::array<double, 4> peaks = {_master_peak.load(std::memory_order_relaxed),
                                         _mixer.bus_peak(ZVBusId::MUSIC), _mixer.bus_peak(ZVBusId::EFFECTS),
                                         _mixer.bus_peak(ZVBusId::VOICE)};
    const int started = _run.frame(peaks);
    if (started >= 0) _start_trial(started);
    // Trial I asks again on every frame.
    if (_run.current() == 8 && _samples.first_effect) _mixer.play_effect(&*_samples.first_effect, 0.0, 1.0);

    ZVRenderer& renderer = _context.renderer;
    const ZVWindowState window = _context.platform.window();
    const float scale = renderer.content_scale();
    renderer.begin_frame(window.drawable_width, window.drawable_height, static_cast<float>(window.width),
                         static_cast<float>(window.height), ZVRgba::hex(ZVPalette::BACKDROP));
    const float w = static_cast<float>(window.width) / scale;
    const float h = static_cast<float>(window.height) / scale;
    ZVUiContext ui{&renderer.ui(), &_context.shaper};
    _panel->min_width = w;
    _panel->min_height = h;
    _ui.layout(ui, w, h);
    _ui.draw(ui);
    renderer.end_frame();
}
