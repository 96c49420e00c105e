// The data bass's parameters as the caller gives them, and the coefficients that the control update makes of them.
#pragma once

#include <array>
#include <cstdint>

#include "base/setting.h"
#include "dynamics/bass/harmonic_bass.h"
#include "signal/gain.h"

namespace tav {

// The hybrid bins from which harmonics are made.
inline constexpr uint32_t kSourceBands = 6;
inline constexpr std::array<uint32_t, kSourceBands> kSourceBins = {0, 2, 4, 6, 7, 9};

// The linear term, then the second to fourth power.
inline constexpr uint32_t kPolyTerms = 1 + kHarmonicOrders;
using HarmonicPolynomials = std::array<std::array<float, kPolyTerms>, kSourceBands>;

// The frequencies at which the roll-off is taken, as multiples of the lowest bin's.
inline constexpr std::array kRolloffRatios = {2.0, 3.0,  4.0,  5.0,  6.0,  3.5,  5.5,  7.5,
                                              9.5, 11.5, 13.5, 14.5, 18.5, 22.5, 26.5, 30.5};

// The harmonics are made in the time domain, at an eighth of the base rate.
inline constexpr uint32_t kWetSamplesPerSlot = 8;

inline constexpr int32_t kFullBlend = 32;

struct HarmonicCompressorTuning {
    bool enable = true;
    tav_gmx_db16 makeup = 0;
    tav_gmx_db16 threshold = -320;
    int32_t ratio = 32;  // in sixteenths
    tav_gmx_db16 knee = 32;
    int32_t fall_ms = 150;  // of the gain
    int32_t rise_ms = 20;

    bool operator==(const HarmonicCompressorTuning&) const = default;
};

}  // namespace tav

struct tav_gmx_pvt_data_bass_coefs {
    int32_t mode = tav::kHarmonicsOff;

    // Scaled by 2^(8 - gain_shift), which keeps the wet path near one magnitude. The mix takes the shift back.
    tav::HarmonicPolynomials poly{};
    int32_t gain_shift = 0;

    std::array<float, tav::kRolloffRatios.size()> mix_gains{};
    // The default range is the same number of bins at every rate, and has one source band more than setting it gives.
    uint32_t mix_start = 0;
    uint32_t mix_count = 6;
    uint32_t source_count = 5;

    bool comp_enable = true;
    tav_gmx_pvt_log_gain comp_makeup = 0.0f;
    tav_gmx_pvt_log_gain comp_threshold = 0.0f;
    float comp_ratio = 1.0f;
    float comp_knee = 0.0f;  // dB
    // The share of the old value that stays, per sample.
    float comp_fall_coef = 0.0f;
    float comp_rise_coef = 0.0f;
    float comp_detect_coef = 0.0f;
};

struct tav_gmx_pvt_data_bass_params {
    int32_t mode_requested = tav::kHarmonicsOff;
    bool dirty = false;

    tav::Setting<int32_t> blend{10};  // of kFullBlend
    tav::Setting<std::array<tav_gmx_db16, tav::kSourceBands>> hybrid_gains{{-48, -48, -48, -48, -48, -48}};
    tav::Setting<std::array<tav_gmx_db16, tav::kPolyTerms>> harmonic_gains{{-2080, -48, -528, -528}};
    tav::Setting<tav_gmx_db16> rolloff;  // per octave

    // Hz
    tav::Setting<uint32_t> mix_low{47};
    tav::Setting<uint32_t> mix_high{564};
    uint32_t mix_unit = 0;
    float signal_rate = 0.0f;

    tav::Setting<tav::HarmonicCompressorTuning> compressor;

    tav_gmx_pvt_data_bass_coefs coefs;
};

struct tav_gmx_pvt_data_bass_state;

namespace tav {

// Switching the mode off empties the state's wet path, once the harmonics have faded out.
void commit_data_bass(tav_gmx_pvt_data_bass_params& params, tav_gmx_pvt_data_bass_state& state);

}  // namespace tav

extern "C" {

void tav_gmx_pvt_data_bass_params_init(tav_gmx_pvt_data_bass_params* params, int32_t base_rate);

// Chooses `gain_shift` for a `poly` that is not scaled yet, and scales it.
void tav_pvt_data_bass_update_gain_shift(tav_gmx_pvt_data_bass_params* params);
}
