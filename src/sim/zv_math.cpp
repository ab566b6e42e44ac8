/*
 * Raises x to the power y in plain binary64 and integer arithmetic, aiming at the double nearest
 * the true result. Inputs pass through a chain of stages, each of which may settle the answer:
 * special values, then results that can be computed exactly in integers, then exp(y * log(x)) in
 * double-double. That last stage rounds its value with the error bound added and subtracted, and
 * when the two disagree the work is redone in 320-bit fixed point, starting from the logarithm
 * already found. The exact stage has to come before the approximate ones, because no error bound,
 * however small, can decide a true tie. The stages share constant tables and no mutable state, and
 * each one relies on ranges that the tests before it have established.
 */
#include "sim/zv_math.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "sim/zv_double_double.hpp"

// Contents
//   bits         binary64 fields, powers of two, rounding a scaled integer
//   exact        results that are dyadic rationals (every double and every halfway point)
//   log          log(x) in double-double: two table steps and a short series
//   exp          exp(t) in double-double, rounded once unless too close to a halfway point
//   slow         fixed-point log and exp that decide those close cases
//   pow          special values, exact results, then exp(y * log(x))

namespace {

using DD = ZVDoubleDouble;

const double INF = std::numeric_limits<double>::infinity();
// Adding and subtracting 1.5 * 2^52 rounds a double below 2^51 to an integer.
const double ROUNDER = 0x1.8p52;

// --- bits ----------------------------------------------------------------------------------------

const uint64_t MANTISSA_MASK = (uint64_t(1) << 52) - 1;
// The leading 1 of a normal number, which binary64 does not store; significand puts it back so
// that the mantissa can be used as an integer.
const uint64_t IMPLICIT_BIT = uint64_t(1) << 52;

// memcpy reads the representation without breaking the aliasing rules, which a pointer cast would
// do.
uint64_t bits_of(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The inverse of bits_of. Nothing is checked, so the caller must supply a sensible exponent field:
// 1023 << 52 gives 1.0.
double from_bits(uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// v = m * 2^e with m < 2^53, for finite v >= 0.
void significand(double v, uint64_t& m, int64_t& e) {
    // The shift below leaves the sign bit on top of the 11 exponent bits, so a negative v would
    // give a wrong exponent; callers with signed values pass std::fabs(v). For 1.0 the field is
    // 1023, which yields m = 2^52 and e = -52.
    uint64_t b = bits_of(v);
    uint64_t field = b >> 52;
    m = b & MANTISSA_MASK;
    // Zero and subnormals have field 0 and no hidden bit, and their mantissa counts units of
    // 2^-1074. Field 1 gives the same exponent, 1 - 1075, so the two ranges join without a gap.
    e = -1074;
    if (field != 0) {
        m |= IMPLICIT_BIT;
        e = int64_t(field) - 1075;
    }
}

// 2^e for -1074 <= e <= 1023.
double pow2(int64_t e) {
    // The biased field e + 1023 runs from 1 to 2046 here, which covers the normal numbers.
    if (e >= -1022) return from_bits(uint64_t(e + 1023) << 52);
    // Below 2^-1022 the power is a single mantissa bit: e = -1074 sets bit 0 and e = -1023 sets
    // bit 51.
    return from_bits(uint64_t(1) << (e + 1074));
}

// Position of the highest set bit plus one: 5 gives 3, and 0 gives 0.
int bit_width(uint64_t m) {
    int n = 0;
    while (m != 0) {
        m >>= 1;
        ++n;
    }
    return n;
}

// (m + d) * 2^e rounded to nearest, ties to even, subnormals and overflow included.
// d is a fraction of a unit of m with |d| <= 1/2; only its sign (that of `sticky`)
// matters, and only when the bits dropped from m are exactly one half.
double round_scaled(uint64_t m, int64_t e, double sticky) {
    // Zero has no leading bit, so the exponent arithmetic below would be meaningless for it.
    if (m == 0) return 0.0;
    int width = bit_width(m);
    // The value lies in [2^lead, 2^(lead + 1)), so lead alone tells whether it overflows and how
    // many bits the result can hold.
    int64_t lead = e + width - 1;
    if (lead > 1023) return INF;
    // A normal result keeps 53 bits, while a subnormal one loses a bit for each power of two below
    // 2^-1022: lead = -1023 keeps 52 and lead = -1074 keeps 1.
    int64_t keep = lead >= -1022 ? 53 : lead + 1075;
    // A negative count means the value is below 2^-1075, less than half the smallest subnormal.
    // With keep equal to 0 the value may still round up to 2^-1074, so that case goes on.
    if (keep < 0) return 0.0;
    int64_t shift = width - keep;
    // All of m fits in the result, so both the conversion and the product are exact.
    if (shift <= 0) return static_cast<double>(m) * pow2(e);
    // With a 64-bit m and keep = 0 the shift is 64, which is undefined on a uint64_t; then the
    // whole of m is remainder and q is 0.
    uint64_t q = shift >= 64 ? 0 : m >> shift;
    uint64_t rem = shift >= 64 ? m : m - (q << shift);
    uint64_t half = uint64_t(1) << (shift - 1);
    // For shift = 3 the half is 4: a remainder of 5 goes up and 3 goes down. A remainder of
    // exactly 4 goes up if sticky is positive, down if it is negative, and to the even q if it is
    // zero.
    bool up = rem > half || (rem == half && (sticky > 0.0 || (sticky == 0.0 && (q & 1) != 0)));
    if (up) ++q;
    // A carry can make q equal 2^53, which a double still holds exactly, so no renormalising is
    // needed. At the top of the range that carry gives 2^53 * 2^971, which overflows to infinity
    // as rounding to nearest requires.
    return static_cast<double>(q) * pow2(e + shift);
}

// The sum lands in [2^52, 2^53), where doubles are one apart, so the addition itself does the
// rounding, with ties to even: 2.5 becomes 2. This holds for |v| < 2^51 in the default rounding
// mode, and a compiler allowed to reassociate floating point would cancel the two steps.
double round_to_integer(double v) { return (v + ROUNDER) - ROUNDER; }

// --- exact ---------------------------------------------------------------------------------------

// v = m * 2^e with m odd, for finite v > 0.
void odd_parts(double v, uint64_t& m, int64_t& e) {
    // The loop below ends because m has a set bit; a zero v would make it run forever. pow has
    // dealt with zero before this is reached. For 12 the result is m = 3, e = 2.
    significand(v, m, e);
    while ((m & 1) == 0) {
        m >>= 1;
        ++e;
    }
}

// Expects v > 0. A normal number is a power of two when its stored mantissa is empty, and a
// subnormal one when it has a single set bit, which b & (b - 1) detects by clearing the lowest.
bool is_power_of_two(double v) {
    uint64_t b = bits_of(v);
    if ((b >> 52) != 0) return (b & MANTISSA_MASK) == 0;
    return (b & (b - 1)) == 0;
}

// x^y for x > 0 whenever it is m * 2^e with m < 2^64. Every double and every halfway
// point between two doubles is such a number; any other result is irrational or has
// an odd part of 64 bits or more, so it lies far enough from a halfway point for the
// double-double path to round it right.
bool exact_pow(double x, double y, double& out) {
    // Unless x is a power of two, x^y is dyadic only when y = n / 2^d with d <= 5:
    // an odd x would have to be a perfect 2^d-th power below 2^53.
    double y32 = y * 32.0;
    // A cheap way out before any factoring: y is a multiple of 1/32 exactly when y32 is an
    // integer. Values of 2^51 and up are outside the range of round_to_integer, so they skip the
    // test and are settled by the exact exponent ye further down.
    bool finer_than_32nds = std::fabs(y32) < 0x1p51 && y32 != round_to_integer(y32);
    bool x_power = is_power_of_two(x);
    if (finer_than_32nds && !x_power) return false;

    uint64_t xm, ym;
    int64_t xe, ye;
    // From here x = xm * 2^xe and |y| = ym * 2^ye with xm and ym odd, so the remaining decisions
    // are made on integers.
    odd_parts(x, xm, xe);
    odd_parts(std::fabs(y), ym, ye);

    // Because ym is odd, xe * y is an integer only if 2^-ye divides xe. |xe| is at most 1074, so
    // no divisor of 2^12 or more can work, which also keeps the shift small. For x = 4 and y =
    // 1.5, xe = 2, ym = 3 and ye = -1, giving e = (2 / 2) * 3 = 3 and the result 8.
    if (x_power) {
        // x^y = 2^(xe * y), dyadic when xe * y is an integer (xe != 0 since x != 1).
        if (ye < 0 && (ye < -11 || xe % (int64_t(1) << -ye) != 0)) return false;
        // This estimate guards the integer product below, which could overflow int64_t for a huge
        // y. Beyond 1e5 in magnitude the result is far outside the range of doubles, so infinity
        // or zero is certain; within it, ye is at most 16 when positive and the shift is harmless.
        double approx = static_cast<double>(xe) * y;
        if (approx > 1e5 || approx < -1e5) {
            out = approx > 0.0 ? INF : 0.0;
            return true;
        }
        int64_t e = ye < 0 ? (xe / (int64_t(1) << -ye)) * int64_t(ym) : xe * int64_t(ym) * (int64_t(1) << ye);
        // ym and ye came from |y|, so the sign is restored here.
        if (y < 0.0) e = -e;
        // round_scaled covers the edges: e = -1075 is exactly halfway between zero and the
        // smallest subnormal and goes to the even side, zero.
        out = round_scaled(1, e, 0.0);
        return true;
    }
    if (y < 0.0) return false; // 1 / (odd m)^n is not dyadic
    // Each pass moves one factor of 1/2 from y into a square root of x, which is dyadic only if xe
    // is even and xm is a perfect square. For x = 2.25 = 9 * 2^-2 and y = 1.5 = 3 * 2^-1, one pass
    // leaves 3 * 2^-1 to be cubed, and the end result is 27 * 2^-3 = 3.375.
    for (; ye < 0; ++ye) {
        if ((xe & 1) != 0) return false;
        // xm is below 2^53, so its conversion is exact and the root of a perfect square comes out
        // exact. Multiplying back rejects every other xm.
        uint64_t root = static_cast<uint64_t>(std::sqrt(static_cast<double>(xm)));
        if (root * root != xm) return false;
        xm = root;
        // Exact, since odd xe was rejected at the top of the loop.
        xe /= 2;
    }
    // xm >= 3, so xm^n >= 2^64 once n > 40.
    if (ye > 6 || ym > 40) return false;
    // The limits just tested keep this at 40 * 64 or less, so the shift cannot overflow.
    uint64_t n = ym << ye;
    if (n > 40) return false;
    uint64_t p = 1;
    for (uint64_t i = 0; i < n; ++i) {
        // The division tests for overflow before the multiplication can wrap. With xm = 5, n = 27
        // still fits in 64 bits and n = 28 does not, so the latter is left to the approximate
        // path.
        if (p > UINT64_MAX / xm) return false;
        p *= xm;
    }
    // p is the full product, so this is the one rounding of the result.
    out = round_scaled(p, xe * int64_t(n), 0.0);
    return true;
}

// --- log -----------------------------------------------------------------------------------------

// ln 2 = LN2_HI + LN2_MID + LN2_LO; the first two have 42 bits, so their products with
// an exponent (|e| < 1100) are exact.
const double LN2_HI = 0x1.62e42fefa38p-1;
const double LN2_MID = 0x1.ef35793c768p-45;
const double LN2_LO = -0x1.9ff0342542fc3p-90;

// Step 1, indexed by the top 7 bits of the significand in [1, 2): r has 8 bits and
// is close to 1/m, with m halved from index 53 on so that m lies in [0.707, 1.414);
// -log(r) in double-double. Then m * r - 1 is exact and below 2^-7 in magnitude.
struct LogStep {
    // So few bits let two_prod_short multiply by it without splitting it.
    double r;
    // The sign is already turned: log(m) = log(m * r) - log(r), so log_dd adds this value.
    double log_hi;
    double log_lo;
};
// Index 53 starts at 1 + 53/128, about 1.414. Halving from there on keeps log(m) near zero, so x
// just below 1 gets e = 0 instead of a -ln 2 that nearly cancels against log(m). The table must
// agree with this constant: its entries have r above 1 from that index until the last one.
const int HALVE_FROM = 53;
// The first and last entries are exactly r = 1 with logarithm 0. They serve x just above and just
// below 1, where a nonzero table value would have to cancel and would spoil the relative accuracy.
const LogStep LOG_STEP1[128] = {
    {0x1p+0, 0x0p+0, 0x0p+0},
    {0x1.fap-1, 0x1.82448a388a2aap-7, 0x1.04b16137f09ap-62},
    {0x1.f6p-1, 0x1.432a925980cc1p-6, -0x1.8cdaf39004192p-60},
    {0x1.f2p-1, 0x1.c63d2ec14aaf2p-6, -0x1.ce030a686bd86p-60},
    {0x1.eep-1, 0x1.252f32f8d183fp-5, -0x1.947f792615916p-59},
    {0x1.eap-1, 0x1.67c94f2d4bb58p-5, 0x1.0413e6505e603p-59},
    {0x1.e8p-1, 0x1.894aa149fb343p-5, 0x1.a8be97660a23dp-60},
    {0x1.e4p-1, 0x1.ccb73cdddb2ccp-5, -0x1.e48fb0500efd4p-59},
    {0x1.ep-1, 0x1.08598b59e3a07p-4, -0x1.dd7009902bf32p-58},
    {0x1.dcp-1, 0x1.2aa04a44717a5p-4, -0x1.d15d38d2fa3f7p-58},
    {0x1.dap-1, 0x1.3bdf5a7d1ee64p-4, 0x1.7a976d3b5b45fp-59},
    {0x1.d6p-1, 0x1.5e95a4d9791cbp-4, 0x1.f38745c5c450ap-58},
    {0x1.d2p-1, 0x1.8197e2f40e3fp-4, 0x1.b9f2dffbeed43p-60},
    {0x1.dp-1, 0x1.9335e5d594989p-4, -0x1.478a85704ccb7p-58},
    {0x1.ccp-1, 0x1.b6ac88dad5b1cp-4, -0x1.0057eed1ca59fp-59},
    {0x1.c8p-1, 0x1.da727638446a2p-4, 0x1.401fa71733019p-58},
    {0x1.c6p-1, 0x1.ec739830a112p-4, -0x1.a2bf991780d3fp-59},
    {0x1.c2p-1, 0x1.08598b59e3a07p-3, -0x1.dd7009902bf32p-57},
    {0x1.cp-1, 0x1.1178e8227e47cp-3, -0x1.0e63a5f01c691p-58},
    {0x1.bcp-1, 0x1.23d712a49c202p-3, -0x1.6e38161051d69p-57},
    {0x1.bap-1, 0x1.2d1610c86813ap-3, -0x1.499a3f25af95fp-58},
    {0x1.b6p-1, 0x1.3fb45a59928ccp-3, -0x1.d87e6a354d056p-57},
    {0x1.b4p-1, 0x1.4913d8333b561p-3, -0x1.0d5604930f135p-58},
    {0x1.bp-1, 0x1.5bf406b543db2p-3, -0x1.1f5b44c0df7e7p-61},
    {0x1.aep-1, 0x1.6574ebe8c133ap-3, -0x1.d34f0f4621bedp-60},
    {0x1.aap-1, 0x1.7898d85444c73p-3, 0x1.ef8f6ebcfb201p-58},
    {0x1.a8p-1, 0x1.823c16551a3c2p-3, -0x1.1232ce70be781p-57},
    {0x1.a6p-1, 0x1.8beafeb38fe8cp-3, 0x1.55aa8b6997a4p-58},
    {0x1.a2p-1, 0x1.9f6c407089664p-3, 0x1.35a19605e67efp-59},
    {0x1.ap-1, 0x1.a93ed3c8ad9e3p-3, 0x1.bcafa9de97203p-57},
    {0x1.9ep-1, 0x1.b31d8575bce3dp-3, -0x1.6353ab386a94dp-57},
    {0x1.9ap-1, 0x1.c6ffbc6f00f71p-3, -0x1.8e58b2c57a4a5p-57},
    {0x1.98p-1, 0x1.d1037f2655e7bp-3, 0x1.60629242471a2p-57},
    {0x1.96p-1, 0x1.db13db0d4894p-3, 0x1.aa11d49f96cb9p-58},
    {0x1.94p-1, 0x1.e530effe71012p-3, 0x1.2276041f43042p-59},
    {0x1.9p-1, 0x1.f991c6cb3b379p-3, 0x1.f665066f980a2p-57},
    {0x1.8ep-1, 0x1.01eae5626c691p-2, -0x1.18290bd2932e2p-59},
    {0x1.8cp-1, 0x1.07138604d5862p-2, 0x1.cdb16ed4e9138p-56},
    {0x1.8ap-1, 0x1.0c42d676162e3p-2, 0x1.162c79d5d11eep-58},
    {0x1.88p-1, 0x1.1178e8227e47cp-2, -0x1.0e63a5f01c691p-57},
    {0x1.84p-1, 0x1.1bf99635a6b95p-2, -0x1.12aeb84249223p-57},
    {0x1.82p-1, 0x1.214456d0eb8d4p-2, 0x1.f7ae91aeba60ap-57},
    {0x1.8p-1, 0x1.269621134db92p-2, 0x1.e0efadd9db02bp-56},
    {0x1.7ep-1, 0x1.2bef07cdc9354p-2, -0x1.82dad7fd86088p-56},
    {0x1.7cp-1, 0x1.314f1e1d35ce4p-2, -0x1.3d69909e5c3dcp-56},
    {0x1.7ap-1, 0x1.36b6776be1117p-2, -0x1.324f0e883858ep-58},
    {0x1.78p-1, 0x1.3c25277333184p-2, -0x1.2ad27e50a8ec6p-56},
    {0x1.76p-1, 0x1.419b423d5e8c7p-2, 0x1.0dbb243827392p-57},
    {0x1.74p-1, 0x1.4718dc271c41bp-2, 0x1.8fb4c14c56eefp-60},
    {0x1.72p-1, 0x1.4c9e09e172c3cp-2, -0x1.123615b147a5dp-58},
    {0x1.7p-1, 0x1.522ae0738a3d8p-2, -0x1.8f7e9b38a6979p-57},
    {0x1.6ep-1, 0x1.57bf753c8d1fbp-2, -0x1.0908d15f88b63p-57},
    {0x1.6cp-1, 0x1.5d5bddf595f3p-2, -0x1.6541148cbb8a2p-56},
    {0x1.6ap+0, -0x1.62c82f2b9c795p-2, -0x1.7b7af915300e5p-57},
    {0x1.68p+0, -0x1.5d1bdbf5809cap-2, -0x1.4236383dc7fe1p-56},
    {0x1.66p+0, -0x1.5767717455a6cp-2, -0x1.526adb283660cp-56},
    {0x1.64p+0, -0x1.51aad872df82dp-2, -0x1.3927ac19f55e3p-59},
    {0x1.62p+0, -0x1.4be5f957778a1p-2, 0x1.259b35b04813dp-57},
    {0x1.6p+0, -0x1.4618bc21c5ec2p-2, -0x1.f42decdeccf1dp-56},
    {0x1.5ep+0, -0x1.404308686a7e4p-2, 0x1.0bcfb6082ce6dp-56},
    {0x1.5cp+0, -0x1.3a64c556945eap-2, 0x1.c68651945f97cp-57},
    {0x1.5ap+0, -0x1.347dd9a987d55p-2, 0x1.4dd4c580919f8p-57},
    {0x1.58p+0, -0x1.2e8e2bae11d31p-2, 0x1.8f4cdb95ebdf9p-56},
    {0x1.56p+0, -0x1.2895a13de86a3p-2, -0x1.7ad24c13f040ep-56},
    {0x1.54p+0, -0x1.22941fbcf7966p-2, 0x1.76f5eb09628afp-56},
    {0x1.52p+0, -0x1.1c898c16999fbp-2, 0x1.0e5c62aff1c44p-60},
    {0x1.5p+0, -0x1.1675cababa60ep-2, -0x1.ce63eab883717p-61},
    {0x1.5p+0, -0x1.1675cababa60ep-2, -0x1.ce63eab883717p-61},
    {0x1.4ep+0, -0x1.1058bf9ae4ad5p-2, -0x1.89fa0ab4cb31dp-58},
    {0x1.4cp+0, -0x1.0a324e27390e3p-2, -0x1.7dcfde8061c03p-56},
    {0x1.4ap+0, -0x1.0402594b4d041p-2, 0x1.28ec217a5022dp-57},
    {0x1.48p+0, -0x1.fb9186d5e3e2bp-3, 0x1.caaae64f21acbp-57},
    {0x1.46p+0, -0x1.ef0adcbdc5936p-3, -0x1.48637950dc20dp-57},
    {0x1.46p+0, -0x1.ef0adcbdc5936p-3, -0x1.48637950dc20dp-57},
    {0x1.44p+0, -0x1.e27076e2af2e6p-3, 0x1.61578001e0162p-59},
    {0x1.42p+0, -0x1.d5c216b4fbb91p-3, -0x1.6e443597e4d4p-57},
    {0x1.4p+0, -0x1.c8ff7c79a9a22p-3, 0x1.4f689f8434012p-57},
    {0x1.3ep+0, -0x1.bc286742d8cd6p-3, -0x1.4fce744870f55p-58},
    {0x1.3ep+0, -0x1.bc286742d8cd6p-3, -0x1.4fce744870f55p-58},
    {0x1.3cp+0, -0x1.af3c94e80bff3p-3, 0x1.398cff3641985p-58},
    {0x1.3ap+0, -0x1.a23bc1fe2b563p-3, -0x1.93711b07a998cp-59},
    {0x1.38p+0, -0x1.9525a9cf456b4p-3, -0x1.d904c1d4e2e26p-57},
    {0x1.38p+0, -0x1.9525a9cf456b4p-3, -0x1.d904c1d4e2e26p-57},
    {0x1.36p+0, -0x1.87fa06520c911p-3, 0x1.bf7fdbfa08d9ap-57},
    {0x1.34p+0, -0x1.7ab890210d909p-3, -0x1.be36b2d6a0608p-59},
    {0x1.32p+0, -0x1.6d60fe719d21dp-3, 0x1.caae268ecd179p-57},
    {0x1.32p+0, -0x1.6d60fe719d21dp-3, 0x1.caae268ecd179p-57},
    {0x1.3p+0, -0x1.5ff3070a793d4p-3, 0x1.bc60efafc6f6ep-58},
    {0x1.2ep+0, -0x1.526e5e3a1b438p-3, 0x1.746ff8a470d3ap-57},
    {0x1.2ep+0, -0x1.526e5e3a1b438p-3, 0x1.746ff8a470d3ap-57},
    {0x1.2cp+0, -0x1.44d2b6ccb7d1ep-3, -0x1.9f4f6543e1f88p-57},
    {0x1.2ap+0, -0x1.371fc201e8f74p-3, -0x1.de6cb62af18ap-58},
    {0x1.2ap+0, -0x1.371fc201e8f74p-3, -0x1.de6cb62af18ap-58},
    {0x1.28p+0, -0x1.29552f81ff523p-3, -0x1.301771c407dbfp-57},
    {0x1.26p+0, -0x1.1b72ad52f67ap-3, -0x1.483023472cd74p-58},
    {0x1.26p+0, -0x1.1b72ad52f67ap-3, -0x1.483023472cd74p-58},
    {0x1.24p+0, -0x1.0d77e7cd08e59p-3, -0x1.9a5dc5e9030acp-57},
    {0x1.22p+0, -0x1.fec9131dbeabbp-4, 0x1.5746b9981b36cp-58},
    {0x1.22p+0, -0x1.fec9131dbeabbp-4, 0x1.5746b9981b36cp-58},
    {0x1.2p+0, -0x1.e27076e2af2e6p-4, 0x1.61578001e0162p-60},
    {0x1.1ep+0, -0x1.c5e548f5bc743p-4, -0x1.5d617ef8161b1p-60},
    {0x1.1ep+0, -0x1.c5e548f5bc743p-4, -0x1.5d617ef8161b1p-60},
    {0x1.1cp+0, -0x1.a926d3a4ad563p-4, -0x1.942f48aa70ea9p-58},
    {0x1.1cp+0, -0x1.a926d3a4ad563p-4, -0x1.942f48aa70ea9p-58},
    {0x1.1ap+0, -0x1.8c345d6319b21p-4, 0x1.4a697ab3424a9p-61},
    {0x1.18p+0, -0x1.6f0d28ae56b4cp-4, 0x1.906d99184b992p-58},
    {0x1.18p+0, -0x1.6f0d28ae56b4cp-4, 0x1.906d99184b992p-58},
    {0x1.16p+0, -0x1.51b073f06183fp-4, -0x1.a49e39a1a8be4p-58},
    {0x1.16p+0, -0x1.51b073f06183fp-4, -0x1.a49e39a1a8be4p-58},
    {0x1.14p+0, -0x1.341d7961bd1d1p-4, 0x1.b599f227becbbp-58},
    {0x1.12p+0, -0x1.16536eea37ae1p-4, 0x1.79da3e8c22cdap-60},
    {0x1.12p+0, -0x1.16536eea37ae1p-4, 0x1.79da3e8c22cdap-60},
    {0x1.1p+0, -0x1.f0a30c01162a6p-5, -0x1.85f325c5bbacdp-59},
    {0x1.1p+0, -0x1.f0a30c01162a6p-5, -0x1.85f325c5bbacdp-59},
    {0x1.0ep+0, -0x1.b42dd711971bfp-5, 0x1.eb9759c130499p-60},
    {0x1.0ep+0, -0x1.b42dd711971bfp-5, 0x1.eb9759c130499p-60},
    {0x1.0cp+0, -0x1.77458f632dcfcp-5, -0x1.18d3ca87b9296p-59},
    {0x1.0ap+0, -0x1.39e87b9febd6p-5, 0x1.5bfa937f551bbp-59},
    {0x1.0ap+0, -0x1.39e87b9febd6p-5, 0x1.5bfa937f551bbp-59},
    {0x1.08p+0, -0x1.f829b0e7833p-6, -0x1.33e3f04f1ef23p-60},
    {0x1.08p+0, -0x1.f829b0e7833p-6, -0x1.33e3f04f1ef23p-60},
    {0x1.06p+0, -0x1.7b91b07d5b11bp-6, 0x1.5b602ace3a51p-60},
    {0x1.06p+0, -0x1.7b91b07d5b11bp-6, 0x1.5b602ace3a51p-60},
    {0x1.04p+0, -0x1.fc0a8b0fc03e4p-7, 0x1.83092c59642a1p-62},
    {0x1.04p+0, -0x1.fc0a8b0fc03e4p-7, 0x1.83092c59642a1p-62},
    {0x1.02p+0, -0x1.fe02a6b106789p-8, 0x1.e44b7e3711ebfp-67},
    {0x1.02p+0, -0x1.fe02a6b106789p-8, 0x1.e44b7e3711ebfp-67},
    {0x1p+0, 0x0p+0, 0x0p+0},
};

// Step 2: -log(1 - j / 2^13) for j in [-LOG_STEP2_HALF, LOG_STEP2_HALF], taking z1 to
// (1 + z1)(1 - j / 2^13) - 1, below 2^-13.9 in magnitude.
const int LOG_STEP2_HALF = 66;
// Entry j is stored at index j + LOG_STEP2_HALF, so the middle entry, j = 0, is exactly zero. With
// |z1| < 2^-7, (z1 - z1^2) * 2^13 stays within about 64.5, so the rounded j fits inside the 66
// entries on either side.
const DD LOG_STEP2[2 * LOG_STEP2_HALF + 1] = {
    {-0x1.06f13418a4f54p-7, -0x1.f9abd80560bc9p-61},
    {-0x1.02f953785813ap-7, 0x1.bf5a90a595ffdp-62},
    {-0x1.fe02a6b106789p-8, 0x1.e44b7e3711ebfp-67},
    {-0x1.f612676e64ae5p-8, -0x1.3690a6651ee8fp-62},
    {-0x1.ee21e924e23b4p-8, 0x1.6cf821c263a74p-62},
    {-0x1.e6312bd09634dp-8, -0x1.f35bb3c15cf44p-62},
    {-0x1.de402f6d9753ap-8, 0x1.9748de9dfa67p-65},
    {-0x1.d64ef3f7fbf2dp-8, -0x1.d3392ad399e34p-65},
    {-0x1.ce5d796bda107p-8, -0x1.5db02c2fa625ep-66},
    {-0x1.c66bbfc5474d4p-8, 0x1.ea5321800b155p-62},
    {-0x1.be79c70058ec9p-8, 0x1.964fefef02b62p-66},
    {-0x1.b6878f1923d48p-8, 0x1.7366bbffdacb3p-63},
    {-0x1.ae95180bbc8dap-8, 0x1.c578556a87dcfp-63},
    {-0x1.a6a261d437431p-8, -0x1.30b88be10313ap-63},
    {-0x1.9eaf6c6ea7c28p-8, -0x1.075aa97862868p-64},
    {-0x1.96bc37d7217cp-8, 0x1.cc1e4827ec1cp-63},
    {-0x1.8ec8c409b782p-8, 0x1.43d60e7c83192p-64},
    {-0x1.86d511027c896p-8, 0x1.9553d83a59ec6p-63},
    {-0x1.7ee11ebd82e94p-8, 0x1.61e96e2fc5d9p-62},
    {-0x1.76eced36dc9bp-8, 0x1.465b943b408d3p-64},
    {-0x1.6ef87c6a9b3a5p-8, 0x1.ea64f08fa1a51p-62},
    {-0x1.6703cc54d004ep-8, -0x1.0618660815da4p-63},
    {-0x1.5f0edcf18bdabp-8, -0x1.bb9ce1abdb5ffp-62},
    {-0x1.5719ae3cdf3dcp-8, -0x1.aea83b63164a9p-62},
    {-0x1.4f244032da522p-8, 0x1.7575cedd94dep-62},
    {-0x1.472e92cf8cddbp-8, -0x1.d0b15d8799047p-62},
    {-0x1.3f38a60f06489p-8, -0x1.693c937494046p-62},
    {-0x1.374279ed559c9p-8, -0x1.6c4819e620d6p-63},
    {-0x1.2f4c0e6689856p-8, -0x1.a5ee24a4a1ea1p-62},
    {-0x1.27556376b0509p-8, -0x1.c5ef8402e20b1p-62},
    {-0x1.1f5e7919d7ed7p-8, 0x1.57d29ea3555fbp-63},
    {-0x1.17674f4c0decfp-8, 0x1.afbd1cf9f689bp-62},
    {-0x1.0f6fe6095f81bp-8, -0x1.8d26103d29129p-62},
    {-0x1.07783d4dd9802p-8, 0x1.fa6f6f07f4e78p-65},
    {-0x1.ff00aa2b10bcp-9, -0x1.2821ad5a6d353p-63},
    {-0x1.ef105ab8f0659p-9, 0x1.3361f9037b491p-64},
    {-0x1.df1f8c3d696eap-9, 0x1.22dca9dba237bp-65},
    {-0x1.cf2e3eb0928bep-9, 0x1.4681f36bb0738p-66},
    {-0x1.bf3c720a81b4cp-9, 0x1.068612dcc0452p-66},
    {-0x1.af4a26434c236p-9, -0x1.8366d53eb1d6ap-65},
    {-0x1.9f575b5306548p-9, -0x1.013360751e43cp-64},
    {-0x1.8f641131c4076p-9, -0x1.e6fab78aca912p-68},
    {-0x1.7f7047d7983dap-9, -0x1.a275a19204e8p-63},
    {-0x1.6f7bff3c953b5p-9, -0x1.59793b5acf3a3p-64},
    {-0x1.5f873758cc86ap-9, 0x1.b0782ba64d81ap-65},
    {-0x1.4f91f0244ee7ep-9, -0x1.c6fe33cd1474fp-63},
    {-0x1.3f9c29972c699p-9, -0x1.d3590790ade9ep-63},
    {-0x1.2fa5e3a974581p-9, 0x1.0f2e553123101p-64},
    {-0x1.1faf1e5335418p-9, -0x1.bae5f7b7d619bp-63},
    {-0x1.0fb7d98c7cf6p-9, -0x1.ede2f1775134dp-64},
    {-0x1.ff802a9ab10e6p-10, -0x1.e29e3a153e3b2p-64},
    {-0x1.df8fa31ba890bp-10, -0x1.cf6523e295becp-64},
    {-0x1.bf9e1c8bf79c8p-10, 0x1.7f81b30427cfcp-65},
    {-0x1.9fab96dbb3de1p-10, 0x1.114647a8be031p-64},
    {-0x1.7fb811faf1845p-10, -0x1.b9e6dbb624f97p-65},
    {-0x1.5fc38dd9c340bp-10, -0x1.bb2ff45fa193cp-66},
    {-0x1.3fce0a683a46cp-10, -0x1.027199cd06ae6p-65},
    {-0x1.1fd78796664c3p-10, 0x1.008492edb73c2p-65},
    {-0x1.ffc00aa8ab11p-11, 0x1.0fecbeb9b6cdbp-65},
    {-0x1.bfcf07242969dp-11, -0x1.5db4d2b3efe1cp-67},
    {-0x1.7fdc047f5e185p-11, 0x1.bfa5c57d202d3p-65},
    {-0x1.3fe7029a5c947p-11, 0x1.4d578bf46e36ap-66},
    {-0x1.ffe002aa6ab11p-12, -0x1.99e2b62cc632dp-70},
    {-0x1.7fee011febc18p-12, -0x1.2b9bcf5d3f323p-66},
    {-0x1.fff000aaa2ab1p-13, -0x1.0bbc04dc4e3dcp-69},
    {-0x1.fff8002aa9aabp-14, -0x1.10e6678af0afcp-70},
    {0x0p+0, 0x0p+0},
    {0x1.0004001555d56p-13, -0x1.ddd88863f53f6p-67},
    {0x1.0008005559559p-12, -0x1.dd332a0e20e2fp-66},
    {0x1.8012012014418p-12, 0x1.3acbcf76e0326p-66},
    {0x1.0010015575589p-11, -0x1.c8863f23ef222p-65},
    {0x1.4019029af8d47p-11, -0x1.f48c2a4df0dfdp-72},
    {0x1.80240480a2185p-11, 0x1.32d23a9b0178ap-68},
    {0x1.c031072681a9ep-11, 0x1.20f00b5308d22p-65},
    {0x1.0020055655889p-10, 0x1.9abe6bf0fa436p-65},
    {0x1.202887999a6c6p-10, -0x1.b055a54100f9ep-64},
    {0x1.40320a6d1c471p-10, 0x1.b31f3f686cf3dp-65},
    {0x1.603c8de0e9614p-10, 0x1.e6c210918d1bfp-66},
    {0x1.8048120511854p-10, 0x1.9cf9d61bcb04p-64},
    {0x1.a05496e9a5ff9p-10, 0x1.226735723a6c3p-64},
    {0x1.c0621c9eb99eep-10, 0x1.c2a9e61b7de71p-66},
    {0x1.e070a33460b45p-10, 0x1.8db754902c8d5p-64},
    {0x1.0040155d5889ep-9, -0x1.8f98e1113f403p-65},
    {0x1.104859a0e109ep-9, -0x1.7e99e35a60879p-63},
    {0x1.20511e6cd646fp-9, -0x1.1d1fb52d05deap-65},
    {0x1.305a63c9456f9p-9, -0x1.f3c7f636d2b2cp-63},
    {0x1.406429be3c73cp-9, 0x1.bd84dd2de6e3ep-64},
    {0x1.506e7053ca059p-9, -0x1.c2a1fe70c852ap-63},
    {0x1.60793791fd98ap-9, 0x1.e34af78fa1cb5p-64},
    {0x1.70847f80e762ep-9, -0x1.6adb405d02e08p-63},
    {0x1.80904828985cp-9, 0x1.a5a9c30313fb6p-63},
    {0x1.909c9191223e3p-9, -0x1.95da7c7fa4e98p-65},
    {0x1.a0a95bc29785ap-9, -0x1.0527bfe0f112p-63},
    {0x1.b0b6a6c50b70fp-9, 0x1.7497fd953d0e8p-63},
    {0x1.c0c472a092015p-9, 0x1.f4d8c72b2e81ap-63},
    {0x1.d0d2bf5d3ffa7p-9, -0x1.3f3069e21a168p-63},
    {0x1.e0e18d032ae28p-9, -0x1.c07b266690369p-65},
    {0x1.f0f0db9a6902ap-9, -0x1.6576da991bd0cp-65},
    {0x1.0080559588b35p-8, 0x1.f96638cf63677p-62},
    {0x1.08887dde9deecp-8, 0x1.2828d69f384bbp-63},
    {0x1.1090e6ac807c8p-8, -0x1.10c7e92d3a3b2p-62},
    {0x1.189990033d07p-8, 0x1.6040edc4d83edp-64},
    {0x1.20a279e6e09a7p-8, -0x1.a5b7636159117p-63},
    {0x1.28aba45b78a48p-8, -0x1.15aee8b8b1cecp-66},
    {0x1.30b50f6512f4bp-8, 0x1.3d222c316dd91p-64},
    {0x1.38bebb07bdbc4p-8, -0x1.ba5eccbaedcd5p-62},
    {0x1.40c8a747878e2p-8, -0x1.c41f1fffceda2p-63},
    {0x1.48d2d4287f5f4p-8, -0x1.738b8a6d2853ap-62},
    {0x1.50dd41aeb4865p-8, 0x1.c031a3d77d2a1p-62},
    {0x1.58e7efde36bc3p-8, -0x1.89c8892b8b862p-62},
    {0x1.60f2debb161b7p-8, -0x1.f29eddba2b298p-62},
    {0x1.68fe0e496320dp-8, 0x1.3523deb274e95p-63},
    {0x1.71097e8d2eab4p-8, -0x1.4946072f015eap-69},
    {0x1.79152f8a89fbbp-8, -0x1.0a7445320051cp-62},
    {0x1.8121214586b54p-8, 0x1.c14b9f9377a1dp-65},
    {0x1.892d53c236dd6p-8, 0x1.865444b8fc13cp-62},
    {0x1.9139c704acdbdp-8, -0x1.3c6cb10bd079p-62},
    {0x1.99467b10fb7a7p-8, 0x1.0d0c0692aa116p-62},
    {0x1.a1536feb35e5cp-8, 0x1.d1236d38492f7p-62},
    {0x1.a960a5976fac9p-8, 0x1.e79bcb46757d8p-62},
    {0x1.b16e1c19bcc03p-8, 0x1.545dfba4cfdd4p-63},
    {0x1.b97bd37631747p-8, -0x1.e4b51de5418a3p-63},
    {0x1.c189cbb0e27fbp-8, -0x1.44962158133afp-62},
    {0x1.c99804cde4fafp-8, 0x1.2b99e7beaf5fep-62},
    {0x1.d1a67ed14e62p-8, -0x1.406c5e1bfd2dbp-62},
    {0x1.d9b539bf34932p-8, 0x1.dd002edf5cbcbp-62},
    {0x1.e1c4359badcfbp-8, -0x1.f6a4893fbd6a9p-62},
    {0x1.e9d3726ad0bb8p-8, -0x1.f40dc8300e535p-63},
    {0x1.f1e2f030b45d8p-8, -0x1.3793f4dbedb19p-66},
    {0x1.f9f2aef1701f8p-8, -0x1.b3f449954bbc3p-62},
    {0x1.010157588de71p-7, 0x1.46662d417cedp-62},
    {0x1.050977b9e7ccap-7, 0x1.5c8bf9eee4ae3p-63},
    {0x1.0911b89ed209dp-7, 0x1.2d28eff660f62p-65},
};

// Neither fraction is representable in binary, so lo carries the bits that follow those in hi.
const DD THIRD = {0x1.5555555555555p-2, 0x1.5555555555555p-56};
const DD SIXTH = {0x1.5555555555555p-3, 0x1.5555555555555p-57};

// log(1 + z) for |z| < 2^-13.9, relative error about 2^-106: relative, because for x
// near 1 this is all of log x and a large y multiplies its error. Horner from the
// z^4 term down, each step in as many bits as the final sum still sees.
DD log1p_small(DD z) {
    // The series is arranged as a + a^2 * (-1/2 + a * (1/3 - a/4 + a * r5)), with r5 holding the
    // terms from a/5 to a^4/8 in plain double. The first term left out, a^9/9, is below 2^-114
    // relative to a.
    double a = z.hi;
    double r5 =
        a * (0x1.999999999999ap-3 + a * (-0x1.5555555555555p-3 + a * (0x1.2492492492492p-3 - a * 0.125)));
    // Scaling by -0.25 is exact, so two_sum captures 1/3 - a/4 without loss apart from the tail of
    // 1/3, which the next step adds.
    DD c3 = DD::two_sum(THIRD.hi, -0.25 * a);
    c3.lo += THIRD.lo + a * r5;
    DD c3a = DD::two_prod(a, c3.hi);
    // fast_two_sum needs its larger argument first: |a * c3| is far below 0.5 for such a small a.
    DD c2 = DD::fast_two_sum(-0.5, c3a.hi);
    c2.lo += c3a.lo + a * c3.lo;
    DD sq = DD::square(a);
    DD q = DD::two_prod(sq.hi, c2.hi);
    q.lo += sq.hi * c2.lo + sq.lo * c2.hi;
    // q is about -a^2/2, so a dominates; when a is zero, q is zero as well and the sum is still
    // exact.
    DD r = DD::fast_two_sum(a, q.hi);
    // z.lo / (1 + a)
    r.lo += q.lo + z.lo * (1.0 - a * (1.0 - a * (1.0 - a)));
    // Folds the collected corrections back in, so that lo is again a small remainder of hi.
    return DD::fast_two_sum(r.hi, r.lo);
}

// log(x) for finite x > 0 other than 1, relative error below 2^-103.
DD log_dd(double x) {
    int64_t e = 0;
    // A subnormal has no hidden bit and would be misread by the field extraction below.
    // Multiplying by 2^54 is exact and makes it normal, and e starts at -54 to compensate.
    if (x < 0x1p-1022) {
        x *= 0x1p54;
        e = -54;
    }
    uint64_t b = bits_of(x);
    e += int64_t(b >> 52) - 1023;
    // The top 7 of the 52 mantissa bits, hence the shift by 45. Setting the exponent field to 1023
    // then gives m in [1, 2).
    int i = int((b & MANTISSA_MASK) >> 45);
    double m = from_bits((b & MANTISSA_MASK) | (uint64_t(1023) << 52));
    if (i >= HALVE_FROM) {
        m *= 0.5;
        e += 1;
    }
    // For x = 3, m = 1.5 and i = 64, so m becomes 0.75 with e = 2. Entry 64 has r = 1.328125, and
    // m * r - 1 is exactly -2^-8.
    const LogStep& s1 = LOG_STEP1[i];
    DD mr = DD::two_prod_short(m, s1.r);
    double z1 = (mr.hi - 1.0) + mr.lo;

    // The ideal c solves (1 + z1)(1 - c) = 1, and z1 - z1^2 is the start of the series for z1 / (1
    // + z1). Continuing x = 3: (-2^-8 - 2^-16) * 2^13 = -32.125, so jd = -32 and c = -2^-8.
    double jd = round_to_integer((z1 - z1 * z1) * 0x1p13);
    double c = jd * 0x1p-13;
    double s = z1 - c; // exact: a multiple of 2^-60 below 2^-13
    // (1 + z1)(1 - c) - 1 equals (z1 - c) - z1 * c. c has few significant bits, so the short
    // product is exact.
    DD zc = DD::two_prod_short(z1, c);
    // The full two_sum is needed because s can be smaller than the product: for x = 3, s is 0 and
    // z2 is -2^-16.
    DD z2 = DD::two_sum(s, -zc.hi);
    z2 = DD::fast_two_sum(z2.hi, z2.lo - zc.lo);
    DD tail = log1p_small(z2);
    const DD& s2 = LOG_STEP2[int(jd) + LOG_STEP2_HALF];

    // Largest terms first, which lets most sums skip the ordering test: |e ln2| >= 0.69
    // > |log r| unless e = 0, and before the tail is added the sum is 0, a step-2 value
    // (at least 2^-13) or, outside the two buckets around 1, near |log x| >= 2^-8.
    double ed = static_cast<double>(e);
    DD acc = DD::fast_two_sum(ed * LN2_HI, s1.log_hi);
    // lo gathers the rounding error of each addition, so the order of the sums decides what may
    // use the cheaper fast_two_sum.
    double lo = acc.lo;
    acc = DD::fast_two_sum(acc.hi, ed * LN2_MID);
    lo += acc.lo;
    // No fixed order of size holds here: acc is zero for x near 1, while s2.hi may not be.
    acc = DD::two_sum(acc.hi, s2.hi);
    lo += acc.lo;
    acc = DD::fast_two_sum(acc.hi, tail.hi);
    lo += acc.lo;
    // These parts are tiny next to the sum, so adding them in plain double costs little accuracy.
    lo += ed * LN2_LO + s1.log_lo + s2.lo + tail.lo;
    return DD::fast_two_sum(acc.hi, lo);
}

// --- exp -----------------------------------------------------------------------------------------

// exp(t) overflows above the first bound and rounds to zero below the second.
const double EXP_OVERFLOW = 709.79;
// Both limits lie slightly outside the true ones, 1024 ln 2 (about 709.783) and -1075 ln 2 (about
// -745.133). Values of t in the gaps pass through the ordinary rounding, which yields infinity or
// zero where due.
const double EXP_UNDERFLOW = -745.2;

// t = k ln2 / 4096 + u. ln2 / 4096 in three parts, the first two with 30 bits, so
// their products with k (|k| < 2^23) are exact.
const double INV_LN2_4096 = 0x1.71547652b82fep+12;
const double LN2_4096_HI = 0x1.62e42ffp-13;
const double LN2_4096_MID = -0x1.718432ap-47;
const double LN2_4096_LO = -0x1.b0e2633fe0685p-79;

// 2^(i/64) and 2^(i/4096) for i in [0, 64).
const DD EXP2_COARSE[64] = {
    {0x1p+0, 0x0p+0},
    {0x1.02c9a3e778061p+0, -0x1.19083535b085dp-56},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
    {0x1.0874518759bc8p+0, 0x1.186be4bb284ffp-57},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
    {0x1.0e3ec32d3d1a2p+0, 0x1.03a1727c57b53p-59},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
    {0x1.1429aaea92dep+0, -0x1.32fbf9af1369ep-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
    {0x1.1a35beb6fcb75p+0, 0x1.e5b4c7b4968e4p-55},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
    {0x1.2063b88628cd6p+0, 0x1.dc775814a8495p-55},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
    {0x1.26b4565e27cddp+0, 0x1.2bd339940e9d9p-55},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
    {0x1.2d285a6e4030bp+0, 0x1.0024754db41d5p-54},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
    {0x1.33c08b26416ffp+0, 0x1.32721843659a6p-54},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
    {0x1.3a7db34e59ff7p+0, -0x1.5e436d661f5e3p-56},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
    {0x1.4160a21f72e2ap+0, -0x1.ef3691c309278p-58},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80dp-59},
    {0x1.486a2b5c13cdp+0, 0x1.3c1a3b69062fp-56},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
    {0x1.4f9b2769d2ca7p+0, -0x1.4b309d25957e3p-54},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
    {0x1.56f4736b527dap+0, 0x1.9bb2c011d93adp-54},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
    {0x1.5e76f15ad2148p+0, 0x1.ba6f93080e65ep-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
    {0x1.6623882552225p+0, -0x1.bb60987591c34p-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
    {0x1.6dfb23c651a2fp+0, -0x1.bbe3a683c88abp-57},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55},
    {0x1.75feb564267c9p+0, -0x1.0245957316dd3p-54},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
    {0x1.7e2f336cf4e62p+0, 0x1.05d02ba15797ep-56},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54},
    {0x1.868d99b4492edp+0, -0x1.fc6f89bd4f6bap-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
    {0x1.8f1ae99157736p+0, 0x1.5cc13a2e3976cp-55},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57},
    {0x1.97d829fde4e5p+0, -0x1.d185b7c1b85d1p-54},
    {0x1.9c49182a3f09p+0, 0x1.c7c46b071f2bep-56},
    {0x1.a0c667b5de565p+0, -0x1.359495d1cd533p-54},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54},
    {0x1.a9e6b5579fdbfp+0, 0x1.0fac90ef7fd31p-54},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
    {0x1.b33a2b84f15fbp+0, -0x1.2805e3084d708p-57},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56},
    {0x1.bcc1e904bc1d2p+0, 0x1.23dd07a2d9e84p-55},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
    {0x1.c67f12e57d14bp+0, 0x1.2884dff483cadp-54},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56},
    {0x1.d072d4a07897cp+0, -0x1.cbc3743797a9cp-54},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
    {0x1.da9e603db3285p+0, 0x1.c2300696db532p-54},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54},
    {0x1.e502ee78b3ff6p+0, 0x1.39e8980a9cc8fp-55},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
    {0x1.efa1bee615a27p+0, 0x1.dc7f486a4b6bp-54},
    {0x1.f50765b6e454p+0, 0x1.9d3e12dd8a18bp-54},
    {0x1.fa7c1819e90d8p+0, 0x1.74853f3a5931ep-55},
};
// Selected by the low six bits of k, with the next six choosing the coarse entry. One product of
// the two therefore reaches all 4096 fractions from 128 stored values.
const DD EXP2_FINE[64] = {
    {0x1p+0, 0x0p+0},
    {0x1.000b175effdc7p+0, 0x1.ae8e38c59c72ap-54},
    {0x1.00162f3904052p+0, -0x1.7b5d0d58ea8f4p-58},
    {0x1.0021478e11ce6p+0, 0x1.4115cb6b16a8ep-54},
    {0x1.002c605e2e8cfp+0, -0x1.d7c96f201bb2fp-55},
    {0x1.003779a95f959p+0, 0x1.84711d4c35e9fp-54},
    {0x1.0042936faa3d8p+0, -0x1.0484245243777p-55},
    {0x1.004dadb113dap+0, -0x1.4b237da2025f9p-54},
    {0x1.0058c86da1c0ap+0, -0x1.5e00e62d6b30dp-56},
    {0x1.0063e3a559473p+0, 0x1.a1d6cedbb9481p-54},
    {0x1.006eff583fc3dp+0, -0x1.4acf197a00142p-54},
    {0x1.007a1b865a8cap+0, -0x1.eaf2ea42391a5p-57},
    {0x1.0085382faef83p+0, 0x1.da93f90835f75p-56},
    {0x1.00905554425d4p+0, -0x1.6a79084ab093cp-55},
    {0x1.009b72f41a12bp+0, 0x1.86364f8fbe8f8p-54},
    {0x1.00a6910f3b6fdp+0, -0x1.82e8e14e3110ep-55},
    {0x1.00b1afa5abcbfp+0, -0x1.4f6b2a7609f71p-55},
    {0x1.00bcceb7707ecp+0, -0x1.e1a258ea8f71bp-56},
    {0x1.00c7ee448ee02p+0, 0x1.4362ca5bc26f1p-56},
    {0x1.00d30e4d0c483p+0, 0x1.095a56c919d02p-54},
    {0x1.00de2ed0ee0f5p+0, -0x1.406ac4e81a645p-57},
    {0x1.00e94fd0398ep+0, 0x1.b5a6902767e09p-54},
    {0x1.00f4714af41d3p+0, -0x1.91b2060859321p-54},
    {0x1.00ff93412315cp+0, 0x1.427068ab22306p-55},
    {0x1.010ab5b2cbd11p+0, 0x1.c1d0660524e08p-54},
    {0x1.0115d89ff3a8bp+0, -0x1.e7bdfb3204be8p-54},
    {0x1.0120fc089ff63p+0, 0x1.843aa8b9cbbc6p-55},
    {0x1.012c1fecd613bp+0, -0x1.34104ee7edae9p-56},
    {0x1.0137444c9b5b5p+0, -0x1.2b6aeb6176892p-56},
    {0x1.01426927f5278p+0, 0x1.a8cd33b8a1bb3p-56},
    {0x1.014d8e7ee8d2fp+0, 0x1.2edc08e5da99ap-56},
    {0x1.0158b4517bb88p+0, 0x1.57ba2dc7e0c73p-55},
    {0x1.0163da9fb3335p+0, 0x1.b61299ab8cdb7p-54},
    {0x1.016f0169949edp+0, -0x1.90565902c5f44p-54},
    {0x1.017a28af25567p+0, 0x1.70fc41c5c2d53p-55},
    {0x1.018550706ab62p+0, 0x1.4b9a6e145d76cp-54},
    {0x1.019078ad6a19fp+0, -0x1.008eff5142bf9p-56},
    {0x1.019ba16628de2p+0, -0x1.77669f033c7dep-54},
    {0x1.01a6ca9aac5f3p+0, -0x1.09bb78eeead0ap-54},
    {0x1.01b1f44af9f9ep+0, 0x1.371231477ece5p-54},
    {0x1.01bd1e77170b4p+0, 0x1.5e7626621eb5bp-56},
    {0x1.01c8491f08f08p+0, -0x1.bc72b100828a5p-54},
    {0x1.01d37442d507p+0, -0x1.ce39cbbab8bbep-57},
    {0x1.01de9fe280ac8p+0, 0x1.16996709da2e2p-55},
    {0x1.01e9cbfe113efp+0, -0x1.c11f5239bf535p-55},
    {0x1.01f4f8958c1c6p+0, 0x1.e1d4eb5edc6b3p-55},
    {0x1.020025a8f6a35p+0, -0x1.afb99946ee3fp-54},
    {0x1.020b533856324p+0, -0x1.8f06d8a148a32p-54},
    {0x1.02168143b0281p+0, -0x1.2bf310fc54eb6p-55},
    {0x1.0221afcb09e3ep+0, -0x1.c95a035eb4175p-54},
    {0x1.022cdece68c4fp+0, -0x1.491793e46834dp-54},
    {0x1.02380e4dd22adp+0, -0x1.3e8d0d9c49091p-56},
    {0x1.02433e494b755p+0, -0x1.314aa16278aa3p-54},
    {0x1.024e6ec0da046p+0, 0x1.48daf888e9651p-55},
    {0x1.02599fb483385p+0, 0x1.56dc8046821f4p-55},
    {0x1.0264d1244c719p+0, 0x1.45b42356b9d47p-54},
    {0x1.027003103b10ep+0, -0x1.082ef51b61d7ep-56},
    {0x1.027b357854772p+0, 0x1.2106ed0920a34p-56},
    {0x1.0286685c9e059p+0, -0x1.fd4cf26ea5d0fp-54},
    {0x1.02919bbd1d1d8p+0, -0x1.09f8775e78084p-54},
    {0x1.029ccf99d720ap+0, 0x1.64cbba902ca27p-58},
    {0x1.02a803f2d170dp+0, 0x1.4383ef231d207p-54},
    {0x1.02b338c811703p+0, 0x1.4a47a505b3a47p-54},
    {0x1.02be6e199c811p+0, 0x1.e47120223467fp-54},
};

