/*
 * Computes power-of-two FFTs in passes over blocks, where the factors of a butterfly depend only
 * on its block. The first pass turns interleaved input into quads, the middle pass works in place,
 * and the last writes interleaved output. The earlier passes leave their bins in bit-reversed
 * order, which the last undoes as it stores, so no reordering pass is needed. Each pass relies on
 * the block size left by the one before. Sixteen points are done without blocks, as a four by four
 * grid.
 */
#include "dsp/fft/power_of_two.h"

#include "base/const_math.h"
#include "dsp/fft/twiddles.h"

namespace tav::fft {
namespace {

using Quad = Legs<Complex4, 4>;

// The factors of legs 1, 2 and 3.
using LegTwiddles = std::array<Complex4, 3>;

// The last stage takes four butterflies of four consecutive values at a time.
constexpr size_t kRunLength = 4 * kLanes;
// This is 256, so the reversed run numbers reach 255 and just fit the uint8_t entries below.
constexpr size_t kMaxRuns = kMaxFftLength / kRunLength;

// Shifted right, these serve the shorter lengths too.
constexpr auto kReversedRuns = const_math::tabulate<uint8_t, kMaxRuns>(
    [](size_t run) { return reverse_bits(static_cast<uint32_t>(run), std::countr_zero(kMaxRuns)); });

// One factor is spread over all lanes, because the four lanes lie in the same block.
TAV_FFT_INLINE LegTwiddles twiddles_of_block(size_t block) {
    const auto& [w1, w2, w3] = vmr_r4_twiddles_pow2;
    return {{{w1.re[block], w1.im[block]}, {w2.re[block], w2.im[block]}, {w3.re[block], w3.im[block]}}};
}

// Lane i gets the factors of block first + i, because each lane of the last stage is a different
// block.
TAV_FFT_INLINE LegTwiddles twiddles_of_four_blocks(size_t first) {
    const auto& [w1, w2, w3] = vmr_r4_twiddles_pow2;
    return {{{F4::load(&w1.re[first]), F4::load(&w1.im[first])},
             {F4::load(&w2.re[first]), F4::load(&w2.im[first])},
             {F4::load(&w3.re[first]), F4::load(&w3.im[first])}}};
}

template <Direction D>
TAV_FFT_INLINE Quad twiddled_legs(const Quad& x, const LegTwiddles& w) {
    return {x[0], twiddled<D>(x[1], w[0]), twiddled<D>(x[2], w[1]), twiddled<D>(x[3], w[2])};
}

// The order of the bins is 0, 2, 1, 3 for Radix 4 and 0, 4, 2, 6, 1, 5, 3, 7 for Radix 8. The
// block numbers in the last stage count on it.
template <size_t Radix>
TAV_FFT_INLINE void store_bit_reversed(float* work, size_t first, size_t stride, const Legs<Complex4, Radix>& bins) {
#pragma GCC unroll 8
    for (uint32_t i = 0; i < Radix; ++i) {
        Quads::store(work, first + i * stride, bins[reverse_bits(i, std::countr_zero(Radix))]);
    }
}

}  // namespace

// `work` may be `in`: each round loads all its legs before storing, and four slots take the same
// eight floats in either layout. `scale` is used only when S is kScaled.
template <Direction D, Scaling S, size_t Radix>
void first_block_stage(float* work, const float* in, size_t n, float scale) {
    const size_t distance = n / Radix;
    for (size_t slot = 0; slot < distance; slot += kLanes) {
        const auto legs = load_legs<Interleaved, Complex4, Radix, S>(in, slot, distance, scale);
        store_bit_reversed(work, slot, distance, power_of_two_butterfly<D>(legs));
    }
}

// Splits each block of 4 * leg_distance slots into four blocks of leg_distance, so a following
// stage has four times the blocks.
template <Direction D>
void middle_block_stage(float* work, size_t blocks, size_t leg_distance) {
    // The factors of the first block are 1.
    for (size_t slot = 0; slot < leg_distance; slot += kLanes) {
        store_bit_reversed(work, slot, leg_distance,
                           butterfly<D>(load_legs<Quads, Complex4, 4>(work, slot, leg_distance)));
    }
#pragma GCC unroll 3
    for (size_t block = 1; block < blocks; ++block) {
        const LegTwiddles twiddles = twiddles_of_block(block);
        float* const data = work + Quads::real_index(4 * leg_distance * block);
        for (size_t slot = 0; slot < leg_distance; slot += kLanes) {
            const Quad legs = load_legs<Quads, Complex4, 4>(data, slot, leg_distance);
            store_bit_reversed(data, slot, leg_distance, butterfly<D>(twiddled_legs<D>(legs, twiddles)));
        }
    }
}

template <Direction D>
void last_block_stage(float* out, const float* work, size_t n) {
    const size_t runs = n / kRunLength;
    // Dropping the low bits of an 8-bit reversal gives the reversal for fewer runs. For n = 64
    // there are 4 runs and 6 unused bits, so run 1 becomes 128 >> 6 = 2.
    const int unused_bits = std::countr_zero(kMaxRuns) - std::countr_zero(runs);
#pragma GCC unroll 4
    for (size_t run = 0; run < runs; ++run) {
        // A block is now four consecutive slots, one quad. Transposing four quads puts value i of
        // every block into leg i.
        const Quad legs = transposed(load_legs<Quads, Complex4, 4>(work, run * kRunLength, kLanes));
        const Quad bins = butterfly<D>(twiddled_legs<D>(legs, twiddles_of_four_blocks(run * kLanes)));
        float* const first = out + Interleaved::real_index(kReversedRuns[run] >> unused_bits);
#pragma GCC unroll 4
        for (size_t bin = 0; bin < 4; ++bin) {
            // Lanes 1 and 2 swap places because the block number is reversed as a whole. For n =
            // 64, run 1 holds blocks 4 to 7, whose first bins go to slots 2, 10, 6 and 14. `out`
            // must not overlap `work`, as these slots reach into other runs.
            Interleaved::scatter(first + Interleaved::real_index(bin * (n / 4)), 0, 2 * runs, runs, 3 * runs,
                                 bins[bin]);
        }
    }
}

template <Direction D, Scaling S>
void sixteen_points(vmr_complex* out, const vmr_complex* in) {
    // Each lane is a column of the grid, with inputs four slots apart. After the factors, the
    // transpose turns rows into lanes, so the second butterfly gives bins in natural order.
    const Quad columns = butterfly<D>(load_legs<Interleaved, Complex4, 4, S>(as_floats(in), 0, kLanes, 1.0f / 16));
    const LegTwiddles twiddles = load_legs<Quads, Complex4, 3>(vmr_r4_twiddles_pow2_16.data(), 0, kLanes);
    store_legs<Interleaved>(as_floats(out), 0, kLanes, butterfly<D>(transposed(twiddled_legs<D>(columns, twiddles))));
}

// Flattening inlines the three stages with constant counts, so the unroll hints match: blocks 1 to
// 3 in the middle and 4 runs at the end.
template <Direction D, Scaling S>
[[gnu::flatten]] void sixty_four_points(float* out, const float* in, float* work) {
    first_block_stage<D, S, 4>(work, in, 64, 1.0f / 64);
    middle_block_stage<D>(work, 4, 4);
    last_block_stage<D>(out, work, 64);
}

// With radix 4 in the other stages, a first radix of 4 or 8 reaches both even and odd powers: 64 =
// 4 * 4 * 4 and 128 = 8 * 4 * 4.
#define TAV_INSTANTIATE_FORM(D, S)                                                 \
    template void first_block_stage<D, S, 4>(float*, const float*, size_t, float); \
    template void first_block_stage<D, S, 8>(float*, const float*, size_t, float); \
    template void sixty_four_points<D, S>(float*, const float*, float*);           \
    template void sixteen_points<D, S>(vmr_complex*, const vmr_complex*);
#define TAV_INSTANTIATE_DIRECTION(D)                             \
    TAV_INSTANTIATE_FORM(D, Scaling::kUnscaled)                  \
    TAV_INSTANTIATE_FORM(D, Scaling::kScaled)                    \
    template void middle_block_stage<D>(float*, size_t, size_t); \
    template void last_block_stage<D>(float*, const float*, size_t);
TAV_INSTANTIATE_DIRECTION(Direction::kForward)
TAV_INSTANTIATE_DIRECTION(Direction::kInverse)

}  // namespace tav::fft
