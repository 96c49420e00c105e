/*
 * Turns the changes of loudness asked for into a gain for each channel and band. Each block first
 * smooths the excitations into the state, then converts them to loudness, adds the changes and
 * converts back; target minus excitation is the gain. With several channels, the sum of their
 * targets is held against a target found for their joint excitation. The masking correction and
 * the volume offset come last, and the result is added to what the gains and levels already hold.
 */
#include "dynamics/leveller/gain_calc.h"

#include <algorithm>
#include <functional>

#include "dynamics/leveller/specific_loudness.h"
#include "signal/power_sum.h"
#include "signal/rows.h"

using namespace tav;

constexpr std::array<float, 8> TAV_GMX_PVT_A_GAIN_CALC_MASKING_WEIGHTS = {
    0.000730803f, 0.02645169f, 0.08895066f, 0.1882279f, 0.324283f, 0.4971163f, 0.706728f, 0.9531176f};

namespace {

using ChannelBands = std::array<BandArray, kMaxAnalysedChannels>;

constexpr tav_gmx_pvt_log_gain kMute = -1.0f;

// Needs at least one channel, as the sum starts from a copy of the first row.
BandArray power_sum_of(const BandArray* rows, uint32_t channels, uint32_t bands) {
    BandArray sum = rows[0];
    for (uint32_t channel = 1; channel < channels; ++channel) add_powers(sum.data(), rows[channel].data(), bands);
    return sum;
}

// A soft channel needs more gain for the same change of loudness than a loud one, so the channels together can end up
// above the target of their sum. The excess is taken from those that are coupled to the sum.
ChannelBands gains_for_loudness(const BandArray* excitations, uint32_t channels, uint32_t bands,
                                const tav_gmx_pvt_sone_buffer& sone, const CouplingWeights& coupling,
                                const VolumeTerms& volume) {
    // `slot` picks the accumulator: the channel's own number, or `channels` for the sum.
    const auto find_target = [&](const BandArray& excitation, uint32_t slot, BandArray& target) {
        gain_calc_compute_target_excitations(excitation.data(), sone.accumulators[slot], bands, target.data(),
                                             volume.delta, volume.target_offset);
    };
    ChannelBands targets{};
    ChannelBands gains{};
    for (uint32_t channel = 0; channel < channels; ++channel) {
        find_target(excitations[channel], channel, targets[channel]);
        map_bands(gains[channel].data(), bands, std::minus<F4>(), targets[channel].data(), excitations[channel].data());
    }
    if (channels < 2) return gains;

    BandArray joint_target;
    // Built from the smoothed excitations, so that both sides of the comparison below have the
    // same timing.
    find_target(power_sum_of(excitations, channels, bands), channels, joint_target);
    const BandArray summed_targets = power_sum_of(targets.data(), channels, bands);
    const auto limited = [](F4 gain, F4 weight, F4 joint, F4 summed) {
        // Only an excess counts. With a joint target of 0.60, summed targets of 0.62 and a weight
        // of 0.5, the gain drops by 0.01; if the joint target is the higher one, nothing is added.
        return gain + weight * fast_min(joint - summed, 0.0f);
    };
    for (uint32_t channel = 0; channel < channels; ++channel) {
        float* row = gains[channel].data();
        map_bands(row, bands, limited, row, coupling[channel].data(), joint_target.data(), summed_targets.data());
    }
    return gains;
}

}  // namespace

uint32_t TAV_GMX_PVT_gain_calc_query_memory(uint32_t channels, uint32_t /*bands*/) {
    return excitation_history_bytes(channels);
}

tav_gmx_pvt_gain_calc_state* TAV_GMX_PVT_gain_calc_init(uint32_t channels, uint32_t /*bands*/, void* memory) {
    return init_excitation_history(channels, memory);
}

