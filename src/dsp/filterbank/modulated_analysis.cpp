/*
 * Turns slots of samples into complex band values, keeping nine slots of input per channel between
 * calls. Slots are taken in passes of four while enough remain, then one by one. In a pass, a
 * channel whose window is all silence gets zeros; otherwise its samples are windowed together with
 * the history, folded into one complex row per slot, transformed and put in band order. The
 * histories are sized by the number of bands given to init, so later calls on a state must pass
 * the same number.
 */
#include <algorithm>
#include <array>

#include "dsp/filterbank/band_order.h"
#include "dsp/filterbank/bank_memory.h"
#include "dsp/filterbank/modulated.h"

using namespace tav;

namespace {

constexpr uint32_t kPastSlots = kMfbTaps - 1;

// One bit of headroom for the bands; the synthesis restores it.
constexpr float kInputGain = 0.5f;

// The legacy form reads each slot backwards and the history keeps that order, so the two forms
// must not follow one another while a channel's history still holds sound.
enum class Form { kPlain, kLegacy };

// Goes with the choice in fold_slots of which tap sum comes first. Swapping the parts of a value
// equals conjugating it and multiplying by j, so the two places must change together.
template <Form F>
constexpr BandOrder kBandOrder =
    F == Form::kLegacy ? BandOrder{kConjugateTimesMinusJ, kTimesJ} : BandOrder{kUnchanged, kConjugate};

struct Layout {
    tav_gmx_pvt_mfb_analysis* state;
    float** histories;
    uint32_t* sounding_slots;
};

// Both query_mem and init go through this function, so the size reported and the layout built
// cannot drift apart.
Layout lay_out(Arena& arena, uint32_t channels, uint32_t bands) {
    return {arena.take<tav_gmx_pvt_mfb_analysis>(1, kRowAlignment),
            make_histories<float>(arena, channels, kPastSlots * bands), arena.make<uint32_t>(channels)};
}

// A pass over several slots loads the taps and the past once for all of them.
constexpr uint32_t kSlotsPerPass = 4;

struct Work {
    vmr_complex* folded;  // a row for each slot of a pass
    vmr_complex* spectrum;
};

Work lay_out_work(Arena& arena, uint32_t bands) {
    return {arena.take<vmr_complex>(kSlotsPerPass * bands, kRowAlignment), arena.take<vmr_complex>(bands)};
}

struct Tables {
    const float* prototype;
    const float* twiddles;
};

// The sums over the even and over the odd taps, both with alternating signs.
using TapSums = std::array<F4, 2>;

// Windows each new slot with the nine before it, at four positions, and moves the past on. A slot is loaded only when
// the first tap needs it, so that everything stays in registers.
template <size_t Slots, typename NewSlot>
[[gnu::always_inline]] inline std::array<TapSums, Slots> window(float* past, NewSlot new_slot, const float* taps) {
    const auto load = [&](size_t i) { return i < kPastSlots ? F4::load(past + i * kLanes) : new_slot(i - kPastSlots); };
    // Oldest slot first: 0 to 8 come from the past, new slots start at 9. New slot s uses x[s] to
    // x[s + 9], so tap 0 meets the oldest sample and tap 9 the newest.
    std::array<F4, kPastSlots + Slots> x;
#pragma GCC unroll kSlotsPerPass
    for (size_t i = 0; i + 1 < Slots; ++i) x[i] = load(i);

    std::array<TapSums, Slots> sums;
#pragma GCC unroll kMfbTaps
    for (size_t t = 0; t < kMfbTaps; ++t) {
        x[Slots - 1 + t] = load(Slots - 1 + t);
        // The write trails the reads. With four slots, tap 1 stores x[4] at place 0 of the past,
        // which was read before this loop; tap 9 stores x[12] at place 8, leaving the last nine
        // slots.
        if (t > 0) x[Slots - 1 + t].store(past + (t - 1) * kLanes);
        const F4 tap = F4::load(taps + t * kLanes);
#pragma GCC unroll kSlotsPerPass
        for (size_t slot = 0; slot < Slots; ++slot) {
            F4& sum = sums[slot][t % 2];
            const F4 term = tap * x[slot + t];
            // Taps 0 and 1 start the two sums, which therefore need no clearing. After that, 2 and
            // 3 are subtracted, 4 and 5 added, 6 and 7 subtracted, 8 and 9 added.
            sum = t < 2 ? term : t % 4 < 2 ? sum + term : sum - term;
        }
    }
    return sums;
}

// Makes the input of an FFT for each new slot. The past is stored like the taps: nine vectors for each group of four
// positions, oldest first.
template <Form F, uint32_t Slots>
void fold_slots(vmr_complex* folded, std::array<const float*, Slots> samples, float* past, Tables tables,
                size_t bands) {
    constexpr bool kIsLegacy = F == Form::kLegacy;
    for (size_t n = 0; n < bands; n += kLanes) {
        const auto new_slot = [&](size_t slot) {
            const float* row = samples[slot];
            // The gain is applied before a sample enters the history, so the past must not be
            // scaled again. With 64 bands and n = 0, the legacy form loads samples 60 to 63 and
            // turns them into 63, 62, 61, 60.
            return kInputGain * (kIsLegacy ? reverse(F4::load(row + bands - kLanes - n)) : F4::load(row + n));
        };
        const auto sums = window<Slots>(past + n * kPastSlots, new_slot, tables.prototype + n * kMfbTaps);
        const Complex4 twiddle = Complex4::load_planar(tables.twiddles + 2 * n);
#pragma GCC unroll kSlotsPerPass
        for (size_t slot = 0; slot < Slots; ++slot) {
            const auto [even, odd] = sums[slot];
            const Complex4 sum = kIsLegacy ? Complex4{even, odd} : Complex4{odd, even};
            (sum * twiddle).store(folded + slot * bands + n);
        }
    }
}

// Digital silence is common in games, in some channels or in all. Once it fills the window, the bands are zero.
template <size_t Slots>
bool stays_silent(uint32_t& sounding_slots, std::array<const float*, Slots> samples, uint32_t bands) {
    const auto is_silent = [=](const float* slot) {
        return std::all_of(slot, slot + bands, [](float x) { return x == 0; });
    };
    // A single nonzero sample restarts the full count, even if the later slots of the pass are
    // silent. That can only delay the shortcut, not cut off a tail.
    if (!std::ranges::all_of(samples, is_silent)) {
        sounding_slots = kPastSlots;
        return false;
    }
    // After sound, silent passes of four take the counter from 9 to 5, 1 and 0, and the fourth is
    // skipped. The test comes before the subtraction because the pass that reaches 0 may still
    // have sound in its windows. The minimum keeps 1 - 4 from wrapping.
    if (sounding_slots == 0) return true;
    sounding_slots -= std::min<uint32_t>(sounding_slots, Slots);
    return false;
}

template <Form F, uint32_t Slots>
void analyse_pass(const tav_gmx_pvt_mfb_analysis& state, Tables tables, Work work, uint32_t channels, uint32_t bands,
                  vmr_complex* const* const* out, const float* const* const* in) {
    // The synthesis takes the unscaled kernel; changing only one of the two would alter the gain
    // of the pair.
    const vmr_fft_kernel fft = forward_kernel(state.fft, bands, kScaledKernel);
    for (uint32_t channel = 0; channel < channels; ++channel) {
        std::array<const float*, Slots> samples;
        for (uint32_t slot = 0; slot < Slots; ++slot) samples[slot] = in[slot][channel];
        if (stays_silent(state.sounding_slots[channel], samples, bands)) {
            // The history can stay untouched: it holds only zeros by now, and moving it on by
            // silent slots would give the same.
            for (uint32_t slot = 0; slot < Slots; ++slot) std::fill_n(as_floats(out[slot][channel]), 2 * bands, 0.0f);
            continue;
        }
        fold_slots<F, Slots>(work.folded, samples, state.histories[channel], tables, bands);
        for (uint32_t slot = 0; slot < Slots; ++slot) {
            if (fft) fft(work.spectrum, work.folded + slot * bands);
            bands_from_spectrum<kBandOrder<F>>(out[slot][channel], work.spectrum, bands);
        }
    }
}

template <Form F>
void analyse(const tav_gmx_pvt_mfb_analysis& state, Tables tables, void* scratch, uint32_t channels, uint32_t slots,
             uint32_t bands, vmr_complex* const* const* out, const float* const* const* in) {
    Arena arena(scratch);
    const Work work = lay_out_work(arena, bands);
    uint32_t slot = 0;
    // Seven slots make one pass of four and three of one.
    for (; slot + kSlotsPerPass <= slots; slot += kSlotsPerPass) {
        analyse_pass<F, kSlotsPerPass>(state, tables, work, channels, bands, out + slot, in + slot);
    }
    for (; slot < slots; ++slot) analyse_pass<F, 1>(state, tables, work, channels, bands, out + slot, in + slot);
}

// With 64 bands, the factors from middle_factor[-32] to middle_factor[31] are read: bands 0 and 32
// take [0] and [-1], bands 31 and 63 take [31] and [-32].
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
    return bytes_for(lay_out_work, bands);
}

