// The self-check report.
//
// Contents:
//   --- helpers ---
//   --- content checks ---
//   --- audio check ---
//   --- report ---
#include "run/zv_self_check.hpp"

#include <algorithm>
#include <cstdint>
#include <set>

#include "base/zv_files.hpp"
#include "base/zv_format.hpp"
#include "base/zv_json.hpp"
#include "base/zv_paths.hpp"
#include "run/zv_catalogue.hpp"
#include "run/zv_content.hpp"
#include "run/zv_controls.hpp"
#include "run/zv_font_choice.hpp"
#include "run/zv_options.hpp"
#include "run/zv_tuning_file.hpp"

// --- helpers ---

namespace {

using Failures = std::vector<std::string>;

// Glue goes between parts only, so an empty list gives an empty text and a single part comes back
// unchanged.
std::string join(const std::vector<std::string>& parts, std::string_view glue) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += glue;
        out += parts[i];
    }
    return out;
}

// The names of a JSON list of texts (anything else in it is left out).
std::vector<std::string> names(const ZVOrderedJson* list) {
    std::vector<std::string> out;
    // A null list counts as empty, so callers can hand over the result of a key lookup without
    // testing it first.
    if (!list || !list->is_array()) return out;
    for (const ZVOrderedJson& v : *list) {
        if (v.is_string()) out.push_back(v.get<std::string>());
    }
    return out;
}

// A TrueType, OpenType or collection file by its first four bytes.
bool looks_like_font(const std::string& path) {
    std::optional<std::string> bytes = ZVFiles::read_text(path);
    // The size test comes before the view on the first four bytes, so a very short file is refused
    // instead of being read past its end.
    if (!bytes || bytes->size() < 12) return false;
    const std::string_view head(bytes->data(), 4);
    // The explicit length of 4 matters: built from the literal alone, the view would stop at the
    // leading zero byte and be empty.
    return head == std::string_view("\0\1\0\0", 4) || head == "OTTO" || head == "true" || head == "ttcf";
}

} // namespace

// Names in the manifest carry no folder or extension; both are added here. Effects are .wav files,
// while voices and music are .ogg.
std::string ZVSelfCheck::effect_path(std::string_view name) {
    return ZVPaths::asset_file(ZVFormat::sprintf("assets/audio/sfx/%s.wav", name));
}
// Each language has its own folder: language "fr" and name "hello" give
// assets/audio/voice/fr/hello.ogg.
std::string ZVSelfCheck::voice_path(std::string_view language, std::string_view name) {
    return ZVPaths::asset_file(ZVFormat::sprintf("assets/audio/voice/%s/%s.ogg", language, name));
}
std::string ZVSelfCheck::music_path(std::string_view name) {
    return ZVPaths::asset_file(ZVFormat::sprintf("assets/audio/music/%s.ogg", name));
}

// --- content checks ---

