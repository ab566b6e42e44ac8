/*
 * Answers questions about the platform, largely settled by the preprocessor when the program is
 * built. Where uname exists, the architecture, and outside macOS the system name too, is first
 * asked of the running kernel, with a compile-time answer as the fallback. No state is kept
 * between calls.
 */
#include "base/zv_system.hpp"

#include <string>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#if __has_include(<emscripten/version.h>)
#include <emscripten/version.h>
#endif
#elif !defined(_WIN32)
#include <sys/utsname.h>
#endif

namespace {
// The extra step expands the argument before # quotes it; with ZV_TEXT2 alone, __GNUC__ would come
// out as its own name, not its number.
#define ZV_TEXT2(x) #x
#define ZV_TEXT(x) ZV_TEXT2(x)

// What the compiler itself says when the running kernel cannot be asked.
const char* built_arch() {
#if defined(__EMSCRIPTEN__) || defined(__wasm32__)
    return "wasm32";
#elif defined(__x86_64__) || defined(_M_X64)
    return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return "arm64";
#elif defined(__i386__) || defined(_M_IX86)
    return "x86";
#elif defined(__arm__)
    return "arm";
#elif defined(__riscv) && __riscv_xlen == 64
    return "riscv64";
#else
    return "unknown";
#endif
}
} // namespace

std::string ZVSystem::os_name() {
#if defined(__EMSCRIPTEN__)
    return "Web";
#elif defined(_WIN32)
    return "Windows";
#elif defined(__APPLE__)
    return "macOS";
#else
    struct utsname names {};
    if (uname(&names) == 0 && names.sysname[0] != '\0') return names.sysname;
#if defined(__linux__)
    return "Linux";
#else
    return "Unknown";
#endif
#endif
}

std::string ZVSystem::arch_name() {
#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
    struct utsname names {};
    // The kernel's own word is passed on as it is, so 64-bit ARM on Linux gives "aarch64" where
    // built_arch() would say "arm64".
    if (uname(&names) == 0 && names.machine[0] != '\0') return names.machine;
#endif
    return built_arch();
}

bool ZVSystem::in_browser() {
#if defined(__EMSCRIPTEN__)
    return true;
#else
    return false;
#endif
}

#if defined(__EMSCRIPTEN__)
namespace {
EM_JS(int, zv_page_reload, (), {
    try {
        window.location.reload();
        // Says that the reload was asked for without an exception, not that the page has loaded.
        return 1;
    } catch (e) {
        return 0;
    }
});
} // namespace

bool ZVSystem::reload_page() { return zv_page_reload() != 0; }
#else
bool ZVSystem::reload_page() { return false; }
#endif

std::string ZVSystem::runtime_text() {
#if defined(__clang__)
    // Clang is tested first because it defines __GNUC__ too and would otherwise be reported as
    // g++.
    std::string text =
        "clang " ZV_TEXT(__clang_major__) "." ZV_TEXT(__clang_minor__) "." ZV_TEXT(__clang_patchlevel__);
#elif defined(__GNUC__)
    std::string text = "g++ " ZV_TEXT(__GNUC__) "." ZV_TEXT(__GNUC_MINOR__) "." ZV_TEXT(__GNUC_PATCHLEVEL__);
#elif defined(_MSC_VER)
    std::string text = "MSVC " ZV_TEXT(_MSC_FULL_VER);
#else
    std::string text = "unknown compiler";
#endif
#if defined(__EMSCRIPTEN_major__)
    text += ", emscripten " ZV_TEXT(__EMSCRIPTEN_major__) "." ZV_TEXT(__EMSCRIPTEN_minor__) "." ZV_TEXT(
        __EMSCRIPTEN_tiny__);
#endif
    return text;
}
