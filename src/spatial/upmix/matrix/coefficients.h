// The read-only data of the matrix upmixer: a coefficient set for each output layout, and two tables for each rate.
#pragma once

#include <array>
#include <cstdint>

#include "signal/band_vector.h"

namespace tav {

// The virtual loudspeakers on which a source is panned first: evenly spaced from the front towards the left.
inline constexpr uint32_t kMiddleRingSpeakers = 9;
inline constexpr uint32_t kOuterRingSpeakers = 5;
inline constexpr uint32_t kRingSpeakers = kMiddleRingSpeakers + 2 * kOuterRingSpeakers;

// The diffuse sound is taken from the current block and the two before it.
inline constexpr uint32_t kDiffuseTaps = 3;

// [band][tap]; the squares of a band sum to 1.
using TapAttenuations = std::array<std::array<float, kDiffuseTaps>, kMaxBands>;

// How many outputs come before the heights. Ten outputs can be 5.1.4 or 7.1.2, which their table tells apart.
uint32_t ear_level_count(uint32_t outputs, const float* passive_gains);

}  // namespace tav

// Outputs are in the block's channel order, with zeros for the LFE.
struct tav_gmx_pvt_ltrt3d_upmix_coefs {
    const float* passive_gains;    // per output: the complex gains from input a and from input b
    const float* one_block_gains;  // per output: the cosine of an angle that differs from its neighbours'
    const float* two_block_gains;  // and its sine
    const float* conversion;       // [virtual loudspeaker][output]: middle, upper, then lower ring
};

struct tav_gmx_pvt_ltrt3d_upmix {
    const tav_gmx_pvt_ltrt3d_upmix_coefs* coefs;
    std::array<uint32_t, 2> inputs;
    const uint32_t* channel_map;  // every output but the LFE; informative
    uint32_t output_channels;
};

extern "C" {

extern const tav_gmx_pvt_ltrt3d_upmix_coefs TAV_GMX_PVT_A_LTRT3D_UPMIX_COEFS_512;
extern const tav_gmx_pvt_ltrt3d_upmix_coefs TAV_GMX_PVT_A_LTRT3D_UPMIX_COEFS_514;
extern const tav_gmx_pvt_ltrt3d_upmix_coefs TAV_GMX_PVT_A_LTRT3D_UPMIX_COEFS_712;
extern const tav_gmx_pvt_ltrt3d_upmix_coefs TAV_GMX_PVT_A_LTRT3D_UPMIX_COEFS_714;

extern const tav::BandArray TAV_GMX_PVT_A_LTRT3D_STATS_ALPHA_SR32KHZ_BR256;
extern const tav::BandArray TAV_GMX_PVT_A_LTRT3D_STATS_ALPHA_SR44KHZ1_BR256;
extern const tav::BandArray TAV_GMX_PVT_A_LTRT3D_STATS_ALPHA_SR48KHZ_BR256;

extern const tav::TapAttenuations TAV_GMX_PVT_A_LTRT3D_DELAYATTEN_SR32KHZ;
extern const tav::TapAttenuations TAV_GMX_PVT_A_LTRT3D_DELAYATTEN_SR44KHZ1;
extern const tav::TapAttenuations TAV_GMX_PVT_A_LTRT3D_DELAYATTEN_SR48KHZ;
}
