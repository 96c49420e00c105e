#include "signal/log_smoothing.h"

using namespace tav;

float TAV_GMX_PVT_log_smoothing_approximation(const float* p, float previous, float input) {
    return smooth_bounded({p[0], p[1], p[2], p[3]}, previous, input);
}

float TAV_GMX_PVT_log_smoothing_approximation2(const float* p, float previous, float input) {
    return smooth_quadratic_knee({p[0], p[1], p[2], p[3], p[4]}, previous, input);
}

float TAV_GMX_PVT_log_smoothing_approximation3(const float* p, float previous, float input) {
    return smooth_cubic_knee({p[0], p[1], p[2], p[3], p[4]}, previous, input);
}
