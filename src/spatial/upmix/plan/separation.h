// Splits each band of a node's two inputs into the one source that dominates it and the ambience that remains. The
// source lies along the principal axis of the band's covariance; its angle on the steering circle picks the two
// outputs between which it is panned.
#pragma once

#include <array>
#include <cstdint>

#include "dsp/complex.h"
#include "signal/bands.h"
#include "spatial/upmix/plan/plan.h"

namespace tav {

struct BandSeparation {
    OutputPair outputs;
    std::array<float, 2> direct_from_a;  // to each of the two outputs
    std::array<float, 2> direct_from_b;
    float ambience_a_from_a;
    float ambience_b_from_b;
    float ambience_across;
};

}  // namespace tav

struct tav_gmx_pvt_ngcs_separation {
    std::array<tav::BandSeparation, tav::kMaxBands> bands;
};

extern "C" {

// The angle of each band, 0..1023. Silence reads 0.
void TAV_GMX_PVT_ngcs_steering_run(const float* difference, const float* cross, uint32_t* angles);

// Both return -1 for a table without segments.
int32_t TAV_GMX_PVT_ngcs_steering_table_get_segment_from_idx(const tav_gmx_pvt_ngcs_steering_table* table,
                                                             uint32_t angle);
int32_t TAV_GMX_PVT_ngcs_steering_get_segment(const tav_gmx_pvt_ngcs_steering_table* table, uint32_t band,
                                              const uint32_t* angles);

void TAV_GMX_PVT_ngcs_separate_run(tav_gmx_pvt_ngcs_separation* separation,
                                   const tav_gmx_pvt_ngcs_steering_table* table, const float* power,
                                   const float* difference, const float* cross, const uint32_t* angles);

// One slot: the outputs receive the steered sound and are zero elsewhere. No output may be an input.
void TAV_GMX_PVT_ngcs_separate_apply_gains(vmr_complex* const* outputs, vmr_complex* const* ambience,
                                           const vmr_complex* a, const vmr_complex* b,
                                           const tav_gmx_pvt_ngcs_separation* separation, uint32_t output_count,
                                           uint32_t band_count, const uint32_t* band_ends);
}
