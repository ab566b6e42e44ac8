/*
 * Finds the closest camera distance at which the table's screen box stays inside the margins and
 * the HUD's reserve. fit() sets the angle and calls _search(), which alternates between centring
 * the table vertically and bisecting the distance, measuring each trial by projecting the table
 * through the camera itself. The camera is therefore working state: it is moved throughout and
 * ends at the fitted position. side_reserve() and bands() turn a measured box into the reserve a
 * HUD may ask for.
 */
#include "view/zv_camera_fit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

ZVTableBox ZVCameraFit::table_box(const ZVCamera& camera, float half_w, float half_h) {
    float inf = std::numeric_limits<float>::infinity();
    // Starts inside out, so the first projected corner sets all four edges.
    ZVTableBox box{inf, inf, -inf, -inf};
    bool any = false;
    for (float sx : {-1.0f, 1.0f}) {
        for (float height : {0.0f, RAIL_HEIGHT}) {
            for (float sz : {-1.0f, 1.0f}) {
                auto p = camera.project({sx * (half_w + 0.02f), height, sz * (half_h + 0.02f)});
                // Corners behind the eye have no screen point and are left out; if none has one,
                // the result is an all-zero box.
                if (!p) continue;
                any = true;
                box.left = std::min(box.left, p->x);
                box.right = std::max(box.right, p->x);
                box.top = std::min(box.top, p->y);
                box.bottom = std::max(box.bottom, p->y);
            }
        }
    }
    if (!any) return {};
    return box;
}

bool ZVCameraFit::fits(const ZVTableBox& box, float width, float height, float margin,
                       const ZVHudReserve& reserve) {
    // Capping the margin at 0.3 leaves at least 40% of each dimension before reserves. At 0.05 in
    // a width of 1280, the box must lie between 64 and 1216.
    float m = std::clamp(margin, 0.0f, 0.3f);
    return box.left >= width * m + reserve.side && box.right <= width * (1.0f - m) - reserve.side &&
           box.top >= height * m + reserve.top && box.bottom <= height * (1.0f - m) - reserve.bottom;
}

float ZVCameraFit::side_room(const ZVTableBox& box, float width) {
    return std::min(box.left, width - box.right) - 2.0f * HUD_PAD;
}

float ZVCameraFit::side_reserve(const ZVTableBox& box, float width, float height, bool hud, bool broadcast) {
    // Windows taller than wide are left to bands(), which in turn refuses square and wide ones, so
    // the two never both reserve room.
    if (!hud || broadcast || height > width) return 0.0f;
    if (side_room(box, width) >= HUD_MIN_COLUMN) return 0.0f;
    float column = HUD_MIN_COLUMN + 2.0f * HUD_PAD;
    // A column is 190 + 2 x 22 = 234 pixels, so two take 468, and windows narrower than about 709
    // get none.
    if (column * 2.0f > 0.66f * width) return 0.0f;
    return column + 2.0f;
}

ZVHudReserve ZVCameraFit::bands(const ZVTableBox& box, float width, float height, bool hud, bool broadcast,
                                float top_items_bottom, std::optional<float> lower_items_top) {
    ZVHudReserve r;
    if (!hud || broadcast || width >= height || side_room(box, width) >= HUD_MIN_COLUMN) return r;
    r.top = top_items_bottom + HUD_LINE_SLACK;
    // Measured up from the window's bottom edge: in a height of 1280, items starting at 1100
    // reserve 191.
    r.bottom = lower_items_top ? height - *lower_items_top + 11.0f : 0.0f;
    return r;
}

void ZVCameraFit::_place(ZVCamera& camera, const ZVVec3& focus, const ZVVec3& direction, float distance) {
    camera.place(focus, direction, distance);
}

void ZVCameraFit::_recentre(ZVCamera& camera, ZVVec3& focus, const ZVVec3& direction, float distance,
                            float half_w, float half_h, const ZVHudReserve& reserve) {
    float height = camera.viewport_height;
    if (height <= 0.0f) return;
    for (int round = 0; round < RECENTRE_ROUNDS; ++round) {
        ZVTableBox box = table_box(camera, half_w, half_h);
        float middle = (reserve.top + (height - reserve.bottom)) * 0.5f;
        // Drift is a fraction of the window height. With no reserve, a centre at 396 in 720 gives
        // 0.05, which moves the focus by 0.08 of half_h.
        float drift = (box.centre_y() - middle) / height;
        if (std::abs(drift) < 0.001f) break;
        // A table drawn too low moves up when the focus moves toward the near end.
        focus.z = std::clamp(focus.z + drift * half_h * 1.6f, -half_h, half_h);
        // The next round measures through the camera, so it must already stand at the new focus.
        _place(camera, focus, direction, distance);
    }
}

float ZVCameraFit::_search(ZVCamera& camera, ZVVec3& focus, const ZVVec3& direction, float half_w,
                           float half_h, float margin, const ZVHudReserve& reserve) {
    float distance = FAR_DISTANCE;
    // Centring changes which distances fit, and a new distance shifts the centre through
    // perspective, so the two are repeated in turn.
    for (int pass = 0; pass < PASSES; ++pass) {
        _place(camera, focus, direction, distance);
        _recentre(camera, focus, direction, distance, half_w, half_h, reserve);
        float lo = NEAR_DISTANCE, hi = FAR_DISTANCE;
        // Relies on a table that fits at one distance also fitting farther away. 22 halvings
        // shrink the 13.5 range to about 0.000003.
        for (int i = 0; i < HALVINGS; ++i) {
            float mid = (lo + hi) * 0.5f;
            _place(camera, focus, direction, mid);
            if (fits(table_box(camera, half_w, half_h), camera.viewport_width, camera.viewport_height, margin,
                     reserve)) {
                hi = mid;
            } else {
                lo = mid;
            }
        }
        // hi is the closest distance that passed, or FAR_DISTANCE if none did. The last trial may
        // have been a failing one, so the camera is placed again.
        distance = hi;
        _place(camera, focus, direction, distance);
    }
    return distance;
}

ZVCameraFit::Result ZVCameraFit::fit(ZVCamera& camera, float half_w, float half_h, float pitch_degrees,
                                     float margin,
                                     const std::function<ZVHudReserve(const ZVTableBox&)>& reserve_for) {
    camera.fov_y_degrees = FOV_DEGREES;
    // Stopping at 89 degrees keeps the view direction from lining up with the camera's default up
    // vector.
    float pitch = std::clamp(pitch_degrees, 25.0f, 89.0f) * 3.14159265358979f / 180.0f;
    ZVVec3 direction{0.0f, std::sin(pitch), std::cos(pitch)};
    Result result;
    result.focus = {0.0f, 0.0f, 0.0f};
    for (int attempt = 0; attempt < 2; ++attempt) {
        result.distance = _search(camera, result.focus, direction, half_w, half_h, margin, result.reserve);
        result.home = camera.position;
        if (!reserve_for) break;
        ZVHudReserve wanted = reserve_for(table_box(camera, half_w, half_h));
        // On the second attempt reserve_for has still run, against the final camera, but its
        // answer is dropped: result.reserve stays the one the fit used, and two differing answers
        // can't loop.
        if (wanted == result.reserve || attempt == 1) break;
        result.reserve = wanted;
        result.refits = 1;
    }
    return result;
}