tav_gmx_pvt_mfb_analysis* TAV_GMX_PVT_mfb_rcp10km_ana_init(uint32_t channels, uint32_t, uint32_t bands, void* memory) {
    Arena arena(memory);
    const Layout layout = lay_out(arena, channels, bands);
    *layout.state = {.histories = layout.histories,
                     .sounding_slots = layout.sounding_slots,
                     .fft = VMR_r4_cplx_fwd_pair(static_cast<int32_t>(bands))};
    return layout.state;
}

// History and counter are cleared together: a zero counter over a history with sound in it would
// drop the tail at the next silent slot.
void TAV_GMX_PVT_mfb_rcp10km_ana_reset_channel(tav_gmx_pvt_mfb_analysis* state, uint32_t bands, uint32_t channel) {
    std::fill_n(state->histories[channel], kPastSlots * bands, 0.0f);
    state->sounding_slots[channel] = 0;
}

// The state and its rows lie in the memory handed to init, so there is nothing to release.
void TAV_GMX_PVT_mfb_rcp10km_ana_close(tav_gmx_pvt_mfb_analysis*) {}

void TAV_GMX_PVT_mfb_rcp10km_ana_process(tav_gmx_pvt_mfb_analysis* state, const float* prototype, const float* twiddles,
                                         void* scratch, uint32_t channels, uint32_t slots, uint32_t bands,
                                         vmr_complex* const* const* out, const float* const* const* in) {
    analyse<Form::kPlain>(*state, {prototype, twiddles}, scratch, channels, slots, bands, out, in);
}

