// ZVJsonIO::parse and parse_ordered on arbitrary bytes. Both flavours follow
// the JSON library's own verdict on the text and refuse nothing more than what
// nests deeper than MAX_DEPTH; what they accept dumps to text that reads back
// as the same value; the typed readers give their fallback on every wrong type.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/zv_json.hpp"
#include "zv_fuzz_check.hpp"

namespace {
// Without recursion: the library's unlimited parse may nest as deep as the
// input is long.
int depth_of(const ZVJson& root) {
    int deepest = 0;
    std::vector<std::pair<const ZVJson*, int>> todo{{&root, 0}};
    while (!todo.empty()) {
        auto [value, depth] = todo.back();
        todo.pop_back();
        if (!value->is_structured()) continue;
        ++depth;
        if (depth > deepest) deepest = depth;
        for (const auto& child : *value) todo.emplace_back(&child, depth);
    }
    return deepest;
}

template <class J>
std::optional<J> parse_as(std::string_view text) {
    if constexpr (std::is_same_v<J, ZVJson>)
        return ZVJsonIO::parse(text);
    else
        return ZVJsonIO::parse_ordered(text);
}

template <class J>
void check_round_trip(const J& value) {
    for (int indent : {-1, 2}) {
        std::string text = ZVJsonIO::dump(value, indent);
        std::optional<J> again = parse_as<J>(text);
        ZV_FUZZ_CHECK(again.has_value());
        ZV_FUZZ_CHECK(*again == value);
        // Equality takes -0.0 for 0.0 and 1 for 1.0: the text tells them apart.
        ZV_FUZZ_CHECK(ZVJsonIO::dump(*again, indent) == text);
    }
}

template <class J>
void check_readers(const J& doc) {
    const double none = std::numeric_limits<double>::quiet_NaN();
    if (!doc.is_object()) {
        ZV_FUZZ_CHECK(zvjson::find(doc, "") == nullptr);
        ZV_FUZZ_CHECK(zvfuzz::same(zvjson::number(doc, "", none), none));
        return;
    }
    int seen = 0;
    for (const auto& [key, value] : doc.items()) {
        if (++seen > 64) break;
        const J* found = zvjson::find(doc, key);
        ZV_FUZZ_CHECK(found && *found == value);

        std::optional<double> loose = zvjson::number_or_bool(value);
        ZV_FUZZ_CHECK(loose.has_value() == (value.is_number() || value.is_boolean()));
        if (value.is_boolean()) ZV_FUZZ_CHECK(*loose == (value.template get<bool>() ? 1.0 : 0.0));
        double number = zvjson::number(doc, key, none);
        if (value.is_number())
            ZV_FUZZ_CHECK(std::isfinite(number) && zvfuzz::same(number, *loose));
        else
            ZV_FUZZ_CHECK(zvfuzz::same(number, none));

        long long low = zvjson::integer(doc, key, -42), high = zvjson::integer(doc, key, 42);
        bool fell_back = low == -42 && high == 42;
        ZV_FUZZ_CHECK(fell_back || low == high);
        if (!value.is_number()) {
            ZV_FUZZ_CHECK(fell_back);
        } else if (value.is_number_unsigned()) {
            auto u = value.template get<unsigned long long>();
            ZV_FUZZ_CHECK(fell_back ? u > 9223372036854775807ULL : static_cast<unsigned long long>(low) == u);
        } else if (value.is_number_integer()) {
            ZV_FUZZ_CHECK(!fell_back && low == value.template get<long long>());
        } else {
            // A fraction is truncated toward zero; only values beyond int64 fall back.
            double d = value.template get<double>();
            if (fell_back)
                ZV_FUZZ_CHECK(!(std::fabs(d) < 9.2e18));
            else
                ZV_FUZZ_CHECK(static_cast<double>(low) == std::trunc(d));
        }

        bool yes = zvjson::boolean(doc, key, true), no = zvjson::boolean(doc, key, false);
        if (value.is_boolean())
            ZV_FUZZ_CHECK(yes == no && yes == value.template get<bool>());
        else
            ZV_FUZZ_CHECK(yes && !no);

        std::string text = zvjson::string(doc, key, "\x01");
        if (value.is_string())
            ZV_FUZZ_CHECK(text == value.template get<std::string>());
        else
            ZV_FUZZ_CHECK(text == "\x01");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<ZVJson> plain = ZVJsonIO::parse(text);
    std::optional<ZVOrderedJson> ordered = ZVJsonIO::parse_ordered(text);

    // The library's verdict, with no depth limit. It reads a NUL byte as the
    // end of the text, where JSON allows none at all.
    ZVJson unlimited;
    bool valid = false;
    try {
        unlimited = ZVJson::parse(text, nullptr, false);
        valid = !unlimited.is_discarded() && text.find('\0') == std::string_view::npos;
    } catch (...) {
    }
    ZV_FUZZ_CHECK(plain.has_value() == (valid && depth_of(unlimited) <= ZVJsonIO::MAX_DEPTH));
    ZV_FUZZ_CHECK(ordered.has_value() == plain.has_value());
    if (!plain) return 0;
    ZV_FUZZ_CHECK(*plain == unlimited);

    check_round_trip(*plain);
    check_round_trip(*ordered);
    // Both flavours hold the same value; only the key order differs.
    ZV_FUZZ_CHECK(ZVJsonIO::parse(ZVJsonIO::dump(*ordered, -1)) == plain);
    check_readers(*plain);
    check_readers(*ordered);
    return 0;
}
