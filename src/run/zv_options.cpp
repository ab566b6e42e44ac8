/*
 * Carries the player's settings from the saved file to the values the device is given. load_or_new
 * starts from the packaged controls and lays the saved keys over them, and save writes the record
 * back through to_json. At start-up, drop_unowned and choose_locale may correct the record, and
 * apply_values settles the quality and derives what is to be applied. A setting needs the same key
 * in from_json and to_json to survive a restart.
 */
#include "run/zv_options.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "base/zv_paths.hpp"
#include "run/zv_font_choice.hpp"
#include "run/zv_text.hpp"

namespace {
double clamped(const ZVJson& doc, std::string_view key, double fallback, double low, double high) {
    return std::clamp(zvjson::number(doc, key, fallback), low, high);
}

int clamped_int(const ZVJson& doc, std::string_view key, int fallback, int low, int high) {
    // Clamped while still a long long, then narrowed: 5000000000 becomes the high bound instead of
    // a wrapped value.
    return static_cast<int>(std::clamp<long long>(zvjson::integer(doc, key, fallback), low, high));
}
} // namespace

// --- the file ----------------------------------------------------------------

std::string ZVOptions::path() { return PATH.empty() ? ZVPaths::user_file(FILE_NAME) : PATH; }

ZVOptions ZVOptions::from_controls(const ZVControls& controls) {
    ZVOptions o;
    o.vsync = controls.vsync;
    o.camera_pitch = controls.camera_pitch_deg;
    o.mouse_sensitivity = controls.mouse_sensitivity;
    o.touch_offset = controls.touch_offset_px;
    return o;
}

ZVOptions ZVOptions::from_json(const ZVJson& doc, const ZVControls& controls) {
    // The packaged controls come first, so a key missing from the saved file follows them rather
    // than the defaults of this class.
    ZVOptions o = from_controls(controls);
    if (!doc.is_object()) return o;
    o.locale = zvjson::string(doc, "locale", o.locale);
    o.volume_master = clamped(doc, "volume_master", o.volume_master, 0.0, 1.0);
    o.volume_music = clamped(doc, "volume_music", o.volume_music, 0.0, 1.0);
    o.volume_sfx = clamped(doc, "volume_sfx", o.volume_sfx, 0.0, 1.0);
    o.volume_voice = clamped(doc, "volume_voice", o.volume_voice, 0.0, 1.0);
    o.fullscreen = zvjson::boolean(doc, "fullscreen", o.fullscreen);
    o.vsync = zvjson::boolean(doc, "vsync", o.vsync);
    o.msaa = clamped_int(doc, "msaa", o.msaa, 0, 2);
    // QUALITY_AUTO is the lower bound, so a quality not yet chosen survives loading until
    // apply_values resolves it.
    o.quality = clamped_int(doc, "quality", o.quality, QUALITY_AUTO, static_cast<int>(Quality::HIGH));
    o.skin = zvjson::string(doc, "skin", o.skin);
    o.impact_style = zvjson::string(doc, "impact_style", o.impact_style);
    o.font_style = zvjson::string(doc, "font_style", o.font_style);
    o.trail_style = zvjson::string(doc, "trail_style", o.trail_style);
    o.music_style = zvjson::string(doc, "music_style", o.music_style);
    o.light_pulse = clamped(doc, "light_pulse", o.light_pulse, 0.0, 1.0);
    o.small_speakers = zvjson::boolean(doc, "small_speakers", o.small_speakers);
    o.text_scale = clamped(doc, "text_scale", o.text_scale, TEXT_MIN, TEXT_MAX);
    o.send_replays = zvjson::boolean(doc, "send_replays", o.send_replays);
    o.show_fps = zvjson::boolean(doc, "show_fps", o.show_fps);
    o.portrait = zvjson::boolean(doc, "portrait", o.portrait);
    o.camera_pitch = clamped(doc, "camera_pitch", o.camera_pitch, ZVControls::CAMERA_PITCH_MIN,
                             ZVControls::CAMERA_PITCH_MAX);
    o.mouse_sensitivity = clamped(doc, "mouse_sensitivity", o.mouse_sensitivity,
                                  ZVControls::MOUSE_SENSITIVITY_MIN, ZVControls::MOUSE_SENSITIVITY_MAX);
    o.touch_offset = clamped(doc, "touch_offset", o.touch_offset, 0.0, 220.0);
    o.vibration = zvjson::boolean(doc, "vibration", o.vibration);
    o.commentator_mood = zvjson::boolean(doc, "commentator_mood", o.commentator_mood);
    o.web_base = zvjson::string(doc, "web_base", o.web_base);
    o.web_ca = zvjson::string(doc, "web_ca", o.web_ca);
    return o;
}

