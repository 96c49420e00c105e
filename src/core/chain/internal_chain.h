// Fixed real gains for each bin of each channel: the process optimizer's curves, and the height filters on the height
// channels. The high band takes the gain of the last bin.
#pragma once

#include <cstdint>

#include "signal/block.h"

// `height_gains` is for the first pair of heights, `rear_gains` for the second, `optimizer_gains` has a row for each
// channel; any may be null. Returns the gain that makes up for optimizer rows scaled by 2^-shift.
extern "C" tav_gmx_pvt_log_gain TAV_GMX_PVT_tav_gmx_internal_chain_process(tav_gmx_pvt_cqmf_block* block,
                                                                           const float* height_gains,
                                                                           const float* rear_gains, const void* unused,
                                                                           const float* const* optimizer_gains,
                                                                           int32_t shift);
