#pragma once
// Transcendentals for simulated code, written from + - * / and sqrt only so that
// every build on every machine gives the same bits (libm does not).

class ZVMath {
public:
    // x raised to y, correctly rounded (round to nearest) for x in [0, inf) and
    // finite y, computed as exp(y * log(x)) in double-double arithmetic.
    // Exact cases: pow(x, 0) = 1, pow(1, y) = 1, pow(x, 1) = x, pow(0, y > 0) = 0,
    // pow(0, y < 0) = +inf. A negative or NaN base gives NaN.
    static double pow(double x, double y);
};
