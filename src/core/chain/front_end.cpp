// The level-dependent processors that work on the programme, ahead of the virtualizers, and the first half of the
// volume. A cut is made here, where it gives the later stages room; a boost waits for the end of the chain, where the
// regulator and the limiter can hold it.
#include <algorithm>

#include "core/chain/stages.h"
#include "dynamics/band_gains.h"
#include "dynamics/band_modulation.h"
#include "dynamics/dialogue/enhancer.h"
#include "dynamics/surround_compressor.h"
#include "signal/pair_mix.h"
#include "signal/rows.h"

namespace tav {
namespace {

// Lifts the band levels by the 12 dB that the input analysis and the estimator take off, so that 0 is full scale.
constexpr tav_gmx_pvt_log_gain kLevelReference = -0.09246615f;

// No band is raised past these; channels that are about to be folded together get less room.
constexpr tav_gmx_pvt_log_gain kCeiling = 0.15400462f;            // 20.02 dB
constexpr tav_gmx_pvt_log_gain kCeilingBeforeFold = 0.07708154f;  // 10.02 dB

// Mid and side; or the centre, the front pair and everything else. The LFE goes with the mid or the front pair.
constexpr int32_t kSideGroup = 1;
constexpr GroupMap kStereoGroups = {0,        1,        kNoGroup, 0,        kNoGroup, kNoGroup,
                                    kNoGroup, kNoGroup, kNoGroup, kNoGroup, kNoGroup, kNoGroup};
constexpr GroupMap kSurroundGroups = {1, 1, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2};

bool is_mono(const tav_gmx_pvt_cqmf_block& block) { return base_layout(block.format) == base_layout(kMono); }
bool is_stereo(const tav_gmx_pvt_cqmf_block& block) { return base_layout(block.format) == base_layout(kStereo); }
bool is_surround(const tav_gmx_pvt_cqmf_block& block) { return base_layout(block.format) > base_layout(kStereo); }

uint32_t group_count(const tav_gmx_pvt_cqmf_block& block) { return is_surround(block) ? 3 : 2; }

GroupMap groups_of(const tav_gmx_pvt_cqmf_block& block) {
    GroupMap groups = is_surround(block) ? kSurroundGroups : kStereoGroups;
    for (uint32_t channel = 0; channel < kMaxChannels; ++channel) {
        if (block.is_silent(channel)) groups[channel] = kNoGroup;
    }
    return groups;
}

uint32_t rendered_channels(const ChainContext& chain) {
    const Decisions& decisions = chain.decisions;
    if (decisions.headphone || decisions.advanced_speaker) return channel_count(kStereo);
    if (decisions.speaker) {
        return channel_count(base_layout(decisions.virtualizer_format) == base_layout(k5_1) ? k5_1_2 : k7_1_2);
    }
    return std::min(chain.block.clvec.channels, channel_count(decisions.virtualizer_format));
}

// Left and right become mid and side, and the other way round.
void swap_mid_side(const clvec_buffer& band) { TAV_GMX_PVT_shuffle_process_inplace(&band); }

// The levels are those of the programme, as it was before the caller's pre-gain.
void measure_levels(ChainContext& chain, const GroupMap& groups) {
    const tav_gmx_pvt_cqmf_block& block = chain.block;
    BandVectors& vectors = chain.bands.vectors;
    vectors.levels.channels = vectors.gains.channels = group_count(block);
    const float gain_so_far = std::max(chain.core.gains.pregain.active + block.applied_gain, kLogSilence);
    TAV_GMX_PVT_q2le_process(&block.clvec, gain_so_far + kLevelReference, chain.coefs.band_ends,
                             chain.coefs.band_level_factor, groups.data(), &vectors.levels, &vectors.gains);
    if (is_mono(block)) std::fill_n(vectors.levels.rows[kSideGroup], kMaxBands, kLogSilence);
}

// Only surrounds that are about to be virtualized.
bool boosts_surrounds(const ChainContext& chain) {
    const SurroundBoost& surround = chain.core.surround_boost;
    return surround.compressor != nullptr && surround.boost.active != 0.0f && chain.decisions.is_virtualized() &&
           is_surround(chain.block);
}

bool modulates_bands(const ChainContext& chain) { return chain.core.band_modulation.enable.active != 0; }

bool has_band_processors(const ChainContext& chain) {
    return boosts_surrounds(chain) || modulates_bands(chain) || chain.decisions.dialog_enhancer ||
           chain.leveler.runs_early();
}

// This and the dialogue enhancer judge levels as the leveller will leave them, by its gain in the previous block.
void boost_surrounds(ChainContext& chain) {
    constexpr bool kGated = true;
    const tav_gmx_instance& core = chain.core;
    const float music = chain.decisions.steering.surround_compressor ? core.steering.surround_compressor_weight : 0.0f;
    const BandVectors& vectors = chain.bands.vectors;
    TAV_GMX_PVT_surround_compressor_process(core.surround_boost.compressor, core.leveler.output_gain,
                                            core.surround_boost.boost.active * (1.0f - music), kGated, &vectors.levels,
                                            &vectors.gains, &chain.visualizer.gains);
}

void enhance_dialogue(ChainContext& chain) {
    const tav_gmx_instance& core = chain.core;
    const bool is_steered = chain.decisions.steering.dialog_enhancer;
    const BandVectors& vectors = chain.bands.vectors;
    TAV_GMX_PVT_de_process(core.dialogue.state, core.dialogue.ducking.active, core.dialogue.amount.active,
                           core.leveler.output_gain, is_steered ? &core.steering.speech_confidence : nullptr,
                           is_steered ? &core.steering.music_confidence : nullptr, &vectors.levels, &vectors.gains,
                           chain.leveler.dialogue_gains.data(), &chain.visualizer.gains);
}

tav_gmx_pvt_log_gain volume_cut(const tav_gmx_pvt_cqmf_block& block) { return std::min(block.pending_gain, 0.0f); }

void process_bands(ChainContext& chain) {
    tav_gmx_pvt_cqmf_block& block = chain.block;
    BandVectors& vectors = chain.bands.vectors;
    const GroupMap groups = groups_of(block);
    if (is_stereo(block)) for_both_bands(block, swap_mid_side);
    measure_levels(chain, groups);

    if (boosts_surrounds(chain)) boost_surrounds(chain);
    if (modulates_bands(chain)) {
        TAV_GMX_PVT_rs_process(chain.core.band_modulation.state, &vectors.levels, &vectors.gains);
    }
    if (chain.decisions.dialog_enhancer) enhance_dialogue(chain);
    if (chain.leveler.runs_early()) chain.leveler.run_early(block, vectors, chain.visualizer.gains, chain.scratch);

    if (is_mono(block)) vectors.levels.channels = vectors.gains.channels = 1;
    const float ceiling = rendered_channels(chain) >= chain.decisions.input_channels ? kCeiling : kCeilingBeforeFold;
    apply_band_gains(block, vectors, groups, chain.coefs.band_ends, volume_cut(block) + kHeadroom, ceiling);
    if (is_stereo(block)) for_both_bands(block, swap_mid_side);
}

}  // namespace

void run_front_end(ChainContext& chain) {
    tav_gmx_pvt_cqmf_block& block = chain.block;
    chain.leveler.set_up(group_count(block));
    if (has_band_processors(chain)) {
        process_bands(chain);
    } else {
        const float factor = linear_from_log_gain(volume_cut(block) + kHeadroom);
        for_both_bands(block, [=](const clvec_buffer& band) { scale_channels(band, factor); });
    }
    const tav_gmx_pvt_log_gain cut = volume_cut(block);
    block.pending_gain -= cut;
    block.applied_gain += cut;
}

}  // namespace tav
