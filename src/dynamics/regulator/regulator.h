// The regulator keeps the loudspeakers out of overload with a soft-knee limiter in every processing band.
//
// By itself it only relieves the peak limiter: while that works hard, the threshold of all bands comes down. In the
// speaker-distortion mode each band also has tuned thresholds, which drop further on sibilants and where the programme
// would not mask distortion, by amounts that up to four channels may have for themselves. The gains are added to both
// band vectors. The device chain runs one regulator for the main channels and one for the woofer.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "dynamics/regulator/gains.h"
#include "dynamics/regulator/masking.h"
#include "dynamics/regulator/sibilance.h"
#include "dynamics/regulator/thresholds.h"

namespace tav {

enum class RegulatorMode : uint32_t { kPeakRelief, kSpeakerDistortion };

// Everything from `tuning` on serves the speaker-distortion mode only.
struct RegulatorInput {
    RegulatorControl control{};
    tav_gmx_pvt_log_gain stress = 0.0f;  // the peak limiter's gain in the block before

    const RegulatorTuning* tuning = nullptr;
    // The levels by which masking and sibilance are judged; needed when either list has amounts.
    const tav_gmx_pvt_band_vector* programme_levels = nullptr;
    // A list with one entry per channel gives each channel its own; any other list lends its first entry to all.
    std::span<const tav_gmx_pvt_log_gain> stress_amounts{};
    tav_gmx_pvt_log_gain distortion_slope = 0.0f;
    bool is_silence = false;  // as the leveller judges it
    bool sibilance_enable = false;
    std::span<const SibilanceAmounts> sibilance_amounts{};
};

}  // namespace tav

struct tav_gmx_pvt_arle_state {
    template <typename T>
    using PerGroup = std::array<T, tav::kMaxRegulatorSets>;

    tav::RegulatorMode mode = tav::RegulatorMode::kPeakRelief;
    uint32_t channels = 0;  // in the block before; a change of either count clears the state
    uint32_t groups = 1;
    bool sibilance_enable = false;

    const tav_gmx_pvt_arle_coefs* coefs = nullptr;
    float inv_bands = 0.0f;
    float sib_high = 0.0f;
    float sib_low = 0.0f;
    tav::BandArray band_freq{};

    tav_gmx_pvt_arle_excitation excitation{};
    tav_gmx_pvt_arle_distortion distortion;
    tav_gmx_pvt_arle_sibilance sibilance;
    PerGroup<tav_gmx_pvt_arle_threshold> thresholds{};
    PerGroup<tav_gmx_pvt_arle_compressor> compressors{};
    PerGroup<tav_gmx_pvt_arle_gain_smooth> smoothers{};
    PerGroup<tav::BandArray> final_gains{};
};

extern "C" {
uint32_t TAV_GMX_PVT_arle_query_memory();
tav_gmx_pvt_arle_state* TAV_GMX_PVT_arle_init(const tav_gmx_pvt_arle_coefs* coefs, const uint32_t* band_centres,
                                              void* memory);
// Forgets the signal and keeps the mode.
void TAV_GMX_PVT_arle_clear_state(tav_gmx_pvt_arle_state* state);
void TAV_GMX_PVT_arle_set_mode(tav_gmx_pvt_arle_state* state, tav::RegulatorMode mode);
// One block. `meters`, unless null, receives each group's gains and the excitations.
void TAV_GMX_PVT_arle_process(tav_gmx_pvt_arle_state* state, const tav::RegulatorInput* input,
                              const tav_gmx_pvt_band_vector* levels, const tav_gmx_pvt_band_vector* gains,
                              tav::RegulatorMeters* meters);
}