// exp(u) - 1 for |u| < 2^-13.5, absolute error below 2^-108.
DD expm1_small(DD u) {
    // The series is a + a^2 * (1/2 + a * (1/6 + r4)), with r4 holding the terms from a/24 to
    // a^4/5040. As in log1p_small, the late terms need only plain double, while 1/6 and 1/2 are
    // carried in double-double.
    double a = u.hi;
    double r4 = a * (0x1.5555555555555p-5 +
                     a * (0x1.1111111111111p-7 + a * (0x1.6c16c16c16c17p-10 + a * 0x1.a01a01a01a01ap-13)));
    DD c3a = DD::two_prod(a, SIXTH.hi);
    // 0.5 is the larger argument, as fast_two_sum requires; so is a in the later sum with q, which
    // is about a^2/2.
    DD c2 = DD::fast_two_sum(0.5, c3a.hi);
    c2.lo += c3a.lo + a * (SIXTH.lo + r4);
    DD sq = DD::square(a);
    DD q = DD::two_prod(sq.hi, c2.hi);
    q.lo += sq.hi * c2.lo + sq.lo * c2.hi;
    DD r = DD::fast_two_sum(a, q.hi);
    // u.lo * exp(a)
    r.lo += q.lo + u.lo * (1.0 + a * (1.0 + a * (0.5 + a * 0x1.5555555555555p-3)));
    return DD::fast_two_sum(r.hi, r.lo);
}

