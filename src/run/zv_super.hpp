#pragma once
// The super table read from supers.json in the packaged content
// (ZVContent::supers and supers_raw). Its key order is the order of kinds, and
// so part of every match: each draw is a range over its size.
#include <string>
#include <vector>

#include "base/zv_json.hpp"
#include "sim/zv_super_table.hpp"

struct ZVContent;
class ZVText;

class ZVSuper {
public:
    static constexpr const char* FILE_NAME = "supers.json";

    // Builds a table from JSON text (the file's content); false when it is not
    // a JSON object, leaving both outputs empty.
    static bool parse(const std::string& text, ZVOrderedJson& raw, ZVSuperTable& table);

    static std::vector<std::string> ids(const ZVContent& content);
    static int count(const ZVContent& content);
    static std::string name_of(const ZVContent& content, int index);
    static ZVOrderedJson of(const ZVContent& content, int index);
    // The text of "super.<name>.title" when text has one (its current language
    // or French), else the "title" field, else the name.
    static std::string title_of(const ZVContent& content, const ZVText& text, int index);
    static std::string desc_key(const ZVContent& content, int index);
    static std::string glyph_of(const ZVContent& content, int index);
    // The raw "title" field, or the name (the text table's title comes first
    // where the game has one).
    static std::string title_field(const ZVContent& content, int index);
    static double value(const ZVContent& content, int index, const std::string& field, double fallback);
};
