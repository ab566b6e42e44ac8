#pragma once
// Where the program finds its packaged data and keeps the player's own files.
#include <string>
#include <string_view>

class ZVPaths {
public:
    // Packaged, read-only data: ZV_DATA_DIR if set, else the installed share
    // directory when it exists, else the source tree's src/data.
    static std::string data_dir();
    // The player's data: ZV_USER_DIR if set, else $XDG_DATA_HOME/zelvorant,
    // else ~/.local/share/zelvorant. Created on demand by the writers, not here.
    static std::string user_dir();
    // data_dir() / name and user_dir() / name.
    static std::string data_file(std::string_view name);
    static std::string user_file(std::string_view name);
    // Where the samples and images under assets/ are found for a data folder:
    // installed, beside the data files; in the source tree, two levels above
    // src/data. The data folder itself when neither holds them.
    static std::string asset_root(const std::string& data_dir);
    // asset_root(data_dir()) / name, name starting with "assets/".
    static std::string asset_file(std::string_view name);
};
