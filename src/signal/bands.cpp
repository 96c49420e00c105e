/*
 * Fills the exported table from bin_centre() at compile time.
 */
#include "signal/bands.h"

constexpr std::array<float, tav::kBins> TAV_GMX_PVT_A_TAV_GMX_HCQMF_NORMALIZED_FREQUENCIES =
    tav::const_math::tabulate<float, tav::kBins>(tav::bin_centre);
