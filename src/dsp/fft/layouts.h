// The two ways in which FFT data and twiddle tables lie in memory. A slot is the position of one complex value; four
// lanes are four consecutive slots.
#pragma once

#include <concepts>
#include <cstddef>

#include "dsp/fft/butterflies.h"

namespace tav::fft {

// Real and imaginary parts alternate: an array of vmr_complex, as every kernel takes and gives.
struct Interleaved {
    static constexpr size_t real_index(size_t slot) { return 2 * slot; }
    static constexpr size_t imaginary_index(size_t slot) { return 2 * slot + 1; }

    template <Complex C>
    TAV_FFT_INLINE static C load(const float* data, size_t slot) {
        if constexpr (std::same_as<C, Complex4>) {
            return Complex4::load(as_complex(data + 2 * slot));
        } else {
            return {data[real_index(slot)], data[imaginary_index(slot)]};
        }
    }

    TAV_FFT_INLINE static void store(float* data, size_t slot, Complex4 x) { x.store(as_complex(data + 2 * slot)); }

    // Each lane to a slot of its own.
    TAV_FFT_INLINE static void scatter(float* data, size_t slot0, size_t slot1, size_t slot2, size_t slot3,
                                       Complex4 x) {
        const F4Pair values = zip(x.re, x.im);
        store_halves(data + 2 * slot0, data + 2 * slot1, values.first);
        store_halves(data + 2 * slot2, data + 2 * slot3, values.second);
    }
};

// Four real parts, then their four imaginary parts. Stages between the first and the last need no shuffles in this
// layout. Lanes start at a multiple of four.
struct Quads {
    static constexpr size_t real_index(size_t slot) { return 2 * slot - slot % kLanes; }
    static constexpr size_t imaginary_index(size_t slot) { return real_index(slot) + kLanes; }

    template <std::same_as<Complex4> C>
    TAV_FFT_INLINE static C load(const float* data, size_t slot) {
        return Complex4::load_planar(data + 2 * slot);
    }

    TAV_FFT_INLINE static void store(float* data, size_t slot, Complex4 x) { x.store_planar(data + 2 * slot); }
};

template <typename Layout>
TAV_FFT_INLINE void store(float* data, size_t slot, Complex4 x) {
    Layout::store(data, slot, x);
}

template <typename Layout>
TAV_FFT_INLINE void store(float* data, size_t slot, vmr_complex x) {
    data[Layout::real_index(slot)] = x.re;
    data[Layout::imaginary_index(slot)] = x.im;
}

// The legs at the slots first, first + stride and so on; times `scale` when scaled.
template <typename Layout, Complex C, size_t Radix, Scaling S = Scaling::kUnscaled>
TAV_FFT_INLINE Legs<C, Radix> load_legs(const float* data, size_t first, size_t stride, float scale = 1.0f) {
    Legs<C, Radix> legs;
#pragma GCC unroll 8
    for (size_t i = 0; i < Radix; ++i) legs[i] = scaled<S>(Layout::template load<C>(data, first + i * stride), scale);
    return legs;
}

template <typename Layout, Complex C, size_t Radix>
TAV_FFT_INLINE void store_legs(float* data, size_t first, size_t stride, const Legs<C, Radix>& legs) {
#pragma GCC unroll 8
    for (size_t i = 0; i < Radix; ++i) store<Layout>(data, first + i * stride, legs[i]);
}

// Lanes become legs and legs lanes.
TAV_FFT_INLINE Legs<Complex4, kLanes> transposed(Legs<Complex4, kLanes> x) {
    transpose(x[0].re, x[1].re, x[2].re, x[3].re);
    transpose(x[0].im, x[1].im, x[2].im, x[3].im);
    return x;
}

}  // namespace tav::fft
