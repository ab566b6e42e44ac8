/*
 * Checks the assertion macros in both builds: with ZV_ASSERTS on, a false condition kills the
 * process with a message and a true one runs once; otherwise the condition is not run at all, as
 * the counter behind counted() shows.
 */
#include "base/zv_assert.hpp"

#include <gtest/gtest.h>

namespace {
int evaluations = 0;

bool counted(bool value) {
    evaluations += 1;
    return value;
}

#if ZV_ASSERTS
TEST(AssertDeathTest, AFalseConditionAbortsNamingTheFileTheLineAndTheCondition) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Must stay right above the first EXPECT_DEATH, since + 1 means the very next line.
    const int line = __LINE__ + 1;
    EXPECT_DEATH(ZV_ASSERT(evaluations < 0),
                 "test_assert\\.cpp:" + std::to_string(line) + ": assertion non tenue : evaluations < 0\n");
    EXPECT_DEATH(ZV_ASSERT_MSG(1 + 1 == 3, "arithmétique"),
                 "test_assert\\.cpp:[0-9]+: assertion non tenue : 1 \\+ 1 == 3 \\(arithmétique\\)\n");
}

TEST(Assert, ATrueConditionIsEvaluatedOnceAndGoesOn) {
    evaluations = 0;
    ZV_ASSERT(counted(true));
    ZV_ASSERT_MSG(counted(true), "jamais affiché");
    EXPECT_EQ(evaluations, 2);
}
#else
TEST(Assert, ReleaseBuildsNeverEvaluateTheCondition) {
    evaluations = 0;
    ZV_ASSERT(counted(false));
    ZV_ASSERT_MSG(counted(false), "jamais affiché");
    EXPECT_EQ(evaluations, 0);
}
#endif
} // namespace
