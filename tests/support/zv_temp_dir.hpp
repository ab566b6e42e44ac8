/*
 * Creates a uniquely named folder on construction and deletes it with its contents on destruction,
 * ignoring removal errors.
 */
#pragma once
// A fresh folder for one test, removed afterwards.
#include <filesystem>
#include <string>
#include <unistd.h>

struct ZVTempDir {
    std::filesystem::path path;
    ZVTempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zv_case_XXXXXX").string();
        // mkdtemp rewrites the X's in place; on failure path stays empty.
        if (char* made = mkdtemp(tmpl.data())) path = made;
    }
    ~ZVTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};
