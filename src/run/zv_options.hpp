#pragma once
// The player's settings, kept in "options.json" in the user data directory: one
// JSON object with the keys below in this order. Loading clamps every number to
// its range; saving replaces the file atomically. Applying them to the window
// and the audio buses is the client's: apply_values() and audio_values() give
// what it sets, computed here.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/zv_json.hpp"
#include "run/zv_controls.hpp"
#include "run/zv_style_table.hpp"

// What the options need to know about the device. The client fills it at start;
// the defaults describe a desktop whose screen size is unknown.
struct ZVDeviceFacts {
    bool browser = false;
    bool phone_or_tablet = false;
    bool touch_screen = false;
    // The renderer runs on a modern graphics device (not the basic fallback).
    bool modern_graphics = true;
    // The screen in pixels and its density; 0 when unknown.
    double screen_width_px = 0.0;
    double screen_height_px = 0.0;
    double screen_dpi = 0.0;
};

// One bus level as the audio engine takes it.
struct ZVBusLevel {
    std::string_view bus;
    bool muted = false;
    double volume_db = 0.0;
};

// Everything apply sets on the platform, in the order it sets it.
struct ZVAppliedOptions {
    // "Master", "Musique", "Effets", "Voix" (each bus sending to "Master").
    std::array<ZVBusLevel, 4> buses;
    bool vsync = true;
    // Window mode is set on desktops only.
    bool set_window_mode = true;
    bool fullscreen = false;
    // Never automatic here.
    int quality = 2;
    // Index into MSAA after the quality and device rules (0: none).
    int msaa = 1;
    double resolution_scale = 1.0;
    // The controller's lighting: the table's glow, the skins' emission factor.
    bool table_glow = true;
    double skin_emission = 1.0;
};

class ZVOptions {
public:
    enum class Quality : int { LOW = 0, MEDIUM = 1, HIGH = 2 };
    static constexpr int QUALITY_AUTO = -1;

    static constexpr const char* FILE_NAME = "options.json";
    // The options file; empty means FILE_NAME in the user data directory.
    static inline std::string PATH;

    static constexpr const char* MASTER_BUS = "Master";
    static constexpr std::array<std::string_view, 3> BUSES = {"Musique", "Effets", "Voix"};
    // Multisample counts by msaa level: none, 2x, 4x.
    static constexpr std::array<int, 3> MSAA = {0, 2, 4};
    static constexpr std::array<double, 3> QUALITY_SCALE = {0.6, 0.85, 1.0};
    static constexpr double TEXT_MIN = 0.85;
    static constexpr double TEXT_MAX = 1.35;
    static constexpr std::array<double, 4> TEXT_STEPS = {0.85, 1.0, 1.15, 1.35};
    // A volume at or below this mutes its bus.
    static constexpr double MUTE_VOLUME = 0.001;
    // The cosmetic kinds whose choice must be owned, as the profile names them.
    static constexpr std::array<std::string_view, 4> COSMETIC_KINDS = {"skin", "impact", "trail", "music"};

    std::string locale;
    double volume_master = 0.8;
    double volume_music = 0.7;
    double volume_sfx = 0.9;
    double volume_voice = 0.85;
    bool fullscreen = false;
    bool vsync = true;
    int msaa = 1;
    int quality = QUALITY_AUTO;
    std::string skin = "neon";
    std::string impact_style = "classique";
    std::string font_style = "chakra";
    std::string trail_style = "filet";
    std::string music_style;
    double light_pulse = 1.0;
    bool small_speakers = false;
    double text_scale = 1.0;
    bool send_replays = true;
    bool show_fps = false;
    bool portrait = false;
    double camera_pitch = 66.0;
    double mouse_sensitivity = 0.0026;
    double touch_offset = 90.0;
    bool vibration = true;
    bool commentator_mood = true;
    // The distribution service: its base address and the PEM file of the
    // authorities its certificate chains to. Operator settings, empty by
    // default (nothing leaves the machine); the environment's ZV_WEB_BASE and
    // ZV_WEB_CA, when set, win over them. A reset keeps both.
    std::string web_base;
    std::string web_ca;

    // --- the file ----------------------------------------------------------------
    static std::string path();
    // The defaults, with vsync, camera pitch, mouse sensitivity and touch offset
    // from the controls record.
    static ZVOptions from_controls(const ZVControls& controls);
    // The defaults overlaid with the file; a missing file gives the defaults,
    // a damaged one the defaults and a warning.
    static ZVOptions load_or_new(const ZVControls& controls);
    // The defaults overlaid with a parsed object (anything else: the defaults).
    static ZVOptions from_json(const ZVJson& doc, const ZVControls& controls);
    ZVOrderedJson to_json() const;
    // Writes every option; on failure logs "Réglages non enregistrés : %s" and
    // leaves the previous file as it was.
    bool save() const;
    // Back to the defaults, keeping the language and the graphics quality.
    void reset(const ZVControls& controls);

    // --- start-up choices ------------------------------------------------------------
    // Replaces each chosen skin, impact, trail and music style the player does
    // not own (owns(kind, id) false) by the first starter of its kind, or "";
    // saves when anything changed and says whether it did.
    using OwnsFn = std::function<bool(std::string_view kind, std::string_view id)>;
    using StarterFn = std::function<std::string(std::string_view kind)>;
    bool drop_unowned(const OwnsFn& owns, const StarterFn& first_starter);
    // Picks the language: in a browser the page's choice,
    // else the stored one (the profile's kept language when none is stored),
    // else the device's, as a supported code (French otherwise); stores it in
    // locale and returns it. Does not save.
    std::string choose_locale(std::string_view profile_locale);

    // --- text and interface scale ------------------------------------------------------
    // min(text_scale, the chosen font's max_text_scale in fonts).
    double effective_text_scale(const ZVStyleTable& fonts) const;
    // The next TEXT_STEPS entry from current's nearest one, among those not
    // above cap, wrapping (step 0 counts as +1).
    static double next_text_scale(double current, int step, double cap = TEXT_MAX);
    // clamp(9 inches / screen diagonal, 1.0, 1.6); 1.0 when size or density is unknown.
    static double ui_scale(const ZVDeviceFacts& facts);
    // 1 + clamp(height / width - 1.15, 0, 0.65) x 0.28; 1 for a width of 0 or less.
    static double tall_gain(double width, double height);
    // ui_scale x tall_gain x effective_text_scale, for a window in pixels.
    double gui_scale(const ZVDeviceFacts& device, const ZVStyleTable& fonts, double width,
                     double height) const;

    // --- the device ----------------------------------------------------------------------
    // A phone, a tablet or a browser.
    static bool handheld(const ZVDeviceFacts& device);
    static bool touch(const ZVDeviceFacts& device) { return device.touch_screen; }
    // HIGH on a desktop; on a phone, tablet or browser MEDIUM with a modern
    // graphics device, LOW without.
    static int default_quality(const ZVDeviceFacts& device);

    // --- what apply sets ---------------------------------------------------------------------
    // The four bus levels from the volumes.
    std::array<ZVBusLevel, 4> audio_values() const;
    // Resolves an automatic quality into default_quality(device) (so the next
    // save keeps a fixed level), then everything apply sets on that device.
    ZVAppliedOptions apply_values(const ZVDeviceFacts& device);
    // A bus level for a volume: nullopt (muted) at or below MUTE_VOLUME, else
    // 20 log10 of it in decibels.
    static std::optional<double> volume_db(double volume);
};
