/*
 * Upper-cases through ICU: UTF-8 becomes UTF-16, is mapped in place under the language's locale,
 * then returns to UTF-8.
 */
#include "text/zv_text_case.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

std::string ZVTextCase::upper(std::string_view utf8, std::string_view language) {
    icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    u.toUpper(icu::Locale(std::string(language).c_str()));
    std::string out;
    u.toUTF8String(out);
    return out;
}
