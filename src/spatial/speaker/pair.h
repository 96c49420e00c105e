// The per-pair speaker virtualizer: moves a pair of loudspeakers from the angle at which they really stand towards the
// nominal angle of their channels. The core has one for each pair of a layout.
//
// The way between the two angles is marked by 13 feed angles, each with a set of filters that is designed when it is
// first needed: at most two in a block.
#pragma once

#include <array>
#include <cstdint>

#include "base/arena.h"
#include "spatial/speaker/pair_widener.h"

namespace tav {

inline constexpr uint32_t kFeedAngles = 13;

}  // namespace tav

struct tav_gmx_pvt_sv_pair {
    tav_gmx_pvt_sv_state* state = nullptr;
    // What the sets are for.
    int32_t speaker_angle = 0;
    int32_t nominal_angle = 0;
    std::array<void*, tav::kFeedAngles> set_memory{};
    void* working_memory = nullptr;
    // Null until first needed. The working set holds the blend of two others.
    std::array<tav_gmx_pvt_sv_coefs*, tav::kFeedAngles> sets{};
    tav_gmx_pvt_sv_coefs* working_set = nullptr;
    std::array<float, tav::kFeedAngles> feed_angles{};
};

namespace tav {

// What a pair's filters depend on, beside its angles.
struct PairGrid {
    const uint32_t* bin_frequencies;
    const uint32_t* band_ends;
    uint32_t base_rate;
    const float* eq_weights;  // or null
};

// Works on a counting arena too.
tav_gmx_pvt_sv_pair lay_out_pair(Arena& arena);

// Designs all sets now, so that the audio thread need not.
void prepare_pair(tav_gmx_pvt_sv_pair& pair, const PairGrid& grid, int32_t nominal_angle, int32_t speaker_angle);
// The same, by copying from a pair that has been prepared.
void prepare_pair_like(tav_gmx_pvt_sv_pair& pair, const tav_gmx_pvt_sv_pair& model);

}  // namespace tav

extern "C" {

// Whole degrees from the loudspeaker angle to the nominal one, closer together at the narrow end.
void TAV_GMX_PVT_calculate_intermediate_feed_angles(int32_t nominal_angle, int32_t speaker_angle, float* feed_angles);

// One block, in place. The square of `amount` is the share of the way to the nominal angle. `speaker_angle` is 1..30.
void tav_speaker_virtualizer_process_channel(tav_gmx_pvt_sv_pair* pair, vmr_complex* const* first,
                                             vmr_complex* const* second, uint32_t slots, float amount,
                                             const uint32_t* bin_frequencies, const uint32_t* band_ends,
                                             uint32_t base_rate, int32_t nominal_angle, int32_t speaker_angle,
                                             uint32_t start_bin, const float* eq_weights, void* scratch);
}
