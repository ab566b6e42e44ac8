#pragma once
// The super table read from supers.json in the packaged data. Its key order is
// the order of kinds, and so part of every match: each draw is a range over its
// size. Loaded once per process, on first use.
#include <memory>
#include <string>
#include <vector>

#include "base/zv_json.hpp"
#include "sim/zv_super_table.hpp"

class ZVSuper {
public:
    static constexpr const char* FILE_NAME = "supers.json";

    // Loads the table if not yet loaded and makes it every new state's table.
    static void install();
    // Marks the table loaded, empties it and reads the file again.
    static void load_table();
    // Builds a table from JSON text (the file's content); false when it is not
    // a JSON object, leaving both outputs empty.
    static bool parse(const std::string& text, ZVOrderedJson& raw, ZVSuperTable& table);

    static std::vector<std::string> ids();
    static int count();
    static std::string name_of(int index);
    static ZVOrderedJson of(int index);
    // The text of "super.<name>.title" when the text table has one (current
    // language or French), else the "title" field, else the name.
    static std::string title_of(int index);
    static std::string desc_key(int index);
    static std::string glyph_of(int index);
    // The raw "title" field, or the name (the text table's title comes first
    // where the game has one).
    static std::string title_field(int index);
    static double value(int index, const std::string& field, double fallback);
    static std::shared_ptr<const ZVSuperTable> table();
};
