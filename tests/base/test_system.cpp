#include "base/zv_system.hpp"

#include <gtest/gtest.h>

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
#if defined(__clang__)
    std::string expected = "clang " + std::to_string(__clang_major__) + "." +
                           std::to_string(__clang_minor__) + "." + std::to_string(__clang_patchlevel__);
#else
    std::string expected = "g++ " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." +
                           std::to_string(__GNUC_PATCHLEVEL__);
#endif
    EXPECT_EQ(ZVSystem::runtime_text(), expected);
}
} // namespace
