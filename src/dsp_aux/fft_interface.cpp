/*
 * Checks a length and a set of requests, builds a state in the caller's memory with the matching
 * kernels, and runs transforms through it. A real transform of 2n samples is a complex one of n
 * points plus a pass that separates or merges the spectrum: after the FFT going forward, before it
 * going back.
 */
#include "dsp_aux/fft_interface.h"

#include <algorithm>
#include <bit>
#include <span>

#include "base/arena.h"
#include "dsp/complex_math.h"
#include "dsp/fft/real_fft.h"

using namespace tav;
using namespace tav::fft_request;

namespace {

constexpr uint32_t kComplexRequests = kForwardScaled | kForwardUnscaled | kInverseScaled | kInverseUnscaled;
// The two masks are runs of low bits, 15 and 255, so a plain `flags <= mask` rejects any bit
// outside them.
constexpr uint32_t kAllRequests = kComplexRequests | real(kComplexRequests);
// Must be in ascending order, as it is searched by bisection.
constexpr std::span kOtherLengths(vmr_non_power_two_lengths);

vmr_fft_work_kernel choose_kernel(const vmr_fft_state& state, uint32_t request, const vmr_fft_work_kernel* by_log2,
                                  const vmr_fft_work_kernel* by_position) {
    // Either bit will do, because the real transforms run on the complex kernels.
    if ((state.flags & (request | real(request))) == 0) return nullptr;
    if (std::has_single_bit(state.n)) return by_log2[std::countr_zero(state.n)];
    // The position is valid only for a length in the list, which the init has checked before it
    // comes here.
    return by_position[std::ranges::lower_bound(kOtherLengths, state.n) - kOtherLengths.begin()];
}

}  // namespace

int32_t VMR_fft_is_supported(uint32_t n, uint32_t flags) {
    if (std::has_single_bit(n)) return flags <= kAllRequests && n >= 2 && n <= 1u << kMaxWorkKernelLog2;
    // The smaller mask refuses real transforms at these lengths. Flags of 0 pass both tests and
    // give a state without kernels.
    return flags <= kComplexRequests && std::ranges::binary_search(kOtherLengths, n);
}

uint32_t VMR_fft_state_query_mem(uint32_t n, uint32_t flags) {
    return VMR_fft_is_supported(n, flags) ? bytes_for<vmr_fft_state>() : 0;
}

// Nothing is needed, as the transforms lend their own input as workspace.
uint32_t VMR_fft_scratch_query_mem(uint32_t /*n*/, uint32_t /*flags*/) { return 0; }

vmr_fft_state* VMR_fft_init(void* memory, uint32_t n, uint32_t flags) {
    if (!memory || !VMR_fft_is_supported(n, flags)) return nullptr;
    vmr_fft_state& state = *make_in<vmr_fft_state>(memory);
    // Both fields have to be set before choose_kernel reads them.
    state.n = n;
    state.flags = flags;
    state.forward_scaled = choose_kernel(state, kForwardScaled, vmr_fft_cplx_fwd_scl, vmr_odd_fft_cplx_fwd_scl);
    state.inverse_scaled = choose_kernel(state, kInverseScaled, vmr_fft_cplx_inv_scl, vmr_odd_fft_cplx_inv_scl);
    state.forward_unscaled = choose_kernel(state, kForwardUnscaled, vmr_fft_cplx_fwd_usc, vmr_odd_fft_cplx_fwd_usc);
    state.inverse_unscaled = choose_kernel(state, kInverseUnscaled, vmr_fft_cplx_inv_usc, vmr_odd_fft_cplx_inv_usc);
    return &state;
}

void VMR_fft_shutdown(vmr_fft_state* state) {
    // Clears the kernels but frees nothing, since the memory is the caller's. The state needs a
    // new init before another transform.
    if (state) *state = {};
}

void VMR_fft_CLfwd_scaledCL(const vmr_fft_state* state, vmr_complex* out, vmr_complex* in) {
    // `in` is passed again as the workspace, which the power-of-two kernels allow and the others
    // ignore.
    state->forward_scaled(out, in, in);
}

void VMR_fft_CLfwd_unscaledCL(const vmr_fft_state* state, vmr_complex* out, vmr_complex* in) {
    state->forward_unscaled(out, in, in);
}

void VMR_fft_CLinv_scaledCL(const vmr_fft_state* state, vmr_complex* out, vmr_complex* in) {
    state->inverse_scaled(out, in, in);
}

void VMR_fft_CLinv_unscaledCL(const vmr_fft_state* state, vmr_complex* out, vmr_complex* in) {
    state->inverse_unscaled(out, in, in);
}

void VMR_fft_CLfwd_scaledL(const vmr_fft_state* state, vmr_complex* out, float* in) {
    VMR_fft_CLfwd_scaledCL(state, out, as_complex(in));
    rfft_last_pass(out, state->n, /*is_scaled=*/true);
}

void VMR_fft_CLfwd_unscaledL(const vmr_fft_state* state, vmr_complex* out, float* in) {
    VMR_fft_CLfwd_unscaledCL(state, out, as_complex(in));
    rfft_last_pass(out, state->n, /*is_scaled=*/false);
}

void VMR_fft_Linv_scaledCL(const vmr_fft_state* state, float* out, vmr_complex* in) {
    // Works in place on `in`, turning the packed spectrum into the one that the complex FFT
    // expects.
    rfft_inv_last_pass(in, state->n, /*is_scaled=*/true);
    VMR_fft_CLinv_scaledCL(state, as_complex(out), in);
}

void VMR_fft_Linv_unscaledCL(const vmr_fft_state* state, float* out, vmr_complex* in) {
    rfft_inv_last_pass(in, state->n, /*is_scaled=*/false);
    VMR_fft_CLinv_unscaledCL(state, as_complex(out), in);
}
