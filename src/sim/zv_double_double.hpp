#pragma once
// Double-double arithmetic for ZVMath: a value is hi + lo with |lo| <= ulp(hi) / 2.
// Built on error-free transformations, so it needs binary64 evaluation with one
// rounding per operation (no contraction into fused multiply-adds, no excess
// precision) and no overflow or underflow along the way.
#include <cfloat>

static_assert(FLT_EVAL_METHOD == 0, "double-double needs plain binary64 evaluation");

// The build passes -ffp-contract=off; this keeps clang from fusing multiply-adds even
// in a build that forgets it (a fused a * b - p breaks two_prod). Only zv_math.cpp
// includes this header, so the rest of that file is covered too.
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

struct ZVDoubleDouble {
    double hi = 0.0;
    double lo = 0.0;

    // a + b exactly, for any a and b.
    static ZVDoubleDouble two_sum(double a, double b) {
        double s = a + b;
        double bb = s - a;
        double err = (a - (s - bb)) + (b - bb);
        return {s, err};
    }

    // a + b exactly, when |a| >= |b| (or a is zero).
    static ZVDoubleDouble fast_two_sum(double a, double b) {
        double s = a + b;
        double err = b - (s - a);
        return {s, err};
    }

    // a * b exactly (Dekker): each factor is split into two 26-bit halves whose
    // products are exact in binary64.
    static ZVDoubleDouble two_prod(double a, double b) {
        double p = a * b;
        double a_hi = split_high(a);
        double a_lo = a - a_hi;
        double b_hi = split_high(b);
        double b_lo = b - b_hi;
        double err = ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo;
        return {p, err};
    }

    // a * b exactly, when b has at most 26 significant bits (so b needs no split).
    static ZVDoubleDouble two_prod_short(double a, double b) {
        double p = a * b;
        double a_hi = split_high(a);
        double err = (a_hi * b - p) + (a - a_hi) * b;
        return {p, err};
    }

    static ZVDoubleDouble square(double a) {
        double p = a * a;
        double a_hi = split_high(a);
        double a_lo = a - a_hi;
        double err = ((a_hi * a_hi - p) + 2.0 * (a_hi * a_lo)) + a_lo * a_lo;
        return {p, err};
    }

    // Relative error below 2^-104; the lo * lo term (below 2^-106) is dropped.
    static ZVDoubleDouble mul(ZVDoubleDouble a, ZVDoubleDouble b) {
        ZVDoubleDouble p = two_prod(a.hi, b.hi);
        double err = p.lo + (a.hi * b.lo + a.lo * b.hi);
        return fast_two_sum(p.hi, err);
    }

    // The upper 26 bits of a (Veltkamp).
    static double split_high(double a) {
        const double SPLITTER = 134217729.0; // 2^27 + 1
        double c = SPLITTER * a;
        return c - (c - a);
    }
};
