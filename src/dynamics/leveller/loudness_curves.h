// The measured curves of specific loudness over excitation, one for each of the seven lowest bands and one for all
// bands above. A curve starts at its class's threshold of hearing and has an entry every 6.5 dB up to 130 dB SPL.
// The last entry is repeated, so that interpolating at the very top stays inside the table.
#pragma once

#include <array>
#include <cstdint>

namespace tav {

inline constexpr uint32_t kLoudnessClasses = 8;
inline constexpr float kExcitationPerEntry = 0.05f;

}  // namespace tav

extern "C" {
extern const std::array<float, 27> TAV_GMX_PVT_A_LDN_SL_VALUES_BAND00;
extern const std::array<float, 28> TAV_GMX_PVT_A_LDN_SL_VALUES_BAND01;
extern const std::array<float, 29> TAV_GMX_PVT_A_LDN_SL_VALUES_BAND02;
extern const std::array<float, 29> TAV_GMX_PVT_A_LDN_SL_VALUES_BAND03;
extern const std::array<float, 30> TAV_GMX_PVT_A_LDN_SL_VALUES_BAND04;
extern const std::array<float, 30> TAV_GMX_PVT_A_LDN_SL_VALUES_BAND05;
extern const std::array<float, 30> TAV_GMX_PVT_A_LDN_SL_VALUES_BAND06;
extern const std::array<float, 30> TAV_GMX_PVT_A_LDN_SL_VALUES_BAND07;

// By class: the curves, their lengths without the repeated entry, and the excitation per loudness of each segment.
extern const std::array<const float*, tav::kLoudnessClasses> TAV_GMX_PVT_AP_LDN_SL_TABLE_PTRS;
extern const std::array<int32_t, tav::kLoudnessClasses> TAV_GMX_PVT_A_LDN_NUM_SL_TABLE_VALS;
extern const std::array<const float*, tav::kLoudnessClasses> TAV_GMX_PVT_AP_LDN_SL_INV_DIFFS;
}
