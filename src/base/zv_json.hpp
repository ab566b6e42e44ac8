#pragma once
// JSON helpers. Values are read only through these typed readers, which check
// the type before reading and fall back to a default, so malformed data never
// throws.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

using ZVJson = nlohmann::json;                // sorted keys
using ZVOrderedJson = nlohmann::ordered_json; // file order kept

class ZVJsonIO {
public:
    // Arrays and objects nested deeper than this are refused as invalid: dumping
    // and comparing values recurse, and hostile data must not overflow the stack.
    static constexpr int MAX_DEPTH = 512;

    // Parse without exceptions; nullopt for invalid text.
    static std::optional<ZVJson> parse(std::string_view text);
    static std::optional<ZVOrderedJson> parse_ordered(std::string_view text);
    // Read and parse a file; nullopt when missing or invalid.
    static std::optional<ZVJson> read_file(const std::string& path);
    static std::optional<ZVOrderedJson> read_file_ordered(const std::string& path);
    // Dump with the given indentation (-1: compact); invalid UTF-8 is replaced.
    static std::string dump(const ZVJson& value, int indent = 2);
    static std::string dump(const ZVOrderedJson& value, int indent = 2);
};

// Typed readers over either json flavour.
namespace zvjson {
template <class J>
const J* find(const J& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}
// A JSON number as a double; fallback for anything else.
template <class J>
double number(const J& obj, std::string_view key, double fallback) {
    const J* v = find(obj, key);
    if (!v || !v->is_number()) return fallback;
    return v->template get<double>();
}
// A number, or a boolean as 1 or 0; nullopt for anything else.
template <class J>
std::optional<double> number_or_bool(const J& v) {
    if (v.is_boolean()) return v.template get<bool>() ? 1.0 : 0.0;
    if (v.is_number()) return v.template get<double>();
    return std::nullopt;
}
template <class J>
long long integer(const J& obj, std::string_view key, long long fallback) {
    const J* v = find(obj, key);
    if (!v || !v->is_number()) return fallback;
    // Unsigned values beyond the signed range would wrap to negatives.
    if (v->is_number_unsigned()) {
        auto u = v->template get<unsigned long long>();
        return u > 9223372036854775807ULL ? fallback : static_cast<long long>(u);
    }
    if (v->is_number_integer()) return v->template get<long long>();
    double d = v->template get<double>();
    if (!(d > -9.2e18 && d < 9.2e18)) return fallback;
    return static_cast<long long>(d);
}
template <class J>
bool boolean(const J& obj, std::string_view key, bool fallback) {
    const J* v = find(obj, key);
    if (!v || !v->is_boolean()) return fallback;
    return v->template get<bool>();
}
template <class J>
std::string string(const J& obj, std::string_view key, std::string_view fallback) {
    const J* v = find(obj, key);
    if (!v || !v->is_string()) return std::string(fallback);
    return v->template get<std::string>();
}
} // namespace zvjson
