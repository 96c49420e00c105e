// The two sets of gains that the matrix upmixer derives from its statistics for every block. The steering gains take
// each band's dominant source out of the pair and pan it around and above the listener. The diffuse gains are a
// passive matrix, which opens as the band loses its direction.
#pragma once

#include <array>
#include <cstdint>

#include "spatial/upmix/matrix/statistics.h"

struct tav_gmx_pvt_ltrt3d_gains {
    // [output][band][input]
    std::array<std::array<std::array<vmr_complex, 2>, tav::kMaxBands>, tav::kMaxChannels> of;
};

extern "C" {

uint32_t TAV_GMX_PVT_ltrt3d_steering_gains_query_scratch();
void TAV_GMX_PVT_ltrt3d_steering_gains_init_scratch(tav_gmx_pvt_ltrt3d_gains** gains, void* scratch);
void TAV_GMX_PVT_ltrt3d_calc_steering_gains(uint32_t outputs, const float* conversion,
                                            const tav_gmx_pvt_ltrt3d_stats* stats, tav_gmx_pvt_ltrt3d_gains* gains);

uint32_t TAV_GMX_PVT_ltrt3d_diffuse_gains_query_scratch();
void TAV_GMX_PVT_ltrt3d_diffuse_gains_init_scratch(tav_gmx_pvt_ltrt3d_gains** gains, void* scratch);
void TAV_GMX_PVT_ltrt3d_calc_diffuse_gains(uint32_t outputs, const float* passive_gains,
                                           const tav_gmx_pvt_ltrt3d_stats* stats, tav_gmx_pvt_ltrt3d_gains* gains);
}
