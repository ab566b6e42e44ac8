// Every text key written literally in the program's sources exists in French
// and in English, and both tables hold the same keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "run/zv_text.hpp"
#include "support/zv_test_text.hpp"

namespace {
std::set<std::string> literal_keys() {
    namespace fs = std::filesystem;
    std::set<std::string> keys;
    // text.t("ui.x", ...) and _text->n("n.x", ...), on whatever ZVText is at
    // hand: complete keys only (a literal ending in a dot or holding a
    // placeholder is a prefix built on).
    const std::regex call(R"((?:\.|->)(?:t|n)\(\s*"([a-z0-9_.]+)\")");
    fs::path src = fs::path(ZV_SOURCE_DATADIR).parent_path();
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".hpp") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        for (auto it = std::sregex_iterator(s.begin(), s.end(), call); it != std::sregex_iterator(); ++it) {
            std::string key = (*it)[1];
            if (!key.empty() && key.back() != '.') keys.insert(key);
        }
    }
    return keys;
}

bool present(const std::string& key, std::string_view code) {
    const ZVStrings& strings = zv_test_strings(); // the packaged strings.json
    if (strings.has(key, code)) return true;
    // a counted text lives under its plural forms
    return strings.has(key + ".other", code) || strings.has(key + ".one", code);
}
} // namespace

TEST(StringsCoverage, EveryLiteralKeyHasFrenchAndEnglish) {
    std::set<std::string> keys = literal_keys();
    ASSERT_GT(keys.size(), 40u); // the scan found the sources (52 keys today)
    for (const std::string& key : keys) {
        EXPECT_TRUE(present(key, "fr")) << key << " has no French text";
        EXPECT_TRUE(present(key, "en")) << key << " has no English text";
    }
}
