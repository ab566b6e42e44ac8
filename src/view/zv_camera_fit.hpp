#pragma once
// Fitting the camera so the whole table shows in the room the HUD leaves: the
// table's screen box, whether it fits, the side columns and the bands the HUD
// reserves, and the search for the camera's distance.
#include <functional>
#include <optional>

#include "view/zv_camera.hpp"

struct ZVTableBox {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    float centre_y() const { return (top + bottom) * 0.5f; }
};

// Room kept free for the HUD, in pixels.
struct ZVHudReserve {
    float top = 0.0f;
    float bottom = 0.0f;
    float side = 0.0f;
    bool operator==(const ZVHudReserve&) const = default;
};

class ZVCameraFit {
public:
    static constexpr float FOV_DEGREES = 62.0f;
    static constexpr float RAIL_HEIGHT = 0.075f;
    static constexpr float HUD_PAD = 22.0f;
    static constexpr float HUD_MIN_COLUMN = 190.0f;
    static constexpr float HUD_LINE_SLACK = 26.0f;
    static constexpr float NEAR_DISTANCE = 0.5f;
    static constexpr float FAR_DISTANCE = 14.0f;
    static constexpr int HALVINGS = 22;
    static constexpr int PASSES = 5;
    static constexpr int RECENTRE_ROUNDS = 6;

    // The bounding rectangle of the table's eight corners (rails included) on screen.
    static ZVTableBox table_box(const ZVCamera& camera, float half_w, float half_h);
    static bool fits(const ZVTableBox& box, float width, float height, float margin,
                     const ZVHudReserve& reserve);
    // Room beside the table for a side column: min(left, width - right) - 2 x HUD_PAD.
    static float side_room(const ZVTableBox& box, float width);
    // The side reserve: 236 px each side when columns fit only if the table moves over.
    static float side_reserve(const ZVTableBox& box, float width, float height, bool hud, bool broadcast);
    // The bands above and below the table in tall windows. top_items_bottom is the
    // lowest bottom edge of the visible score, info and powers; lower_items_top
    // the highest top edge of the super name and hints lying in the lower half.
    static ZVHudReserve bands(const ZVTableBox& box, float width, float height, bool hud, bool broadcast,
                              float top_items_bottom, std::optional<float> lower_items_top);

    struct Result {
        ZVVec3 focus;
        ZVVec3 home; // the camera's fitted position
        float distance = 0.0f;
        ZVHudReserve reserve;
        int refits = 0; // 1 when the reserve changed and the fit ran again
    };
    // Fits camera (its viewport already set) over a table of that size. After the
    // first fit, reserve_for(box) gives the reserve the HUD wants with the camera
    // placed there (laying the HUD out as it goes); when it differs from the one
    // used, the fit runs once more with it.
    static Result fit(ZVCamera& camera, float half_w, float half_h, float pitch_degrees, float margin,
                      const std::function<ZVHudReserve(const ZVTableBox&)>& reserve_for);

private:
    static void _place(ZVCamera& camera, const ZVVec3& focus, const ZVVec3& direction, float distance);
    static void _recentre(ZVCamera& camera, ZVVec3& focus, const ZVVec3& direction, float distance,
                          float half_w, float half_h, const ZVHudReserve& reserve);
    static float _search(ZVCamera& camera, ZVVec3& focus, const ZVVec3& direction, float half_w, float half_h,
                         float margin, const ZVHudReserve& reserve);
};
