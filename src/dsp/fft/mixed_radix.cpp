/*
 * Holds the two kinds of pass that build a mixed-radix transform: the first makes many short DFTs,
 * and the later ones join them, Radix at a time, until a single transform is left. Butterflies run
 * four at a time, and single ones finish what does not fill the lanes. For 60 = 4 * 5 * 3 the
 * passes leave 15 transforms of 4 points, then 3 of 20, then 1 of 60.
 */
#include "dsp/fft/mixed_radix.h"

#include <concepts>

namespace tav::fft {
namespace {

// Lane t holds the bins of one butterfly, which go to the Radix slots from first + t Radix.
template <typename To, size_t Radix>
TAV_FFT_INLINE void store_by_lane(float* to, size_t first, const Legs<Complex4, Radix>& bins) {
    if constexpr (std::same_as<To, Quads>) {
#pragma GCC unroll 2
        for (size_t r = 0; r < Radix; r += kLanes) {
            // Needs a Radix that is a multiple of four. With Radix 8, the round r = 4 puts bins 4
            // to 7 of lane 1 at first + 12 to first + 15.
            store_legs<Quads>(to, first + r, Radix, transposed({bins[r], bins[r + 1], bins[r + 2], bins[r + 3]}));
        }
    } else {
#pragma GCC unroll 8
        for (size_t r = 0; r < Radix; ++r) {
            Interleaved::scatter(to + Interleaved::real_index(first + r), 0, Radix, 2 * Radix, 3 * Radix, bins[r]);
        }
    }
}

template <Direction D, typename Layout, Complex C, size_t Radix>
TAV_FFT_INLINE Legs<C, Radix> twiddled_butterfly(Legs<C, Radix> legs, const float* table, size_t position,
                                                 size_t positions) {
#pragma GCC unroll 8
    for (size_t i = 1; i < Radix; ++i) {
        // The table has a row of `positions` factors for each leg but leg 0, whose factor is 1.
        // With 5 positions, leg 2 at position 3 reads slot 8.
        legs[i] = twiddled<D>(legs[i], Layout::template load<C>(table, (i - 1) * positions + position));
    }
    return butterfly<D>(legs);
}

}  // namespace

template <Direction D, size_t Radix>
void first_stage(float* to, const float* from, size_t n) {
    using To = StageLayout<Radix, 1>;
    const size_t count = n / Radix;
    size_t t = 0;
    for (; t + kLanes <= count; t += kLanes) {
        store_by_lane<To>(to, t * Radix, butterfly<D>(load_legs<Interleaved, Complex4, Radix>(from, t, count)));
    }
    // For n = 60 and Radix 4, count is 15: the lanes take t = 0 to 11 and this loop 12 to 14.
    for (; t < count; ++t) {
        store_legs<To>(to, t * Radix, 1, butterfly<D>(load_legs<Interleaved, vmr_complex, Radix>(from, t, count)));
    }
}

template <Direction D, Scaling S, size_t Radix, typename From, typename To>
void twiddled_stage(float* to, const float* from, const float* table, size_t n, size_t positions, float scale) {
    const size_t leg_distance = n / Radix;
    // The factors depend on k alone, so all blocks share one table. With several blocks the output
    // lands on slots that are still to be read, hence the distinct buffers. With a single block
    // each butterfly writes the slots it has just read.
    for (size_t first = 0; first < leg_distance; first += positions) {
        size_t k = 0;
        for (; k + kLanes <= positions; k += kLanes) {
            const auto legs = load_legs<From, Complex4, Radix, S>(from, first + k, leg_distance, scale);
            store_legs<To>(to, first * Radix + k, positions, twiddled_butterfly<D, From>(legs, table, k, positions));
        }
        // Quads load only whole lanes and have no remainder, as their plans begin with 4 or 8. For
        // 15 = 5 * 3 there are 5 positions, and k = 4 is done here.
        if constexpr (std::same_as<From, Interleaved>) {
            for (; k < positions; ++k) {
                const auto legs = load_legs<From, vmr_complex, Radix, S>(from, first + k, leg_distance, scale);
                store_legs<To>(to, first * Radix + k, positions,
                               twiddled_butterfly<D, From>(legs, table, k, positions));
            }
        }
    }
}

// The stages that the plans of dsp/fft/lengths.h use.
#define TAV_FIRST_STAGE(D, radix) template void first_stage<D, radix>(float*, const float*, size_t)
#define TAV_STAGE(D, S, radix, From, To)                                                                             \
    template void twiddled_stage<D, Scaling::S, radix, From, To>(float*, const float*, const float*, size_t, size_t, \
                                                                 float)
// The unscaled interleaved form also serves as a middle stage, as in 45 = 5 * 3 * 3.
#define TAV_LAST_STAGES(D, radix, From)                \
    TAV_STAGE(D, kUnscaled, radix, From, Interleaved); \
    TAV_STAGE(D, kScaled, radix, From, Interleaved)
#define TAV_QUAD_STAGES(D, radix)                 \
    TAV_STAGE(D, kUnscaled, radix, Quads, Quads); \
    TAV_LAST_STAGES(D, radix, Quads)
// The header only declares the templates, so a plan that needs another combination, such as a
// first radix of 3, does not link until it is added here.
#define TAV_INSTANTIATE_DIRECTION(D)    \
    TAV_FIRST_STAGE(D, 4);              \
    TAV_FIRST_STAGE(D, 5);              \
    TAV_FIRST_STAGE(D, 6);              \
    TAV_FIRST_STAGE(D, 8);              \
    TAV_QUAD_STAGES(D, 3);              \
    TAV_QUAD_STAGES(D, 4);              \
    TAV_QUAD_STAGES(D, 5);              \
    TAV_LAST_STAGES(D, 3, Interleaved); \
    TAV_LAST_STAGES(D, 5, Interleaved)
TAV_INSTANTIATE_DIRECTION(Direction::kForward);
TAV_INSTANTIATE_DIRECTION(Direction::kInverse);

}  // namespace tav::fft
