// What the matrix upmixer knows about its input pair L, R, band by band. The normalised covariance is a vector of
// length 1 for a single source, however it is panned, and shrinks towards 0 as the pair becomes diffuse.
#pragma once

#include <array>
#include <cstdint>

#include "signal/bin_loop.h"
#include "signal/clvec_buffer.h"

namespace tav {

struct CovarianceVector {
    float in_phase;    // +1 for L = R, -1 for L = -R
    float balance;     // +1 for L alone, -1 for R alone
    float quadrature;  // +1 for L = jR
};

}  // namespace tav

struct tav_gmx_pvt_ltrt3d_stats {
    // Smoothed over blocks.
    tav::BandArray total_power;
    tav::BandArray power_difference;
    tav::BandArray cross_real;  // of 2 L conj(R)
    tav::BandArray cross_imag;
    tav::BandArray output_energy;  // of the sum of the outputs without the LFE

    // Derived anew for every block.
    std::array<tav::CovarianceVector, tav::kMaxBands> covariance;
    tav::BandArray strength;          // the vector's length
    tav::BandArray horizontal_share;  // how much of it is steered: all but what points steeply upwards
    tav::BandArray height_term;       // its quadrature part, -1..1
    tav::BandArray height_ratio;      // the same relative to its length
};

extern "C" {

uint32_t TAV_GMX_PVT_ltrt3d_stats_query_scratch();
void TAV_GMX_PVT_ltrt3d_stats_init(tav_gmx_pvt_ltrt3d_stats* stats);
void TAV_GMX_PVT_ltrt3d_stats_reset(tav_gmx_pvt_ltrt3d_stats* stats);

// `smoothing` is the weight of the new block in each band.
void TAV_GMX_PVT_ltrt3d_stats_run(tav_gmx_pvt_ltrt3d_stats* stats, tav::ChannelRows left, tav::ChannelRows right,
                                  const uint32_t* band_ends, const float* smoothing, uint32_t slots, void* scratch);

// Follows the output energy of the upmixed block.
void TAV_GMX_PVT_ltrt3d_stats_post_run4(tav_gmx_pvt_ltrt3d_stats* stats, const clvec_buffer* block,
                                        const uint32_t* band_ends, const float* smoothing);
}
