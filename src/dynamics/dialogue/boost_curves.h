// The legacy compressor's static curves, a row of bands for each amount. In a band the boost at a level L is
// slope (L - 2 offset): nothing at and above twice the offset, and more the softer the speech. The bass has no slope.
#pragma once

#include <array>
#include <cstdint>

#include "signal/band_vector.h"

namespace tav::dialogue {

inline constexpr uint32_t kAmounts = kFullAmount + 1;

using CurveTable = std::array<BandArray, kAmounts>;

}  // namespace tav::dialogue

extern "C" {
extern const tav::dialogue::CurveTable TAV_GMX_PVT_AA_COMPR_COEFS_SLOPES_48K;
extern const tav::dialogue::CurveTable TAV_GMX_PVT_AA_COMPR_COEFS_SLOPES_44K;
extern const tav::dialogue::CurveTable TAV_GMX_PVT_AA_COMPR_COEFS_SLOPES_32K;
extern const tav::dialogue::CurveTable TAV_GMX_PVT_AA_COMPR_COEFS_OFFSETS_48K;
extern const tav::dialogue::CurveTable TAV_GMX_PVT_AA_COMPR_COEFS_OFFSETS_44K;
extern const tav::dialogue::CurveTable TAV_GMX_PVT_AA_COMPR_COEFS_OFFSETS_32K;
}
