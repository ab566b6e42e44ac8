/*
 * Turns the packaged control settings into a record that can be used whatever the file holds.
 * load_default reads the text and hands it to parse, and a failure of either step ends in a
 * default-constructed record. Nothing is kept between calls, so a caller learns of a changed file
 * by comparing stamps.
 */
#include "run/zv_controls.hpp"

#include <algorithm>

#include "base/zv_files.hpp"
#include "base/zv_json.hpp"
#include "base/zv_log.hpp"
#include "base/zv_paths.hpp"

std::string ZVControls::path() { return ZVPaths::data_file(FILE_NAME); }

// A negative time from mtime is raised to 0, so callers have a single value for unknown.
long long ZVControls::stamp() { return std::max(ZVFiles::mtime(path()), 0LL); }

std::optional<ZVControls> ZVControls::parse(std::string_view text) {
    std::optional<ZVJson> doc = ZVJsonIO::parse(text);
    if (!doc || !doc->is_object()) return std::nullopt;
    ZVControls c;
    // The field's own initial value is the fallback, so the defaults live in the header alone. A
    // file asking for 0.5 gets 0.02.
    c.mouse_sensitivity = std::clamp(zvjson::number(*doc, "mouse_sensitivity", c.mouse_sensitivity),
                                     MOUSE_SENSITIVITY_MIN, MOUSE_SENSITIVITY_MAX);
    c.camera_pitch_deg = std::clamp(zvjson::number(*doc, "camera_pitch_deg", c.camera_pitch_deg),
                                    CAMERA_PITCH_MIN, CAMERA_PITCH_MAX);
    c.camera_margin = std::clamp(zvjson::number(*doc, "camera_margin", c.camera_margin), CAMERA_MARGIN_MIN,
                                 CAMERA_MARGIN_MAX);
    c.touch_offset_px = zvjson::number(*doc, "touch_offset_px", c.touch_offset_px);
    c.stick_speed = zvjson::number(*doc, "stick_speed", c.stick_speed);
    c.vsync = zvjson::boolean(*doc, "vsync", c.vsync);
    return c;
}

ZVControls ZVControls::load_default() {
    std::string p = path();
    std::optional<std::string> text = ZVFiles::read_text(p);
    if (!text) {
        ZVLog::warnf("Fichier des contrôles introuvable : %s", p);
        return ZVControls();
    }
    std::optional<ZVControls> read = parse(*text);
    if (!read) {
        ZVLog::warnf("Fichier des contrôles illisible : %s", p);
        return ZVControls();
    }
    return *read;
}
