/*
 * Exercises JSON reading, writing and typed lookup for the two document flavours, the plain one
 * with sorted keys and the ordered one with keys as they came. Parsing and file reading report
 * failure through an empty optional, and dump turns the document back into text for comparison.
 * The typed readers take a document, a key and a fallback; the last tests run them over both
 * flavours with one shared document.
 */
#include "base/zv_json.hpp"
#include "support/zv_temp_dir.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {
// The text, and whether both parsers must accept it.
class JsonParse : public ::testing::TestWithParam<std::pair<const char*, bool>> {};

TEST_P(JsonParse, AcceptsOnlyWholeValidText) {
    auto [text, valid] = GetParam();
    EXPECT_EQ(ZVJsonIO::parse(text).has_value(), valid) << text;
    EXPECT_EQ(ZVJsonIO::parse_ordered(text).has_value(), valid) << text;
}

INSTANTIATE_TEST_SUITE_P(Json, JsonParse,
                         ::testing::Values(std::pair{"{}", true}, std::pair{" [1, 2.5, \"é\"]\n", true},
                                           std::pair{"null", true}, std::pair{"\"[[[[\"", true},
                                           std::pair{"", false}, std::pair{"{", false},
                                           std::pair{"[1,]", false}, std::pair{"nul", false},
                                           std::pair{"{\"a\":1} x", false}, std::pair{"{'a':1}", false},
                                           std::pair{"[\"\xFF\"]", false}));

TEST(Json, ARawNulEndsNothing) {
    // The parser would stop at the NUL and accept what came before it.
    const std::string text("{\"a\": 1}\0garbage", 16);
    // The length of 16 is 8 for the object, 1 for the NUL and 7 for "garbage", so the tail really
    // reaches the parser.
    EXPECT_FALSE(ZVJsonIO::parse(text).has_value());
    EXPECT_FALSE(ZVJsonIO::parse_ordered(text).has_value());
    // The escape is six ordinary characters in the text, not a raw NUL byte, so it is valid JSON.
    EXPECT_TRUE(ZVJsonIO::parse("{\"a\": \"\\u0000\"}").has_value());
}

TEST(Json, NestingIsLimitedWithoutCountingBracketsInStrings) {
    // nested(2) gives "[[]]": balanced text, so depth is the sole reason to refuse it.
    auto nested = [](int depth) {
        return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
    };
    // The limit itself is allowed; one level more is not.
    EXPECT_TRUE(ZVJsonIO::parse(nested(ZVJsonIO::MAX_DEPTH)).has_value());
    EXPECT_FALSE(ZVJsonIO::parse(nested(ZVJsonIO::MAX_DEPTH + 1)).has_value());
    EXPECT_FALSE(ZVJsonIO::parse_ordered(std::string(1000000, '[')).has_value());
    // The key holds an escaped quote before its braces. A depth check that took that quote for the
    // end of the string would count 2000 braces as nesting.
    std::string brackets = "{\"a\\\"" + std::string(2000, '{') + "\": \"" + std::string(2000, '[') + "\"}";
    EXPECT_TRUE(ZVJsonIO::parse(brackets).has_value());
}

TEST(Json, OrderedKeepsFileOrderAndPlainSortsKeys) {
    const char* text = "{\"zeta\": 1, \"alpha\": [true, null]}";
    // An indent of -1 writes everything on one line without spaces; the default used further down
    // indents by two.
    EXPECT_EQ(ZVJsonIO::dump(*ZVJsonIO::parse_ordered(text), -1), "{\"zeta\":1,\"alpha\":[true,null]}");
    EXPECT_EQ(ZVJsonIO::dump(*ZVJsonIO::parse(text), -1), "{\"alpha\":[true,null],\"zeta\":1}");
    EXPECT_EQ(ZVJsonIO::dump(*ZVJsonIO::parse(text)),
              "{\n  \"alpha\": [\n    true,\n    null\n  ],\n  \"zeta\": 1\n}");
}

TEST(Json, DumpReplacesInvalidUtf8InsteadOfThrowing) {
    ZVJson plain = {{"name", std::string("caf\xE9")}};
    // The lone byte E9 becomes EF BF BD, the UTF-8 form of U+FFFD, so that one bad name cannot
    // stop a whole document from being written.
    EXPECT_EQ(ZVJsonIO::dump(plain, -1), "{\"name\":\"caf\xEF\xBF\xBD\"}");
    // C3 opens a two-byte sequence that the string ends before completing.
    ZVOrderedJson ordered = {{"n", std::string("\xC3")}};
    EXPECT_EQ(ZVJsonIO::dump(ordered, -1), "{\"n\":\"\xEF\xBF\xBD\"}");
    EXPECT_EQ(ZVJsonIO::dump(ZVJson("é"), -1), "\"é\"");
}

