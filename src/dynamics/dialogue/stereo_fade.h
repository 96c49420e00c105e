// A slow cross-fade between two frames of band values, decided by two power spectra: it moves toward the target frame
// while spectrum A is soft and far below B, and toward the source frame otherwise. The dialogue enhancer keeps a state
// for it, but the chain does not call it.
#pragma once

#include <cstdint>

struct tav_gmx_pvt_de_stereo_state {
    float step;  // per call
    float mix;   // 0: the source, 1: the target
};

extern "C" {
void TAV_GMX_PVT_de_stereo_init(tav_gmx_pvt_de_stereo_state* stereo, uint32_t base_rate);
void TAV_GMX_PVT_de_stereo_clear(tav_gmx_pvt_de_stereo_state* stereo);
// A power stands for its value times 2^-exponent. The mix replaces `target`.
void TAV_GMX_PVT_de_stereo_process(tav_gmx_pvt_de_stereo_state* stereo, const float* powers_a, const float* powers_b,
                                   int32_t exponent_a, int32_t exponent_b, uint32_t count, const float* source,
                                   float* target);
}
