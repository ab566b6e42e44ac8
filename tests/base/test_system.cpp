/*
 * Compares the platform names with the macros this test was compiled under, and checks the runtime
 * text by its shape, so that a compiler upgrade does not break the test.
 */
#include "base/zv_system.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {
TEST(System, NamesTheMachineThisRunsOn) {
#if defined(__linux__)
    EXPECT_EQ(ZVSystem::os_name(), "Linux");
#endif
#if defined(__x86_64__)
    EXPECT_EQ(ZVSystem::arch_name(), "x86_64");
#endif
    EXPECT_FALSE(ZVSystem::arch_name().empty());
    EXPECT_FALSE(ZVSystem::in_browser());
}

TEST(System, RuntimeTextNamesTheCompilerAndItsFullVersion) {
    const std::string text = ZVSystem::runtime_text();
    const std::regex format(
        R"(^(g\+\+|clang) [0-9]+\.[0-9]+\.[0-9]+(, emscripten [0-9]+\.[0-9]+\.[0-9]+)?$)");
    EXPECT_TRUE(std::regex_match(text, format)) << text;
#if defined(__clang__)
    // rfind from position 0 can match at the start only, which makes it a prefix test.
    EXPECT_EQ(text.rfind("clang ", 0), 0u) << text;
#else
    EXPECT_EQ(text.rfind("g++ ", 0), 0u) << text;
#endif
}
} // namespace
