// The filters that take the data bass from hybrid bins to its own low sample rate and back. They serve every rate.
#pragma once

#include <array>
#include <cstdint>

#include "dsp/complex.h"
#include "dsp/filterbank/modulated_tables.h"
#include "dynamics/bass/data_bass/params.h"

struct tav_gmx_pvt_data_bass_coef_block {
    const float* analysis_prototype;
    const float* analysis_twiddles;
    const vmr_complex* interpolator;
};

namespace tav {

inline constexpr uint32_t kInterpolatorTaps = kMfbTaps * kWetSamplesPerSlot;

extern const tav_gmx_pvt_data_bass_coef_block kDataBassCoefBlock;

}  // namespace tav

// The synthesis filter of the lowest of eight filterbank bands.
extern "C" const std::array<vmr_complex, tav::kInterpolatorTaps> TAV_GMX_PVT_PROTO_COEF;