// r * 2^e rounded once, for r in [0.99, 2.01].
double scale_rounded(DD r, int64_t e) {
    // The result is normal, so scaling leaves the bits of r.hi alone. Splitting off a factor of 2
    // keeps pow2 within its range when e is 1024 and r.hi is just under 1.
    if (e >= -1021) return (r.hi * 2.0) * pow2(e - 1);
    uint64_t m;
    int64_t r_exp;
    // A subnormal result has fewer than 53 bits, and r.hi was itself rounded. Rounding it again
    // could see a tie where the true value lies just beside one, so r.lo goes along as sticky to
    // break it the right way.
    significand(r.hi, m, r_exp);
    return round_scaled(m, r_exp + e, r.lo);
}

// Bound on the relative error of the double-double result, at least 30 times the
// largest error measured against MPFR (about 2^-100 plus |t| * 2^-104, the second
// term from log x carrying a relative error near 2^-104 into t = y log x).
double rounding_slack(double t) { return 0x1p-95 * (1.0 + std::fabs(t) * (1.0 / 16.0)); }

// exp(t) rounded to nearest; false when the result is too close to a halfway point
// between two doubles for the double-double value to decide.
bool exp_rounded(DD t, double& out) {
    // Besides settling the extremes, these two tests bound k: 745.2 * 4096 / ln 2 is about 4.4
    // million, below the 2^23 that the exact products in the reduction depend on.
    if (t.hi > EXP_OVERFLOW) {
        out = INF;
        return true;
    }
    if (t.hi < EXP_UNDERFLOW) {
        out = 0.0;
        return true;
    }
    // Taking the nearest k leaves |u| at about ln 2 / 8192 or less, just under the 2^-13.5 that
    // expm1_small asks for.
    double kd = round_to_integer(t.hi * INV_LN2_4096);
    int64_t k = static_cast<int64_t>(kd);
    // The first subtraction cancels most of t.hi, so what is left may be smaller than the middle
    // part, and two_sum is used since it works in either order.
    DD u = DD::two_sum(t.hi - kd * LN2_4096_HI, -(kd * LN2_4096_MID));
    u = DD::two_sum(u.hi, u.lo + (t.lo - kd * LN2_4096_LO));
    DD p = expm1_small(u);

    // k splits as 4096 * e + 64 * coarse + fine. Masks and an arithmetic shift do this correctly
    // for negative k as well: k = -1 gives e = -1 and both indices 63, that is 2^-1 *
    // 2^(4095/4096).
    DD f = DD::mul(EXP2_COARSE[(k >> 6) & 63], EXP2_FINE[k & 63]);
    DD fp = DD::mul(f, p);
    // exp(u) is 1 + p, so r = f + f * p. f is about 1 or more and p is tiny, which gives
    // fast_two_sum the order it needs.
    DD r = DD::fast_two_sum(f.hi, fp.hi);
    r = DD::fast_two_sum(r.hi, r.lo + (f.lo + fp.lo));

    int64_t e = k >> 12;
    // Turns the relative bound into an absolute one for r. With r.hi = 1.5 and t = 16 it is 1.5 *
    // 2^-95 * 2 = 1.5 * 2^-94.
    double slack = r.hi * rounding_slack(t.hi);
    if (e >= -1021) {
        // Rounding is monotonic, so if both ends of the error interval round to the same double,
        // the true value inside it does too. If they differ, a halfway point lies in or at the
        // edge of the interval and the caller has to use the slow path.
        double up = r.hi + (r.lo + slack);
        if (up != r.hi + (r.lo - slack)) return false;
        out = (up * 2.0) * pow2(e - 1);
        return true;
    }
    // A subnormal result is cut at a bit that depends on e, so the two ends are compared after the
    // final rounding rather than at 53 bits. Renormalising first keeps the sign of lo meaningful
    // as a tie-breaker.
    double up = scale_rounded(DD::fast_two_sum(r.hi, r.lo + slack), e);
    if (up != scale_rounded(DD::fast_two_sum(r.hi, r.lo - slack), e)) return false;
    out = up;
    return true;
}

