// The twiddle factors of the complex FFTs, all for the forward direction: cosine and minus sine.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "dsp/fft/fft.h"
#include "dsp/fft/layouts.h"

namespace tav::fft {

// The low `bits` bits of x in reverse order, for 0 <= bits <= 16.
constexpr uint32_t reverse_bits(uint32_t x, int bits) {
    x = (x & 0x5555) << 1 | (x >> 1 & 0x5555);
    x = (x & 0x3333) << 2 | (x >> 2 & 0x3333);
    x = (x & 0x0F0F) << 4 | (x >> 4 & 0x0F0F);
    x = (x & 0x00FF) << 8 | (x >> 8 & 0x00FF);
    return x >> (16 - bits);
}

// A factor for each block of a power-of-two radix-4 stage. The angles are in bit-reversed order, so a stage of m
// blocks reads the first m entries, whatever the length.
struct BlockTwiddles {
    std::array<float, kMaxFftLength / 4> re;
    std::array<float, kMaxFftLength / 4> im;
};

// A stage of the mixed-radix engine joins Radix transforms of Span / Radix points into one of Span points. It works on
// quads when those transforms consist of whole quads.
template <size_t Span, size_t Radix>
using StageLayout = std::conditional_t<Span / Radix % kLanes == 0, Quads, Interleaved>;

// For each leg but the first, the factor of every position, in the stage's layout and rounded to six decimals.
template <size_t Span, size_t Radix>
using StageTwiddles = std::array<float, 2 * (Span / Radix) * (Radix - 1)>;

// clang-format off

// X(name, span, radix)
#define TAV_FFT_STAGE_TABLES(X)                                                                                     \
    X(12, 12, 3)   X(15, 15, 3)   X(16, 16, 4)   X(18, 18, 3)      X(20, 20, 5)      X(24, 24, 3)   X(30, 30, 5)    \
    X(32, 32, 4)   X(36, 36, 3)   X(40, 40, 5)   X(45, 45, 3)      X(48, 48, 4)      X(60, 60, 3)   X(64, 64, 4)    \
    X(72, 72, 3)   X(80, 80, 5)   X(90, 90, 5)   X(96, 96, 4)      X(120, 120, 5)    X(128, 128, 4) X(144, 144, 4)  \
    X(160, 160, 5) X(180, 180, 5) X(240, 240, 5) X(192_r3, 192, 3) X(192_r4, 192, 4) X(256, 256, 4) X(288, 288, 4)  \
    X(320, 320, 5) X(360, 360, 5) X(384, 384, 4) X(480, 480, 5)    X(576, 576, 4)    X(640, 640, 5) X(720, 720, 5)  \
    X(768, 768, 3) X(960, 960, 5)

// clang-format on

// The first, second and third power of each block's factor.
extern "C" const std::array<BlockTwiddles, 3> vmr_r4_twiddles_pow2;
extern "C" const StageTwiddles<16, 4> vmr_r4_twiddles_pow2_16;

// Not defined for a stage that has no table.
template <size_t Span, size_t Radix>
const float* stage_twiddles() = delete;

#define TAV_DECLARE_TABLE(name, span, radix)                            \
    extern "C" const StageTwiddles<span, radix> vmr_r4_twiddles_##name; \
    template <>                                                         \
    inline const float* stage_twiddles<span, radix>() {                 \
        return vmr_r4_twiddles_##name.data();                           \
    }
TAV_FFT_STAGE_TABLES(TAV_DECLARE_TABLE)
#undef TAV_DECLARE_TABLE

}  // namespace tav::fft
