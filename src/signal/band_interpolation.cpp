/*
 * Works in two steps: configuring turns a frequency list into a weight and a lower point for each
 * band, and the interpolating calls then apply that mapping to integers or flags. Both steps
 * compare with what was stored before to report a change. Only the frequency list is compared, so
 * new band centres with the same list go unnoticed unless the mapping is reset first.
 */
#include "signal/band_interpolation.h"

#include <algorithm>
#include <cmath>
#include <utility>

using tav::BandSetResult;

namespace {

// A band's two weights add up to this, which is why interpolate() doubles their sum.
constexpr float kFullWeight = 0.5f;

BandSetResult store_frequencies(tav_gmx_pvt_interp& interp, const uint32_t* frequencies, uint32_t count,
                                uint32_t min_hz, uint32_t max_hz) {
    bool changed = count != interp.user_count;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t hz = std::clamp(frequencies[i], min_hz, max_hz);
        // Clamping can merge points: with a minimum of 20, both 5 and 10 Hz become 20 and fail
        // here. Rising points also keep the divisor in compute_weights() above zero.
        if (i > 0 && hz <= interp.user_frequencies[i - 1]) return BandSetResult::kInvalid;
        changed |= std::exchange(interp.user_frequencies[i], hz) != hz;
    }
    return changed ? BandSetResult::kChanged : BandSetResult::kUnchanged;
}

void compute_weights(tav_gmx_pvt_interp& interp, const uint32_t* centres) {
    const auto& points = interp.user_frequencies;
    const uint32_t count = interp.user_count;
    // Carried from band to band and never moved back, so the centres must ascend.
    uint32_t below = 0;
    for (uint32_t band = 0; band < interp.target_count; ++band) {
        const uint32_t centre = centres[band];
        if (count < 2 || centre <= points[0]) {
            interp.weights[band] = kFullWeight;
            interp.indices[band] = 0;
        } else if (centre >= points[count - 1]) {
            // The last point is reached as point + 1, so that interpolate() stays within the
            // values.
            interp.weights[band] = 0.0f;
            interp.indices[band] = count - 2;
        } else {
            while (centre >= points[below + 1]) ++below;
            // Between points at 2000 and 4000 Hz, a centre of 3750 gives 0.5 * 250 / 2000 =
            // 0.0625: the band takes 0.125 of the lower value and 0.875 of the upper.
            const auto to_next = static_cast<float>(points[below + 1] - centre);
            interp.weights[band] = kFullWeight * to_next / static_cast<float>(points[below + 1] - points[below]);
            interp.indices[band] = below;
        }
    }
}

// Stores round(v) for every band, with v interpolated between two values of `point_value`.
template <typename PointValue, typename Round>
uint32_t interpolate(const tav_gmx_pvt_interp& interp, int32_t* out, PointValue point_value, Round round) {
    bool changed = false;
    for (uint32_t band = 0; band < interp.target_count; ++band) {
        const float weight = interp.weights[band];
        const uint32_t point = interp.indices[band];
        // A single point has no neighbour to read, so its value goes to the bands without `round`.
        const int32_t value = interp.user_count < 2
                                  ? point_value(0)
                                  : round(2.0f * (weight * static_cast<float>(point_value(point)) +
                                                  (kFullWeight - weight) * static_cast<float>(point_value(point + 1))));
        changed |= std::exchange(out[band], value) != value;
    }
    return changed;
}

}  // namespace

void TAV_GMX_PVT_tav_interp_init(tav_gmx_pvt_interp* interp) { *interp = {}; }

BandSetResult TAV_GMX_PVT_tav_interp_configure(tav_gmx_pvt_interp* interp, const uint32_t* centres,
                                               uint32_t target_count, const uint32_t* frequencies, uint32_t count,
                                               uint32_t min_hz, uint32_t max_hz, uint32_t max_count) {
    const BandSetResult result = count > std::min(max_count, tav::kMaxBands)
                                     ? BandSetResult::kInvalid
                                     : store_frequencies(*interp, frequencies, count, min_hz, max_hz);
    if (result == BandSetResult::kInvalid) {
        // The stored list may be half overwritten, so no later set may pass for unchanged.
        interp->user_frequencies[0] = interp->user_frequencies[1] = 0;
    } else if (result == BandSetResult::kChanged) {
        // compute_weights() reads both counts from here, so they are stored first.
        interp->target_count = target_count;
        interp->user_count = count;
        compute_weights(*interp, centres);
    }
    return result;
}

uint32_t TAV_GMX_PVT_tav_interp_int_test(const tav_gmx_pvt_interp* interp, int32_t* out, const int32_t* values,
                                         int32_t low, int32_t high) {
    // A plain cast would round towards zero; with floor, halfway between -2 and -3 gives -3.
    return interpolate(
        *interp, out, [=](uint32_t point) { return std::clamp(values[point], low, high); },
        [](float value) { return static_cast<int32_t>(std::min(std::floor(value), float{INT16_MAX})); });
}

uint32_t TAV_GMX_PVT_tav_interp_boolean_test(const tav_gmx_pvt_interp* interp, int32_t* out, const int32_t* flags) {
    // Flags become 0 or 1 before weighting, so a 7 counts no more than a 1.
    return interpolate(
        *interp, out, [=](uint32_t point) { return int32_t{flags[point] != 0}; },
        [](float share) { return int32_t{share >= 0.5f}; });
}

bool tav::accept_band_set(tav_gmx_pvt_interp& interp, const uint32_t* band_centres, uint32_t band_count,
                          const int32_t* frequencies, uint32_t count) {
    // The empty list is refused first because interpolate() reads value 0 even without points.
    // Read as unsigned, a negative frequency is huge and clamps to the upper limit.
    return count != 0 && TAV_GMX_PVT_tav_interp_configure(
                             &interp, band_centres, band_count, reinterpret_cast<const uint32_t*>(frequencies), count,
                             kLowestAudibleHz, kHighestAudibleHz, kMaxBands) != BandSetResult::kInvalid;
}
