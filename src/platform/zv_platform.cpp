/*
 * Judges by its text alone whether an address may go to the system's browser.
 */
#include "platform/zv_platform.hpp"

#include <cctype>

bool ZVPlatform::openable_url(std::string_view url) {
    const auto scheme = [&](std::string_view s) {
        if (url.size() <= s.size()) return false;
        for (size_t i = 0; i < s.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != s[i]) return false;
        return true;
    };
    if (!scheme("https://") && !scheme("http://")) return false;
    // Unsigned, so UTF-8 bytes above 0x7f do not compare as negative and get refused.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}
