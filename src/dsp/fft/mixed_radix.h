// The FFT engine for lengths that are not powers of two: self-sorting decimation in time, driven by a list of radices.
//
// Each stage is one pass from one of the caller's two buffers to the other. It reads its legs n / radix slots apart and
// writes whole sub-transforms in natural order, so nothing is left to reorder. The stages take their counts as
// arguments and are shared by all lengths; a kernel is two to five calls.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "dsp/fft/layouts.h"
#include "dsp/fft/twiddles.h"

namespace tav::fft {

// Lane t holds the bins of one butterfly, which go to the Radix slots from first + t Radix.
template <typename To, size_t Radix>
TAV_FFT_INLINE void store_by_lane(float* to, size_t first, const Legs<Complex4, Radix>& bins) {
    if constexpr (std::same_as<To, Quads>) {
#pragma GCC unroll 2
        for (size_t r = 0; r < Radix; r += kLanes) {
            store_legs<Quads>(to, first + r, Radix, transposed({bins[r], bins[r + 1], bins[r + 2], bins[r + 3]}));
        }
    } else {
#pragma GCC unroll 8
        for (size_t r = 0; r < Radix; ++r) {
            Interleaved::scatter(to + Interleaved::real_index(first + r), 0, Radix, 2 * Radix, 3 * Radix, bins[r]);
        }
    }
}

// Turns the interleaved input into n / Radix transforms of Radix points, as quads if Radix allows it. The buffers are
// distinct.
template <Direction D, size_t Radix>
[[gnu::noinline]] void first_stage(float* to, const float* from, size_t n) {
    using To = StageLayout<Radix, 1>;
    const size_t count = n / Radix;
    size_t t = 0;
    for (; t + kLanes <= count; t += kLanes) {
        store_by_lane<To>(to, t * Radix, butterfly<D>(load_legs<Interleaved, Complex4, Radix>(from, t, count)));
    }
    for (; t < count; ++t) {
        store_legs<To>(to, t * Radix, 1, butterfly<D>(load_legs<Interleaved, vmr_complex, Radix>(from, t, count)));
    }
}

template <Direction D, typename Layout, Complex C, size_t Radix>
TAV_FFT_INLINE Legs<C, Radix> twiddled_butterfly(Legs<C, Radix> legs, const float* table, size_t position,
                                                 size_t positions) {
#pragma GCC unroll 8
    for (size_t i = 1; i < Radix; ++i) {
        legs[i] = twiddled<D>(legs[i], Layout::template load<C>(table, (i - 1) * positions + position));
    }
    return butterfly<D>(legs);
}

// Joins transforms of `positions` points, Radix at a time. When that leaves a single transform, `to` may be `from`.
template <Direction D, Scaling S, size_t Radix, typename From, typename To>
[[gnu::noinline]] void twiddled_stage(float* to, const float* from, const float* table, size_t n, size_t positions,
                                      float scale) {
    const size_t leg_distance = n / Radix;
    for (size_t first = 0; first < leg_distance; first += positions) {
        size_t k = 0;
        for (; k + kLanes <= positions; k += kLanes) {
            const auto legs = load_legs<From, Complex4, Radix, S>(from, first + k, leg_distance, scale);
            store_legs<To>(to, first * Radix + k, positions, twiddled_butterfly<D, From>(legs, table, k, positions));
        }
        if constexpr (std::same_as<From, Interleaved>) {
            for (; k < positions; ++k) {
                const auto legs = load_legs<From, vmr_complex, Radix, S>(from, first + k, leg_distance, scale);
                store_legs<To>(to, first * Radix + k, positions,
                               twiddled_butterfly<D, From>(legs, table, k, positions));
            }
        }
    }
}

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
