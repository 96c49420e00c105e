// The steps by which the virtual bass makes a block's harmonics, in their order. The middle three run once per frame,
// twice in a block. A null FFT pair is looked up.
#pragma once

#include <array>
#include <cstdint>

#include "dsp/fft/fft.h"
#include "dynamics/bass/delay_ring.h"
#include "dynamics/bass/virtual_bass/params.h"
#include "signal/block.h"

namespace tav {

inline constexpr uint32_t kTransposerHop = 2;  // slots

inline constexpr uint32_t kBand0SubBands = 8;
inline constexpr uint32_t kBand1SubBands = 4;

// The bass at one sample per slot, in a ring whose start is repeated behind its end so that no frame wraps.
struct BassSignal {
    static constexpr uint32_t kLength = 264;

    std::array<vmr_complex, kLength + kTransposerFrame> samples{};
    // A block's last frame ends on its newest sample.
    uint32_t read_index = kLength - kTransposerHop;
    uint32_t write_index = kTransposerFrame;

    const vmr_complex* frame(uint32_t offset) const { return &samples[read_index + offset]; }
};

// The harmonics of one filterbank band: six slots of history for the split, this block, and what is still being added.
using BandOverlap = std::array<vmr_complex, 16>;

using Spectrum = std::array<vmr_complex, kSpectrumBins>;

struct TransposerWork {
    Spectrum phasors;  // only of the bins that the mode reads
    Spectrum harmonics;
};

// Room for both sides of any of the short transforms, or the input of the long one.
struct alignas(kRowAlignment) TransformScratch {
    Spectrum values;
};

inline void inverse_fft(const vmr_fft_pair* pair, int32_t length, vmr_complex* out, vmr_complex* in) {
    inverse_kernel(pair, length, kUnscaledKernel)(out, in);
}

}  // namespace tav

extern "C" {

// Appends the bass of the block's first two channels, as their mean.
void TAV_GMX_PVT_virtual_bass_hybrid_syn(const tav_gmx_pvt_cqmf_block* block, tav::BassSignal* signal,
                                         vmr_complex pre_phase);

// From a frame of 64 samples to 256 bins.
void TAV_GMX_PVT_virtual_bass_transpose_analysis(const tav_gmx_pvt_virtual_bass_coefs* coefs, const vmr_complex* input,
                                                 const vmr_fft_pair* fft_pair, vmr_complex* spectrum,
                                                 tav::TransformScratch* scratch);

void TAV_GMX_PVT_virtual_bass_transpose(const tav_gmx_pvt_virtual_bass_coefs* coefs,
                                        const tav_gmx_pvt_virtual_bass_active* active, const vmr_complex* spectrum,
                                        tav::TransposerWork* work);

// Each adds one order's harmonics of the source bins low..high and of their negative twins. `slope` may be null.
void TAV_GMX_PVT_transposer_2nd_order(const vmr_complex* phasors, const vmr_complex* spectrum, uint32_t low,
                                      uint32_t high, float gain, const tav::HarmonicSlope* slope,
                                      vmr_complex* harmonics);
void TAV_GMX_PVT_transposer_3rd_order(const vmr_complex* phasors, const vmr_complex* spectrum, uint32_t low,
                                      uint32_t high, float gain_mantissa, int32_t gain_exponent,
                                      const tav::HarmonicSlope* slope, vmr_complex* harmonics);
void TAV_GMX_PVT_transposer_4th_order(const vmr_complex* phasors, const vmr_complex* spectrum, uint32_t low,
                                      uint32_t high, float gain, const tav::HarmonicSlope* slope,
                                      vmr_complex* harmonics);

// Adds the frame, which starts `offset` slots into the block, to filterbank bands 0 and 1. Changes `harmonics`.
void TAV_GMX_PVT_virtual_bass_transpose_synthesis(const tav_gmx_pvt_virtual_bass_coefs* coefs, vmr_complex* harmonics,
                                                  uint32_t offset, const vmr_fft_pair* inverse_32,
                                                  tav::BandOverlap* overlap0, tav::BandOverlap* overlap1,
                                                  tav::TransformScratch* scratch);

// From the two bands to hybrid bins, and into the slots at the ring's position.
void TAV_GMX_PVT_virtual_bass_hybrid_ana(const tav::BandOverlap* overlap0, const tav::BandOverlap* overlap1,
                                         const tav_gmx_pvt_bass_delay_ring* ring, tav::TransformScratch* scratch,
                                         const vmr_fft_pair* inverse_8, const vmr_fft_pair* inverse_4,
                                         uint32_t channels, uint32_t slots, uint32_t mix_low_index,
                                         uint32_t mix_high_index);
}
