#pragma once
// A puck trail style, from trails.json in the packaged data (ZVContent).
// Data side only: no graphics here, so runs, rewards and options can read it.
#include <string>
#include <string_view>
#include <vector>

#include "base/zv_json.hpp"
#include "run/zv_color.hpp"
#include "run/zv_style_table.hpp"

class ZVTrailStyle {
public:
    static constexpr const char* FILE_NAME = "trails.json";
    static constexpr const char* FALLBACK = "filet";
    static constexpr const char* FALLBACK_TITLE = "Filet";

    std::string id = FALLBACK;
    std::string title = FALLBACK_TITLE;
    ZVColor cold = ZVColor::rgb(0x3fb6ff); // at rally heat 0
    ZVColor hot = ZVColor::rgb(0xfff0d8);  // at rally heat 1
    double width_mult = 1.0;
    double alpha_mult = 1.0;
    double taper = 2.0; // exponent of the fade toward the tail

    // --- the table -------------------------------------------------------------
    // The description's "title", else the id (FALLBACK_TITLE for a fallback
    // the table lacks).
    static std::string title_of(const ZVStyleTable& styles, std::string_view id);

    // The description of id, else the fallback's, else the built-in defaults;
    // the id is the fallback's when the file lacks the given one.
    static ZVTrailStyle load_style(const ZVStyleTable& styles, std::string_view id);
    static ZVTrailStyle from_json(std::string_view id, const ZVOrderedJson& description);

    // --- one style -------------------------------------------------------------
    // Along the ribbon t runs from 0 at the tail to 1 at the head; heat is the
    // rally heat 0..1.
    ZVColor color(double heat) const { return cold.blended(hot, heat); }
    double opacity(double t, double heat) const;
    // Half the ribbon's width in table metres.
    double half_width(double t, double heat) const;
    // color with opacity as its alpha.
    ZVColor vertex_color(double t, double heat) const;
};
