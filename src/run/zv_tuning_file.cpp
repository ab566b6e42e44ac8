/*
 * Builds a tuning record by laying the numbers named in a JSON object over the built-in values,
 * and returns the built-in record when the file cannot be read or used.
 */
#include "run/zv_tuning_file.hpp"

#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_json.hpp"
#include "base/zv_log.hpp"
#include "base/zv_paths.hpp"

std::string ZVTuningFile::path() { return ZVPaths::data_file(FILE_NAME); }

bool ZVTuningFile::parse(const std::string& text, ZVTuning& out) {
    auto doc = ZVJsonIO::parse(text);
    if (!doc || !doc->is_object()) return false;
    std::vector<double> values = ZVTuning().to_array();
    for (int i = 0; i < ZVTuning::ARRAY_SIZE; ++i)
        values[static_cast<size_t>(i)] =
            zvjson::number(*doc, ZVTuning::field_name(i), values[static_cast<size_t>(i)]);
    // Filled apart from out, which therefore keeps its old contents when from_array refuses the
    // values.
    ZVTuning t;
    if (!t.from_array(values)) return false;
    out = t;
    return true;
}

ZVTuning ZVTuningFile::load_default() {
    std::string p = path();
    auto text = ZVFiles::read_text(p);
    if (!text) return ZVTuning();
    ZVTuning t;
    if (!parse(*text, t)) {
        ZVLog::warnf("Réglages de table illisibles : %s", p);
        return ZVTuning();
    }
    return t.copy();
}
