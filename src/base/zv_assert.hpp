#pragma once
// Programmer errors: ZV_ASSERT(cond) and ZV_ASSERT_MSG(cond, text) state what
// the code relies on. When asserts are on (Debug and sanitizer builds, or any
// build without NDEBUG) a false condition prints "file:line" and the condition
// on standard error and aborts; otherwise the condition is not evaluated at all.
// Outside input is clamped, never asserted.

#if !defined(ZV_ASSERTS)
#if defined(NDEBUG)
#define ZV_ASSERTS 0
#else
#define ZV_ASSERTS 1
#endif
#endif

class ZVAssert {
public:
    // Writes the failure line (text may be null) and aborts.
    [[noreturn]] static void fail(const char* file, int line, const char* condition, const char* text);
};

#if ZV_ASSERTS
#define ZV_ASSERT(cond) ((cond) ? static_cast<void>(0) : ZVAssert::fail(__FILE__, __LINE__, #cond, nullptr))
#define ZV_ASSERT_MSG(cond, text)                                                                            \
    ((cond) ? static_cast<void>(0) : ZVAssert::fail(__FILE__, __LINE__, #cond, (text)))
#else
// Compiled but never evaluated: the condition still has to build, and names
// it alone uses raise no "unused" warning.
#define ZV_ASSERT(cond) static_cast<void>(sizeof(!(cond)))
#define ZV_ASSERT_MSG(cond, text) static_cast<void>(sizeof(!(cond)))
#endif
