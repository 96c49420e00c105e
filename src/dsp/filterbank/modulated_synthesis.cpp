/*
 * Turns complex band values back into samples by overlap-add. For each slot and channel, the bands
 * are arranged as a spectrum, transformed, multiplied by the twiddles and spread over ten output
 * slots: the nearest is finished and written out, the other nine wait in the channel's partial
 * sums. The forms differ only in constants that reach the shared code as template arguments. Slots
 * must arrive in order, since each one moves the sums of its channel on by one slot.
 */
#include <utility>

#include "dsp/filterbank/band_order.h"
#include "dsp/filterbank/bank_memory.h"
#include "dsp/filterbank/modulated.h"

using namespace tav;

namespace {

constexpr uint32_t kPartialSums = kMfbTaps - 1;

// Undoes the headroom of the analysis.
constexpr float kOutputGain = 2.0f;

// Every form adds tap * Re(w j^(first_turn + lag * turn_per_slot)) to the output `lag` slots from now, w being the
// demodulated value. The loops run in the order of the prototype table, so a form that reads the table from its far
// end mirrors w and the output instead of ten vectors of taps.
struct Form {
    // A Form is used as a template argument, so its members must stay public and of types that the
    // language allows there.
    BandOrder order;
    int first_turn;
    int turn_per_slot;
    bool reverses_taps = false;
    bool mirrors_input = false;
    bool mirrors_output = false;
};

// Lag 0 adds w.re, lag 1 subtracts w.im, lag 2 subtracts w.re, lag 3 adds w.im, and so on in
// fours.
constexpr Form kLegacy{
    .order = {kTimesJ, kConjugateTimesJ}, .first_turn = 0, .turn_per_slot = 1, .mirrors_output = true};
constexpr Form kLegacyExtraLatency{
    .order = {kConjugateTimesJ, kTimesJ}, .first_turn = -1, .turn_per_slot = -1, .reverses_taps = true};
constexpr Form kSymmetric{.order = {kConjugate, kUnchanged}, .first_turn = 1, .turn_per_slot = -1};

// Tap order and mirrors do not depend on Turns, so the partial sums left by one of these forms lie
// where the next expects them.
template <int Turns>
constexpr Form kEven{.order = {kConjugate, kUnchanged},
                     .first_turn = Turns,
                     .turn_per_slot = -1,
                     .reverses_taps = true,
                     .mirrors_input = true,
                     .mirrors_output = true};

struct Layout {
    tav_gmx_pvt_mfb_synthesis* state;
    float** partial_sums;
};

Layout lay_out(Arena& arena, uint32_t channels, uint32_t bands) {
    return {arena.take<tav_gmx_pvt_mfb_synthesis>(1, kRowAlignment),
            make_histories<float>(arena, channels, kPartialSums * bands)};
}

// What is known of the output `Lag` slots from now, once this slot has added its share.
template <Form F, int Lag>
F4 updated_sum(const float* sums, const float* taps, Complex4 w) {
    // Re(w j^q) is re, -im, -re, im for q = 0 to 3, which gives both the sign and the choice of
    // part. The mask also brings negative turns into range: -1 becomes 3, so kLegacyExtraLatency
    // adds w.im at lag 0.
    constexpr int kQuadrant = (F.first_turn + Lag * F.turn_per_slot) & 3;
    constexpr bool kIsNegative = kQuadrant == 1 || kQuadrant == 2;
    constexpr uint32_t kTap = F.reverses_taps ? kMfbTaps - 1 - Lag : Lag;

    const F4 share = F4::load(taps + kTap * kLanes) * (kQuadrant % 2 == 0 ? w.re : w.im);
    // No earlier slot reaches this far ahead and no sum is stored for it, so the share starts a
    // new one.
    if constexpr (Lag == kPartialSums) {
        return kIsNegative ? -share : share;
    } else {
        const F4 sum = F4::load(sums + Lag * kLanes);
        return kIsNegative ? sum - share : sum + share;
    }
}

// Each sum moves one slot nearer: lag 1 goes to place 0, lag 9 to place 8. The fold runs from left
// to right, so place 1 is read for the first store before the second overwrites it.
template <Form F, int... Lags>
void advance_sums(float* sums, const float* taps, Complex4 w, std::integer_sequence<int, Lags...>) {
    (updated_sum<F, Lags + 1>(sums, taps, w).store(sums + Lags * kLanes), ...);
}

// The partial sums are stored like the taps: nine vectors for each group of four positions.
template <Form F>
void overlap_add(float* samples, const vmr_complex* transformed, float* sums, const float* prototype,
                 const float* twiddles, size_t bands) {
    for (size_t n = 0; n < bands; n += kLanes, prototype += kMfbTaps * kLanes, sums += kPartialSums * kLanes) {
        // With 64 bands and n = 0 this is 60: a mirrored input takes values 60 to 63 and reverses
        // them to start at 63. The sums stay in table order, so with mirrors_output they belong to
        // the mirrored samples, and a form without it would misplace them.
        const size_t mirrored = bands - kLanes - n;
        const size_t source = F.mirrors_input ? mirrored : n;
        Complex4 w = Complex4::load(transformed + source) * Complex4::load_planar(twiddles + 2 * source);
        if constexpr (F.mirrors_input) w = reverse(w);

        // Must precede advance_sums, which overwrites the sum for lag 0. The gain is put on
        // finished samples only; on the stored sums it would build up from slot to slot.
        const F4 finished = kOutputGain * updated_sum<F, 0>(sums, prototype, w);
        advance_sums<F>(sums, prototype, w, std::make_integer_sequence<int, kPartialSums>());
        if constexpr (F.mirrors_output) {
            reverse(finished).store(samples + mirrored);
        } else {
            finished.store(samples + n);
        }
    }
}

template <Form F>
void synthesise(tav_gmx_pvt_mfb_synthesis& state, const float* prototype, const float* twiddles, void* scratch,
                uint32_t channels, uint32_t slots, uint32_t bands, float* const* const* out,
                const vmr_complex* const* const* in) {
    Arena arena(scratch);
    const FftBuffers buffers = lay_out_fft_buffers(arena, bands);
    const vmr_fft_kernel fft = forward_kernel(state.fft, bands, kUnscaledKernel);

    for (uint32_t slot = 0; slot < slots; ++slot) {
        // The channels share the two FFT buffers, each channel using them up before the next one
        // fills them. Only the partial sums carry over to the next slot.
        for (uint32_t channel = 0; channel < channels; ++channel) {
            spectrum_from_bands<F.order>(buffers.in, in[slot][channel], bands);
            if (fft) fft(buffers.out, buffers.in);
            overlap_add<F>(out[slot][channel], buffers.out, state.partial_sums[channel], prototype, twiddles, bands);
        }
    }
}

}  // namespace

