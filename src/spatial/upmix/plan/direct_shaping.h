// What happens to a node's steered sound before the ambience joins it: part of the centre returns to the left and the
// right at equal power, and the rear outputs are turned by a quarter, which undoes their opposite polarity.
#pragma once

#include <cstdint>

#include "dsp/complex.h"
#include "spatial/upmix/plan/plan.h"

namespace tav {

// Positions whose flag is positive are multiplied by j, those whose flag is negative by -j.
void turn_outputs(vmr_complex* const* outputs, uint32_t output_count, const int32_t* phase_flags, uint32_t bins);

}  // namespace tav

extern "C" {

// With `spreading`, the three fronts share the centre equally. On loudspeakers the centre also hands its bass to the
// other two, which are usually the larger ones.
void TAV_GMX_PVT_ngcs_centre_spread_run(const tav_gmx_pvt_ngcs_centre_spread_params* params,
                                        vmr_complex* const* outputs, const uint32_t* band_ends, int32_t to_loudspeakers,
                                        int32_t spreading);

void TAV_GMX_PVT_ngcs_phase_shifter_run(vmr_complex* const* outputs, uint32_t output_count, const int32_t* phase_flags);
}
