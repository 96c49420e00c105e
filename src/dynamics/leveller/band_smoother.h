// Smooths a row of gains across the bands, so that neighbouring bands never differ by much. The leveller and the
// equalizer both end in it.
#pragma once

#include <array>
#include <cstdint>

#include "signal/band_vector.h"

struct tav_gmx_pvt_band_smoother {
    static constexpr uint32_t kTapCount = 5;

    std::array<float, kTapCount> taps;  // the centre tap first
    tav::BandArray norm;                // makes up for the taps that fall outside the bands
};

// The result is at least -1.
extern "C" void TAV_GMX_PVT_band_smoother_process(const tav_gmx_pvt_band_smoother* smoother, const float* in,
                                                  uint32_t bands, float* out);
