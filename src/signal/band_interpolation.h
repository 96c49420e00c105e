// Maps a user's band set, up to 20 values at frequencies of the user's choice, onto the processing bands: linear in
// frequency between the points and flat outside. The mapping is worked out once per frequency list. Setters call it.
#pragma once

#include <array>
#include <cstdint>

#include "signal/bands.h"

// Band b takes 2 (weights[b] v[j] + (0.5 - weights[b]) v[j + 1]) with j = indices[b].
struct tav_gmx_pvt_interp {
    std::array<float, tav::kMaxBands> weights{};
    std::array<uint32_t, tav::kMaxBands> indices{};
    uint32_t target_count = 0;
    uint32_t user_count = 0;
    std::array<uint32_t, tav::kMaxBands> user_frequencies{};
};

namespace tav {

// One integer per processing band: a requested gain in 1/16 dB, or a flag.
using BandValues = std::array<int32_t, kMaxBands>;

enum class BandSetResult : uint32_t { kUnchanged, kChanged, kInvalid };

// The range of hearing, within which callers place their bands.
inline constexpr uint32_t kLowestAudibleHz = 20;
inline constexpr uint32_t kHighestAudibleHz = 20000;

// What the equalizers start with.
inline constexpr std::array<int32_t, 10> kOctaveBandsHz = {32, 64, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

// Configures for a setter's band set, within 20..20000 Hz. False when the set is invalid or empty: it has no values to
// interpolate then.
bool accept_band_set(tav_gmx_pvt_interp& interp, const uint32_t* band_centres, uint32_t band_count,
                     const int32_t* frequencies, uint32_t count);

}  // namespace tav

extern "C" {

void TAV_GMX_PVT_tav_interp_init(tav_gmx_pvt_interp* interp);

// Invalid: more than `max_count` points, or frequencies that do not rise once clamped. The mapping then stays.
tav::BandSetResult TAV_GMX_PVT_tav_interp_configure(tav_gmx_pvt_interp* interp, const uint32_t* centres,
                                                    uint32_t target_count, const uint32_t* frequencies, uint32_t count,
                                                    uint32_t min_hz, uint32_t max_hz, uint32_t max_count);

// Both write one value per band and return 1 when any of them changed. Values are clamped first and rounded down.
uint32_t TAV_GMX_PVT_tav_interp_int_test(const tav_gmx_pvt_interp* interp, int32_t* out, const int32_t* values,
                                         int32_t low, int32_t high);
// A band takes the flag of the nearer point; halfway a set flag wins.
uint32_t TAV_GMX_PVT_tav_interp_boolean_test(const tav_gmx_pvt_interp* interp, int32_t* out, const int32_t* flags);
}