void TAV_GMX_PVT_mfb_rcp10km_ana_process_legacy(tav_gmx_pvt_mfb_analysis* state, const float* prototype,
                                                const float* twiddles, void* scratch, uint32_t channels, uint32_t slots,
                                                uint32_t bands, vmr_complex* const* const* out,
                                                const float* const* const* in) {
    analyse<Form::kLegacy>(*state, {prototype, twiddles}, scratch, channels, slots, bands, out, in);
}

void TAV_GMX_PVT_mfb_rcp10km_ana_process_legacy_twiddle(tav_gmx_pvt_mfb_analysis* state, const float* prototype,
                                                        const float* twiddles, const float* rotation, void* scratch,
                                                        uint32_t channels, uint32_t slots, uint32_t bands,
                                                        vmr_complex* const* const* out, const float* const* const* in) {
    // One slot per call, so each row is rotated in place as soon as it is written. The silence
    // counter falls by one at a time here: nine silent slots empty it and the tenth is skipped.
    for (uint32_t slot = 0; slot < slots; ++slot) {
        analyse<Form::kLegacy>(*state, {prototype, twiddles}, scratch, channels, 1, bands, out + slot, in + slot);
        for (uint32_t channel = 0; channel < channels; ++channel) {
            rotate_bands(out[slot][channel], as_complex(rotation), bands);
        }
    }
}
