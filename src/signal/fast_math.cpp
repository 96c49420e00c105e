/*
 * Gives the shared approximations their exported names and adds two loops that raise 2 to scaled
 * array values.
 */
#include "signal/fast_math.h"

using namespace tav;

float TAV_GMX_PVT_hdr_P2powP(float x) { return fast_exp2(x); }
float TAV_GMX_PVT_hdr_P2powLP(float a, float b) { return fast_exp2(a * b); }
float TAV_GMX_PVT_hdr_Plog2P(float x) { return fast_log2(x); }
float TAV_GMX_PVT_hdr_Plog2P_poly3(float x) { return fast_log2_cubic(x); }
float TAV_GMX_PVT_hdr_Latan2PP(float y, float x) { return fast_atan2_turns(y, x); }
float TAV_GMX_PVT_hdr_PinvcubrtP(float x) { return inverse_cube_root(x); }

void hdr_vec4_P2powPLPU(float* out, const float* in, float scale, uint32_t n) {
    // Loads and stores whole groups: an n of 6 would touch 8 values.
    for (uint32_t i = 0; i < n; i += kLanes) fast_exp2(F4::load(in + i) * scale).store(out + i);
}

void TAV_GMX_PVT_hdr_vec_P2powPLPU(float* out, const float* in, float scale, uint32_t n) {
    // Four lanes and single floats give the same bits, so a value's result does not depend on
    // where the split falls.
    const uint32_t grouped = round_down_to_lanes(n);
    hdr_vec4_P2powPLPU(out, in, scale, grouped);
    for (uint32_t i = grouped; i < n; ++i) out[i] = fast_exp2(in[i] * scale);
}
