// The surround compressor's tuning for the three base rates, in the log unit.
#pragma once

#include <array>
#include <cstdint>

#include "signal/band_vector.h"
#include "signal/log_smoothing.h"

namespace tav {

struct SurroundTuning {
    const BoundedSmoothing& smoothing;  // rises at once, falls by at most 17 dB/s
    const BandArray& level_weighting;   // the ear's sensitivity
    const BandArray& gate_floors;       // the gate is shut below these
    const BandArray& gate_tops;         // and fully open above these
    const BandArray& gain_weighting;    // half the factor of the boost without the gate
};

const SurroundTuning& surround_tuning(uint32_t base_rate);

// The two reciprocals below are stored divided by this.
inline constexpr float kSurroundSlopeScale = 16.0f;

}  // namespace tav

extern "C" {

// At 48, 44.1 and 32 kHz.
extern const std::array<tav::BoundedSmoothing, 3> TAV_GMX_PVT_A_SURROUND_COMPRESSOR_SMOOTH_COEF_TAB;

extern const tav::BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_TF_DB_TAB_48K;
extern const tav::BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_TF_DB_TAB_44K;
extern const tav::BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_TF_DB_TAB_32K;
extern const tav::BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_NOISE_GATE_MIN_TAB_48K;
extern const tav::BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_NOISE_GATE_MIN_TAB_44K;
extern const tav::BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_NOISE_GATE_MIN_TAB_32K;
extern const tav::BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_NOISE_GATE_MAX_TAB_48K;
extern const tav::BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_NOISE_GATE_MAX_TAB_44K;
extern const tav::BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_NOISE_GATE_MAX_TAB_32K;
extern const tav::BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_GAIN_WEIGHTING_TAB_48K;
extern const tav::BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_GAIN_WEIGHTING_TAB_44K;
extern const tav::BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_GAIN_WEIGHTING_TAB_32K;

// The levels between which the boost fades out, the reciprocal of their distance, and that of the gate's width.
extern const float TAV_GMX_PVT_SURROUND_COMPRESSOR_T_MIN_DB;
extern const float TAV_GMX_PVT_SURROUND_COMPRESSOR_T_MAX_DB;
extern const float TAV_GMX_PVT_SURROUND_COMPRESSOR_RECIP_DIFF_T_MIN_MAX_DB;
extern const float TAV_GMX_PVT_SURROUND_COMPRESSOR_NOISE_GATE_RECIPROCAL_DIFF;

// The largest boost, and steps of 1/16 and 1/128 dB.
extern const float TAV_GMX_PVT_SURROUND_COMPRESSOR_GAIN_MAX_DB;
extern const float TAV_GMX_PVT_SURROUND_COMPRESSOR_INV_130_ON_SURROUND_COMPRESSOR_APIDB_STEPS;
extern const float TAV_GMX_PVT_SURROUND_COMPRESSOR_INV_130_ON_SURROUND_COMPRESSOR_AK_PARAM_STEPS;
}
