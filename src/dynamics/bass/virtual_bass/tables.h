// The windows and correction factors of the virtual bass's transposer, in one block for each of the core's two
// filterbanks, and the gains by which harmonics fall off with frequency.
#pragma once

#include <array>
#include <cstdint>

#include "dsp/complex.h"
#include "dynamics/bass/harmonic_bass.h"

namespace tav {

// The transposer works on one sample per slot.
inline constexpr uint32_t kTransposerFrame = 64;
inline constexpr uint32_t kAnalysisWindowPeak = 43;
inline constexpr uint32_t kSynthesisWindow = 8;

// Source bins are 1/256 cycle per slot apart and harmonic bins 1/32. Negative frequencies count back from bin 256.
inline constexpr uint32_t kSpectrumBins = 256;
inline constexpr uint32_t kSynthesisBins = 32;

// The harmonic bins that filterbank bands 0 and 1 cover between them, and the 16 from bin 8 on that they share.
inline constexpr uint32_t kNegativeHarmonicBins = 8;
inline constexpr uint32_t kPositiveHarmonicBins = 40;
inline constexpr uint32_t kFirstSharedBin = 8;
inline constexpr uint32_t kSharedBins = 16;

// 1, 2 and 3 dB per octave.
inline constexpr uint32_t kSlopes = 3;

using BandCompensation = std::array<float, kSharedBins>;

struct HarmonicSlope {
    uint32_t first_bin;
    uint32_t count;
    const float* gains;
};

using SlopeRow = std::array<HarmonicSlope, kHarmonicOrders>;

}  // namespace tav

struct tav_gmx_pvt_virtual_bass_coefs {
    const float* analysis_window;
    const float* order_compensation;
    const float* synthesis_window;
    const vmr_complex* shift_positive;
    const vmr_complex* shift_negative;
    // Each band's response over the shared bins.
    const float* band0_compensation;
    const float* band1_compensation;
    // Take the filterbank's phase out of the source, and put it back into the harmonics of each band.
    vmr_complex pre_phase;
    vmr_complex band0_phase;
    vmr_complex band1_phase;
};

namespace tav {

extern const tav_gmx_pvt_virtual_bass_coefs kVirtualBassStandard;
extern const tav_gmx_pvt_virtual_bass_coefs kVirtualBassLowLatency;

}  // namespace tav

extern "C" {

extern const std::array<float, tav::kTransposerFrame> TAV_GMX_PVT_A_VIRTUAL_BASS_ANA_WINDOW;
extern const std::array<float, tav::kHarmonicOrders> TAV_GMX_PVT_A_VIRTUAL_BASS_SUBGAIN_COMPENSATION_FACTOR;
extern const std::array<float, tav::kSynthesisWindow> TAV_GMX_PVT_A_VIRTUAL_BASS_SYN_WINDOW;

// A delay of 2.5 slots, for the harmonic bins 0..39 and -8..-1.
extern const std::array<vmr_complex, tav::kPositiveHarmonicBins> TAV_GMX_PVT_A_VIRTUAL_BASS_MOD_SHIFT_POS;
extern const std::array<vmr_complex, tav::kNegativeHarmonicBins> TAV_GMX_PVT_A_VIRTUAL_BASS_MOD_SHIFT_NEG;

extern const tav::BandCompensation TAV_GMX_PVT_A_VIRTUAL_BASS_QMF0_COMPENSATION;
extern const tav::BandCompensation TAV_GMX_PVT_A_VIRTUAL_BASS_QMF1_COMPENSATION;
extern const tav::BandCompensation TAV_GMX_PVT_A_VIRTUAL_BASS_QMF0_COMPENSATION_LL;
extern const tav::BandCompensation TAV_GMX_PVT_A_VIRTUAL_BASS_QMF1_COMPENSATION_LL;

// By base rate (32, 44.1, 48 kHz), then by slope.
extern const std::array<std::array<tav::SlopeRow, tav::kSlopes>, 3> TAV_GMX_PVT_AAA_TAV_GMX_SLOPE_GAIN_TAB_INFO;

void TAV_GMX_PVT_virtual_bass_coefs_get_pre_phase_adjust(int32_t low_latency, float* re, float* im);
void TAV_GMX_PVT_virtual_bass_coefs_get_post_qmf0_phase_adjust(int32_t low_latency, float* re, float* im);
void TAV_GMX_PVT_virtual_bass_coefs_get_post_qmf1_phase_adjust(int32_t low_latency, float* re, float* im);
}
