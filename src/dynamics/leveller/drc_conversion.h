// Turns a caller's dynamic-range profile, in dB and ms, into what the leveller runs on. The profile may change with
// every buffer and is not trusted: whatever it holds, the curve is finite and the weights lie in 0..1.
#pragma once

#include <cstdint>

#include "dynamics/leveller/drc_curve.h"
#include "signal/drc_profile.h"
#include "signal/gain.h"

// One-pole weights of the previous value. The fast ones serve jumps of more than a doubling of loudness, the
// accelerated ones a release that still has far to go.
struct tav_gmx_pvt_leveler_timing {
    float attack;
    float fast_attack;
    float release;
    float fast_release;
    float accelerated_release;
    float accelerated_fast_release;
};

namespace tav {

// A profile's times count as fractions of this, and stay below it.
inline constexpr int32_t kFullProfileTimeMs = 10240;

}  // namespace tav

// `time_scale` is that of the rate's tuning. Returns 0.
extern "C" int32_t TAV_GMX_PVT_tav_gmx_convert_drc_params(const tav_gmx_drc_profile* profile, float time_scale,
                                                          tav_gmx_pvt_drc_curve* curve,
                                                          tav_gmx_pvt_leveler_timing* timing,
                                                          tav_gmx_pvt_log_gain* target);
