#pragma once
// The distribution web service as its clients see it: one base address and the
// authorities to trust for it, both operator settings. With no base address
// every feature of the service says it is unavailable and nothing is sent.
#include <string>
#include <string_view>

#include "net/zv_http.hpp"

struct ZVWebService {
    // Environment variables that override the options' settings (from_settings());
    // deploy/web/start prints both.
    static constexpr const char* BASE_SETTING = "ZV_WEB_BASE";
    static constexpr const char* CA_SETTING = "ZV_WEB_CA";

    // "https://dist.example.org" (a trailing slash is dropped); "" when none.
    std::string base_url;
    // PEM file of the authorities the service's certificate chains to; "" for
    // the system's.
    std::string ca_file;

    // The environment's settings alone.
    static ZVWebService from_environment();
    // The options' base address and authorities, each replaced by its
    // environment variable when that is set (even to nothing); both trimmed.
    static ZVWebService from_settings(std::string_view base_url, std::string_view ca_file);

    bool available() const { return !base_url.empty(); }
    // The base address followed by path (which starts with "/"); "" when
    // unavailable.
    std::string url(std::string_view path) const;
    // A GET of path on this service with its authorities, or of any address
    // (another host's) when path is a full address.
    ZVHttpRequest request(std::string_view path) const;

    // Whether an address starts with "https://" (case-insensitive scheme).
    static bool is_https(std::string_view address);
};
