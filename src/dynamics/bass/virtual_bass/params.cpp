/*
 * Turns the caller's requested settings into the active values that processing reads.
 * Initialization derives the source range and the gains from the defaults. Later updates do
 * nothing unless the dirty flag is set, and then derive everything again, mix range included. The
 * base rate has to be set first, because the edges, slopes and source range all depend on it.
 */
#include "dynamics/bass/virtual_bass/params.h"

#include <algorithm>
#include <utility>

#include "dynamics/bass/virtual_bass/virtual_bass.h"
#include "signal/bands.h"

using namespace tav;

namespace {

using Params = tav_gmx_pvt_virtual_bass_params;

// The ends that a mix range can have. The lower ones are the indices 0 to 4.
constexpr std::array<uint32_t, 6> kMixHighIndices = {2, 3, 4, 5, 7, 9};

struct MixEdgesHz {
    std::array<uint32_t, 5> mix_low_table;
    std::array<uint32_t, kMixHighIndices.size()> mix_high_table;
};

// Low index i begins i steps up and high index i ends i + 1 steps up, a step being 1/512 of the
// base rate. At 48 kHz high index 4 ends at 5 * 93.75, rounded to 469.
constexpr MixEdgesHz kEdges32k = {{0, 63, 125, 188, 250}, {187, 250, 312, 375, 500, 625}};
constexpr MixEdgesHz kEdges44k = {{0, 86, 172, 258, 345}, {258, 344, 431, 517, 689, 861}};
constexpr MixEdgesHz kEdges48k = {{0, 94, 187, 281, 375}, {281, 375, 469, 563, 750, 938}};

// Both ends move inward to the nearest edge, as far as there is one.
void commit_mix_range(Params& params) {
    const auto& [lows, highs] = for_base_rate(params.base_rate, kEdges32k, kEdges44k, kEdges48k);
    if (params.mix_low.is_pending()) {
        // The search leaves out the last edge, so a request above them all lands on it. At 48 kHz,
        // 100 Hz moves up to 187, index 2.
        const auto edge = std::lower_bound(lows.begin(), lows.end() - 1, params.mix_low.requested);
        params.active.mix_low_index = static_cast<uint32_t>(edge - lows.begin());
    }
    if (params.mix_high.is_pending()) {
        // The search leaves out the first edge, so a request below them all lands on it. At 48
        // kHz, 500 Hz moves down to 469, index 4.
        const auto edge = std::upper_bound(highs.begin() + 1, highs.end(), params.mix_high.requested) - 1;
        params.active.mix_high_index = kMixHighIndices[edge - highs.begin()];
    }
    commit(params.mix_low, params.mix_high);
}

void commit_source_range(Params& params) {
    commit(params.source_low, params.source_high);
    const float slot_duration = float{kSlotSamples} / static_cast<float>(params.base_rate);
    params.active.source_low_norm = slot_duration * static_cast<float>(params.source_low.active);
    params.active.source_high_norm = slot_duration * static_cast<float>(params.source_high.active);
}

void commit_gains(Params& params) {
    commit(params.overall_gain, params.subgains, params.slope);
    std::ranges::transform(params.subgains.active, params.active.order_gains.begin(), [&](tav_gmx_db16 subgain) {
        const tav_gmx_db16 gain = std::clamp(params.overall_gain.active + subgain, kMinOrderGain, kMaxOrderGain);
        return linear_from_db16(gain);
    });
    const auto& [at_32k, at_44k, at_48k] = TAV_GMX_PVT_AAA_TAV_GMX_SLOPE_GAIN_TAB_INFO;
    const auto& rows = for_base_rate(params.base_rate, at_32k, at_44k, at_48k);
    // Slope -1 takes row 0 and slope -3 row 2.
    params.active.slope_row = params.slope.active == 0 ? nullptr : &rows[-params.slope.active - 1];
}

}  // namespace

void tav_gmx_pvt_virtual_bass_params_init(Params* params, int32_t base_rate) {
    *params = {};
    params->base_rate = static_cast<uint32_t>(base_rate);
    commit_source_range(*params);
    commit_gains(*params);
}

void tav::commit_virtual_bass(Params& params, tav_gmx_pvt_virtual_bass_state& state) {
    if (!std::exchange(params.dirty, false)) return;
    // This has to compare before the mode is overwritten below. A change between two modes that
    // are on keeps the state.
    if (params.active.mode != kHarmonicsOff && params.mode_requested == kHarmonicsOff) {
        TAV_GMX_PVT_virtual_bass_clear_vb_processing_buf(&state);
    }
    params.active.mode = params.mode_requested;
    commit_source_range(params);
    commit_gains(params);
    commit_mix_range(params);
}