// --- slow ----------------------------------------------------------------------------------------

// Fixed point with 224 fraction bits (two's complement, little-endian 32-bit limbs)
// for the rare inputs whose result lies too close to a halfway point, such as
// (1 - 2^-53)^1.5: some thirty times slower, but accurate to better than 2^-150.
const int LIMBS = 10;
// The three limbs above these hold the integer part and the sign, so magnitudes must stay below
// 2^95.
const int FRAC_LIMBS = 7;
const int FRAC_BITS = 32 * FRAC_LIMBS;

// The value is the sum of w[i] * 2^(32 * i - 224), least significant limb first, so 1.0 is w[7] =
// 1 with the rest zero. A default-constructed value is zero, which the functions below rely on
// when they fill in a few limbs.
struct Fixed {
    uint32_t w[LIMBS] = {};
};

// ln 2 rounded to 224 fraction bits.
const Fixed LN2_FIXED = {
    {0x8a0d175c, 0x7298b62d, 0x40f34326, 0x03f2f6af, 0xc9e3b398, 0xd1cf79ab, 0xb17217f7, 0, 0, 0}};
// Double precision is enough, as this picks k and nothing else; a k off by one would merely leave
// a larger remainder for the series.
const double INV_LN2 = 0x1.71547652b82fep+0;

