// The peak limiter's fades and time constants, for each segment length. All values are multiples of 1/32768.
#pragma once

#include <array>
#include <cstdint>

// One-pole weights per segment.
struct tav_gmx_pvt_zvlim_coefs {
    float slow_attack;  // half-life 40 ms
    float slow_attack_complement;
    float slow_recovery;  // 160 ms
    float slow_recovery_complement;
    float fast_release;    // 5 ms
    float medium_release;  // 10 ms; the gain law does not use it
};

namespace tav {

inline constexpr float kUnityLimiterBoost = 1.0f / 256;
inline constexpr uint32_t kMaxLimiterSegment = 256;

inline constexpr std::array<int32_t, 9> kLimiterRates = {192000, 176400, 96000, 88200, 64000,
                                                         48000,  44100,  32000, 24000};

// In the order of kLimiterRates; null where the segment length does not serve the rate.
using LimiterCoefsByRate = std::array<const tav_gmx_pvt_zvlim_coefs*, kLimiterRates.size()>;

}  // namespace tav

extern "C" {
extern const float TAV_GMX_PVT_ZVLIM_ONE_OVER_256_L;
extern const float TAV_GMX_PVT_ZVLIM_ONE_OVER_256_S;

extern const std::array<float, 32> TAV_GMX_PVT_a_zvlim_win_32;
extern const std::array<float, 40> TAV_GMX_PVT_a_zvlim_win_40;
extern const std::array<float, 64> TAV_GMX_PVT_a_zvlim_win_64;
extern const std::array<float, 128> TAV_GMX_PVT_a_zvlim_win_128;
extern const std::array<float, 256> TAV_GMX_PVT_a_zvlim_win_256;

extern const tav::LimiterCoefsByRate TAV_GMX_PVT_ap_zvlim_coefs_32;
extern const tav::LimiterCoefsByRate TAV_GMX_PVT_ap_zvlim_coefs_40;
extern const tav::LimiterCoefsByRate TAV_GMX_PVT_ap_zvlim_coefs_64;
extern const tav::LimiterCoefsByRate TAV_GMX_PVT_ap_zvlim_coefs_128;
extern const tav::LimiterCoefsByRate TAV_GMX_PVT_ap_zvlim_coefs_256;
}
