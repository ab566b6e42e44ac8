#pragma once
// An impact ring style, from impacts.json in the packaged data (ZVContent).
// Data side only: no graphics here, so runs, rewards and options can read it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/zv_json.hpp"
#include "run/zv_color.hpp"
#include "run/zv_style_table.hpp"

class ZVImpactStyle {
public:
    static constexpr const char* FILE_NAME = "impacts.json";
    static constexpr const char* FALLBACK = "classique";
    static constexpr const char* FALLBACK_TITLE = "Classique";
    // Echoes of one impact start with this much less life each.
    static constexpr double ECHO_LIFE_STEP = 0.3;
    // The reach that the previews never divide by less than.
    static constexpr double MIN_REACH = 0.01;

    std::string id = FALLBACK;
    std::string title = FALLBACK_TITLE;
    ZVColor accent = ZVColor::white(); // ring tints are blended toward it
    double mix = 0.0;                  // share of that blend
    int64_t burst = 1;                 // rings per impact (echoes), at least 0
    double decay = 3.4;                // life lost per second
    double scale_min = 0.5;
    double scale_grow = 2.6;
    double alpha_max = 0.85;
    double shake_mult = 1.0;
    double inner_radius = 0.035;
    double outer_radius = 0.055;

    // --- the table -------------------------------------------------------------
    // The description's "title", else the id (FALLBACK_TITLE for a fallback
    // the table lacks).
    static std::string title_of(const ZVStyleTable& styles, std::string_view id);

    // The description of id, else the fallback's, else the built-in defaults;
    // the id is the fallback's when the file lacks the given one.
    static ZVImpactStyle load_style(const ZVStyleTable& styles, std::string_view id);
    static ZVImpactStyle from_json(std::string_view id, const ZVOrderedJson& description);
    // The largest reach over every style of the table, at least MIN_REACH.
    static double widest_reach(const ZVStyleTable& styles);

    // --- one style -------------------------------------------------------------
    // Ring colour of an impact, and of a cushion (half the blend).
    ZVColor impact_color(const ZVColor& tint) const { return tint.blended(accent, mix); }
    ZVColor cushion_color(const ZVColor& tint) const { return tint.blended(accent, mix * 0.5); }
    // Camera shake amplitude for an impact of that power (clamped to [0, 1]).
    double shake(double power) const;
    // Life an echo starts with (k from 0); 0 or less leaves the ring hidden.
    static double echo_life(int64_t k) { return 1.0 - ECHO_LIFE_STEP * static_cast<double>(k); }
    // Scale of a ring at the start of an impact of that power (clamped).
    double start_scale(double power) const;
    // Scale and opacity of a ring at a given life: growing rings (impacts)
    // widen as they fade, shrinking ones (cushions) close in.
    double ring_scale(double life, bool growing) const;
    double ring_alpha(double life) const { return life * alpha_max; }
    // How far a ring reaches at its widest, in table metres.
    double reach() const;
};
