/*
 * Pins down the text helpers: printf-style formatting, padding, length in code points, fixed-width
 * hexadecimal and strict number reading. The formatting tests also fix what happens on a mismatch,
 * where the format text comes back unchanged. Length and number reading are table-driven, with one
 * row for each accepted or refused form. Two notions of width meet here and must be kept apart:
 * the %s width counts display columns, while pad_left, pad_right and length count code points.
 */
#include "base/zv_format.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {
TEST(Format, PrintfConversions) {
    EXPECT_EQ(ZVFormat::sprintf("%-8d|", 42), "42      |");
    EXPECT_EQ(ZVFormat::sprintf("%8d|", -42), "     -42|");
    EXPECT_EQ(ZVFormat::sprintf("%016x", 255u), "00000000000000ff");
    // No length modifier is needed: the width of the value comes from its type, so %x and %d take
    // 64-bit integers as they are, and %s takes a std::string.
    EXPECT_EQ(ZVFormat::sprintf("%016x", uint64_t{0xDEADBEEFCAFEULL}), "0000deadbeefcafe");
    EXPECT_EQ(ZVFormat::sprintf("%s gagne %d-%d", std::string("Éloïse"), 3, 1), "Éloïse gagne 3-1");
    EXPECT_EQ(ZVFormat::sprintf("%d", std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(ZVFormat::sprintf("%d", int64_t{9000000000}), "9000000000");
    EXPECT_EQ(ZVFormat::sprintf("%.2f %%", 12.345), "12.35 %");
    EXPECT_EQ(ZVFormat::sprintf("sans argument"), "sans argument");
}

TEST(Format, ABadFormatOrArgumentGivesBackTheFormatText) {
    // All or nothing: in "%s contre %s" the first argument fits, yet no half-filled text comes
    // out. Types are strict too, so %s refuses an integer and %d refuses a double.
    EXPECT_EQ(ZVFormat::sprintf("%d points", "douze"), "%d points");
    EXPECT_EQ(ZVFormat::sprintf("%s contre %s", "A"), "%s contre %s");
    EXPECT_EQ(ZVFormat::sprintf("%y", 1), "%y");
    EXPECT_EQ(ZVFormat::sprintf("100%"), "100%");
    EXPECT_EQ(ZVFormat::sprintf("%s", 12), "%s");
    EXPECT_EQ(ZVFormat::sprintf("%d", 1.5), "%d");
}

// Pins how fmt pads text, which the header relies on: display columns, so
// Latin accents count one but wide characters count two.
TEST(Format, FmtPadsTextByDisplayColumnsNotCodePoints) {
    EXPECT_EQ(ZVFormat::sprintf("%-4s|", "é"), "é   |");
    EXPECT_EQ(ZVFormat::sprintf("%4s|", "né"), "  né|");
    // Two characters take four columns, so a width of 6 adds two spaces here, whereas pad_right
    // below counts two code points and adds four.
    EXPECT_EQ(ZVFormat::sprintf("%-6s|", "日本"), "日本  |");
    EXPECT_EQ(ZVFormat::pad_right("日本", 6) + "|", "日本    |");
}

// The text and the number of code points expected for it.
class Length : public ::testing::TestWithParam<std::pair<std::string, size_t>> {};

TEST_P(Length, CountsCodePointsAndEachInvalidByte) {
    EXPECT_EQ(ZVFormat::length(GetParam().first), GetParam().second) << GetParam().first;
}

// Valid sequences count one and each byte of a broken one counts one. "a\xF0\x9F\x98" gives 4: one
// for the letter, then three for a four-byte sequence whose last byte is absent. The final row
// passes its length explicitly, as its two NUL bytes would otherwise end the string at once.
INSTANTIATE_TEST_SUITE_P(Format, Length,
                         ::testing::Values(std::pair{std::string(""), 0u}, std::pair{std::string("abc"), 3u},
                                           std::pair{std::string("é"), 1u},
                                           std::pair{std::string("日本"), 2u},
                                           std::pair{std::string("\xF0\x9F\x98\x80"), 1u},
                                           std::pair{std::string("e\xCC\x81"), 2u}, // e + combining acute
                                           std::pair{std::string("caf\xE9"), 4u},   // Latin-1 é
                                           std::pair{std::string("\xE2\x82"), 2u},  // truncated €
                                           std::pair{std::string("a\xF0\x9F\x98"), 4u},
                                           std::pair{std::string("\xC0\xAF"), 2u},         // overlong "/"
                                           std::pair{std::string("\xED\xA0\x80"), 3u},     // surrogate
                                           std::pair{std::string("\xF4\x90\x80\x80"), 4u}, // beyond U+10FFFF
                                           std::pair{std::string("\xFF\xBF\x80"), 3u},
                                           std::pair{std::string("\0\0", 2), 2u}));

TEST(Format, PaddingCountsCodePointsAndNeverCuts) {
    EXPECT_EQ(ZVFormat::pad_right("é", 3), "é  ");
    EXPECT_EQ(ZVFormat::pad_left("é", 3), "  é");
    EXPECT_EQ(ZVFormat::pad_right("", 2), "  ");
    // Text already longer than the width comes back whole.
    EXPECT_EQ(ZVFormat::pad_right("Champion", 3), "Champion");
    EXPECT_EQ(ZVFormat::pad_left("abc", 3), "abc");
    // Each stray Latin-1 byte counts one, so the text has length 3 and gets a single space.
    EXPECT_EQ(ZVFormat::pad_left("\xE9t\xE9", 4), " \xE9t\xE9");
}

TEST(Format, Hex16) {
    EXPECT_EQ(ZVFormat::hex16(0), "0000000000000000");
    EXPECT_EQ(ZVFormat::hex16(0xDEADBEEFu), "00000000deadbeef");
    EXPECT_EQ(ZVFormat::hex16(0x0123456789ABCDEFULL), "0123456789abcdef");
    EXPECT_EQ(ZVFormat::hex16(std::numeric_limits<uint64_t>::max()), "ffffffffffffffff");
}

// Input scripts and other outside texts read their numbers through this on
// every build, the browser's included.
struct NumberCase {
    const char* text;
    std::optional<double> value;
};

class Number : public ::testing::TestWithParam<NumberCase> {};

TEST_P(Number, ReadsWholeDecimalNumbersOnly) {
    const NumberCase& c = GetParam();
    // Exact comparison of doubles is intended: the result must be the same double as the literal
    // in the table.
    EXPECT_EQ(ZVFormat::number(c.text), c.value) << c.text;
}

// The whole text must be a number, which rules out spaces, a leading plus, hexadecimal, a decimal
// comma and an exponent without digits. "1e999" has a valid form but is too large for a double,
// and gives nothing rather than infinity.
INSTANTIATE_TEST_SUITE_P(Format, Number,
                         ::testing::Values(NumberCase{"12", 12.0}, NumberCase{"-0.25", -0.25},
                                           NumberCase{".5", 0.5}, NumberCase{"3.", 3.0},
                                           NumberCase{"3e-2", 0.03}, NumberCase{"1E+3", 1000.0},
                                           NumberCase{"", std::nullopt}, NumberCase{"-", std::nullopt},
                                           NumberCase{".", std::nullopt}, NumberCase{"+1", std::nullopt},
                                           NumberCase{" 1", std::nullopt}, NumberCase{"1 ", std::nullopt},
                                           NumberCase{"0x10", std::nullopt}, NumberCase{"inf", std::nullopt},
                                           NumberCase{"nan", std::nullopt}, NumberCase{"1e", std::nullopt},
                                           NumberCase{"1e999", std::nullopt},
                                           NumberCase{"1,5", std::nullopt}));
} // namespace
