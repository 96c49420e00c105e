// The step between the polyphase filter of a QMF bank and its M band values: an FFT of M points for complex bands, a
// DCT of M points for real ones. Stateless. The buffers of a call are distinct unless stated otherwise, and a null
// `pair` has the FFT looked up.
#pragma once

#include <cstdint>

#include "dsp/complex.h"
#include "dsp/fft/fft.h"

namespace tav::qmf {

// The mode chooses a fixed turn of each complex band, which the inverse takes back.
inline constexpr uint32_t kPlainMode = 0;    // none
inline constexpr uint32_t kPerBandMode = 8;  // a table of M factors, or none when it is null

// Any other mode: a table of M / 2 factors, which also serves the upper bands in mirror image.
constexpr bool is_half_band_mode(uint32_t mode) { return mode != kPlainMode && mode != kPerBandMode; }

}  // namespace tav::qmf

extern "C" {

// M is a multiple of 8, and `pair` the forward pair of M points. The forward form destroys `in`. The inverse returns M
// times the forward's input, with its index negated modulo M.
void vmr_forwardModulationComplex(vmr_complex* in, vmr_complex* out, vmr_complex* work, uint32_t bands, uint32_t mode,
                                  const float* table, const vmr_fft_pair* pair);
void vmr_inverseModulationComplex(const vmr_complex* in, vmr_complex* out, vmr_complex* work, uint32_t bands,
                                  uint32_t mode, const float* table, const vmr_fft_pair* pair);

// `pair` is the forward pair of M / 2 points and `table` the DCT's of M. `x` holds 2 M values; `out` may be `work`.
void vmr_forwardModulationReal(const float* x, float* out, uint32_t bands, const vmr_fft_pair* pair, const float* table,
                               float* work);
// Takes the band values from `a`, and leaves the first M of the 2 M results there and the rest in `b`.
void vmr_inverseModulationReal(float* a, float* b, uint32_t bands, const vmr_fft_pair* pair, const float* table);
}
