#pragma once
// Transcendentals for simulated code, written from + - * / and sqrt only so that
// every build on every machine gives the same bits (libm does not).

class ZVMath {
public:
    // x raised to y, correctly rounded (to nearest, ties to even) for x in [0, inf]
    // and any y, subnormal results included. Computed as exp(y * log(x)) in
    // double-double; results that are doubles or halfway between two are found
    // exactly, and the rare results too close to a halfway point for double-double
    // to decide go through a slower fixed-point path.
    // Exact cases: pow(x, 0) = 1 and pow(1, y) = 1 for every x and y, NaN included;
    // pow(x, 1) = x, pow(0, y > 0) = 0, pow(0, y < 0) = +inf (-0 counts as 0).
    // Otherwise a negative or NaN base, or a NaN exponent, gives NaN.
    static double pow(double x, double y);
};
