#pragma once
// The texts the suites read: French over the packaged string table, read once
// from the source tree. A test that reads another language copies it and sets
// the copy's language; a test with a table of its own reads it with
// zv_test_read_strings() and makes a text over it.
#include <optional>
#include <string>

#include "base/zv_files.hpp"
#include "base/zv_paths.hpp"
#include "run/zv_strings.hpp"
#include "run/zv_text.hpp"

// The table of a strings.json; empty when the file is missing or broken.
inline ZVStrings zv_test_strings_at(const std::string& path) {
    std::optional<std::string> text = ZVFiles::read_text(path);
    std::optional<ZVStrings> strings = text ? ZVStrings::parse(*text) : std::nullopt;
    return strings ? std::move(*strings) : ZVStrings();
}

// strings.json of the data folder a test points ZV_DATA_DIR at.
inline ZVStrings zv_test_read_strings() {
    return zv_test_strings_at(ZVPaths::data_file(ZVStrings::FILE_NAME));
}

// The packaged table.
inline const ZVStrings& zv_test_strings() {
    static const ZVStrings strings =
        zv_test_strings_at(std::string(ZV_SOURCE_DATADIR) + "/" + ZVStrings::FILE_NAME);
    return strings;
}

// French over the packaged table.
inline const ZVText& zv_test_text() {
    static const ZVText text(zv_test_strings());
    return text;
}
