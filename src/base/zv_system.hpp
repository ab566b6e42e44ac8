#pragma once
// Facts about the machine the program runs on.
#include <string>

class ZVSystem {
public:
    // Operating system name ("Linux", "Windows", "macOS", "Web"...).
    static std::string os_name();
    // Processor architecture name ("x86_64", "arm64"...).
    static std::string arch_name();
    static bool in_browser();
    // In a browser, reloads the page, which then runs the build its server
    // serves now; true when asked. Elsewhere nothing, false.
    static bool reload_page();
    // Name and version of the compiler and runtime that built this program.
    static std::string runtime_text();
};
