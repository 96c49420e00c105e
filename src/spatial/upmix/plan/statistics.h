// What a node knows about its two inputs: per band their smoothed covariance, and how much of an onset the block is.
#pragma once

#include <cstdint>

#include "signal/bin_loop.h"

struct tav_gmx_pvt_ngcs_stats {
    tav::BandArray power;       // of a and b together
    tav::BandArray difference;  // power of a less power of b
    tav::BandArray cross;       // Re(a conj(b))
    tav::BandArray slow_power;
    tav::BandArray onset;  // 0 up to 3 dB over the slow power, 1 from 9 dB; held and let go slowly
};

extern "C" {

void TAV_GMX_PVT_ngcs_stats_init(tav_gmx_pvt_ngcs_stats* stats);
void TAV_GMX_PVT_ngcs_stats_reset(tav_gmx_pvt_ngcs_stats* stats);

// Takes in one block of four slots. `smoothing` is the weight of the new block in each band, `slow_decay` the share
// of the slow power and of the onset value that survives a block.
void TAV_GMX_PVT_ngcs_stats_run(tav_gmx_pvt_ngcs_stats* stats, tav::ChannelRows a, tav::ChannelRows b,
                                const uint32_t* band_ends, const float* smoothing, float slow_decay);
}
