// Test entry point: every suite runs with its own empty user data directory and
// the source tree's packaged data, so no test touches the player's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "zv_test_XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    if (made) setenv("ZV_USER_DIR", made, 1);
    setenv("ZV_DATA_DIR", ZV_SOURCE_DATADIR, 0);
    ::testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();
    if (made) {
        std::error_code ec;
        fs::remove_all(made, ec);
    }
    return status;
}
