// The lengths that have FFT kernels. The kernels, their declarations and the lookup tables are all expanded from
// these lists.
#pragma once

// clang-format off

// X(length), ascending.
#define TAV_FFT_POWERS_OF_TWO_TO_2048(X) X(2) X(4) X(8) X(16) X(32) X(64) X(128) X(256) X(512) X(1024) X(2048)
#define TAV_FFT_POWERS_OF_TWO(X) TAV_FFT_POWERS_OF_TWO_TO_2048(X) X(4096)

// X(length, the radices of its stages from the first to the last), ascending.
#define TAV_FFT_MIXED_RADIX_PLANS(X)                                                                \
    X(6, 6)               X(12, 4, 3)           X(15, 5, 3)           X(20, 4, 5)                   \
    X(24, 8, 3)           X(30, 6, 5)           X(36, 4, 3, 3)        X(40, 8, 5)                   \
    X(45, 5, 3, 3)        X(48, 4, 3, 4)        X(60, 4, 5, 3)        X(72, 8, 3, 3)                \
    X(80, 4, 4, 5)        X(90, 6, 3, 5)        X(96, 8, 3, 4)        X(120, 8, 3, 5)               \
    X(144, 4, 3, 3, 4)    X(160, 8, 4, 5)       X(180, 4, 3, 3, 5)    X(192, 4, 4, 4, 3)            \
    X(240, 4, 3, 4, 5)    X(288, 8, 3, 3, 4)    X(320, 4, 4, 4, 5)    X(360, 8, 3, 3, 5)            \
    X(384, 8, 3, 4, 4)    X(480, 8, 3, 4, 5)    X(576, 4, 3, 3, 4, 4) X(640, 8, 4, 4, 5)            \
    X(720, 4, 3, 3, 4, 5) X(768, 4, 4, 4, 4, 3) X(960, 4, 3, 4, 4, 5)

// clang-format on

// X(length, ...) in the order of the pair tables.
#define TAV_FFT_LENGTHS(X) TAV_FFT_POWERS_OF_TWO(X) TAV_FFT_MIXED_RADIX_PLANS(X)

// As X, turns a list into its lengths with a comma after each.
#define TAV_FFT_LENGTH_OF(n, ...) n,
