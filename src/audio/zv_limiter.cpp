/*
 * Follows the louder channel of each frame and scales both channels by one gain, which keeps the
 * stereo balance. The gain carries over between blocks.
 */
#include "audio/zv_limiter.hpp"

#include <algorithm>
#include <cmath>

ZVLimiter::ZVLimiter(double ceiling_db) { set_ceiling_db(ceiling_db); }

void ZVLimiter::set_ceiling_db(double db) {
    _ceiling_db = db;
    _ceiling = static_cast<float>(ZVAudioFormat::db_to_linear(db));
    // At 48 kHz this is 2880 frames to close about 63% of the gap to full gain.
    _release = 1.0 - std::exp(-1.0 / (RELEASE_SECONDS * ZVAudioFormat::MIX_RATE));
}

void ZVLimiter::process(float* frames, int count) {
    const double ceiling = _ceiling;
    double gain = _gain;
    for (int i = 0; i < count; ++i) {
        float& l = frames[2 * i];
        float& r = frames[2 * i + 1];
        if (!std::isfinite(l)) l = 0.0f;
        if (!std::isfinite(r)) r = 0.0f;
        const double peak = std::max(std::abs(l), std::abs(r));
        gain += (1.0 - gain) * _release;
        // With a ceiling of 1, a peak of 2 sets the gain to 0.5.
        if (peak * gain > ceiling) gain = ceiling / peak;
        // The clamp only catches the last rounding of the product.
        l = std::clamp(static_cast<float>(l * gain), -_ceiling, _ceiling);
        r = std::clamp(static_cast<float>(r * gain), -_ceiling, _ceiling);
    }
    _gain = gain;
}
