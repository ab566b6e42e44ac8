#pragma once
// A live miniature of a cosmetic choice, for pickers and the rewards reveal:
// a table skin seen from above, a font's name and sample, a puck trail
// circling, or an impact's rings. Fixed size, clipped to its rectangle; it
// draws from the style tables and never changes them.
//
// Skin and font previews are static. Trail and impact previews animate: the
// clock runs every frame, and what is drawn changes only when a redraw is due
// (every REDRAW_EVERY at most).
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "run/zv_font_choice.hpp"
#include "run/zv_impact_style.hpp"
#include "run/zv_skin.hpp"
#include "run/zv_trail_style.hpp"
#include "view/zv_render_math.hpp"

class ZVDraw2D;
struct ZVContent;
class ZVTextShaper;

class ZVStylePreview {
public:
    enum class Kind : int { SKIN = 0, TRAIL = 1, IMPACT = 2, FONT = 3 };

    static constexpr ZVVec2 SIZE{132.0f, 74.0f};
    static constexpr double REDRAW_EVERY = 1.0 / 30.0;
    static constexpr double IMPACT_SLOWDOWN = 0.3;
    static constexpr double IMPACT_PAUSE = 0.35;
    static constexpr int TRAIL_POINTS = 24;

    // Each loads its style from the content's table through that table's
    // loader: an unknown id shows the loader's fallback.
    static ZVStylePreview skin(const ZVContent& content, std::string_view id);
    // The shaper lays out the font's texts; it must outlive the preview.
    static ZVStylePreview typeface(const ZVContent& content, std::string_view id, ZVTextShaper& shaper);
    static ZVStylePreview trail(const ZVContent& content, std::string_view id);
    // Scaled so that the widest impact style of the content fills the preview.
    static ZVStylePreview impact(const ZVContent& content, std::string_view id);

    Kind kind() const { return _kind; }
    // The id of the style shown (the fallback's for an unknown id).
    const std::string& style_id() const { return _id; }
    const ZVSkin& skin_style() const { return _skin; }
    const ZVTrailStyle& trail_style() const { return _trail; }
    const ZVImpactStyle& impact_style() const { return _impact; }
    // The font's files; none when the table names no file (the default face serves).
    const std::optional<ZVFontFile>& font() const { return _font; }

    bool is_animated() const { return _kind == Kind::TRAIL || _kind == Kind::IMPACT; }
    // Advances the clock by dt; true when a redraw is due (never for static previews).
    bool update(double dt);
    double clock() const { return _clock; }
    // The clock of the picture drawn: the clock at the last redraw.
    double shown_clock() const { return _shown; }

    // Draws the preview with its top-left corner at (x, y).
    void draw(ZVDraw2D& d, float x, float y);

    // One point of the trail's ribbon in the preview's own pixels.
    struct TrailPoint {
        ZVVec2 at;
        ZVVec2 half; // from the centre line to one edge
        ZVRgba color;
    };
    // The ribbon at a clock; the head is the last point.
    static std::array<TrailPoint, TRAIL_POINTS> trail_points(const ZVTrailStyle& style, double time);

private:
    void _draw_skin(ZVDraw2D& d, float x, float y) const;
    void _draw_font(ZVDraw2D& d, float x, float y);
    void _draw_trail(ZVDraw2D& d, float x, float y) const;
    void _draw_impact(ZVDraw2D& d, float x, float y) const;

    Kind _kind = Kind::SKIN;
    std::string _id;
    ZVSkin _skin;
    ZVTrailStyle _trail;
    ZVImpactStyle _impact;
    double _widest_reach = ZVImpactStyle::MIN_REACH;
    std::optional<ZVFontFile> _font;
    ZVTextShaper* _shaper = nullptr;
    std::string _restore_font; // the shaper's own face while the preview lends it another
    float _title_px = 0.0f;    // font sizes found on the first draw
    float _sample_px = 0.0f;
    double _clock = 0.0;
    double _since_redraw = 0.0;
    double _shown = 0.0;
};
