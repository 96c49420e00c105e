// Folds a view of hybrid bins, in place, to a layout with fewer channels or rearranges it into another layout with as
// many. Every fold is a fixed real matrix; only the last step, from 5.1 to two channels, takes gains from the caller.
// The chain calls it before the virtualizers and for the output layout. It keeps no state.
#pragma once

#include <cstdint>

#include "signal/clvec_buffer.h"

namespace tav {

// A matrixed fold sends each surround to both sides, so that a matrix decoder can find it again.
inline constexpr int32_t kPlainDownmix = 1;
inline constexpr int32_t kMatrixedDownmix = 2;

}  // namespace tav

extern "C" {

uint32_t TAV_GMX_PVT_simple_downmixer_query_scratch(uint32_t bins);

// The four gains count double: a `center_gain` of 0.3535 weights the centre by 0.707. The buffer leaves with
// `out_channels` channels even when there is no fold between the two layouts; its samples are then unchanged.
// Rows beyond the new count hold working values.
void TAV_GMX_PVT_simple_downmixer_process(clvec_buffer* buffer, uint32_t out_channels, float center_gain,
                                          float surround_gain, float cross_surround_gain, float lfe_gain,
                                          int32_t downmix_type, uint32_t in_heights, uint32_t out_heights,
                                          void* scratch);

// One slot of the fold from 5.1.4 to 5.1.
void simple_downmixer_X14toX1(vmr_complex* left, vmr_complex* right, vmr_complex* left_surround,
                              vmr_complex* right_surround, vmr_complex* left_top_front, vmr_complex* right_top_front,
                              vmr_complex* left_top_rear, vmr_complex* right_top_rear, int32_t downmix_type,
                              uint32_t bins);

// Moves one slot of the surround pair to the rear pair and leaves silence behind.
void simple_downmixer_51to71(vmr_complex* left_surround, vmr_complex* right_surround, vmr_complex* left_rear,
                             vmr_complex* right_rear, uint32_t bins);
}