bool is_negative(const Fixed& a) { return (a.w[LIMBS - 1] >> 31) != 0; }

bool is_zero(const Fixed& a) {
    for (uint32_t limb : a.w)
        if (limb != 0) return false;
    return true;
}

// The carry out of the top limb is dropped, so sums wrap modulo 2^320. That is what lets one
// routine serve both signs in two's complement.
Fixed add(const Fixed& a, const Fixed& b) {
    Fixed r;
    uint64_t carry = 0;
    for (int i = 0; i < LIMBS; ++i) {
        uint64_t sum = uint64_t(a.w[i]) + b.w[i] + carry;
        r.w[i] = uint32_t(sum);
        carry = sum >> 32;
    }
    return r;
}

// Inverts all the bits and adds one, with the 1 entering as the initial carry. The smallest
// positive value, w[0] = 1, becomes ten limbs of 0xffffffff.
Fixed negate(const Fixed& a) {
    Fixed r;
    uint64_t carry = 1;
    for (int i = 0; i < LIMBS; ++i) {
        uint64_t sum = uint64_t(~a.w[i]) + carry;
        r.w[i] = uint32_t(sum);
        carry = sum >> 32;
    }
    return r;
}

Fixed sub(const Fixed& a, const Fixed& b) { return add(a, negate(b)); }

