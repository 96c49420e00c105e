/*
 * Compares two channels bin by bin, from their envelopes and cross products over the slots of one
 * frame. Low bins get a coherence and a phase difference, and higher bins get the logarithm of the
 * power ratio. Sums run over four bins at a time, while logarithms and angles are taken one bin at
 * a time.
 */
#include "mi/features/channel_relations.h"

#include <algorithm>
#include <limits>

#include "dsp/complex_math.h"
#include "mi/vector_math.h"

namespace tav::mi {

namespace {

using Envelopes = std::array<BinArray, kFrameSlots>;

constexpr uint32_t kMaxLagSlots = 2;

// Of four bins, with `late` taken `lag` slots after `early`.
F4 correlate(const Envelopes& early, const Envelopes& late, uint32_t bin, uint32_t lag) {
    F4 total = 0.0f;
    // A lag leaves fewer products to add, and nothing makes up for them, so longer lags score
    // slightly lower on steady envelopes.
    for (uint32_t slot = 0; slot + lag < kFrameSlots; ++slot) {
        total += F4::load(&early[slot][bin]) * F4::load(&late[slot + lag][bin]);
    }
    return total;
}

F4 best_correlation(const ChannelData& channels, uint32_t bin) {
    F4 best = correlate(channels.left, channels.right, bin, 0);
    // Either channel may be the late one, so each lag is tried both ways; lag 0 is the same both
    // ways. That makes five candidates.
    for (uint32_t lag = 1; lag <= kMaxLagSlots; ++lag) {
        best = fast_max(best, correlate(channels.left, channels.right, bin, lag));
        best = fast_max(best, correlate(channels.right, channels.left, bin, lag));
    }
    return best;
}

// The logarithm holds only up to 1, so whole decades are taken out first.
float decades(float ratio) {
    // The largest float, about 3.4e38, needs 39 divisions to fall below 1. The limit also ends the
    // loop for an infinite ratio, which division never shrinks. A ratio of 250 takes three
    // divisions to 0.25, and 3 + log10(0.25) is about 2.4.
    constexpr int kMaxDecades = std::numeric_limits<float>::max_exponent10 + 1;
    int whole = 0;
    for (; ratio > 1.0f && whole < kMaxDecades; ++whole) ratio /= 10.0f;
    return static_cast<float>(whole) + kOctavesPerLog * TAV_GMX_PVT_mi_vec_log10(ratio, 0);
}

// A real part of exactly 0, as when one channel is silent, counts as opposite phase.
float phase_turns(vmr_complex cross) {
    if (cross.re == 0.0f) return cross.im < 0.0f ? -0.5f : 0.5f;
    return TAV_GMX_PVT_mi_vec_atan(cross.re, cross.im);
}

void write_phase_differences(const ChannelData& channels, BinArray& phases) {
    // The last group of four starts at bin 16 and writes bins 16 to 19, so 18 bins need room for
    // 20.
    std::array<vmr_complex, round_up_to_lanes(kPhaseBins)> totals;
    for (uint32_t bin = 0; bin < kPhaseBins; bin += kLanes) {
        Complex4 total = {0.0f, 0.0f};
        // Adding the cross products before taking the angle avoids trouble at the wrap: equal
        // products at 0.49 and -0.49 turns add up to half a turn, where averaging the angles would
        // give 0.
        for (const auto& slot : channels.cross) total += Complex4::load(&slot[bin]);
        total.store(&totals[bin]);
    }
    for (uint32_t bin = 0; bin < kPhaseBins; ++bin) phases[bin] = phase_turns(totals[bin]);
}

}  // namespace

void relate_channels(const ChannelData& channels, ChannelRelations& relations) {
    BinArray power_ratios;
    for (uint32_t bin = 0; bin < kBins; bin += kLanes) {
        // At lag 0 a channel against itself gives its power. The floors turn two silent channels
        // into a ratio of about 1, hence a level difference near 0, and the floor added at the end
        // keeps the ratio above 0 for the logarithm.
        const F4 left = correlate(channels.left, channels.left, bin, 0);
        const F4 right = correlate(channels.right, channels.right, bin, 0);
        (fast_max(left, kPowerFloor) / fast_max(right, kPowerFloor) + kPowerFloor).store(&power_ratios[bin]);
        // Groups starting below kPhaseBins go on to the coherence, so bins 18 and 19 are written
        // as well. Later bins of the coherence, and the level differences below kPhaseBins, keep
        // whatever they held.
        if (bin >= kPhaseBins) continue;
        (best_correlation(channels, bin) / fast_max(sqrt(left * right), kPowerFloor)).store(&relations.coherence[bin]);
    }
    for (uint32_t bin = kPhaseBins; bin < kBins; ++bin) relations.level_difference[bin] = decades(power_ratios[bin]);
    write_phase_differences(channels, relations.phase_difference);
}

}  // namespace tav::mi
