// The regulator's side chain: what each band's level is (the excitation) and what it may be (the knee).
//
// Excitations are in the log unit. Knees, like the gains that follow from them, are at half scale: half the log unit.
#pragma once

#include <array>
#include <cstdint>

#include "dynamics/regulator/regulator_coefs.h"
#include "dynamics/regulator/regulator_params.h"

namespace tav {

using SibilanceAmounts = std::array<tav_gmx_pvt_log_gain, kSibilanceAmounts>;
using RegulatorTuning = RegulatorThresholds<tav_gmx_pvt_log_gain>;

// What the main and the woofer regulator share in a block.
struct RegulatorControl {
    float timbre_preservation;  // 0..1
    tav_gmx_pvt_log_gain post_gain;
    tav_gmx_pvt_log_gain excitation_offset;  // the gain that the audio has yet to get
    tav_gmx_pvt_log_gain overdrive;
    tav_gmx_pvt_log_gain tracker_offset;  // added to the levels before they are tracked
};

// Gain reduction sets in at `lower`, and no output level exceeds `upper`.
struct Knees {
    BandArray upper;
    BandArray lower;
};

// What lowers a group's tuned thresholds in a block.
struct ThresholdCuts {
    tav_gmx_pvt_log_gain stress_amount;  // in full where nothing masks the distortion
    const float* masking_factors;
    const SibilanceAmounts* sibilance_amounts;  // or null
    float sibilance;
};

}  // namespace tav

struct tav_gmx_pvt_arle_excitation {
    const tav::ExcitationCoefs* coefs;
    uint32_t band_count;
    tav::BandArray fast;
    tav::BandArray slow;
    tav::BandValues rising;  // 0 or 1
};

struct tav_gmx_pvt_arle_threshold {
    const tav::HeadroomCoefs* coefs;
    uint32_t band_count;
    tav_gmx_pvt_log_gain headroom;  // the threshold of all bands, which gives way while the peak limiter works hard
};

extern "C" {

void TAV_GMX_PVT_arle_smoothed_excitations_init(tav_gmx_pvt_arle_excitation* tracker, const tav::ExcitationCoefs* coefs,
                                                uint32_t band_count);
// Follows the loudest channel of each band.
void TAV_GMX_PVT_arle_smoothed_excitations_calculation(tav_gmx_pvt_arle_excitation* tracker,
                                                       const tav_gmx_pvt_band_vector* levels,
                                                       tav_gmx_pvt_log_gain offset);

void TAV_GMX_PVT_arle_threshold_init(tav_gmx_pvt_arle_threshold* record, const tav::HeadroomCoefs* coefs,
                                     uint32_t band_count);
// `stress` is the peak limiter's gain. Without a tuning the headroom alone sets the knees.
void TAV_GMX_PVT_arle_compressor_threshold_calculation(tav_gmx_pvt_arle_threshold* record, tav_gmx_pvt_log_gain stress,
                                                       const tav::RegulatorControl* control,
                                                       const tav::RegulatorTuning* tuning,
                                                       const tav::ThresholdCuts* cuts, tav::Knees* knees);

// Timbre preservation: lowers the knees of the quieter bands until they are regulated about as much as the others.
// Isolated bands take no part; `weight` is 0..1.
void TAV_GMX_PVT_arle_constrain_compressor_threshold(uint32_t band_count, const int32_t* isolated,
                                                     const float* slow_excitations, float weight, tav::Knees* knees);
}
