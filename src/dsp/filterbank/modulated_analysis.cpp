#include <algorithm>
#include <array>

#include "dsp/filterbank/band_order.h"
#include "dsp/filterbank/bank_memory.h"
#include "dsp/filterbank/modulated.h"

using namespace tav;

namespace {

constexpr uint32_t kRingSlots = kMfbTaps - 1;

// One bit of headroom for the bands; the synthesis restores it.
constexpr float kInputGain = 0.5f;

enum class Form { kPlain, kLegacy };

template <Form F>
constexpr BandOrder kBandOrder =
    F == Form::kLegacy ? BandOrder{kConjugateTimesMinusJ, kTimesJ} : BandOrder{kUnchanged, kConjugate};

struct Layout {
    tav_gmx_pvt_mfb_analysis* state;
    float** rings;
};

Layout lay_out(Arena& arena, uint32_t channels, uint32_t bands) {
    return {arena.take<tav_gmx_pvt_mfb_analysis>(1, kRowAlignment),
            make_histories<float>(arena, channels, kRingSlots * bands)};
}

// Oldest first.
using PastSlots = std::array<float*, kRingSlots>;

PastSlots past_slots(float* ring, uint32_t position, uint32_t bands) {
    PastSlots slots;
#pragma GCC unroll kRingSlots
    for (float*& slot : slots) {
        slot = ring + position * bands;
        if (++position == kRingSlots) position = 0;
    }
    return slots;
}

// Windows the last ten slots and folds them into the input of the FFT. The new slot replaces the oldest.
template <Form F>
void fold_slots(vmr_complex* folded, const float* samples, PastSlots past, const float* prototype,
                const float* twiddles, size_t bands) {
    for (size_t n = 0; n < bands; n += kLanes, prototype += kMfbTaps * kLanes, twiddles += 2 * kLanes) {
        const auto tap = [&](uint32_t t) { return F4::load(prototype + t * kLanes); };
        const auto windowed = [&](uint32_t t) { return tap(t) * F4::load(past[t] + n); };

        const F4 newest = kInputGain * (F == Form::kLegacy ? reverse(F4::load(samples + (bands - kLanes - n)))
                                                           : F4::load(samples + n));
        const F4 even = windowed(0) - windowed(2) + windowed(4) - windowed(6) + windowed(8);
        const F4 odd = windowed(1) - windowed(3) + windowed(5) - windowed(7) + tap(9) * newest;
        newest.store(past[0] + n);

        const Complex4 sum = F == Form::kLegacy ? Complex4{even, odd} : Complex4{odd, even};
        (sum * Complex4::load_planar(twiddles)).store(folded + n);
    }
}

template <Form F>
void analyse(tav_gmx_pvt_mfb_analysis& state, const float* prototype, const float* twiddles, void* scratch,
             uint32_t channels, uint32_t slots, uint32_t bands, vmr_complex* const* const* out,
             const float* const* const* in) {
    Arena arena(scratch);
    const FftBuffers buffers = lay_out_fft_buffers(arena, bands);
    const vmr_fft_kernel fft =
        state.fft ? (*state.fft)[kScaledKernel] : VMR_r4_cplx_fwd_scaled(static_cast<int32_t>(bands));

    for (uint32_t slot = 0; slot < slots; ++slot) {
        for (uint32_t channel = 0; channel < channels; ++channel) {
            const PastSlots past = past_slots(state.rings[channel], state.ring_position, bands);
            fold_slots<F>(buffers.in, in[slot][channel], past, prototype, twiddles, bands);
            if (fft) fft(buffers.out, buffers.in);
            bands_from_spectrum<kBandOrder<F>>(out[slot][channel], buffers.out, bands);
        }
        state.ring_position = (state.ring_position + 1) % kRingSlots;
    }
}

void rotate_bands(vmr_complex* row, const vmr_complex* middle_factor, uint32_t bands) {
    const uint32_t half = bands / 2;
    for (uint32_t b = 0; b < half; ++b) {
        const vmr_complex before = *(middle_factor - 1 - b);
        row[b] = -row[b] * middle_factor[b];
        row[half + b] = row[half + b] * vmr_complex{before.im, before.re};
    }
}

}  // namespace

uint32_t TAV_GMX_PVT_mfb_rcp10km_ana_query_mem(uint32_t channels, uint32_t, uint32_t bands) {
    return bytes_for(lay_out, channels, bands);
}

uint32_t TAV_GMX_PVT_mfb_rcp10km_ana_query_scratch(uint32_t, uint32_t, uint32_t bands) {
    return bytes_for(lay_out_fft_buffers, bands);
}

tav_gmx_pvt_mfb_analysis* TAV_GMX_PVT_mfb_rcp10km_ana_init(uint32_t channels, uint32_t, uint32_t bands, void* memory) {
    Arena arena(memory);
    const Layout layout = lay_out(arena, channels, bands);
    *layout.state = {
        .rings = layout.rings, .fft = VMR_r4_cplx_fwd_pair(static_cast<int32_t>(bands)), .ring_position = 0};
    return layout.state;
}

void TAV_GMX_PVT_mfb_rcp10km_ana_reset_channel(tav_gmx_pvt_mfb_analysis* state, uint32_t bands, uint32_t channel) {
    std::fill_n(state->rings[channel], kRingSlots * bands, 0.0f);
}

void TAV_GMX_PVT_mfb_rcp10km_ana_close(tav_gmx_pvt_mfb_analysis*) {}

void TAV_GMX_PVT_mfb_rcp10km_ana_process(tav_gmx_pvt_mfb_analysis* state, const float* prototype, const float* twiddles,
                                         void* scratch, uint32_t channels, uint32_t slots, uint32_t bands,
                                         vmr_complex* const* const* out, const float* const* const* in) {
    analyse<Form::kPlain>(*state, prototype, twiddles, scratch, channels, slots, bands, out, in);
}

void TAV_GMX_PVT_mfb_rcp10km_ana_process_legacy(tav_gmx_pvt_mfb_analysis* state, const float* prototype,
                                                const float* twiddles, void* scratch, uint32_t channels, uint32_t slots,
                                                uint32_t bands, vmr_complex* const* const* out,
                                                const float* const* const* in) {
    analyse<Form::kLegacy>(*state, prototype, twiddles, scratch, channels, slots, bands, out, in);
}

void TAV_GMX_PVT_mfb_rcp10km_ana_process_legacy_twiddle(tav_gmx_pvt_mfb_analysis* state, const float* prototype,
                                                        const float* twiddles, const float* rotation, void* scratch,
                                                        uint32_t channels, uint32_t slots, uint32_t bands,
                                                        vmr_complex* const* const* out, const float* const* const* in) {
    for (uint32_t slot = 0; slot < slots; ++slot) {
        analyse<Form::kLegacy>(*state, prototype, twiddles, scratch, channels, 1, bands, out + slot, in + slot);
        for (uint32_t channel = 0; channel < channels; ++channel) {
            rotate_bands(out[slot][channel], as_complex(rotation), bands);
        }
    }
}