Fixed magnitude(const Fixed& a) { return is_negative(a) ? negate(a) : a; }

// Truncates toward zero.
Fixed mul(const Fixed& a, const Fixed& b) {
    // Schoolbook multiplication on magnitudes, with the sign applied at the end. Working on
    // magnitudes is what makes the truncation go toward zero for negative products too.
    Fixed ua = magnitude(a);
    Fixed ub = magnitude(b);
    uint32_t wide[2 * LIMBS] = {};
    for (int i = 0; i < LIMBS; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < LIMBS; ++j) {
            // Cannot overflow: (2^32 - 1)^2 + 2 * (2^32 - 1) is exactly 2^64 - 1.
            uint64_t cur = wide[i + j] + uint64_t(ua.w[i]) * ub.w[j] + carry;
            wide[i + j] = uint32_t(cur);
            carry = cur >> 32;
        }
        wide[i + LIMBS] = uint32_t(carry);
    }
    Fixed r;
    // The wide product has 448 fraction bits, so skipping seven limbs returns to 224. Limbs above
    // the window are dropped, so the product has to fit in the integer part.
    for (int i = 0; i < LIMBS; ++i) r.w[i] = wide[i + FRAC_LIMBS];
    return is_negative(a) != is_negative(b) ? negate(r) : r;
}

