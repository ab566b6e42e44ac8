#include "base/zv_assert.hpp"

#include <cstdio>
#include <cstdlib>

void ZVAssert::fail(const char* file, int line, const char* condition, const char* text) {
    // Plain stdio: the failure may come from inside the log or an allocator.
    if (text)
        std::fprintf(stderr, "%s:%d: assertion non tenue : %s (%s)\n", file, line, condition, text);
    else
        std::fprintf(stderr, "%s:%d: assertion non tenue : %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}
