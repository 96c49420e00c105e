// The short DFTs that every FFT stage is made of, each for one complex value or for four lanes of them.
//
// The grouping of every sum is part of the library's contract, which is results that repeat bit for bit. That is why
// the radix-5 and radix-8 butterflies keep one grouping for the lanes and another for a stage's scalar remainder.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>

#include "base/numbers.h"
#include "dsp/complex_math.h"

// A butterfly that is not inlined passes all its legs through memory.
#define TAV_FFT_INLINE [[gnu::always_inline]] inline

namespace tav::fft {

enum class Direction { kForward, kInverse };
enum class Scaling { kUnscaled, kScaled };

// The inputs or the outputs of a butterfly.
template <Complex C, size_t Radix>
using Legs = std::array<C, Radix>;

inline constexpr float kCos60 = 0.5f;
inline constexpr float kSin60 = 0.8660254f;
inline constexpr float kCos72 = 0.309017f;
inline constexpr float kSin72 = 0.95105654f;
inline constexpr float kCos144 = -0.809017f;
inline constexpr float kSin144 = 0.58778524f;

template <Scaling S, Complex C>
TAV_FFT_INLINE C scaled(C x, float scale) {
    return S == Scaling::kScaled ? x * scale : x;
}

// Twiddles are stored for the forward direction; the inverse takes their conjugates.
template <Direction D, Complex C>
TAV_FFT_INLINE C twiddled(C x, C twiddle) {
    return D == Direction::kForward ? x * twiddle : times_conj(x, twiddle);
}

// a plus b turned by a quarter in the transform's direction: a - jb forward, a + jb inverse.
template <Direction D, Complex C>
TAV_FFT_INLINE C plus_turned(C a, C b) {
    return D == Direction::kForward ? C{a.re + b.im, a.im - b.re} : C{a.re - b.im, a.im + b.re};
}

template <Direction D, Complex C>
TAV_FFT_INLINE C minus_turned(C a, C b) {
    constexpr Direction kOpposite = D == Direction::kForward ? Direction::kInverse : Direction::kForward;
    return plus_turned<kOpposite>(a, b);
}

template <Direction D, Complex C>
TAV_FFT_INLINE Legs<C, 2> butterfly(const Legs<C, 2>& x) {
    return {x[0] + x[1], x[0] - x[1]};
}

template <Direction D, Complex C>
TAV_FFT_INLINE Legs<C, 3> butterfly(const Legs<C, 3>& x) {
    const C sum = x[1] + x[2];
    const C cosines = x[0] - sum * kCos60;
    const C sines = (x[1] - x[2]) * kSin60;
    return {sum + x[0], plus_turned<D>(cosines, sines), minus_turned<D>(cosines, sines)};
}

template <Direction D, Complex C>
TAV_FFT_INLINE Legs<C, 4> butterfly(const Legs<C, 4>& x) {
    const C even_sum = x[0] + x[2];
    const C even_difference = x[0] - x[2];
    const C odd_sum = x[1] + x[3];
    const C odd_difference = x[1] - x[3];
    return {even_sum + odd_sum, plus_turned<D>(even_difference, odd_difference), even_sum - odd_sum,
            minus_turned<D>(even_difference, odd_difference)};
}

template <Direction D, Complex C>
TAV_FFT_INLINE Legs<C, 5> butterfly(const Legs<C, 5>& x) {
    constexpr bool kInLanes = std::same_as<C, Complex4>;
    const C outer_sum = x[1] + x[4];
    const C inner_sum = x[2] + x[3];
    const C outer_difference = x[1] - x[4];
    const C inner_difference = x[2] - x[3];
    const C cosines1 = kInLanes ? (inner_sum * kCos144 + x[0]) + outer_sum * kCos72
                                : (inner_sum * kCos144 + outer_sum * kCos72) + x[0];
    const C cosines2 = kInLanes ? (inner_sum * kCos72 + x[0]) + outer_sum * kCos144
                                : (inner_sum * kCos72 + outer_sum * kCos144) + x[0];
    const C sines1 = outer_difference * kSin72 + inner_difference * kSin144;
    const C sines2 = outer_difference * kSin144 - inner_difference * kSin72;
    return {(inner_sum + x[0]) + outer_sum, plus_turned<D>(cosines1, sines1), plus_turned<D>(cosines2, sines2),
            minus_turned<D>(cosines2, sines2), minus_turned<D>(cosines1, sines1)};
}

// Bins 1, 3 and 5 of a 6-point DFT, times `gain`.
template <Direction D, Complex C>
TAV_FFT_INLINE Legs<C, 3> odd_bins_of_six(const Legs<C, 6>& x, float gain) {
    const float cosine = kCos60 * gain;
    const float sine = kSin60 * gain;
    return butterfly<D>(Legs<C, 3>{(x[0] - x[3]) * gain, twiddled<D>(x[1] - x[4], C{cosine, -sine}),
                                   twiddled<D>(x[2] - x[5], C{-cosine, -sine})});
}

template <Direction D, Complex C>
TAV_FFT_INLINE Legs<C, 6> butterfly(const Legs<C, 6>& x) {
    const Legs<C, 3> even = butterfly<D>(Legs<C, 3>{x[0] + x[3], x[1] + x[4], x[2] + x[5]});
    const Legs<C, 3> odd = odd_bins_of_six<D>(x, 1.0f);
    return {even[0], odd[0], even[1], odd[1], even[2], odd[2]};
}

// The same with 1/6 folded into its constants.
template <Direction D, Complex C>
TAV_FFT_INLINE Legs<C, 6> scaled_butterfly(const Legs<C, 6>& x) {
    constexpr float kSixth = 1.0f / 6;
    const Legs<C, 3> folded{x[0] + x[3], x[1] + x[4], x[2] + x[5]};
    const C sum = folded[1] + folded[2];
    const C cosines = folded[0] * kSixth - sum * (kCos60 * kSixth);
    const C sines = (folded[1] - folded[2]) * (kSin60 * kSixth);
    const Legs<C, 3> odd = odd_bins_of_six<D>(x, kSixth);
    return {(sum + folded[0]) * kSixth,      odd[0], plus_turned<D>(cosines, sines), odd[1],
            minus_turned<D>(cosines, sines), odd[2]};
}

// Decimated in frequency.
template <Direction D, Complex C>
TAV_FFT_INLINE Legs<C, 8> butterfly(const Legs<C, 8>& x) {
    constexpr bool kInLanes = std::same_as<C, Complex4>;
    const Legs<C, 4> even = butterfly<D>(Legs<C, 4>{x[0] + x[4], x[1] + x[5], x[2] + x[6], x[3] + x[7]});
    const Legs<C, 4> differences{x[0] - x[4], x[1] - x[5], x[2] - x[6], x[3] - x[7]};
    const C straight1 = plus_turned<D>(differences[0], differences[2]);
    const C straight3 = minus_turned<D>(differences[0], differences[2]);
    const C v = plus_turned<D>(differences[1], differences[3]);
    const C w = minus_turned<D>(differences[1], differences[3]);
    const C diagonal1 = kInLanes ? plus_turned<D>(v * kRootHalf, v * kRootHalf) : plus_turned<D>(v, v) * kRootHalf;
    const C diagonal3 = kInLanes ? minus_turned<D>(w * -kRootHalf, w * -kRootHalf) : minus_turned<D>(w, w) * -kRootHalf;
    return {even[0], straight1 + diagonal1, even[1], straight3 + diagonal3,
            even[2], straight1 - diagonal1, even[3], straight3 - diagonal3};
}

// Decimated in time, as all stages of the power-of-two lengths are.
template <Direction D, Complex C>
TAV_FFT_INLINE Legs<C, 8> butterfly_in_time(const Legs<C, 8>& x) {
    const Legs<C, 4> even = butterfly<D>(Legs<C, 4>{x[0], x[2], x[4], x[6]});
    const Legs<C, 4> odd = butterfly<D>(Legs<C, 4>{x[1], x[3], x[5], x[7]});
    const C diagonal1 = plus_turned<D>(odd[1], odd[1]) * kRootHalf;
    const C diagonal3 = minus_turned<D>(odd[3], odd[3]) * -kRootHalf;
    return {even[0] + odd[0], even[1] + diagonal1, plus_turned<D>(even[2], odd[2]),  even[3] + diagonal3,
            even[0] - odd[0], even[1] - diagonal1, minus_turned<D>(even[2], odd[2]), even[3] - diagonal3};
}

}  // namespace tav::fft