// Truncates toward zero.
Fixed div_small(const Fixed& a, uint32_t n) {
    // Long division from the top limb down. The remainder stays below n, so each quotient digit
    // fits in 32 bits; n must not be zero.
    Fixed ua = magnitude(a);
    Fixed r;
    uint64_t rem = 0;
    for (int i = LIMBS - 1; i >= 0; --i) {
        uint64_t cur = (rem << 32) | ua.w[i];
        r.w[i] = uint32_t(cur / n);
        rem = cur % n;
    }
    return is_negative(a) ? negate(r) : r;
}

// m * 2^e, truncated below 2^-224; the caller keeps it below 2^95.
Fixed from_scaled(uint64_t m, int64_t e) {
    Fixed r;
    // Bit position in w where the lowest bit of m belongs: for m = 1 and e = 0 it is 224, which is
    // bit 0 of limb 7.
    int64_t pos = e + FRAC_BITS;
    if (pos < 0) {
        // Here all 64 bits lie below the last fraction bit, and shifting by 64 or more would be
        // undefined.
        if (pos <= -64) return r;
        m >>= -pos;
        pos = 0;
    }
    int limb = int(pos / 32);
    int bit = int(pos % 32);
    uint64_t low = m << bit;
    // Up to 31 bits of offset can spread m over three limbs. At offset 0 nothing spills over, and
    // the shift by 64 has to be avoided.
    uint64_t high = bit == 0 ? 0 : m >> (64 - bit);
    const uint32_t parts[3] = {uint32_t(low), uint32_t(low >> 32), uint32_t(high)};
    for (int i = 0; i < 3 && limb + i < LIMBS; ++i) r.w[limb + i] = parts[i];
    return r;
}

