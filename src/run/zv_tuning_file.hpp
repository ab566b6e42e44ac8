#pragma once
// The packaged default tuning record: a JSON object keyed by tuning field name.
// Fields it does not name keep the built-in defaults.
#include <string>

#include "sim/zv_tuning.hpp"

class ZVTuningFile {
public:
    static constexpr const char* FILE_NAME = "tuning_default";

    static std::string path();
    // Read afresh on every call (the client reloads it when the file changes);
    // built-in defaults when the file is missing or is not a tuning record.
    static ZVTuning load_default();
    // A tuning record from JSON text; false when it is not an object.
    static bool parse(const std::string& text, ZVTuning& out);
};
