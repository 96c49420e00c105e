/*
 * Convolves the row with a symmetric kernel over a zero-padded copy, four bands at a time, then
 * scales each band by `norm` and floors it at -1.
 */
#include "dynamics/leveller/band_smoother.h"

#include <algorithm>

#include "base/simd.h"

using namespace tav;

void TAV_GMX_PVT_band_smoother_process(const tav_gmx_pvt_band_smoother* smoother, const float* in, uint32_t bands,
                                       float* out) {
    constexpr uint32_t kReach = tav_gmx_pvt_band_smoother::kTapCount - 1;
    // The zeros on either side let the outer taps read up to four bands beyond the row.
    std::array<float, kReach + kMaxBands + kReach> padded{};
    std::copy_n(in, bands, &padded[kReach]);
    BandArray smoothed;
    for (uint32_t b = 0; b < kMaxBands; b += kLanes) {
        const float* centre = &padded[kReach + b];
        F4 sum = F4::load(centre) * smoother->taps[0];
        for (uint32_t tap = 1; tap <= kReach; ++tap) {
            sum += F4::load(centre + tap) * smoother->taps[tap];
            sum += F4::load(centre - tap) * smoother->taps[tap];
        }
        fast_max(sum * F4::load(&smoother->norm[b]), -1.0f).store(&smoothed[b]);
    }
    // Whole vectors go to `smoothed`, so `out` receives no more than `bands` values.
    std::copy_n(smoothed.begin(), bands, out);
}
