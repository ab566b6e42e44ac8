// ZVMath::pow against MPFR: bit for bit on the simulation's inputs (x = k / n,
// curves in [0.25, 6]) and on wider ranges, including results that are exact,
// exactly halfway between two doubles, or within a hair of halfway.
#include "sim/zv_math.hpp"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>

namespace {

const double INF = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

uint64_t bits_of(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

std::string hex(double v) {
    std::ostringstream out;
    out << std::hexfloat << v;
    return out.str();
}

// x^y correctly rounded by MPFR to binary64: 53 bits, binary64's exponent range and
// its subnormals. Restores MPFR's exponent range when done.
class ZVReferencePow {
public:
    ZVReferencePow() : _emin(mpfr_get_emin()), _emax(mpfr_get_emax()) {
        mpfr_set_emin(-1073);
        mpfr_set_emax(1024);
        mpfr_inits2(53, _x, _y, _r, static_cast<mpfr_ptr>(nullptr));
    }
    ~ZVReferencePow() {
        mpfr_clears(_x, _y, _r, static_cast<mpfr_ptr>(nullptr));
        mpfr_set_emin(_emin);
        mpfr_set_emax(_emax);
    }
    ZVReferencePow(const ZVReferencePow&) = delete;
    ZVReferencePow& operator=(const ZVReferencePow&) = delete;

    double operator()(double x, double y) {
        mpfr_set_d(_x, x, MPFR_RNDN);
        mpfr_set_d(_y, y, MPFR_RNDN);
        int ternary = mpfr_pow(_r, _x, _y, MPFR_RNDN);
        mpfr_subnormalize(_r, ternary, MPFR_RNDN);
        return mpfr_get_d(_r, MPFR_RNDN);
    }

private:
    mpfr_exp_t _emin;
    mpfr_exp_t _emax;
    mpfr_t _x;
    mpfr_t _y;
    mpfr_t _r;
};

// Fixed-seed draws for the samples.
class ZVSampler {
public:
    explicit ZVSampler(uint64_t seed) : _rng(seed) {}
    // [0, 1)
    double unit() { return static_cast<double>(_rng() >> 11) * 0x1p-53; }
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // 0 ... n - 1
    int64_t below(int64_t n) { return static_cast<int64_t>(_rng() % static_cast<uint64_t>(n)); }
    // Any positive finite double, every binade equally likely.
    double any_positive() {
        uint64_t b = _rng() & ((uint64_t(1) << 63) - 1);
        if ((b >> 52) == 2047) b ^= uint64_t(1) << 62;
        double v;
        std::memcpy(&v, &b, sizeof v);
        return v;
    }

private:
    std::mt19937_64 _rng;
};

// Compares ZVMath::pow with MPFR on `count` inputs from `draw` (which fills x and y);
// reports the first few differences and returns how many there were.
template <typename Draw>
int64_t count_mismatches(int64_t count, Draw draw) {
    ZVReferencePow reference;
    int64_t mismatches = 0;
    for (int64_t i = 0; i < count; ++i) {
        double x = 0.0;
        double y = 0.0;
        draw(x, y);
        double got = ZVMath::pow(x, y);
        double want = reference(x, y);
        if (bits_of(got) == bits_of(want)) continue;
        if (++mismatches <= 5)
            ADD_FAILURE() << "pow(" << hex(x) << ", " << hex(y) << ") = " << hex(got) << ", MPFR gives "
                          << hex(want);
    }
    return mismatches;
}

struct ZVPowCase {
    double x;
    double y;
    double want;
};

TEST(ZVMathPow, SpecialAndExactCases) {
    const ZVPowCase cases[] = {
        // base 0
        {0.0, 0.25, 0.0},
        {0.0, 6.0, 0.0},
        {-0.0, 2.5, 0.0},
        {0.0, -1.5, INF},
        // base 1, for every exponent
        {1.0, 0.3, 1.0},
        {1.0, -1e300, 1.0},
        {1.0, INF, 1.0},
        {1.0, NaN, 1.0},
        // exponent 0, for every base
        {0.37, 0.0, 1.0},
        {0.0, 0.0, 1.0},
        {INF, -0.0, 1.0},
        {NaN, 0.0, 1.0},
        {-2.0, 0.0, 1.0},
        // exponent 1 gives the base back
        {0.123, 1.0, 0.123},
        {2.0 / 3.0, 1.0, 2.0 / 3.0},
        {0x1p-1074, 1.0, 0x1p-1074},
        {1.7976931348623157e308, 1.0, 1.7976931348623157e308},
        // no value
        {-2.0, 1.5, NaN},
        {-0.5, 2.0, NaN},
        {NaN, 2.0, NaN},
        {0.5, NaN, NaN},
        // infinities take the limits
        {INF, 2.0, INF},
        {INF, -2.0, 0.0},
        {0.5, INF, 0.0},
        {0.5, -INF, INF},
        {2.0, INF, INF},
        {2.0, -INF, 0.0},
        // exact powers
        {0.5, 3.0, 0.125},
        {0.0625, 0.25, 0.5},
        {0.0625, 0.75, 0.125},
        {0.25, 1.5, 0.125},
        {4.0, -1.5, 0.125},
        {1e6, 0.5, 1000.0},
        {0.75, 4.0, 0.31640625},
        {2.0, 1023.0, 0x1p1023},
        {2.0, -1074.0, 0x1p-1074},
        // exactly halfway: (1 - 2^-18)^3 and (1 - 3 * 2^-18)^3 have 54 bits and
        // round to the even neighbour, up and down respectively
        {1.0 - 0x1p-18, 3.0, 1.0 - 3.0 * 0x1p-18 + 3.0 * 0x1p-36},
        {1.0 - 3.0 * 0x1p-18, 3.0, 1.0 - 9.0 * 0x1p-18 + 27.0 * 0x1p-36 - 7.0 * 0x1p-52},
        // subnormal and overflowing results: 2^-1075 is halfway between 0 and the
        // smallest subnormal and rounds to 0
        {0x1p-215, 5.0, 0.0},
        {2.0, -1075.0, 0.0},
        {2.0, -1074.5, 0x1p-1074},
        {0x1.8p-215, 5.0, 0x1p-1072},
        {0x1p-537, 2.0, 0x1p-1074},
        {2.0, 1024.0, INF},
        {10.0, 308.5, INF},
        {0.5, 1100.0, 0.0},
    };
    for (const ZVPowCase& c : cases) {
        double got = ZVMath::pow(c.x, c.y);
        if (std::isnan(c.want))
            EXPECT_TRUE(std::isnan(got)) << "pow(" << hex(c.x) << ", " << hex(c.y) << ") = " << hex(got);
        else
            EXPECT_EQ(bits_of(got), bits_of(c.want))
                << "pow(" << hex(c.x) << ", " << hex(c.y) << ") = " << hex(got) << ", want " << hex(c.want);
    }
}

// Results within about 2^-106 of a halfway point, too close for double-double alone:
// (1 - 2^-53)^(n + 1/2) = 1 - (n + 1/2) 2^-53 + (a little), so it rounds to 1 - n 2^-53.
TEST(ZVMathPow, ResultsJustPastHalfway) {
    const double below_one = 1.0 - 0x1p-53;
    const ZVPowCase cases[] = {
        {below_one, 1.5, 1.0 - 0x1p-53},
        {below_one, 2.5, 1.0 - 2.0 * 0x1p-53},
        {below_one, 3.5, 1.0 - 3.0 * 0x1p-53},
        {below_one, 5.5, 1.0 - 5.0 * 0x1p-53},
        // (1 + 2^-52)^1.5 = 1 + 3 2^-53 + (a little)
        {1.0 + 0x1p-52, 1.5, 1.0 + 0x1p-51},
        // 1 / (1 - 2^-53) 2^888 = (1 + 2^-53 + 2^-106 + ...) 2^888
        {0x1.fffffffffffffp-889, -1.0, 0x1.0000000000001p+888},
    };
    ZVReferencePow reference;
    for (const ZVPowCase& c : cases) {
        double got = ZVMath::pow(c.x, c.y);
        EXPECT_EQ(bits_of(got), bits_of(c.want))
            << "pow(" << hex(c.x) << ", " << hex(c.y) << ") = " << hex(got) << ", want " << hex(c.want);
        EXPECT_EQ(bits_of(c.want), bits_of(reference(c.x, c.y))) << "MPFR disagrees on " << hex(c.x);
    }
}

// The simulation calls pow(k / n, curve) with 0 <= k <= n <= 200 and curves in
// [0.25, 6]; these two tests sample a million such inputs between them.
TEST(ZVMathPow, CorrectlyRoundedOnUniformBasesAndCurves) {
    ZVSampler sampler(20240611);
    int64_t mismatches = count_mismatches(500000, [&](double& x, double& y) {
        x = sampler.unit();
        y = sampler.between(0.25, 6.0);
    });
    EXPECT_EQ(mismatches, 0);
}

TEST(ZVMathPow, CorrectlyRoundedOnRatioBases) {
    ZVSampler sampler(314159);
    int64_t drawn = 0;
    int64_t mismatches = count_mismatches(500000, [&](double& x, double& y) {
        int64_t n = 1 + sampler.below(200);
        x = static_cast<double>(sampler.below(n + 1)) / static_cast<double>(n);
        // half the curves uniform, half written with two decimals as in the data files
        if (drawn++ % 2 == 0)
            y = sampler.between(0.25, 6.0);
        else
            y = static_cast<double>(25 + sampler.below(576)) / 100.0;
    });
    EXPECT_EQ(mismatches, 0);
}

TEST(ZVMathPow, CorrectlyRoundedBeyondSimulationInputs) {
    ZVSampler sampler(77);
    int64_t drawn = 0;
    int64_t mismatches = count_mismatches(120000, [&](double& x, double& y) {
        switch (drawn++ % 4) {
        case 0:
            // bases up to 1e6, negative exponents too
            x = sampler.between(0.0, 1e6);
            y = sampler.between(-6.0, 6.0);
            break;
        case 1: {
            // any base, with |y log2 x| up to 1100: overflow, underflow, subnormals
            x = sampler.any_positive();
            uint64_t b;
            std::memcpy(&b, &x, sizeof b);
            double binade = std::fabs(static_cast<double>(int64_t(b >> 52) - 1023)) + 1.0;
            y = sampler.between(-1100.0, 1100.0) / binade;
            break;
        }
        case 2: {
            // bases near 1 with large exponents: y log x up to 750 in size
            double d = sampler.between(-0.5, 0.5) * std::ldexp(1.0, -static_cast<int>(sampler.below(50)));
            x = 1.0 + d;
            y = sampler.between(-750.0, 750.0) / std::fabs(x - 1.0 == 0.0 ? 1.0 : x - 1.0);
            break;
        }
        default:
            // small exponents
            x = sampler.between(0.0, 4.0);
            y = sampler.between(-1.0, 1.0) * std::ldexp(1.0, -static_cast<int>(sampler.below(60)));
            break;
        }
    });
    EXPECT_EQ(mismatches, 0);
}

// x = t^(2^d) 2^(e 2^d) with t odd and y = m / 2^d makes x^y a dyadic rational: a
// double, a halfway point or neither. The neighbours of such an x give results
// within about 2^-106 of those points.
TEST(ZVMathPow, CorrectlyRoundedNearExactAndHalfwayResults) {
    ZVSampler sampler(5);
    int64_t drawn = 0;
    double base = 1.0;
    double exponent = 1.0;
    int64_t mismatches = count_mismatches(90000, [&](double& x, double& y) {
        if (drawn++ % 3 == 0) {
            do {
                int d = static_cast<int>(sampler.below(6));
                int64_t m = 1 + sampler.below(60);
                if (sampler.below(4) == 0) m = -m;
                exponent = std::ldexp(static_cast<double>(m), -d);
                int width = 1 + static_cast<int>(sampler.below(20));
                int64_t t = (int64_t(1) << (width - 1)) | sampler.below(int64_t(1) << (width - 1)) | 1;
                double power = static_cast<double>(t);
                for (int i = 0; i < d; ++i) power *= power;
                int e = static_cast<int>(sampler.below(2000)) - 1000;
                base = power < 0x1p53 ? std::ldexp(power, e / (1 << d) * (1 << d)) : 0.0;
            } while (base == 0.0 || base == INF);
            x = base;
        } else {
            x = std::nextafter(base, drawn % 3 == 2 ? 0.0 : INF);
        }
        y = exponent;
    });
    EXPECT_EQ(mismatches, 0);
}

} // namespace
