// The second FFT interface: a state in caller memory holds the kernels that were asked for, for one length n. It has
// complex transforms for the library's lengths up to 2048, and for powers of two also transforms of 2n real samples,
// whose spectra are packed as in dsp/fft/real_fft.h. The processing chain does not use it.
//
// A transform needs a state that requested its kernel, and distinct buffers aligned to 8 bytes. It destroys `in`.
#pragma once

#include <cstdint>

#include "dsp_aux/fft_work_kernels.h"

namespace tav::fft_request {

// The bits of `flags`.
inline constexpr uint32_t kForwardScaled = 1 << 0;
inline constexpr uint32_t kForwardUnscaled = 1 << 1;
inline constexpr uint32_t kInverseScaled = 1 << 2;
inline constexpr uint32_t kInverseUnscaled = 1 << 3;

// The same kernels, requested for the real transforms.
constexpr uint32_t real(uint32_t complex_requests) { return complex_requests << 4; }

}  // namespace tav::fft_request

struct alignas(8) vmr_fft_state {
    // Null unless requested.
    vmr_fft_work_kernel forward_scaled;
    vmr_fft_work_kernel inverse_scaled;
    vmr_fft_work_kernel forward_unscaled;
    vmr_fft_work_kernel inverse_unscaled;
    uint32_t n;
    uint32_t flags;
};

extern "C" {

// An unsupported length or request gives 0 from the first two, and null from the init.
int32_t VMR_fft_is_supported(uint32_t n, uint32_t flags);
uint32_t VMR_fft_state_query_mem(uint32_t n, uint32_t flags);
uint32_t VMR_fft_scratch_query_mem(uint32_t n, uint32_t flags);
vmr_fft_state* VMR_fft_init(void* memory, uint32_t n, uint32_t flags);
void VMR_fft_shutdown(vmr_fft_state* state);

// Complex; scaled means by 1/n.
void VMR_fft_CLfwd_scaledCL(const vmr_fft_state* state, vmr_complex* out, vmr_complex* in);
void VMR_fft_CLfwd_unscaledCL(const vmr_fft_state* state, vmr_complex* out, vmr_complex* in);
void VMR_fft_CLinv_scaledCL(const vmr_fft_state* state, vmr_complex* out, vmr_complex* in);
void VMR_fft_CLinv_unscaledCL(const vmr_fft_state* state, vmr_complex* out, vmr_complex* in);

// Real; scaled means by 1/(2n).
void VMR_fft_CLfwd_scaledL(const vmr_fft_state* state, vmr_complex* out, float* in);
void VMR_fft_CLfwd_unscaledL(const vmr_fft_state* state, vmr_complex* out, float* in);
void VMR_fft_Linv_scaledCL(const vmr_fft_state* state, float* out, vmr_complex* in);
void VMR_fft_Linv_unscaledCL(const vmr_fft_state* state, float* out, vmr_complex* in);
}