uint32_t TAV_GMX_PVT_mfb_rcp10km_syn_query_mem(uint32_t channels, uint32_t, uint32_t bands) {
    return bytes_for(lay_out, channels, bands);
}

uint32_t TAV_GMX_PVT_mfb_rcp10km_syn_query_scratch(uint32_t, uint32_t, uint32_t bands) {
    return bytes_for(lay_out_fft_buffers, bands);
}

tav_gmx_pvt_mfb_synthesis* TAV_GMX_PVT_mfb_rcp10km_syn_init(uint32_t channels, uint32_t, uint32_t bands, void* memory) {
    Arena arena(memory);
    const Layout layout = lay_out(arena, channels, bands);
    *layout.state = {.partial_sums = layout.partial_sums, .fft = VMR_r4_cplx_fwd_pair(static_cast<int32_t>(bands))};
    return layout.state;
}

void TAV_GMX_PVT_mfb_rcp10km_syn_close(tav_gmx_pvt_mfb_synthesis*) {}

// Each name gets its own instance of synthesise, with signs, tap order and mirrors settled at
// compile time.
#define TAV_DEFINE_SYNTHESIS(name, form)                                                                      \
    void name(tav_gmx_pvt_mfb_synthesis* state, const float* prototype, const float* twiddles, void* scratch, \
              uint32_t channels, uint32_t slots, uint32_t bands, float* const* const* out,                    \
              const vmr_complex* const* const* in) {                                                          \
        synthesise<form>(*state, prototype, twiddles, scratch, channels, slots, bands, out, in);              \
    }

TAV_DEFINE_SYNTHESIS(TAV_GMX_PVT_mfb_rcp10km_syn_process_legacy, kLegacy)
TAV_DEFINE_SYNTHESIS(TAV_GMX_PVT_mfb_rcp10km_syn_process_legacy_extra_latency, kLegacyExtraLatency)
TAV_DEFINE_SYNTHESIS(TAV_GMX_PVT_mfb_rcp10km_syn_process_symmetric, kSymmetric)
TAV_DEFINE_SYNTHESIS(TAV_GMX_PVT_mfb_rcp10km_syn_process_even_0, kEven<0>)
TAV_DEFINE_SYNTHESIS(TAV_GMX_PVT_mfb_rcp10km_syn_process_even_1, kEven<1>)
TAV_DEFINE_SYNTHESIS(TAV_GMX_PVT_mfb_rcp10km_syn_process_even_2, kEven<2>)
TAV_DEFINE_SYNTHESIS(TAV_GMX_PVT_mfb_rcp10km_syn_process_even_3, kEven<3>)
