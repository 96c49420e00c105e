/*
 * Gives the complex FFTs of all lengths one signature and lists them in tables. Powers of two
 * instantiate the template with a workspace, while the other lengths forward to the library's
 * kernels and drop it. The same macro lists produce the functions and the table entries, so a
 * length added to a list appears in both.
 */
#include "dsp_aux/fft_work_kernels.h"

#include "dsp/fft/power_of_two.h"

using namespace tav::fft;

// A null `in` is replaced here, so the template gets `out` as its input instead.
#define TAV_DEFINE_KERNEL(name, direction, scaling, n)                                     \
    void name(vmr_complex* out, vmr_complex* in, vmr_complex* work) {                      \
        power_of_two<Direction::direction, Scaling::scaling, n>(out, in ? in : out, work); \
    }
#define TAV_DEFINE_KERNELS(n)                                      \
    TAV_DEFINE_KERNEL(vmr_fft_fwd_usc_##n, kForward, kUnscaled, n) \
    TAV_DEFINE_KERNEL(vmr_fft_fwd_scl_##n, kForward, kScaled, n)   \
    TAV_DEFINE_KERNEL(vmr_fft_inv_usc_##n, kInverse, kUnscaled, n) \
    TAV_DEFINE_KERNEL(vmr_fft_inv_scl_##n, kInverse, kScaled, n)
TAV_FFT_POWERS_OF_TWO_TO_2048(TAV_DEFINE_KERNELS)

#define TAV_DEFINE_WRAPPER(name, kernel) \
    void name(vmr_complex* out, vmr_complex* in, vmr_complex* /*work*/) { kernel(out, in); }
#define TAV_DEFINE_WRAPPERS(n, ...)                             \
    TAV_DEFINE_WRAPPER(vmr_fft_fwd_usc_##n, VMR_r4_fft_##n)     \
    TAV_DEFINE_WRAPPER(vmr_fft_fwd_scl_##n, VMR_r4_fft_##n##_s) \
    TAV_DEFINE_WRAPPER(vmr_fft_inv_usc_##n, VMR_r4_inv_fft_##n) \
    TAV_DEFINE_WRAPPER(vmr_fft_inv_scl_##n, VMR_r4_inv_fft_##n##_s)
TAV_FFT_MIXED_RADIX_PLANS(TAV_DEFINE_WRAPPERS)

#define TAV_FWD_USC(n, ...) vmr_fft_fwd_usc_##n,
#define TAV_FWD_SCL(n, ...) vmr_fft_fwd_scl_##n,
#define TAV_INV_USC(n, ...) vmr_fft_inv_usc_##n,
#define TAV_INV_SCL(n, ...) vmr_fft_inv_scl_##n,

const vmr_fft_work_kernel vmr_fft_cplx_fwd_usc[] = {nullptr, TAV_FFT_POWERS_OF_TWO_TO_2048(TAV_FWD_USC)};
// The leading null shifts the list so that the index is log2 N: entry 1 is the kernel for 2 points
// and entry 11 the one for 2048.
const vmr_fft_work_kernel vmr_fft_cplx_fwd_scl[] = {nullptr, TAV_FFT_POWERS_OF_TWO_TO_2048(TAV_FWD_SCL)};
const vmr_fft_work_kernel vmr_fft_cplx_inv_usc[] = {nullptr, TAV_FFT_POWERS_OF_TWO_TO_2048(TAV_INV_USC)};
const vmr_fft_work_kernel vmr_fft_cplx_inv_scl[] = {nullptr, TAV_FFT_POWERS_OF_TWO_TO_2048(TAV_INV_SCL)};

// These have no leading null. The order of the plan list has to match vmr_non_power_two_lengths,
// because choose_kernel uses a position found there as the index here.
const vmr_fft_work_kernel vmr_odd_fft_cplx_fwd_usc[] = {TAV_FFT_MIXED_RADIX_PLANS(TAV_FWD_USC)};
const vmr_fft_work_kernel vmr_odd_fft_cplx_fwd_scl[] = {TAV_FFT_MIXED_RADIX_PLANS(TAV_FWD_SCL)};
const vmr_fft_work_kernel vmr_odd_fft_cplx_inv_usc[] = {TAV_FFT_MIXED_RADIX_PLANS(TAV_INV_USC)};
const vmr_fft_work_kernel vmr_odd_fft_cplx_inv_scl[] = {TAV_FFT_MIXED_RADIX_PLANS(TAV_INV_SCL)};
