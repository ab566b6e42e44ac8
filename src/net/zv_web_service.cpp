/*
 * Settles the service's two settings, then builds addresses and GET requests from them.
 * from_settings() takes each value from its environment variable or else the caller's argument,
 * and trims it. url() joins the base address and a path, and request() adds the authorities file
 * to the result; neither contacts the network.
 */
#include "net/zv_web_service.hpp"

#include <cctype>
#include <cstdlib>

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

} // namespace

ZVWebService ZVWebService::from_environment() { return from_settings({}, {}); }

ZVWebService ZVWebService::from_settings(std::string_view base_url, std::string_view ca_file) {
    ZVWebService s;
    const char* base = std::getenv(BASE_SETTING);
    const char* ca = std::getenv(CA_SETTING);
    s.base_url = std::string(trimmed(base ? std::string_view(base) : base_url));
    s.ca_file = std::string(trimmed(ca ? std::string_view(ca) : ca_file));
    return s;
}

std::string ZVWebService::url(std::string_view path) const {
    if (base_url.empty()) return {};
    std::string_view base = base_url;
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    std::string out(base);
    if (!path.empty() && path.front() != '/') out += '/';
    out += path;
    return out;
}

ZVHttpRequest ZVWebService::request(std::string_view path) const {
    ZVHttpRequest r;
    // A full address bypasses url(), so it gives a usable request even with no base address, where
    // a path gives an empty r.url.
    const bool full = starts_with_nocase(path, "https://") || starts_with_nocase(path, "http://");
    r.url = full ? std::string(path) : url(path);
    r.ca_file = ca_file;
    return r;
}

bool ZVWebService::is_https(std::string_view address) {
    return starts_with_nocase(trimmed(address), "https://");
}
