#pragma once
// Builds ZIP archives in memory for the tests (libzip, through a temporary file).
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/zv_files.hpp"
#include "support/zv_temp_dir.hpp"

// stored: entries kept uncompressed (so a test can find and change their bytes).
inline std::string zv_make_zip(const std::vector<std::pair<std::string, std::string>>& entries,
                               bool stored = false) {
    ZVTempDir dir;
    const std::string path = dir.file("made.zip");
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) return {};
    for (const auto& [name, data] : entries) {
        zip_source_t* source = zip_source_buffer(zip, data.data(), data.size(), 0);
        const zip_int64_t index = source ? zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source) zip_source_free(source);
            zip_discard(zip);
            return {};
        }
        if (stored) zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return {};
    }
    return ZVFiles::read_text(path).value_or("");
}