namespace {

// Load errors are reported before the count, so a damaged catalogue shows its causes rather than
// just a low number. With MIN_POWERS at 20, 19 powers fail and 20 pass.
void check_catalogue(std::ostream& out, Failures& failures) {
    const ZVCatalogue catalogue = ZVCatalogue::load_default();
    const int64_t count = static_cast<int64_t>(catalogue.powers().size());
    if (!catalogue.errors.empty()) {
        failures.push_back(ZVFormat::sprintf("catalogue de pouvoirs : %s", join(catalogue.errors, ", ")));
    } else if (count < ZVSelfCheck::MIN_POWERS) {
        failures.push_back(ZVFormat::sprintf("catalogue de pouvoirs incomplet : %d entrées", count));
    } else {
        out << ZVFormat::sprintf("  pouvoirs        %d", count) << '\n';
    }
}

// Reads and parses the tuning file directly, then compares the result with what load_default
// gives. The branches run from missing to unparsable to different, so at most one failure is
// added.
void check_tuning(std::ostream& out, Failures& failures) {
    const std::string path = ZVTuningFile::path();
    std::optional<std::string> text = ZVFiles::read_text(path);
    ZVTuning read;
    if (!text) {
        failures.push_back(ZVFormat::sprintf("réglages introuvables : %s", path));
    } else if (!ZVTuningFile::parse(*text, read)) {
        // The parse fills read as it tests the text, so the branches below may use its values only
        // because this one was not taken.
        failures.push_back(ZVFormat::sprintf("réglages illisibles : %s", path));
    } else if (read.to_array() != ZVTuningFile::load_default().to_array()) {
        failures.push_back("réglages chargés différents du fichier");
    } else {
        // The tuning holds half extents, hence the doubling: a half_w of 1.2 is shown as a 2.40
        // wide table.
        out << ZVFormat::sprintf("  réglages        table %.2f × %.2f, plafond %.1f m/s", 2.0 * read.half_w,
                                 2.0 * read.half_h, read.puck_max_speed)
            << '\n';
    }
}

void check_controls(std::ostream& out, Failures& failures) {
    const std::string path = ZVControls::path();
    std::optional<std::string> text = ZVFiles::read_text(path);
    // Parsing is skipped when there is no text, since an empty optional must not be dereferenced.
    // controls is then empty too, which is why the missing file is tested first below.
    std::optional<ZVControls> controls = text ? ZVControls::parse(*text) : std::nullopt;
    if (!text) {
        failures.push_back(ZVFormat::sprintf("contrôles introuvables : %s", path));
    } else if (!controls) {
        failures.push_back(ZVFormat::sprintf("contrôles illisibles : %s", path));
    } else {
        out << ZVFormat::sprintf("  contrôles       sensibilité %.4f, caméra %.0f°",
                                 controls->mouse_sensitivity, controls->camera_pitch_deg)
            << '\n';
    }
}

// The main scene is readable when it is an object naming at least one skin.
void check_main_scene(std::ostream& out, Failures& failures) {
    const std::string path = ZVPaths::data_file(ZVSelfCheck::MAIN_SCENE);
    // Existence is tested apart from reading so that an absent file and an unreadable one give
    // different failures.
    if (!ZVFiles::exists(path)) {
        failures.push_back("scène principale absente du paquet");
        return;
    }
    std::optional<ZVJson> doc = ZVJsonIO::read_file(path);
    if (!doc || !doc->is_object() || doc->empty()) {
        failures.push_back("scène principale illisible");
        return;
    }
    out << "  scène           " << path << '\n';
}

// The packaged default font, as the client resolves it.
void check_font(std::ostream& out, Failures& failures) {
    // Only the data directory and the font table are filled in before the lookup of the fallback
    // font, so the other content tables play no part in this check.
    ZVContent content;
    content.data_dir = ZVPaths::data_dir();
    const std::string table = content.file(ZVFontChoice::FILE_NAME);
    content.fonts = ZVStyleTable::from_text(ZVFiles::read_text(table).value_or(""));
    std::optional<ZVFontFile> font = ZVFontChoice::font_of(content, ZVFontChoice::FALLBACK);
    if (!font) {
        // With no font entry there is no font path to name, so this failure names the table; the
        // next two name the font file itself.
        failures.push_back(ZVFormat::sprintf("police absente du paquet : %s", table));
    } else if (!ZVFiles::exists(font->path)) {
        failures.push_back(ZVFormat::sprintf("police absente du paquet : %s", font->path));
    } else if (!looks_like_font(font->path)) {
        failures.push_back(ZVFormat::sprintf("police illisible : %s", font->path));
    } else {
        out << "  police          " << font->path << '\n';
    }
}

// --- audio check ---

struct AudioCounts {
    // These count names in the manifest, not distinct files: an effect listed in two groups, or a
    // layer shared by two styles, counts twice. They are the totals in the failure messages and in
    // the summary line.
    int64_t effects = 0;
    int64_t languages = 0;
    int64_t layers = 0;
};

// "%s %.2f s", "%s : aucun" or "%s : illisible"; a duration of zero or less fails.
std::string duration_text(const char* kind, const std::string& path, const ZVSelfCheckAudio& audio,
                          Failures& failures) {
    // An empty path means the manifest named no sample of this kind. That case and an undecodable
    // file only change the returned text; neither adds a failure here.
    if (path.empty()) return ZVFormat::sprintf("%s : aucun", kind);
    std::optional<double> seconds = audio.duration ? audio.duration(path) : std::nullopt;
    if (!seconds) return ZVFormat::sprintf("%s : illisible", kind);
    // Written as a negated comparison so that a NaN duration fails as well as zero and negative
    // ones.
    if (!(*seconds > 0.0)) failures.push_back(ZVFormat::sprintf("le flux « %s » est VIDE (%s)", kind, path));
    return ZVFormat::sprintf("%s %.2f s", kind, *seconds);
}

// Numbers are shown without trailing zeros, 0.80 as "0.8". Any other value is shown as JSON, so a
// volume of the wrong type is visible in the report.
std::string volume_text(const ZVJson& value) {
    if (value.is_number()) return ZVFormat::sprintf("%g", value.get<double>());
    return ZVJsonIO::dump(value, -1);
}

void check_options(std::ostream& out, Failures& failures) {
    const std::string path = ZVOptions::path();
    // A missing options file is a normal state, not a failure.
    if (!ZVFiles::exists(path)) {
        out << "  réglages     aucun fichier — valeurs d'usine\n";
        return;
    }
    std::optional<ZVJson> doc = ZVJsonIO::read_file(path);
    if (!doc || !doc->is_object()) return;
    std::vector<std::string> parts;
    for (const char* key : {"volume_master", "volume_music", "volume_sfx", "volume_voice"}) {
        // Drops the seven characters of "volume_", so "volume_master" is shown as "master". A new
        // key in this list needs the same prefix.
        const std::string shown = std::string(key).substr(7);
        const ZVJson* v = zvjson::find(*doc, key);
        if (!v) {
            parts.push_back(shown + " absent");
            continue;
        }
        parts.push_back(shown + " " + volume_text(*v));
        // The type is tested first because get<double> throws on a value such as a text. A
        // non-numeric volume is therefore shown but not judged.
        if (v->is_number() && v->get<double>() <= ZVOptions::MUTE_VOLUME)
            failures.push_back(ZVFormat::sprintf("%s est à zéro dans les réglages : la bus est COUPÉE", key));
    }
    out << "  réglages     " << join(parts, ", ") << '\n';
}

// Goes through effects, voices and music layers in the manifest, keeping the first path of each
// kind for the duration line, then checks the saved volumes and the buses. The two early returns
// for a missing or unreadable manifest skip all of that, volumes and buses included.
void check_audio(std::ostream& out, Failures& failures, const ZVSelfCheckAudio& audio) {
    const std::string manifest_path = ZVPaths::data_file(ZVSelfCheck::AUDIO_MANIFEST);
    if (!ZVFiles::exists(manifest_path)) {
        failures.push_back(ZVFormat::sprintf("manifeste audio absent : %s", manifest_path));
        return;
    }
    std::optional<ZVOrderedJson> manifest = ZVJsonIO::read_file_ordered(manifest_path);
    if (!manifest || !manifest->is_object()) {
        failures.push_back("manifeste audio illisible");
        return;
    }
    // Only asks whether the file decodes: a decoded length of zero still counts as playable and is
    // left to duration_text. Without a duration function nothing is playable.
    auto playable = [&](const std::string& path) {
        std::optional<double> s = audio.duration ? audio.duration(path) : std::nullopt;
        return s.has_value();
    };
    AudioCounts counts;
    std::string first_effect, first_voice, first_layer;

    // Effects.
    int64_t missing = 0, unreadable = 0;
    if (const ZVOrderedJson* sfx = zvjson::find(*manifest, "sfx"); sfx && sfx->is_object()) {
        for (const auto& [group, list] : sfx->items()) {
            (void)group;
            for (const std::string& name : names(&list)) {
                const std::string path = ZVSelfCheck::effect_path(name);
                // Taken before the existence test, so the duration line describes the first effect
                // named even when its file is missing.
                if (first_effect.empty()) first_effect = path;
                ++counts.effects;
                // An effect is either missing or unreadable, never both, and only files that exist
                // are decoded.
                if (!ZVFiles::exists(path))
                    ++missing;
                else if (!playable(path))
                    ++unreadable;
            }
        }
    }
    if (missing > 0)
        failures.push_back(ZVFormat::sprintf("%d effets sur %d absents du paquet", missing, counts.effects));
    if (unreadable > 0)
        failures.push_back(ZVFormat::sprintf("%d effets sur %d présents mais illisibles comme flux audio",
                                             unreadable, counts.effects));

    // Voices, but not those of languages delivered by voice packs.
    std::set<std::string> from_packs;
    // A manifest without this key gives an empty set, and then no language is excused for missing
    // voices.
    for (const std::string& code : names(zvjson::find(*manifest, ZVSelfCheck::VOICE_PACKS_KEY)))
        from_packs.insert(code);
    std::vector<std::string> absent_voices, silent_voices;
    if (const ZVOrderedJson* voice = zvjson::find(*manifest, "voice"); voice && voice->is_object()) {
        for (const auto& [language, lines] : voice->items()) {
            // Counted before its lines are looked at, so a language with no lines, or one served
            // by packs, is still part of the total.
            ++counts.languages;
            int64_t total = 0, lacking = 0;
            std::string first;
            // Anything but an object leaves total and lacking at 0, so such a language adds no
            // failure.
            if (lines.is_object()) {
                for (const auto& [key, list] : lines.items()) {
                    (void)key;
                    for (const std::string& name : names(&list)) {
                        const std::string path = ZVSelfCheck::voice_path(language, name);
                        if (first.empty()) first = path;
                        ++total;
                        if (!ZVFiles::exists(path)) ++lacking;
                    }
                }
            }
            // A language without samples leaves this empty, and the next one gets its turn.
            if (first_voice.empty()) first_voice = first;
            // Pack languages are excused only here. For the others, 3 files lacking out of 40 in
            // "fr" reads "fr (3/40)".
            if (lacking > 0 && from_packs.count(language) == 0)
                absent_voices.push_back(ZVFormat::sprintf("%s (%d/%d)", language, lacking, total));
            // Only the first sample of a language is decoded, unlike effects, which are all tried.
            // The existence test keeps an absent file out of this list, as it was already counted
            // in lacking. Pack languages are not excused if their first file is present but
            // unreadable.
            if (!first.empty() && ZVFiles::exists(first) && !playable(first))
                silent_voices.push_back(language);
        }
    }
    if (!absent_voices.empty())
        failures.push_back(ZVFormat::sprintf("voix absentes du paquet : %s", join(absent_voices, ", ")));

    // Music layers.
    int64_t missing_layers = 0;
    const ZVOrderedJson* music = zvjson::find(*manifest, "music");
    const ZVOrderedJson* styles = music ? zvjson::find(*music, "styles") : nullptr;
    if (styles && styles->is_object()) {
        for (const auto& [id, style] : styles->items()) {
            (void)id;
            // Layers are tested for existence only; the first one is decoded further down for the
            // duration line.
            for (const std::string& layer : names(zvjson::find(style, "layers"))) {
                const std::string path = ZVSelfCheck::music_path(layer);
                if (first_layer.empty()) first_layer = path;
                ++counts.layers;
                if (!ZVFiles::exists(path)) ++missing_layers;
            }
        }
    }
    if (missing_layers > 0)
        failures.push_back(
            ZVFormat::sprintf("%d couches de musique sur %d absentes", missing_layers, counts.layers));
    if (!silent_voices.empty())
        failures.push_back(
            ZVFormat::sprintf("voix illisibles comme flux audio : %s", join(silent_voices, ", ")));

    // Durations of the first sample of each kind.
    std::vector<std::string> durations;
    // These calls can add failures for empty sounds as well as return text, so they must come
    // before the report prints its list.
    durations.push_back(duration_text("effet", first_effect, audio, failures));
    durations.push_back(duration_text("voix", first_voice, audio, failures));
    durations.push_back(duration_text("musique", first_layer, audio, failures));
    out << "  durées       " << join(durations, ", ") << '\n';

    check_options(out, failures);

    std::vector<std::string> buses;
    for (std::string_view bus : ZVOptions::BUSES) {
        // Without a volume function every bus takes the absent path below.
        std::optional<double> db = audio.bus_volume_db ? audio.bus_volume_db(bus) : std::nullopt;
        if (!db) {
            failures.push_back(ZVFormat::sprintf("bus audio absente : %s", bus));
            continue;
        }
        std::string lower(bus);
        // The lambda takes an unsigned char because tolower is undefined for negative values other
        // than EOF, which a plain char can hold.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The sign is always printed and decimals are rounded away: -6.02 gives "-6 dB" and 0
        // gives "+0 dB".
        buses.push_back(ZVFormat::sprintf("%s %+.0f dB", lower, *db));
    }
    out << ZVFormat::sprintf("  son          %d effets, %d langues, %d couches de musique", counts.effects,
                             counts.languages, counts.layers)
        << '\n';
    // Absent buses were skipped in the loop, so this line holds only those that answered.
    out << "  bus          " << join(buses, ", ") << '\n';
    out << ZVFormat::sprintf("  sortie       %d Hz, pilote %s", audio.mix_rate, audio.driver) << '\n';
    if (audio.browser) out << "  contexte     " << audio.context_state << '\n';
}

} // namespace

// --- report ---

int ZVSelfCheck::report(std::ostream& out, const ZVSelfCheckAudio& audio) {
    // One list is shared by all checks, and a failed check does not stop the next. Failures are
    // printed in the order the checks run.
    Failures failures;
    out << '\n';
    check_catalogue(out, failures);
    check_tuning(out, failures);
    check_controls(out, failures);
    check_main_scene(out, failures);
    check_font(out, failures);
    check_audio(out, failures, audio);
    out << '\n';
    if (failures.empty()) {
        out << "Auto-vérification : tout est en place.\n\n";
        // Flushed before returning, so the text has left the stream's buffer if the caller exits
        // at once with this status.
        out.flush();
        return 0;
    }
    for (const std::string& f : failures) out << "ÉCHEC  " << f << '\n';
    out << '\n';
    out.flush();
    return 1;
}
