#pragma once
// The texts the suites read: the string table of the packaged data folder
// (ZV_DATA_DIR when a test points it elsewhere), installed as the current text
// so that runs, profiles and rewards read the same one.
#include <string>

#include "base/zv_files.hpp"
#include "base/zv_paths.hpp"
#include "run/zv_strings.hpp"
#include "run/zv_text.hpp"

inline ZVStrings& zv_test_strings() {
    static ZVStrings strings;
    return strings;
}

// Reads strings.json of the data folder; a missing or broken file leaves the
// table empty.
inline void zv_test_read_strings() {
    std::optional<std::string> text = ZVFiles::read_text(ZVPaths::data_file(ZVStrings::FILE_NAME));
    std::optional<ZVStrings> strings = text ? ZVStrings::parse(*text) : std::nullopt;
    zv_test_strings() = strings ? std::move(*strings) : ZVStrings();
}

inline ZVText& zv_test_text() {
    static ZVText text = [] {
        zv_test_read_strings();
        return ZVText(zv_test_strings());
    }();
    ZVText::install(&text);
    return text;
}

// Rereads the table and installs the suites' text.
inline void zv_test_load_strings() {
    zv_test_read_strings();
    zv_test_text();
}
