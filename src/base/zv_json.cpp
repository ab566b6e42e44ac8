#include "base/zv_json.hpp"

#include "base/zv_files.hpp"

namespace {
// Deeper nesting is refused before parsing: dumping and comparing values
// recurse, and a hostile file must not overflow the stack.
bool nesting_within(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

template <class J>
std::optional<J> parse_as(std::string_view text) {
    try {
        // The library takes a NUL byte for the end of the text and would accept
        // "{}\0anything"; JSON text never holds a raw NUL.
        if (text.find('\0') != std::string_view::npos) return std::nullopt;
        if (!nesting_within(text, ZVJsonIO::MAX_DEPTH)) return std::nullopt;
        J value = J::parse(text, nullptr, false);
        if (value.is_discarded()) return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

template <class J>
std::optional<J> read_as(const std::string& path) {
    std::optional<std::string> text = ZVFiles::read_text(path);
    if (!text) return std::nullopt;
    return parse_as<J>(*text);
}

template <class J>
std::string dump_as(const J& value, int indent) {
    try {
        return value.dump(indent, ' ', false, nlohmann::detail::error_handler_t::replace);
    } catch (...) {
        return std::string();
    }
}
} // namespace

std::optional<ZVJson> ZVJsonIO::parse(std::string_view text) { return parse_as<ZVJson>(text); }

std::optional<ZVOrderedJson> ZVJsonIO::parse_ordered(std::string_view text) {
    return parse_as<ZVOrderedJson>(text);
}

std::optional<ZVJson> ZVJsonIO::read_file(const std::string& path) { return read_as<ZVJson>(path); }

std::optional<ZVOrderedJson> ZVJsonIO::read_file_ordered(const std::string& path) {
    return read_as<ZVOrderedJson>(path);
}

std::string ZVJsonIO::dump(const ZVJson& value, int indent) { return dump_as(value, indent); }

std::string ZVJsonIO::dump(const ZVOrderedJson& value, int indent) { return dump_as(value, indent); }
