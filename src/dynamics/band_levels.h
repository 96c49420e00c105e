// The band-level estimator opens the band processing of a block: it measures the power of each channel group in the
// processing bands, as levels in the log unit, and sets all band gains to unity. dynamics/band_gains.h closes it.
#pragma once

#include <array>
#include <cstdint>

#include "signal/band_vector.h"
#include "signal/clvec_buffer.h"

namespace tav {

// The group of each channel of a block. A channel whose entry is not below the group count takes no part.
using GroupMap = std::array<int32_t, kMaxChannels>;
inline constexpr int32_t kNoGroup = kMaxChannels;

}  // namespace tav

// Levels are relative to `reference` + `level_offset` and lie between silence and +30 dB; a group without channels
// reads as silent. `levels` gives the group and band counts. All 20 entries of each row are written.
extern "C" void TAV_GMX_PVT_q2le_process(const clvec_buffer* block, tav_gmx_pvt_log_gain reference,
                                         const uint32_t* band_ends, tav_gmx_pvt_log_gain level_offset,
                                         const int32_t* group_map, const tav_gmx_pvt_band_vector* levels,
                                         const tav_gmx_pvt_band_vector* gains);
