/*
 * Works out where the program's data, the user's files and the assets live. Each call looks up the
 * environment and the disk again and nothing is cached, so a changed variable takes effect at
 * once. The file functions join a name to the folder the matching directory function picks.
 */
#include "base/zv_paths.hpp"

#include <cstdlib>
#include <filesystem>

#ifndef ZV_SOURCE_DATADIR
#define ZV_SOURCE_DATADIR "src/data"
#endif
#ifndef ZV_INSTALL_DATADIR
#define ZV_INSTALL_DATADIR ""
#endif

namespace fs = std::filesystem;

namespace {
// The environment is read on every call: tests change it between cases.
std::string env_text(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one look the same to callers, and both move on to the next
    // choice.
    return value ? std::string(value) : std::string();
}

std::string joined(const std::string& dir, std::string_view name) {
    // An absolute name replaces dir altogether, as the path operator defines it.
    return (fs::path(dir) / fs::path(name)).string();
}
} // namespace

std::string ZVPaths::data_dir() {
    try {
        std::string from_env = env_text("ZV_DATA_DIR");
        // The override is taken as it stands, without checking that the folder exists; the
        // installed folder below must exist to be chosen.
        if (!from_env.empty()) return from_env;
        std::error_code ec;
        std::string installed = ZV_INSTALL_DATADIR;
        if (!installed.empty() && fs::is_directory(installed, ec)) return installed;
        return ZV_SOURCE_DATADIR;
    } catch (...) {
        return std::string();
    }
}

std::string ZVPaths::user_dir() {
    try {
        std::string from_env = env_text("ZV_USER_DIR");
        if (!from_env.empty()) return from_env;
        std::string xdg = env_text("XDG_DATA_HOME");
        if (!xdg.empty()) return joined(xdg, "zelvorant");
        std::string home = env_text("HOME");
        // Without any home the folder is relative to where the program runs.
        if (home.empty()) return "zelvorant";
        return joined(home, ".local/share/zelvorant");
    } catch (...) {
        return std::string();
    }
}

std::string ZVPaths::data_file(std::string_view name) {
    try {
        return joined(data_dir(), name);
    } catch (...) {
        return std::string();
    }
}

std::string ZVPaths::user_file(std::string_view name) {
    try {
        return joined(user_dir(), name);
    } catch (...) {
        return std::string();
    }
}

std::string ZVPaths::asset_root(const std::string& data_dir) {
    try {
        std::error_code ec;
        if (fs::exists(joined(data_dir, "assets"), ec)) return data_dir;
        // For "src/data" this gives "src/data/../..", the top of a source tree; it is used only if
        // it holds assets/audio, otherwise data_dir itself is returned.
        const std::string tree = joined(data_dir, "../..");
        if (fs::exists(joined(tree, "assets/audio"), ec)) return tree;
        return data_dir;
    } catch (...) {
        return data_dir;
    }
}

std::string ZVPaths::asset_file(std::string_view name) {
    try {
        return joined(asset_root(data_dir()), name);
    } catch (...) {
        return std::string();
    }
}