Fixed from_double(double v) {
    uint64_t m;
    int64_t e;
    // significand needs a non-negative argument, so the sign is set aside and applied to the
    // finished value.
    significand(std::fabs(v), m, e);
    Fixed r = from_scaled(m, e);
    return v < 0.0 ? negate(r) : r;
}

// Horner's rule from the top limb, then a scaling by 2^-224. The rounding on the way is acceptable
// because exp_fixed uses the result just to choose k.
double approx(const Fixed& a) {
    Fixed ua = magnitude(a);
    double v = 0.0;
    for (int i = LIMBS - 1; i >= 0; --i) v = v * 0x1p32 + ua.w[i];
    v *= 0x1p-224;
    return is_negative(a) ? -v : v;
}

// exp(t) = 2^k exp(t - k ln 2); returns the second factor, in [0.7, 1.42].
Fixed exp_fixed(const Fixed& t, int64_t& k) {
    k = static_cast<int64_t>(round_to_integer(approx(t) * INV_LN2));
    // from_scaled takes an unsigned magnitude, hence the separate negation for negative k.
    Fixed kf = from_scaled(uint64_t(k < 0 ? -k : k), 0);
    if (k < 0) kf = negate(kf);
    // The remainder is at most about 0.35 in magnitude, and subtracting k ln 2 at full width makes
    // up for the rough choice of k.
    Fixed r = sub(t, mul(LN2_FIXED, kf));
    Fixed one = from_scaled(1, 0);
    Fixed sum = one;
    Fixed term = one;
    // Taylor series, with each term built from the one before. Terms shrink below 2^-224 at about
    // n = 41, well before the limit of 80. Truncation toward zero lets negative terms reach
    // exactly zero too, so the break works for either sign of r.
    for (uint32_t n = 1; n < 80; ++n) {
        term = div_small(mul(term, r), n);
        if (is_zero(term)) break;
        sum = add(sum, term);
    }
    return sum;
}

// log(x) = l0 + log(x exp(-l0)), one correction from the double-double value l0.
Fixed log_fixed(double x, DD l0) {
    // Both halves are converted separately and added in fixed point, which keeps the bits that a
    // double sum would lose.
    Fixed l = add(from_double(l0.hi), from_double(l0.lo));
    int64_t k;
    Fixed inv = exp_fixed(negate(l), k);
    uint64_t m;
    int64_t e;
    significand(x, m, e);
    // exp(-l) is 2^k * inv, and scaling x by 2^k brings it close to 1 / inv. The numbers thus stay
    // near 1 for any x, even a subnormal one, and d is the small relative miss of l0.
    Fixed d = sub(mul(from_scaled(m, e + k), inv), from_scaled(1, 0));
    // log(1 + d) is taken as d - d^2/2. l0 is good to about 2^-103 relative and |log x| is below
    // 2^10, so d is below about 2^-93 and the missing d^3/3 is below the last fraction bit.
    return sub(add(l, d), div_small(mul(d, d), 2));
}

double slow_pow(double x, double y, DD l0) {
    // pow has already confined y * log(x) to about [-745.2, 709.79]. |log x| is at least about
    // 2^-53, so |y| is below 2^63 and fits the integer limbs.
    Fixed t = mul(log_fixed(x, l0), from_double(y));
    int64_t k;
    Fixed r = exp_fixed(t, k);
    // The top 64 bits of r, and whether any bit below them is set.
    int top = LIMBS * 32 - 1;
    while (((r.w[top / 32] >> (top % 32)) & 1) == 0) --top;
    // r lies in [0.7, 1.42], so top is bit 223 or 224 and the 64-bit window sits wholly inside the
    // number.
    int low = top - 63;
    uint64_t m = 0;
    for (int i = top; i >= low; --i) m = (m << 1) | ((r.w[i / 32] >> (i % 32)) & 1);
    bool sticky = false;
    // A set bit further down means the true value lies above m, so an apparent tie must round up.
    for (int i = 0; i < low; ++i) sticky = sticky || ((r.w[i / 32] >> (i % 32)) & 1) != 0;
    // For r of 1 or more, low is 161 and the exponent is k - 63, which puts the leading bit of m
    // at 2^k.
    return round_scaled(m, int64_t(low) - FRAC_BITS + k, sticky ? 1.0 : 0.0);
}

} // namespace

// --- pow -----------------------------------------------------------------------------------------

double ZVMath::pow(double x, double y) {
    // Comes before the NaN test on purpose of order: a NaN raised to 0, and 1 raised to a NaN,
    // both give 1, as with the C library's pow.
    if (y == 0.0 || x == 1.0) return 1.0;
    // Every negative x yields NaN, even with an integer y, where std::pow would return a number.
    // Negative zero is not below 0.0 and is handled as zero on the next line.
    if (x != x || y != y || x < 0.0) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0) return y > 0.0 ? 0.0 : INF;
    if (x == INF) return y > 0.0 ? INF : 0.0;
    // x is neither 1 nor 0 here. A base below 1 vanishes for y = +infinity and a base above 1 for
    // y = -infinity; the other two pairings grow without bound.
    if (y == INF || y == -INF) return (x < 1.0) == (y > 0.0) ? 0.0 : INF;
    // This shortcut and the two after it involve at most one correctly rounded operation, so they
    // need no further accuracy.
    if (y == 1.0) return x;
    if (y == 2.0) return x * x;
    if (y == 0.5) return std::sqrt(x);
    double exact;
    // Has to precede the logarithm: for an exact halfway result the two ends tested in exp_rounded
    // would fall on opposite sides, and the truncated fixed-point value could not be relied on to
    // show a tie.
    if (exact_pow(x, y, exact)) return exact;

    DD l = log_dd(x);
    double t_hi = y * l.hi;
    // Tested before two_prod because a huge y can make the product infinite, and the error term
    // would then become NaN.
    if (t_hi > EXP_OVERFLOW) return INF;
    if (t_hi < EXP_UNDERFLOW) return 0.0;
    DD t = DD::two_prod(y, l.hi);
    // The product with l.hi is exact, so the small cross term y * l.lo is what remains to be
    // added.
    t = DD::fast_two_sum(t.hi, t.lo + y * l.lo);
    double result;
    if (exp_rounded(t, result)) return result;
    // l is handed over so that the slow path needs a single correction step instead of a logarithm
    // from scratch.
    return slow_pow(x, y, l);
}
