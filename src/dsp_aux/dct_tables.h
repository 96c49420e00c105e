// The twiddle tables that callers hand to the DCT routines: seven families of n floats over a quarter turn, for 36
// lengths n. With a step of pi / (2n) and i = 0..n - 1, vmr_dct_twiddle_table16_ followed by
//
//   L<n>                sin(i step)              the DCT-II and DCT-III; `sines` of the DCT-IV post-modulation
//   L<n>_cos            cos(i step)              `cosines` of the post-modulation
//   L<n>_1              sin((i + 1/4) step) / 2  `sines` of the pre-modulation
//   L<n>_2              cos((i + 1/4) step) / 2  `cosines` of the pre-modulation
//   rev_L<n>            cos(i step)              these three serve no routine of ours
//   1_L<n>              sin((i + 1) step)
//   rev_1_L<n>          cos((i + 1) step)
#pragma once

#include <array>

// clang-format off

// Each family gives X(name, n, wave, phase in steps, amplitude).
#define TAV_DCT_SINE_FAMILIES(X, n)                                 \
    X(vmr_dct_twiddle_table16_L##n,       n, sin_turns, 0,    1)    \
    X(vmr_dct_twiddle_table16_L##n##_1,   n, sin_turns, 0.25, 0.5)  \
    X(vmr_dct_twiddle_table16_L##n##_2,   n, cos_turns, 0.25, 0.5)
#define TAV_DCT_COSINE_FAMILY(X, n)                                 \
    X(vmr_dct_twiddle_table16_L##n##_cos, n, cos_turns, 0,    1)
#define TAV_DCT_SPARE_FAMILIES(X, n)                                \
    X(vmr_dct_twiddle_table16_rev_L##n,   n, cos_turns, 0,    1)    \
    X(vmr_dct_twiddle_table16_1_L##n,     n, sin_turns, 1,    1)    \
    X(vmr_dct_twiddle_table16_rev_1_L##n, n, cos_turns, 1,    1)

// The lengths that every family has.
#define TAV_DCT_LENGTHS(F, X)                                                                                   \
    F(X, 4)   F(X, 8)   F(X, 12)  F(X, 15)  F(X, 16)  F(X, 24)  F(X, 30)  F(X, 32)  F(X, 36)  F(X, 45)  F(X, 48)  \
    F(X, 60)  F(X, 64)  F(X, 72)  F(X, 90)  F(X, 96)  F(X, 120) F(X, 128) F(X, 144) F(X, 180) F(X, 192) F(X, 240) \
    F(X, 256) F(X, 288) F(X, 320) F(X, 360) F(X, 384) F(X, 480) F(X, 512) F(X, 576) F(X, 720) F(X, 768) F(X, 960) \
    F(X, 1024)

#define TAV_DCT_TABLES(X)                                                                                  \
    TAV_DCT_LENGTHS(TAV_DCT_SINE_FAMILIES, X)  TAV_DCT_SINE_FAMILIES(X, 2)                                 \
    TAV_DCT_LENGTHS(TAV_DCT_COSINE_FAMILY, X)                               TAV_DCT_COSINE_FAMILY(X, 640)  \
    TAV_DCT_LENGTHS(TAV_DCT_SPARE_FAMILIES, X) TAV_DCT_SPARE_FAMILIES(X, 2) TAV_DCT_SPARE_FAMILIES(X, 640)

// clang-format on

#define TAV_DECLARE_TABLE(name, n, ...) extern "C" const std::array<float, n> name;
TAV_DCT_TABLES(TAV_DECLARE_TABLE)
#undef TAV_DECLARE_TABLE
