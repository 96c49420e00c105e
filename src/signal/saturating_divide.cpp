#include "signal/saturating_divide.h"

float TAV_GMX_PVT_newton_raphson_div(float numerator, float denominator) {
    return tav::saturating_divide(numerator, denominator);
}

float TAV_GMX_PVT_newton_raphson_recip(float x) { return tav::half_reciprocal(x); }
