/*
 * Computes the twiddle tables of the complex FFTs at compile time, in double precision before the
 * step to float. The power-of-two tables hold one factor per block in bit-reversed order; the
 * mixed-radix tables hold one per leg and position, rounded to six decimals and stored in the
 * layout that StageLayout picks.
 */
#include "dsp/fft/twiddles.h"

#include <bit>

#include "base/const_math.h"

namespace tav::fft {
namespace {

constexpr size_t kVectorBytes = sizeof(F4);

constexpr BlockTwiddles make_block_twiddles(uint32_t power) {
    constexpr uint32_t kBlocks = kMaxFftLength / 4;
    BlockTwiddles table{};
    for (uint32_t block = 0; block < kBlocks; ++block) {
        // With 1024 blocks, 10 bits are reversed: block 1 becomes 512, an eighth of a turn, and
        // block 2 becomes 256, a sixteenth.
        const double turns =
            static_cast<double>(power * reverse_bits(block, std::countr_zero(kBlocks))) / kMaxFftLength;
        table.re[block] = static_cast<float>(const_math::cos_turns(turns));
        table.im[block] = static_cast<float>(-const_math::sin_turns(turns));
    }
    return table;
}

// Coarser than a float on purpose: the kernels' results are defined with these values.
constexpr float six_decimals(double x) { return static_cast<float>(const_math::round(x * 1e6) / 1e6); }

template <size_t Span, size_t Radix>
constexpr StageTwiddles<Span, Radix> make_stage_twiddles() {
    using Layout = StageLayout<Span, Radix>;
    constexpr size_t kPositions = Span / Radix;
    StageTwiddles<Span, Radix> table{};
    for (size_t leg = 1; leg < Radix; ++leg) {
        for (size_t position = 0; position < kPositions; ++position) {
            const size_t slot = (leg - 1) * kPositions + position;
            // Leg 4 at position 15 of span 80 gives 60 / 80, exactly 0.75 in a double, so the
            // comparison below can be an equality.
            const double turns = static_cast<double>(leg * position) / Span;
            // A zero has the sign of the values just before it.
            table[Layout::real_index(slot)] = turns == 0.75 ? -0.0f : six_decimals(const_math::cos_turns(turns));
            table[Layout::imaginary_index(slot)] = -six_decimals(const_math::sin_turns(turns));
        }
    }
    return table;
}

}  // namespace

alignas(kVectorBytes) constexpr std::array<BlockTwiddles, 3> vmr_r4_twiddles_pow2 = {
    make_block_twiddles(1), make_block_twiddles(2), make_block_twiddles(3)};

#define TAV_DEFINE_TABLE(name, span, radix)                                             \
    alignas(kVectorBytes) constexpr StageTwiddles<span, radix> vmr_r4_twiddles_##name = \
        make_stage_twiddles<span, radix>();
// It has the same values as the table named 16, which is the one stage_twiddles returns.
TAV_DEFINE_TABLE(pow2_16, 16, 4)
TAV_FFT_STAGE_TABLES(TAV_DEFINE_TABLE)

}  // namespace tav::fft
