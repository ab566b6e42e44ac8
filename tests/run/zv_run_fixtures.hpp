#pragma once
// Helpers for the data-table suites: a private packaged-data folder, and the
// warning lines the code under test wrote.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "run/zv_content.hpp"
#include "run/zv_text.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_temp_dir.hpp"
#include "support/zv_test_text.hpp"

// Points the packaged data directory at a fresh folder for one test, and
// captures warnings from the log file instead of standard error.
struct ZVDataDirCase {
    ZVTempDir data;
    ZVTempDir user;
    ZVEnvGuard data_env{"ZV_DATA_DIR", data.path.c_str()};
    ZVEnvGuard user_env{"ZV_USER_DIR", user.path.c_str()};

    ZVDataDirCase() {
        ZVLog::close();
        ZVLog::set_stderr(false);
    }
    ~ZVDataDirCase() {
        ZVLog::close();
        ZVLog::set_stderr(true);
    }
    void put(const std::string& name, const std::string& text) const {
        std::ofstream(data.file(name), std::ios::binary) << text;
    }
    std::string warnings() const { return ZVFiles::read_text(ZVLog::current_path()).value_or(""); }
};

// The lines of a warning log that name file (loading a folder warns about every
// file missing there; a test looks at its own).
inline std::string lines_naming(const std::string& log, const std::string& file) {
    std::string out;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(start, end - start);
        if (line.find(file) != std::string::npos) out += line + "\n";
        start = end + 1;
    }
    return out;
}

// The packaged content, played with the French text of zv_test_text(). Each
// test has its own content, free to change its tables.
class ZVPackagedRunCase : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(catalogue.errors.empty()); }
    ZVContent content = ZVContent::load();
    const ZVCatalogue& catalogue = content.catalogue;
};
