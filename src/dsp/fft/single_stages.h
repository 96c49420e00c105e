// The stages of both FFT engines one at a time, for a caller that assembles a plan of its own. Each comes in a forward
// (fwd) and an inverse (inv) form; n is the length of the whole transform. dsp/fft/layouts.h describes quads.
#pragma once

#include <cstdint>

#include "dsp/complex.h"

// Powers of two. The first stage turns interleaved values into quads, and may do so in place. The middle stages are
// named after the distance of their legs, and that of 256 belongs to 4096 points. The last stage writes the bins.
#define TAV_DECLARE_BLOCK_STAGES(way)                                           \
    void fft_first8_##way(vmr_complex* work, const vmr_complex* in, int32_t n); \
    void fft_mid256_##way(vmr_complex* work);                                   \
    void fft_mid64_##way(vmr_complex* work, int32_t n);                         \
    void fft_mid16_##way(vmr_complex* work, int32_t n);                         \
    void fft_last4_##way(vmr_complex* out, const vmr_complex* work, int32_t n);

// Mixed radices, from one interleaved buffer to another; only radix 8 writes quads. `table` is the interleaved twiddle
// table of the stage's span. A last stage works in place on `dst` when `src` is null.
#define TAV_DECLARE_FIRST_STAGE(name) void name(vmr_complex* dst, const vmr_complex* src, int32_t n);
#define TAV_DECLARE_LAST_STAGES(stem)                                                              \
    void stem##_unscaled(vmr_complex* dst, const vmr_complex* src, const float* table, int32_t n); \
    void stem##_scale_all(vmr_complex* dst, const vmr_complex* src, const float* table, int32_t n, float scale);
#define TAV_DECLARE_MIXED_STAGES(way)                                                                                 \
    TAV_DECLARE_FIRST_STAGE(way##_cmplx_fft_first_stage_radix5_flex_unscaled)                                         \
    TAV_DECLARE_FIRST_STAGE(way##_cmplx_fft_first_stage_radix6_flex_unscaled)                                         \
    TAV_DECLARE_FIRST_STAGE(way##_cmplx_fft_first_stage_radix8_flex_unscaled)                                         \
    TAV_DECLARE_FIRST_STAGE(way##_cmplx_fft_first_stage_radix8_unscaled)                                              \
    void way##_cmplx_fft_mid_stage_radix3_flex_unscaled(vmr_complex* dst, const vmr_complex* src, const float* table, \
                                                        int32_t n, int32_t positions);                                \
    TAV_DECLARE_LAST_STAGES(way##_cmplx_fft_last_stage_radix3_flex)                                                   \
    TAV_DECLARE_LAST_STAGES(way##_cmplx_fft_last_stage_radix5_flex)

extern "C" {
TAV_DECLARE_BLOCK_STAGES(fwd)
TAV_DECLARE_BLOCK_STAGES(inv)
TAV_DECLARE_MIXED_STAGES(fwd)
TAV_DECLARE_MIXED_STAGES(inv)
}
