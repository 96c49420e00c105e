// The band-gain application closes the band processing of a block, and is the only step of it that touches audio.
//
// The levels predict each band after its summed gain. Where the loudest group would pass a ceiling, all groups come
// down by the excess, which keeps the image in place. Then an offset is added and the hybrid bins are multiplied,
// saturating at full scale. Levels, gains, ceilings and offsets are in the log unit.
#pragma once

#include <cstdint>

#include "dynamics/band_levels.h"
#include "signal/block.h"

namespace tav {

// Both bands of a block; the high band follows the top processing band.
void apply_band_gains(const tav_gmx_pvt_cqmf_block& block, const BandVectors& vectors, const GroupMap& groups,
                      const uint32_t* band_ends, tav_gmx_pvt_log_gain offset, tav_gmx_pvt_log_gain ceiling);

}  // namespace tav

extern "C" {

// The 77 hybrid bins. Leaves the gains that it applied in `gains`.
void TAV_GMX_PVT_legq_process(const tav_gmx_pvt_band_vector* levels, const tav_gmx_pvt_band_vector* gains,
                              tav_gmx_pvt_log_gain offset, tav_gmx_pvt_log_gain ceiling, const int32_t* group_map,
                              const uint32_t* band_ends, const clvec_buffer* block);

// The linear factor of each group for the high band. Call it before the gains are clipped.
void TAV_GMX_PVT_tav_gmx_get_lin_hf_gains(const tav_gmx_pvt_band_vector* levels, const tav_gmx_pvt_band_vector* gains,
                                          tav_gmx_pvt_log_gain ceiling, tav_gmx_pvt_log_gain offset, float* factors);

// The steps of the block call. `mode` has no effect, and the conversion returns 0.
void TAV_GMX_PVT_legq_clip_gains(const float* const* level_rows, float* const* gain_rows, uint32_t groups,
                                 uint32_t bands, tav_gmx_pvt_log_gain ceiling, tav_gmx_pvt_log_gain offset);
int32_t TAV_GMX_PVT_legq_get_linear_gain(uint32_t count, const tav_gmx_pvt_log_gain* gains, float* linear);
void TAV_GMX_PVT_legq_apply_hcqmf_scale_gain_inplace_4(vmr_complex* const* slot_rows, const float* linear,
                                                       uint32_t bands, const uint32_t* band_ends, int32_t mode);
}
