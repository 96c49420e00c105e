/*
 * Picks and runs the virtualizer for each block and holds the steps that the renderers share.
 * run_virtualizers compares the kinds left by the previous block with the new decisions, clears
 * what is no longer used, then renders and stores the new kinds. The helpers below it serve the
 * rendering itself: hand_over_config passes on changed settings, render_objects runs the object
 * renderer and finish_as_stereo folds the high band and marks the block as stereo.
 */
#include "core/chain/virtualizers.h"

#include <algorithm>
#include <utility>

#include "core/chain/stages.h"
#include "signal/rows.h"
#include "spatial/downmixer.h"
#include "spatial/height/virtualizer.h"
#include "spatial/renderer/renderer.h"
#include "spatial/speaker/adaptive.h"

namespace tav {
namespace {

// The gains not named here keep the defaults of DownmixGains.
constexpr DownmixGains kHighBandDownmix = {.centre = 0.25f, .surround = 0.3535f};

// A virtualizer is cleared when it is left, so that nothing old sounds when it returns. The renderer then needs its
// configuration again.
void change_virtualizers(tav_gmx_instance& core, const Decisions& decisions) {
    Rendering& rendering = core.rendering;
    // These kinds still describe the previous block, because run_virtualizers overwrites them only
    // after this function returns.
    const bool had_headphone_renderer = rendering.hp_renderer_kind == RendererKind::kAdvanced;
    const bool had_adaptive_speaker = rendering.spk_renderer_kind == RendererKind::kAdvanced;
    if (had_headphone_renderer && !decisions.advanced_headphone) restart_renderer(rendering);
    if (had_adaptive_speaker && !decisions.advanced_speaker) {
        restart_renderer(rendering);
        TAV_GMX_PVT_asv_reset(rendering.asv, kMaxBands);
    }
    const bool runs_height_virtualizer = decisions.headphone && !decisions.advanced_headphone;
    const bool runs_pair_virtualizer = decisions.speaker && !decisions.advanced_speaker;
    if (rendering.hp_renderer_kind == RendererKind::kBasic && !runs_height_virtualizer) {
        clear_height_virtualizer(rendering);
    }
    if (rendering.spk_renderer_kind == RendererKind::kBasic && !runs_pair_virtualizer) {
        clear_pair_virtualizer(rendering);
    }
    // Set on entry to the renderer and combined with |=, so that a change already waiting is not
    // lost. hand_over_config clears the flag.
    core.virtualizer.hp_config_changed |= decisions.advanced_headphone && !had_headphone_renderer;
    core.virtualizer.spk_config_changed |= decisions.advanced_speaker && !had_adaptive_speaker;
}

uint32_t render_group(const RenderingConfig& config, uint32_t channel) {
    if (channel == kLfe) return renderer::kPannedGroup;
    if (channel == kCentre) return config.centre_group;
    return channel <= kRight ? config.front_group : config.other_group;
}

}  // namespace

void run_virtualizers(ChainContext& chain) {
    Rendering& rendering = chain.core.rendering;
    // Must come first: once the kinds below are overwritten, nothing tells which virtualizer was
    // left.
    change_virtualizers(chain.core, chain.decisions);
    rendering.hp_renderer_kind = chain.decisions.headphone ? render_for_headphones(chain) : RendererKind::kNone;
    rendering.spk_renderer_kind = chain.decisions.speaker ? render_for_speakers(chain) : RendererKind::kNone;
}

uint32_t virtualizer_scratch() {
    return std::max({TAV_GMX_PVT_corvane_query_scratch(kMaxChannels),
                     TAV_GMX_PVT_hp_height_query_scratch(0, kMaxChannels), speaker_rendering_scratch()});
}

void attenuate_lfe(const clvec_buffer& low_band) {
    // A block too small to have an LFE channel is skipped.
    if (low_band.channels > kLfe) scale_channel(low_band, kLfe, kLfeOutputGain);
}

void hand_over_config(Rendering& rendering, const RenderingConfig& config, bool& config_changed) {
    // Reads and clears the flag in one step, so each change is handed over once and an unchanged
    // configuration costs nothing.
    if (!std::exchange(config_changed, false)) return;
    // In Q15: the distance over 256, and a quarter of the delay scale 1 and of each factor.
    const auto [far, middle, near] = config.distance_factors;
    // The array has near, far, middle, unlike the order of the factors in the settings. A distance
    // of 64 gives 64 * 128 = 8192, which is 0.25 in Q15.
    const std::array<int32_t, 5> distances = {config.distance * 128, 8192, near >> 2, far >> 2, middle >> 2};
    TAV_GMX_PVT_corvane_source_dist_set(rendering.renderer, distances.data());
    TAV_GMX_PVT_corvane_near_is_anechoic_set(rendering.renderer, config.near_is_anechoic);
}

void render_objects(ChainContext& chain, const tav_gmx_pvt_corvane_tuning& tuning, const RenderingConfig& config,
                    RenderObjects objects, void* scratch) {
    clvec_buffer& low_band = chain.block.clvec;
    for (uint32_t channel = 0; channel < low_band.channels; ++channel) {
        // `objects` is passed by value, so the groups are written to a copy and the caller's array
        // keeps its own.
        objects[channel].render_group = render_group(config, channel);
    }
    // The LFE has to be lowered before it is mixed into the pair. route_to_outputs cannot do it
    // later, because a stereo block has no LFE of its own.
    attenuate_lfe(low_band);
    TAV_GMX_PVT_corvane_process(chain.core.rendering.renderer, &tuning, &low_band, low_band.channels, objects.data(),
                                chain.core.buffer.render_matrix->values, scratch);
}

void finish_as_stereo(ChainContext& chain, uint32_t heights, float gain) {
    // The renderers work on the low band only, so the high band is folded to stereo here; a block
    // without one skips this. `heights` must be the count from before the fold.
    if (clvec_buffer* high_band = chain.block.high_band) {
        const auto [centre, surround, cross_surround, lfe] = kHighBandDownmix;
        TAV_GMX_PVT_simple_downmixer_process(high_band, channel_count(kStereo), centre, surround, cross_surround, lfe,
                                             kPlainDownmix, heights, 0, chain.scratch);
        scale_channels(*high_band, gain);
    }
    chain.block.format = kStereo;
    // The old bits stood for the source channels and would be wrong for the rendered pair.
    chain.block.silent_mask = 0;
}

}  // namespace tav
