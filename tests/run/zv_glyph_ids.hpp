#pragma once
// The identifiers the glyph widget draws; every icon a data file names must be one.
#include <set>
#include <string>

#include "view_core/zv_glyph_shapes.hpp"

inline const std::set<std::string>& zv_glyph_ids() {
    static const std::set<std::string> ids(ZVGlyphShapes::ids().begin(), ZVGlyphShapes::ids().end());
    return ids;
}
