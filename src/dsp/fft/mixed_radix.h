// The FFT engine for lengths that are not powers of two: self-sorting decimation in time, driven by a list of radices.
//
// Each stage is one pass from one of the caller's two buffers to the other. It reads its legs n / radix slots apart and
// writes whole sub-transforms in natural order, so nothing is left to reorder. The stages take their counts as
// arguments and are shared by all lengths; a kernel is two to five calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dsp/fft/layouts.h"
#include "dsp/fft/twiddles.h"

namespace tav::fft {

// Turns the interleaved input into n / Radix transforms of Radix points, as quads if Radix allows it. The buffers are
// distinct.
template <Direction D, size_t Radix>
void first_stage(float* to, const float* from, size_t n);

// Joins transforms of `positions` points, Radix at a time. When that leaves a single transform, `to` may be `from`.
template <Direction D, Scaling S, size_t Radix, typename From, typename To>
void twiddled_stage(float* to, const float* from, const float* table, size_t n, size_t positions, float scale);

// The stages after the first. `data` holds transforms of Positions points; it and `spare` are the caller's two buffers,
// of which the last stage writes `out`, in place if need be.
template <Direction D, Scaling S, uint32_t N, uint32_t Positions, uint32_t Radix, uint32_t... Later>
TAV_FFT_INLINE void twiddled_stages(float* out, float* data, float* spare) {
    constexpr uint32_t kSpan = Positions * Radix;
    using Layout = StageLayout<kSpan, Radix>;
    const float* const table = stage_twiddles<kSpan, Radix>();
    if constexpr (sizeof...(Later) == 0) {
        twiddled_stage<D, S, Radix, Layout, Interleaved>(out, data, table, N, Positions, 1.0f / N);
    } else {
        twiddled_stage<D, Scaling::kUnscaled, Radix, Layout, Layout>(spare, data, table, N, Positions, 1.0f);
        twiddled_stages<D, S, N, kSpan, Later...>(out, spare, data);
    }
}

// Plans of three stages or more destroy `in`.
template <Direction D, Scaling S, uint32_t N, uint32_t First, uint32_t... Later>
void mixed_radix(vmr_complex* out, vmr_complex* in) {
    static_assert((First * ... * Later) == N);
    if constexpr (sizeof...(Later) == 0) {
        const auto legs = load_legs<Interleaved, vmr_complex, N>(as_floats(in), 0, 1);
        store_legs<Interleaved>(as_floats(out), 0, 1,
                                S == Scaling::kScaled ? scaled_butterfly<D>(legs) : butterfly<D>(legs));
    } else {
        first_stage<D, First>(as_floats(out), as_floats(in), N);
        twiddled_stages<D, S, N, First, Later...>(as_floats(out), as_floats(out), as_floats(in));
    }
}

}  // namespace tav::fft
