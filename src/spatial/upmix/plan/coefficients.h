// The constants of the plan-driven upmixer for each base rate. The core's coefficient sets point to them.
#pragma once

#include <array>
#include <cstdint>

#include "spatial/upmix/band_smoothing.h"

namespace tav {

// By onset value, in steps of 1/8 dB: -2 dB for steady sound, rising to 0 dB.
inline constexpr uint32_t kAmbienceAttenuationSteps = 16;
inline constexpr auto kAmbienceAttenuation =
    const_math::tabulate<float, kAmbienceAttenuationSteps + 1>([](size_t step) {
        return const_math::amplitude_from_db(-static_cast<double>(kAmbienceAttenuationSteps - step) / 8);
    });

}  // namespace tav

struct tav_gmx_pvt_ngcs_coefs {
    tav::BandArray smoothing;
    std::array<float, tav::kAmbienceAttenuationSteps + 1> attenuation;
    float slow_decay;  // per block, for a half-life of 0.2 s
};

namespace tav {

inline constexpr tav_gmx_pvt_ngcs_coefs kUpmixCoefs32k = {kUpmixSmoothing32k, kAmbienceAttenuation, 0.97265494f};
inline constexpr tav_gmx_pvt_ngcs_coefs kUpmixCoefs44k = {kUpmixSmoothing44k, kAmbienceAttenuation, 0.98008245f};
inline constexpr tav_gmx_pvt_ngcs_coefs kUpmixCoefs48k = {kUpmixSmoothing48k, kAmbienceAttenuation, 0.9816859f};

constexpr const tav_gmx_pvt_ngcs_coefs& upmix_coefs(uint32_t base_rate) {
    return for_base_rate(base_rate, kUpmixCoefs32k, kUpmixCoefs44k, kUpmixCoefs48k);
}

}  // namespace tav
