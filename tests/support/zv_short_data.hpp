#pragma once
// A data folder for tests that play whole matches: the packaged files linked
// in a temporary folder, with a tuning whose matches end at the first goal.
#include <filesystem>
#include <optional>
#include <string>

#include "base/zv_files.hpp"
#include "base/zv_json.hpp"
#include "support/zv_temp_dir.hpp"

struct ZVShortData {
    ZVTempDir dir;

    explicit ZVShortData(int goals_to_win = 1) {
        namespace fs = std::filesystem;
        for (const auto& e : fs::directory_iterator(ZV_SOURCE_DATADIR)) {
            if (e.path().filename() == "tuning_default") continue;
            fs::create_symlink(e.path(), dir.path / e.path().filename());
        }
        std::optional<ZVOrderedJson> tuning =
            ZVJsonIO::read_file_ordered(std::string(ZV_SOURCE_DATADIR) + "/tuning_default");
        ZVOrderedJson t = tuning ? *tuning : ZVOrderedJson::object();
        t["goals_to_win"] = goals_to_win;
        ZVFiles::write_atomic((dir.path / "tuning_default").string(), t.dump(2));
    }
    std::string path() const { return dir.path.string(); }
};
