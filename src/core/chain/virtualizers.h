// The headphone and the speaker half of the virtualizer stage, and the steps that they share.
#pragma once

#include <array>
#include <cstdint>

#include "core/chain/context.h"
#include "spatial/renderer/object.h"

namespace tav {

// Each returns what it ran.
RendererKind render_for_headphones(ChainContext& chain);
RendererKind render_for_speakers(ChainContext& chain);
uint32_t speaker_rendering_scratch();

// Takes back the 10 dB of the input's LFE shaping, before the LFE is mixed into the ears.
void attenuate_lfe(const clvec_buffer& low_band);

// One per channel of the block.
using RenderObjects = std::array<tav_gmx_pvt_corvane_object, kMaxChannels>;

// Gives the renderer the configuration if `config_changed` says so, and lowers that flag.
void hand_over_config(Rendering& rendering, const RenderingConfig& config, bool& config_changed);

// Sorts the objects into the configuration's render groups and leaves the binaural pair in the low band.
void render_objects(ChainContext& chain, const tav_gmx_pvt_corvane_tuning& tuning, const RenderingConfig& config,
                    RenderObjects objects, void* scratch);

// The first pair of heights is the middle one, or the front one when there are two.
inline int32_t first_height_bed(tav_gmx_process_format format) {
    return height_count(format) == 4 ? renderer::kBedLeftTopFront : renderer::kBedLeftTopMiddle;
}

// What the front end has done to the level, and so must be done to the dry copy.
inline tav_gmx_pvt_log_gain front_end_gain(const ChainContext& chain) { return chain.block.applied_gain + kHeadroom; }

// The high band is not virtualized: it is folded to stereo from a layout with `heights` height channels, and cut by
// `gain`. The block is then a stereo one.
void finish_as_stereo(ChainContext& chain, uint32_t heights, float gain);

// 96 and 192 kHz, where the high band is cut deeper than at 88.2 and 176.4 kHz.
inline bool is_multiple_of_48k(const ChainContext& chain) { return chain.coefs.base_rate == 48000; }

}  // namespace tav
