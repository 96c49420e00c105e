// Takes the harmonics back to hybrid bins and adds them to the dry signal.
#include <algorithm>

#include "dynamics/bass/data_bass/wet_path.h"
#include "signal/layout.h"

using namespace tav;

namespace {

using Coefs = tav_gmx_pvt_data_bass_coefs;

// How long the bands wait in the band ring: those that are split, and those above them. The interpolator and the
// analysis take 4 slots and the split 3, as long as the dry delay together, so the split takes the bands just written
// and the bands above it wait for as long as the split would take.
constexpr uint32_t kSplitBandsWaitSlots = 0;
constexpr uint32_t kUpperBandsWaitSlots = 3;

constexpr int8_t kNone = -1;

// A bin's entry of `mix_gains`, and the source band whose linear term acts on it.
constexpr std::array<int8_t, kMixBins> kRolloffOfBin = {kNone, kNone, 0, 0, 1,  5,  2,  3,  6,  4, 7,
                                                        7,     8,     8, 9, 10, 11, 12, 13, 14, 15};
constexpr std::array<int8_t, kMixBins> kSourceOfBin = {
    0, 0, 1, 1, 2, kNone, 3, 4, kNone, 5, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};

// Zero outside the mix range.
struct MixWeights {
    std::array<float, kMixBins> wet{};
    std::array<float, kMixBins> linear{};
};

MixWeights mix_weights(const Coefs& coefs, float fade) {
    const float gain = fade * power_of_two(coefs.gain_shift);
    MixWeights weights;
    for (uint32_t bin = 0; bin < kMixBins; ++bin) {
        if (!is_in_mix_range(bin, coefs.mix_start, coefs.mix_count)) continue;
        weights.wet[bin] = kRolloffOfBin[bin] == kNone ? gain : coefs.mix_gains[kRolloffOfBin[bin]] * gain;
        if (kSourceOfBin[bin] != kNone) weights.linear[bin] = coefs.poly[kSourceOfBin[bin]][0];
    }
    return weights;
}

void mix_slot(vmr_complex* dry, const vmr_complex* split_bins, const vmr_complex* bands, const MixWeights& weights) {
    for (uint32_t bin = 0; bin < kSplitBins; bin += kLanes) {
        const Complex4 x = Complex4::load(dry + bin);
        const Complex4 wet = Complex4::load(split_bins + bin) + x * F4::load(&weights.linear[bin]);
        (x + wet * F4::load(&weights.wet[bin])).store(dry + bin);
    }
    for (uint32_t bin = kSplitBins; bin < kMixBins; ++bin) {
        dry[bin] += bands[bin - kSplitBins + kHybridSplitBands] * weights.wet[bin];
    }
}

}  // namespace

void TAV_GMX_PVT_data_bass_subqmf_analysis(tav_gmx_pvt_data_bass_state* state, uint32_t channels, uint32_t slots,
                                           WetSlots* out, const WetRows* wet_rows, void* scratch) {
    // The analysis takes the block just written, since any wait would put the harmonics behind the dry signal. The
    // ring still holds the block before, unread, so that the state keeps its size.
    const uint32_t newest = state->analysis_position;
    state->analysis_position = 1 - newest;
    for (uint32_t channel = 0; channel < channels; ++channel) {
        state->wet[channel].analysis_ring[newest] = wet_rows[channel][0].re;
    }
    for (uint32_t slot = 0; slot < slots; ++slot) {
        std::array<const float*, kMaxChannels> samples;
        std::array<vmr_complex*, kMaxChannels> bands;
        for (uint32_t channel = 0; channel < channels; ++channel) {
            samples[channel] = &state->wet[channel].analysis_ring[newest][slot * kWetSamplesPerSlot];
            bands[channel] = out[channel][slot].data();
        }
        const float* const* slot_in = samples.data();
        vmr_complex* const* slot_out = bands.data();
        TAV_GMX_PVT_mfb_rcp10km_ana_process(state->analysis_bank, state->coef_block->analysis_prototype,
                                            state->coef_block->analysis_twiddles, scratch, channels, 1, kWetBands,
                                            &slot_out, &slot_in);
    }
}

void TAV_GMX_PVT_data_bass_hybrid_ana(tav_gmx_pvt_data_bass_state* state, const Coefs* coefs, uint32_t channels,
                                      uint32_t slots, WetSlots* out) {
    const MixWeights weights = mix_weights(*coefs, state->fade_state == WetFade::kNone ? 1.0f : state->fade_gain);
    for (uint32_t channel = 0; channel < channels; ++channel) {
        for (uint32_t slot = 0; slot < slots; ++slot) {
            const auto bands_before = [&](uint32_t wait) {
                const uint32_t entry = (state->band_position + slot + kBandRingSlots - wait) % kBandRingSlots;
                return state->wet[channel].band_ring[entry].data();
            };
            vmr_complex* wet = out[channel][slot].data();
            std::copy_n(wet, kWetBands, bands_before(0));
            TAV_GMX_PVT_nyquist_filters_844_analyse_channel(state->nyquist, state->nyquist_table, channel, wet,
                                                            bands_before(kSplitBandsWaitSlots));
            mix_slot(state->ring.row(channel, kSlots + slot), wet, bands_before(kUpperBandsWaitSlots), weights);
        }
    }
    state->band_position = (state->band_position + slots) % kBandRingSlots;
}
