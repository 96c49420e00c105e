// The rhythm of two series of frame energies. Their rises make one onset function, which four values describe: the
// strength of its peaks, their rate, how strongly it repeats within half a second, and how clearly.
#pragma once

#include <array>
#include <cstdint>

namespace tav::mi {

inline constexpr uint32_t kRhythmValues = 4;
// The longest series, 5.5 s at 48 kHz.
inline constexpr uint32_t kLongFrames = 256;

using LongSeries = std::array<float, kLongFrames>;

}  // namespace tav::mi

extern "C" {
uint32_t TAV_GMX_PVT_sben_rhythm_query_scratch();
// `onset` receives n values.
void TAV_GMX_PVT_sben_onset_calc(const float* first, const float* second, uint32_t n, float* onset);
void TAV_GMX_PVT_sben_onset_to_rhythm(const float* onset, uint32_t n, float* out);
// Both in a row.
void TAV_GMX_PVT_sben_rhythm_calc(const float* first, const float* second, uint32_t n, float* out, void* scratch);
}