void TAV_GMX_PVT_gain_calc_process(tav_gmx_pvt_gain_calc_state* state,
                                   const tav_gmx_pvt_ldn_smoothing_record* smoothing,
                                   const tav_gmx_pvt_band_vector* excitation, const tav_gmx_pvt_sone_buffer* sone,
                                   const CouplingWeights* coupling, int32_t reset, const VolumeTerms* volume,
                                   const tav_gmx_pvt_band_vector* gains, const tav_gmx_pvt_band_vector* levels,
                                   tav_gmx_pvt_band_gain_accumulator* reported) {
    const uint32_t channels = levels->channels;
    const uint32_t bands = levels->bands;
    ChannelBands own_gains;
    // A mute skips the smoothing, so the history stands still and the next audible block goes on
    // from it unless `reset` is set.
    if (volume->delta <= kMute) {
        own_gains.fill(in_all_bands(kMute));
    } else {
        for (uint32_t channel = 0; channel < channels; ++channel) {
            // One record for each band, and the same ones for jumps, so the threshold has no
            // effect.
            TAV_GMX_PVT_ldn_smoothing_process(excitation->rows[channel], bands, reset, false, smoothing, smoothing,
                                              0.0f, state->channels[channel].data());
        }
        own_gains = gains_for_loudness(state->channels, channels, bands, *sone, *coupling, *volume);
    }

    BandArray masking;
    TAV_GMX_PVT_gain_calc_masking_correction(volume->masking_delta, bands, masking.data());
    const auto total = [offset = F4(volume->gain_offset)](F4 correction, F4 gain) {
        // A mute has to win over the sum: -1 with a correction of +0.2 would otherwise come out as
        // -0.8 and be audible.
        const Mask4 is_muted = fast_min(fast_min(correction, gain), offset) <= kMute;
        return select(is_muted, kMute, clamp(correction + gain + offset, -1.0f, 1.0f));
    };
    for (uint32_t channel = 0; channel < channels; ++channel) {
        float* row = own_gains[channel].data();
        map_bands(row, bands, total, masking.data(), row);
        add_bands(gains->rows[channel], row, bands);
        // The levels get the same gain, so they keep describing the signal as it will be once the
        // gains are applied.
        add_bands(levels->rows[channel], row, bands);
        if (channel == 0 && reported) report_gains(*reported, row, bands);
    }
}

void gain_calc_compute_target_excitations(const float* excitation, const float* accumulator, uint32_t bands,
                                          float* target, float delta, float offset) {
    // The slope of the loudness curves at their low end, which carries a cut on below the range of the loudness unit.
    constexpr float kExcitationPerLoudness = 0.25406066f;
    BandArray wanted;
    TAV_GMX_PVT_ldn_specific_loudness_transform(bands, excitation, wanted.data());
    // The accumulators hold loudness changes multiplied by kAccumulatorScale, while `delta` is
    // already in the loudness unit.
    const auto changed = [=](F4 loudness, F4 change) { return loudness + change * (1.0f / kAccumulatorScale) + delta; };
    map_bands(wanted.data(), bands, changed, wanted.data(), accumulator);

    // The clamped copy goes to `target`, because `wanted` is needed again below to tell how far
    // the request went out of range.
    map_bands(target, bands, clamp_inside_unit, wanted.data());
    TAV_GMX_PVT_ldn_excitation_transform(bands, target, target);
    const auto extended = [=](F4 in_range, F4 loudness) {
        // A loudness 0.2 below the range lowers the excitation by another 0.2 * 0.254 = 0.051. The
        // upper bound of 0 means that a request above the range adds nothing.
        const F4 beyond = clamp((loudness - clamp_inside_unit(loudness)) * kExcitationPerLoudness, -kAlmostOne, 0.0f);
        return clamp_inside_unit(in_range + beyond + offset);
    };
    map_bands(target, bands, extended, target, wanted.data());
}

void TAV_GMX_PVT_gain_calc_masking_correction(float delta, uint32_t bands, float* correction) {
    constexpr float kGainPerLoudness = 0.26953775f;
    // Band 12 of 20. With 19 bands the last weight goes unused, and with 12 or fewer the loop does
    // not run.
    constexpr uint32_t kFirstBand = kMaxBands - TAV_GMX_PVT_A_GAIN_CALC_MASKING_WEIGHTS.size();
    std::fill_n(correction, bands, 0.0f);
    if (delta > 0.0f) return;
    for (uint32_t b = kFirstBand; b < bands; ++b) {
        const float weight = TAV_GMX_PVT_A_GAIN_CALC_MASKING_WEIGHTS[b - kFirstBand];
        // A delta of -0.5 gives the top band -0.5 * 0.2695 * 0.953 = -0.128 and band 12 almost
        // nothing. At a full mute the weights are passed over, so that these bands are muted
        // outright.
        correction[b] = delta <= kMute ? kMute : delta * kGainPerLoudness * weight;
    }
}

void TAV_GMX_PVT_gain_clvec_process_inplace(const clvec_buffer* buffer, float gain) { scale_channels(*buffer, gain); }
