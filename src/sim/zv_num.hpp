#pragma once
// Numeric helpers shared by the simulated code. Each is exact and the same on
// every build.
#include <cstdint>

namespace zvnum {

// Truncation toward zero that stays defined outside the int64 range:
// NaN gives 0, values beyond the range saturate.
inline int64_t trunc(double v) {
    if (v != v) return 0;
    if (v >= 9223372036854775807.0) return INT64_MAX;
    if (v <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(v);
}

// Clamp into lo ... hi (hi wins when they cross); NaN becomes lo.
inline double clamp(double v, double lo, double hi) {
    double r = v > lo ? v : lo;
    return r < hi ? r : hi;
}

inline int64_t clamp(int64_t v, int64_t lo, int64_t hi) {
    int64_t r = v > lo ? v : lo;
    return r < hi ? r : hi;
}

inline double min(double a, double b) { return b < a ? b : a; }
inline double max(double a, double b) { return a < b ? b : a; }
inline int64_t min(int64_t a, int64_t b) { return b < a ? b : a; }
inline int64_t max(int64_t a, int64_t b) { return a < b ? b : a; }
inline double abs(double v) { return v < 0.0 ? -v : v; }

} // namespace zvnum

namespace zvnum {
// Nearest integer, halves away from zero; exact for every double that fits.
inline int64_t round_half_away(double v) {
    if (v != v) return 0;
    if (v < 0.0) return -round_half_away(-v);
    if (v >= 4503599627370496.0) return trunc(v); // 2^52: already whole
    int64_t whole = static_cast<int64_t>(v);
    double rest = v - static_cast<double>(whole); // exact below 2^52
    return rest >= 0.5 ? whole + 1 : whole;
}
} // namespace zvnum
