/*
 * Gives single stages of the two FFT engines plain C names, by fixing the direction, radix and
 * scaling of the stage templates. Macros write each function once for a forward and once for an
 * inverse form, and two small helpers work out the block count or the source before they call the
 * engine. Nothing is kept between calls: the caller owns the buffers, picks the order of the
 * stages and passes the same n to each stage of a plan.
 */
#include "dsp/fft/single_stages.h"

#include <cstddef>

#include "dsp/fft/mixed_radix.h"
#include "dsp/fft/power_of_two.h"

using namespace tav;
using namespace tav::fft;

namespace {

// The block count follows from blocks * 4 * leg_distance = n. After a radix-8 first stage, 2048
// points have 8 blocks at distance 64 and then 32 at distance 16. An n below four times the
// distance yields zero blocks.
template <Direction D>
void middle_stage(vmr_complex* work, size_t n, size_t leg_distance) {
    middle_block_stage<D>(as_floats(work), n / (4 * leg_distance), leg_distance);
}

// `positions` is the length of the transforms being joined, so the stage spans Radix * positions
// values. With 45 points, radix 5 can come first, then radix 3 with 5 positions and a last radix 3
// with 45 / 3 = 15. A null `src` makes `dst` the source too.
template <Direction D, Scaling S, size_t Radix>
void interleaved_stage(vmr_complex* dst, const vmr_complex* src, const float* table, size_t n, size_t positions,
                       float scale = 1.0f) {
    twiddled_stage<D, S, Radix, Interleaved, Interleaved>(as_floats(dst), as_floats(src ? src : dst), table, n,
                                                          positions, scale);
}

}  // namespace

#define TAV_DEFINE_BLOCK_STAGES(way, D)                                                       \
    void fft_first8_##way(vmr_complex* work, const vmr_complex* in, int32_t n) {              \
        first_block_stage<D, Scaling::kUnscaled, 8>(as_floats(work), as_floats(in), n, 1.0f); \
    }                                                                                         \
    void fft_mid256_##way(vmr_complex* work) { middle_stage<D>(work, kMaxFftLength, 256); }   \
    void fft_mid64_##way(vmr_complex* work, int32_t n) { middle_stage<D>(work, n, 64); }      \
    void fft_mid16_##way(vmr_complex* work, int32_t n) { middle_stage<D>(work, n, 16); }      \
    void fft_last4_##way(vmr_complex* out, const vmr_complex* work, int32_t n) {              \
        last_block_stage<D>(as_floats(out), as_floats(work), n);                              \
    }

// Unlike the later stages, a first stage has no fallback for a null `src`, and it takes no table.
#define TAV_DEFINE_FIRST_STAGE(name, D, radix)                       \
    void name(vmr_complex* dst, const vmr_complex* src, int32_t n) { \
        first_stage<D, radix>(as_floats(dst), as_floats(src), n);    \
    }

// A last stage joins `radix` transforms that together fill the whole length, which is why its
// positions are n / radix and not a parameter.
#define TAV_DEFINE_LAST_STAGES(stem, D, radix)                                                                    \
    void stem##_unscaled(vmr_complex* dst, const vmr_complex* src, const float* table, int32_t n) {               \
        interleaved_stage<D, Scaling::kUnscaled, radix>(dst, src, table, n, n / radix);                           \
    }                                                                                                             \
    void stem##_scale_all(vmr_complex* dst, const vmr_complex* src, const float* table, int32_t n, float scale) { \
        interleaved_stage<D, Scaling::kScaled, radix>(dst, src, table, n, n / radix, scale);                      \
    }

#define TAV_DEFINE_MIXED_STAGES(way, D)                                                                               \
    TAV_DEFINE_FIRST_STAGE(way##_cmplx_fft_first_stage_radix5_flex_unscaled, D, 5)                                    \
    TAV_DEFINE_FIRST_STAGE(way##_cmplx_fft_first_stage_radix6_flex_unscaled, D, 6)                                    \
    TAV_DEFINE_FIRST_STAGE(way##_cmplx_fft_first_stage_radix8_flex_unscaled, D, 8)                                    \
    TAV_DEFINE_FIRST_STAGE(way##_cmplx_fft_first_stage_radix8_unscaled, D, 8)                                         \
    void way##_cmplx_fft_mid_stage_radix3_flex_unscaled(vmr_complex* dst, const vmr_complex* src, const float* table, \
                                                        int32_t n, int32_t positions) {                               \
        interleaved_stage<D, Scaling::kUnscaled, 3>(dst, src, table, n, positions);                                   \
    }                                                                                                                 \
    TAV_DEFINE_LAST_STAGES(way##_cmplx_fft_last_stage_radix3_flex, D, 3)                                              \
    TAV_DEFINE_LAST_STAGES(way##_cmplx_fft_last_stage_radix5_flex, D, 5)

// The header has already declared these names as extern "C", and the definitions inherit that
// linkage. A parameter list that differs from the header's would define a C++ overload instead and
// leave the C name undefined.
TAV_DEFINE_BLOCK_STAGES(fwd, Direction::kForward)
TAV_DEFINE_BLOCK_STAGES(inv, Direction::kInverse)
TAV_DEFINE_MIXED_STAGES(fwd, Direction::kForward)
TAV_DEFINE_MIXED_STAGES(inv, Direction::kInverse)
