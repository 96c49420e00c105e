// Everything in the core that depends on the sample rate, as ten read-only sets: one for each rate, and up to 48 kHz
// one for each of the two filterbanks. Rates above 48 kHz share the tables of their base rate.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "dsp/filterbank/nyquist_filters.h"
#include "dynamics/regulator/regulator_coefs.h"
#include "signal/bands.h"
#include "spatial/height/coefs.h"

struct tav_gmx_pvt_data_bass_coef_block;
struct tav_gmx_pvt_ngcs_coefs;
struct tav_gmx_pvt_rs_coefs;
struct tav_gmx_pvt_virtual_bass_coefs;
struct tav_gmx_pvt_volume_and_ieq_tuning;

struct tav_gmx_pvt_coefs {
    int32_t sample_rate;
    int32_t base_rate;  // what the modules take; only the limiter and hearing protection work at the true rate
    uint32_t block_length;

    // The symmetric filterbank with the library's hybrid split: sharper bands for twice the delay.
    bool legacy;
    const float* mfb_prototype;
    const float* mfb_twiddles;
    const tav_gmx_pvt_nyquist_filters_844_config* nyquist_filters;

    uint32_t band_count;
    const uint32_t* bin_frequencies;  // Hz
    const uint32_t* band_centres;     // Hz
    const uint32_t* band_ends;
    float band_level_factor;
    const tav_gmx_pvt_arle_coefs* regulator_coefs;

    const tav_gmx_pvt_ngcs_coefs* upmix_coefs;

    const float* lfe_bin_gains;          // of the split bins
    const float* height_filter_curve_a;  // per bin: the mild curve
    const float* height_filter_curve_b;  // and the strong one

    const tav_gmx_pvt_volume_and_ieq_tuning* leveler_coefs;
    const tav_gmx_pvt_rs_coefs* rs_coefs;

    const tav::height::LayoutCoefs* height_configs;
    const float* sv_bin_table;

    const tav_gmx_pvt_virtual_bass_coefs* virtual_bass_coefs;
    const tav_gmx_pvt_data_bass_coef_block* data_bass_coefs;

    // The filterbank's band count, which is also the samples in a slot.
    constexpr uint32_t bands() const { return block_length / tav::kSlots; }
    constexpr uint32_t high_band_bins() const { return bands() - tav::kSlotSamples; }
    constexpr bool has_high_band() const { return high_band_bins() > 0; }
    // What a routine that runs on both the low and the high band must have room for.
    constexpr uint32_t widest_row() const { return std::max(tav::kBins, high_band_bins()); }
};

extern "C" {

extern const std::array<tav_gmx_pvt_coefs, 10> tav_gmx_pvt_coefs_table;

// Null for an unsupported rate, and up to 48 kHz for a `low_latency` other than 0 or 1.
const tav_gmx_pvt_coefs* TAV_GMX_PVT_tav_gmx_coefs_find(int32_t sample_rate, int32_t low_latency);
}