TEST(Json, ReadFileNeedsAnExistingValidFile) {
    ZVTempDir dir;
    std::ofstream(dir.path / "good.json") << "{\"b\": 1, \"a\": 2}";
    std::ofstream(dir.path / "bad.json") << "{\"b\": ";
    EXPECT_EQ(ZVJsonIO::dump(ZVJsonIO::read_file_ordered(dir.file("good.json")).value(), -1),
              "{\"b\":1,\"a\":2}");
    EXPECT_EQ(ZVJsonIO::read_file(dir.file("good.json")).value().size(), 2u);
    EXPECT_FALSE(ZVJsonIO::read_file(dir.file("bad.json")).has_value());
    EXPECT_FALSE(ZVJsonIO::read_file_ordered(dir.file("missing.json")).has_value());
}

// The typed readers, over both flavours.
template <class J>
J parsed(const char* text) {
    // The last argument turns exceptions off; malformed text then gives a discarded value, which
    // is why the test first asserts that it has an object.
    return J::parse(text, nullptr, false);
}

using Flavours = ::testing::Types<ZVJson, ZVOrderedJson>;
// Each test below is compiled and run once per type in Flavours.
template <class J>
class TypedReaders : public ::testing::Test {};
TYPED_TEST_SUITE(TypedReaders, Flavours);

TYPED_TEST(TypedReaders, WrongTypesAndMissingKeysGiveTheFallback) {
    using J = TypeParam;
    J doc = parsed<J>(R"({"int": 7, "neg": -3, "float": 2.9, "negfloat": -2.9, "huge": 1e300,
        "umax": 18446744073709551615, "imax": 9223372036854775807, "text": "12", "yes": true,
        "no": false, "none": null, "list": [1], "obj": {"int": 1}})");
    ASSERT_TRUE(doc.is_object());

    EXPECT_EQ(zvjson::number(doc, "int", -1.0), 7.0);
    EXPECT_EQ(zvjson::number(doc, "float", -1.0), 2.9);
    // Text holding digits is not converted, and neither is a boolean.
    EXPECT_EQ(zvjson::number(doc, "text", -1.0), -1.0);
    EXPECT_EQ(zvjson::number(doc, "yes", -1.0), -1.0);
    EXPECT_EQ(zvjson::number(doc, "missing", -1.0), -1.0);

    EXPECT_EQ(zvjson::integer(doc, "int", -1), 7);
    EXPECT_EQ(zvjson::integer(doc, "neg", -1), -3);
    // Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2, where rounding down would
    // give -3.
    EXPECT_EQ(zvjson::integer(doc, "float", -1), 2);
    EXPECT_EQ(zvjson::integer(doc, "negfloat", -1), -2);
    // 1e300 and the largest unsigned 64-bit value do not fit a signed 64-bit integer, so they give
    // the fallback instead of wrapping. The largest signed value still fits and must come back
    // exactly, which a detour through double would spoil.
    EXPECT_EQ(zvjson::integer(doc, "huge", -1), -1);
    EXPECT_EQ(zvjson::integer(doc, "umax", -1), -1);
    EXPECT_EQ(zvjson::integer(doc, "imax", -1), 9223372036854775807LL);
    EXPECT_EQ(zvjson::integer(doc, "text", -1), -1);
    EXPECT_EQ(zvjson::integer(doc, "none", -1), -1);

    EXPECT_TRUE(zvjson::boolean(doc, "yes", false));
    EXPECT_FALSE(zvjson::boolean(doc, "no", true));
    EXPECT_TRUE(zvjson::boolean(doc, "int", true));

    EXPECT_EQ(zvjson::string(doc, "text", "-"), "12");
    EXPECT_EQ(zvjson::string(doc, "int", "-"), "-");
    EXPECT_EQ(zvjson::string(doc, "list", "-"), "-");

    // Not an object: every key is missing.
    EXPECT_EQ(zvjson::integer(doc.at("list"), "int", -1), -1);
    // Compares addresses: find must point at the element inside the document, not at a copy.
    EXPECT_EQ(zvjson::find(doc.at("obj"), "int"), &doc.at("obj").at("int"));

    // Unlike number above, this reader maps true to 1 and false to 0; text and null still give
    // nothing.
    EXPECT_EQ(zvjson::number_or_bool(doc.at("yes")), 1.0);
    EXPECT_EQ(zvjson::number_or_bool(doc.at("no")), 0.0);
    EXPECT_EQ(zvjson::number_or_bool(doc.at("float")), 2.9);
    EXPECT_EQ(zvjson::number_or_bool(doc.at("text")), std::nullopt);
    EXPECT_EQ(zvjson::number_or_bool(doc.at("none")), std::nullopt);
}
} // namespace
