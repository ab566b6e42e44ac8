/*
 * Recognises CPU rasterisers by searching the lower-cased renderer name for known fragments.
 */
#include "platform/zv_platform_facts.hpp"

#include <cctype>

bool ZVPlatformFacts::is_software_renderer(std::string_view renderer) {
    std::string lower;
    lower.reserve(renderer.size());
    for (char c : renderer) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // No name counts as software, like the default of software_renderer.
    if (lower.empty()) return true;
    // Entries must be lower case, as the searched name is.
    static constexpr const char* SOFTWARE[] = {"llvmpipe", "softpipe", "swiftshader",
                                               "software", "swrast",   "lavapipe"};
    for (const char* name : SOFTWARE)
        if (lower.find(name) != std::string::npos) return true;
    return false;
}
