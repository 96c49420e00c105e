/*
 * Turns the change in each analysed group's spectrum into a slow indicator between -1 and +1. Each
 * block's powers enter a sum over one window, and a delay returns that sum as it stood one window
 * earlier. The normalised difference of the two is averaged over four windows, capped, and then
 * drives the indicator.
 */
#include "dynamics/dialogue/flux.h"

#include <algorithm>

using namespace tav;
using namespace tav::dialogue;

namespace {

// A mean change of 0 drives the indicator to -1, and one of kSpeechLikeChange or more to +1.
constexpr float kSpeechLikeChange = 0.5f;
constexpr float kIndicatorMemory = 0.99f;
// The drive is four times what the memory loses per block, so the indicator settles at four times
// its input: a mean of 0.5 gives 4 * (0.5 - 0.25) = 1.
constexpr float kIndicatorDrive = 0.04f;

void open(GroupFlux& flux, uint32_t window) {
    TAV_GMX_PVT_vmr_shift_ex_avg_filter_init(&flux.window_sum, window, flux.sum_ring.data());
    TAV_GMX_PVT_vmr_ex_delay_init(&flux.previous_window, window, flux.delay_memory.data());
    TAV_GMX_PVT_vmr_scalar_avg_filter_init(&flux.mean_change, kAveragedFluxWindows * window, flux.change_ring.data());
    flux.indicator = 0.0f;
}

void update(GroupFlux& flux, const BandArray& powers) {
    BandArray recent;
    BandArray earlier;
    TAV_GMX_PVT_vmr_shift_ex_avg_filter_run(&flux.window_sum, recent.data(), powers.data());
    // The delay is exactly one window long, so the two sums adjoin without sharing a block.
    TAV_GMX_PVT_vmr_ex_delay_run(&flux.previous_window, earlier.data(), recent.data(), 0);

    F4 products = 0.0f;
    F4 squares = 0.0f;
    for (uint32_t b = 0; b < kMaxBands; b += kLanes) {
        const F4 now = F4::load(&recent[b]);
        const F4 then = F4::load(&earlier[b]);
        products += then * now;
        squares += then * then + now * now;
    }
    // Loudness counts as well as shape: a sum that has doubled gives 1 - 2 * 2 / 5 = 0.2.
    const float energy = sum_lanes(squares);
    // Two empty windows would give 0 / 0. The average of the changes stands still too, so silence
    // does not pass for steady sound.
    if (energy == 0.0f) return;

    // 0 for two equal spectra, 1 for two that have nothing in common.
    const float change = 1.0f - 2.0f * (sum_lanes(products) / energy);
    const float mean = std::min(TAV_GMX_PVT_vmr_scalar_avg_filter_run(&flux.mean_change, change), kSpeechLikeChange);
    flux.indicator = kIndicatorMemory * flux.indicator + kIndicatorDrive * (mean - kSpeechLikeChange / 2);
}

}  // namespace

void TAV_GMX_PVT_de_flux_state_init(tav_gmx_pvt_de_flux_state* flux, uint32_t base_rate) {
    for (GroupFlux& group : flux->groups) open(group, for_base_rate(base_rate, 12u, 16u, kLongestFluxWindow));
}

void TAV_GMX_PVT_de_flux_state_clear(tav_gmx_pvt_de_flux_state* flux) {
    for (GroupFlux& group : flux->groups) {
        TAV_GMX_PVT_vmr_shift_ex_avg_filter_clear(&group.window_sum);
        TAV_GMX_PVT_vmr_ex_delay_clear(&group.previous_window);
        TAV_GMX_PVT_vmr_scalar_avg_filter_clear(&group.mean_change);
        group.indicator = 0.0f;
    }
}

void TAV_GMX_PVT_de_flux_process(tav_gmx_pvt_de_flux_state* flux, uint32_t groups, const BandArray* powers,
                                 const int32_t* /*tags*/, float* indicators) {
    for (uint32_t group = 0; group < groups; ++group) {
        update(flux->groups[group], powers[group]);
        indicators[group] = flux->groups[group].indicator;
    }
}