ZVOptions ZVOptions::load_or_new(const ZVControls& controls) {
    std::string p = path();
    std::optional<std::string> text = ZVFiles::read_text(p);
    // Having no file yet is an ordinary case and gives no warning, unlike a file that cannot be
    // parsed.
    if (!text) return from_controls(controls);
    std::optional<ZVJson> doc = ZVJsonIO::parse(*text);
    if (!doc || !doc->is_object()) {
        ZVLog::warnf("Fichier des réglages illisible : %s", p);
        return from_controls(controls);
    }
    return from_json(*doc, controls);
}

ZVOrderedJson ZVOptions::to_json() const {
    ZVOrderedJson j = ZVOrderedJson::object();
    j["locale"] = locale;
    j["volume_master"] = volume_master;
    j["volume_music"] = volume_music;
    j["volume_sfx"] = volume_sfx;
    j["volume_voice"] = volume_voice;
    j["fullscreen"] = fullscreen;
    j["vsync"] = vsync;
    j["msaa"] = msaa;
    j["quality"] = quality;
    j["skin"] = skin;
    j["impact_style"] = impact_style;
    j["font_style"] = font_style;
    j["trail_style"] = trail_style;
    j["music_style"] = music_style;
    j["light_pulse"] = light_pulse;
    j["small_speakers"] = small_speakers;
    j["text_scale"] = text_scale;
    j["send_replays"] = send_replays;
    j["show_fps"] = show_fps;
    j["portrait"] = portrait;
    j["camera_pitch"] = camera_pitch;
    j["mouse_sensitivity"] = mouse_sensitivity;
    j["touch_offset"] = touch_offset;
    j["vibration"] = vibration;
    j["commentator_mood"] = commentator_mood;
    j["web_base"] = web_base;
    j["web_ca"] = web_ca;
    return j;
}

bool ZVOptions::save() const {
    std::string p = path();
    if (ZVFiles::write_atomic(p, ZVJsonIO::dump(to_json(), 2) + "\n")) return true;
    ZVLog::warnf("Réglages non enregistrés : %s", p);
    return false;
}

void ZVOptions::reset(const ZVControls& controls) {
    ZVOptions fresh = from_controls(controls);
    // The language, the quality and the two web settings outlive a reset. Anything else to be kept
    // must be copied here before the record is overwritten.
    fresh.locale = locale;
    fresh.quality = quality;
    fresh.web_base = web_base;
    fresh.web_ca = web_ca;
    *this = fresh;
}

// --- start-up choices --------------------------------------------------------------

bool ZVOptions::drop_unowned(const OwnsFn& owns, const StarterFn& first_starter) {
    if (!owns) return false;
    // Paired by position with COSMETIC_KINDS, so both lists must keep the same order and length.
    std::string* chosen[] = {&skin, &impact_style, &trail_style, &music_style};
    bool changed = false;
    for (size_t i = 0; i < COSMETIC_KINDS.size(); ++i) {
        std::string& id = *chosen[i];
        // An empty id means nothing was chosen and is left alone.
        if (id.empty() || owns(COSMETIC_KINDS[i], id)) continue;
        // Without first_starter the unowned choice is emptied.
        std::string starter = first_starter ? first_starter(COSMETIC_KINDS[i]) : std::string();
        // An unowned id that is already the starter is no change, which avoids writing the file at
        // each start.
        if (starter == id) continue;
        id = starter;
        changed = true;
    }
    if (changed) save();
    return changed;
}

std::string ZVOptions::choose_locale(std::string_view profile_locale) {
    // The profile only fills an empty choice. A web locale then beats both, and detect_locale is
    // asked last: with "en" saved and "de" from the web, "de" goes on to the check below.
    if (locale.empty() && !profile_locale.empty()) locale = std::string(profile_locale);
    std::string code = ZVText::detect_web_locale();
    if (code.empty()) code = locale.empty() ? ZVText::detect_locale() : locale;
    locale = ZVText::supported_or_french(code);
    return locale;
}

// --- text and interface scale ------------------------------------------------------

double ZVOptions::effective_text_scale(const ZVStyleTable& fonts) const {
    // The stored text_scale is left as it is, so the player's size comes back with a font that
    // allows it. A wish of 1.3 under a cap of 1.0 gives 1.0.
    return std::min(text_scale, ZVFontChoice::max_text_scale(fonts, font_style));
}

double ZVOptions::next_text_scale(double current, int step, double cap) {
    std::vector<double> steps;
    // The small tolerance lets through a step equal to the cap despite rounding.
    for (double s : TEXT_STEPS)
        if (s <= cap + 0.001) steps.push_back(s);
    // Keeps the list from being empty, since count divides below.
    if (steps.empty()) steps.push_back(TEXT_MIN);
    // The current scale may lie between two steps, so the move starts from the closest one; on a
    // tie the earlier step stays.
    size_t nearest = 0;
    for (size_t i = 1; i < steps.size(); ++i)
        if (std::abs(steps[i] - current) < std::abs(steps[nearest] - current)) nearest = i;
    int count = static_cast<int>(steps.size());
    // A step of 0 moves one forward. The remainder keeps the sum below small, however large the
    // step.
    int by = step == 0 ? 1 : step % count;
    // Adding count mends the negative remainder C++ gives: with 4 steps, going back one from index
    // 0 gives -1, then 3, the last step.
    int next = ((static_cast<int>(nearest) + by) % count + count) % count;
    return steps[static_cast<size_t>(next)];
}

