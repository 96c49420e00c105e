// Prototypes and twiddles of the QMF banks.
//
// A design for M bands and order P is a window of 2 P M taps, symmetric about tap P M - 1 and ending in a zero. It is
// exported three times, as vmr_qmf_filter_coeff_<design> followed by
//
//   _vec_ana   the window with the signs of the modulation folded in, for the analysis
//   _vec_syn   that table reversed, for the synthesis
//   (nothing)  a compact form that no routine of ours reads. With h the window delayed by one tap, it holds the rows
//              h[n], h[n + M], ... of 2 P taps for n = 0..M / 2; the rest follows by symmetry. The last row is its own
//              mirror image, and at 32 bands only its first half is stored.
//
// Twiddles come in groups of four: four sines (or imaginary parts), then their four cosines (or real parts).
#pragma once

#include <array>
#include <cstdint>

#include "dsp/complex_math.h"

// X(design, window, order, bands)
#define TAV_QMF_DESIGNS(X)                  \
    X(P5, kOrderFive64, 5, 64)              \
    X(P5_32, kOrderFive32, 5, 32)           \
    X(P4, kOrderFour64, 4, 64)              \
    X(P4_32, kOrderFour32, 4, 32)           \
    X(P5_p64qrz301, kSymmetric64, 5, 64)    \
    X(P5_p64qrz301_48, kSymmetric48, 5, 48) \
    X(P5_p64qrz301_32, kSymmetric32, 5, 32) \
    X(P5_p64qrz301_16, kSymmetric16, 5, 16) \
    X(P5_p64qrz301_8, kSymmetric8, 5, 8)

namespace tav::qmf {

template <uint32_t Order, uint32_t Bands>
using Prototype = std::array<float, 2 * Order * Bands>;

template <uint32_t Order, uint32_t Bands>
using CompactPrototype = std::array<float, Order*(Bands + (Bands == 32 ? 1 : 2))>;

template <uint32_t Count>
using Twiddles = std::array<float, 2 * Count>;

// Factors first..first + 3 as cosine + j sine; `first` is a multiple of 4.
inline Complex4 load_twiddles(const float* table, uint32_t first) {
    const Complex4 stored = Complex4::load_planar(table + 2 * first);
    return {stored.im, stored.re};
}

}  // namespace tav::qmf

extern "C" {

#define TAV_DECLARE_DESIGN(design, window, order, bands)                                    \
    extern const tav::qmf::Prototype<order, bands> vmr_qmf_filter_coeff_##design##_vec_ana; \
    extern const tav::qmf::Prototype<order, bands> vmr_qmf_filter_coeff_##design##_vec_syn; \
    extern const tav::qmf::CompactPrototype<order, bands> vmr_qmf_filter_coeff_##design;
TAV_QMF_DESIGNS(TAV_DECLARE_DESIGN)
#undef TAV_DECLARE_DESIGN

// Between the polyphase filter and the FFT: exp(j pi m / 2M) / 2 for the synthesis, and 1 / M of that for the analysis.
extern const tav::qmf::Twiddles<8> vmr_cos_8_full, vmr_cos_8_full_scl;
extern const tav::qmf::Twiddles<16> vmr_cos_16_full, vmr_cos_16_full_scl;
extern const tav::qmf::Twiddles<32> vmr_cos_32_full, vmr_cos_32_full_scl;
extern const tav::qmf::Twiddles<48> vmr_cos_48_full, vmr_cos_48_full_scl;
extern const tav::qmf::Twiddles<64> vmr_cos_64_full, vmr_cos_64_full_scl;

// For kPerBandMode: exp(j pi (2b + 1) (64 / M - 1) / 256).
extern const tav::qmf::Twiddles<8> vmr_cos_8_ast_mini_twiddle;
extern const tav::qmf::Twiddles<16> vmr_cos_16_ast_mini_twiddle;
extern const tav::qmf::Twiddles<32> vmr_cos_32_ast_mini_twiddle;
extern const tav::qmf::Twiddles<48> vmr_cos_48_ast_mini_twiddle;

// For the half-band mode: -exp(-j pi (2b + 1) / 4M) of the lower M / 2 bands.
extern const tav::qmf::Twiddles<16> vmr_cos_32_full_twiddle;
extern const tav::qmf::Twiddles<32> vmr_cos_64_full_twiddle;
}