double ZVOptions::ui_scale(const ZVDeviceFacts& f) {
    // Written as negated comparisons so that NaN is refused along with zero and negative values.
    if (!(f.screen_dpi > 0.0) || !(f.screen_width_px > 0.0) || !(f.screen_height_px > 0.0)) return 1.0;
    double inches = std::hypot(f.screen_width_px, f.screen_height_px) / f.screen_dpi;
    if (!(inches > 0.0) || !std::isfinite(inches)) return 1.0;
    // A 6 inch diagonal gives 1.5, a 5 inch one 1.8 cut to 1.6, and 9 inches or more 1.0.
    return std::clamp(9.0 / inches, 1.0, 1.6);
}

double ZVOptions::tall_gain(double width, double height) {
    if (!(width > 0.0)) return 1.0;
    // Only windows taller than 1.15 times their width gain: 1080 by 2400 reaches the 0.65 limit
    // and gives 1.182, while 1280 by 720 stays at 1.0.
    return 1.0 + std::clamp(height / width - 1.15, 0.0, 0.65) * 0.28;
}

double ZVOptions::gui_scale(const ZVDeviceFacts& device, const ZVStyleTable& fonts, double width,
                            double height) const {
    // The factors multiply: 1.5 for the screen, 1.182 for a tall window and a text scale of 1.0
    // give about 1.77.
    return ui_scale(device) * tall_gain(width, height) * effective_text_scale(fonts);
}

// --- the device ----------------------------------------------------------------------

bool ZVOptions::handheld(const ZVDeviceFacts& device) { return device.browser || device.phone_or_tablet; }

int ZVOptions::default_quality(const ZVDeviceFacts& device) {
    // HIGH is the automatic choice only off handhelds; a browser counts as one, even on a desktop
    // machine.
    if (!handheld(device)) return static_cast<int>(Quality::HIGH);
    return static_cast<int>(device.modern_graphics ? Quality::MEDIUM : Quality::LOW);
}

// --- what apply sets ---------------------------------------------------------------------

std::optional<double> ZVOptions::volume_db(double volume) {
    // No level stands for mute, as the logarithm has no finite value at 0. A NaN volume ends here
    // too. Volume 1 gives 0 dB and 0.5 about -6.
    if (!(volume > MUTE_VOLUME)) return std::nullopt;
    return 20.0 * std::log10(std::max(volume, MUTE_VOLUME));
}

std::array<ZVBusLevel, 4> ZVOptions::audio_values() const {
    const std::pair<std::string_view, double> volumes[] = {{MASTER_BUS, volume_master},
                                                           {BUSES[0], volume_music},
                                                           {BUSES[1], volume_sfx},
                                                           {BUSES[2], volume_voice}};
    std::array<ZVBusLevel, 4> out;
    for (size_t i = 0; i < out.size(); ++i) {
        std::optional<double> db = volume_db(volumes[i].second);
        // A muted bus carries a level of 0.0, which is full volume, so the mute flag must be read
        // along with it.
        out[i] = ZVBusLevel{volumes[i].first, !db, db.value_or(0.0)};
    }
    return out;
}

ZVAppliedOptions ZVOptions::apply_values(const ZVDeviceFacts& f) {
    // The resolved quality is stored in the record itself, so a later save writes it in place of
    // QUALITY_AUTO.
    if (quality == QUALITY_AUTO) quality = default_quality(f);
    // Must stay ahead of the QUALITY_SCALE lookup, which uses the quality as an index.
    quality = std::clamp(quality, static_cast<int>(Quality::LOW), static_cast<int>(Quality::HIGH));
    bool basic_handheld = handheld(f) && !f.modern_graphics;
    bool high = quality >= static_cast<int>(Quality::HIGH);

    ZVAppliedOptions a;
    a.buses = audio_values();
    a.vsync = vsync;
    // On a handheld the window mode is not to be set, though fullscreen is still filled in below.
    a.set_window_mode = !handheld(f);
    a.fullscreen = fullscreen;
    a.quality = quality;
    // Below HIGH, or on a handheld without modern graphics, the player's msaa choice is overridden
    // with 0 but stays in the record.
    a.msaa = (!high || basic_handheld) ? 0 : std::clamp(msaa, 0, 2);
    a.resolution_scale = QUALITY_SCALE[static_cast<size_t>(quality)];
    a.table_glow = high && f.modern_graphics;
    a.skin_emission = f.modern_graphics ? 1.0 : 0.55;
    return a;
}
