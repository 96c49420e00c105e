// The headphone modes: any layout becomes what the two ears would hear of it.
#include <algorithm>

#include "core/chain/steered_mix.h"
#include "core/chain/virtualizers.h"
#include "signal/rows.h"
#include "spatial/downmixer.h"
#include "spatial/height/virtualizer.h"

namespace tav {
namespace {

using namespace renderer;

// What the rest of the stage needs to know of the virtualizer that ran.
struct Rendered {
    RendererKind kind;
    float steered_trim_octaves;  // matches its loudness to that of the dry input
    float high_band_gain;
};

constexpr float kHighBandGain = 0.0724375f;           // -22.8 dB
constexpr float kDeepHighBandGain = 0.0019953125f;    // -54 dB
constexpr float kRendererTrimOctaves = -0.41524559f;  // -2.5 dB
constexpr float kHeightTrimOctaves = -0.16609824f;    // -1 dB
constexpr float kHeightOutputGain = 0.84139514f;      // -1.5 dB

// The high band keeps its heights until it is folded to stereo.
void fold_heights_of_low_band(ChainContext& chain) {
    tav_gmx_pvt_cqmf_block& block = chain.block;
    const uint32_t heights = height_count(block.format);
    if (heights == 0) return;
    TAV_GMX_PVT_simple_downmixer_process(&block.clvec, block.clvec.channels - heights, 0, 0, 0, 0, kPlainDownmix,
                                         heights, 0, chain.scratch);
    block.format = make_format(base_layout(block.format), lfe_count(block.format), 0);
}

// The only surround pair of a 5.x layout stands at the rear.
RenderObjects beds_of(const tav_gmx_pvt_cqmf_block& block) {
    using LeftBeds = std::array<int32_t, kMaxChannels / 2>;
    const int32_t top = first_height_bed(block.format);
    const LeftBeds pairs = base_layout(block.format) == base_layout(k5_1)
                               ? LeftBeds{kBedLeft, kBedCentre, kBedLeftRear, top, kBedLeftTopRear, kBedLeftTopRear}
                               : LeftBeds{kBedLeft, kBedCentre, kBedLeftSide, kBedLeftRear, top, kBedLeftTopRear};
    RenderObjects objects{};
    for (uint32_t channel = 0; channel < block.clvec.channels; ++channel) {
        TAV_GMX_PVT_corvane_get_bed(pairs[channel / 2] + channel % 2, &objects[channel]);
        objects[channel].follows_head = 1;
    }
    return objects;
}

Rendered run_renderer(ChainContext& chain) {
    tav_gmx_instance& core = chain.core;
    const RenderingConfig& config = core.virtualizer.headphone_config.active;
    hand_over_config(core.rendering, config, core.virtualizer.hp_config_changed);
    render_objects(chain, core.rendering.tuning.active, config, beds_of(chain.block), chain.scratch);
    return {RendererKind::kAdvanced, kRendererTrimOctaves,
            is_multiple_of_48k(chain) ? kDeepHighBandGain : kHighBandGain};
}

Rendered run_height_virtualizer(ChainContext& chain) {
    clvec_buffer& low_band = chain.block.clvec;
    const tav_gmx_pvt_hp_height_coefs& coefs = (*chain.coefs.height_configs)[height::layout_family(chain.block.format)];
    attenuate_lfe(low_band);
    TAV_GMX_PVT_hp_height_process(chain.core.rendering.height, &coefs, &low_band, chain.scratch,
                                  chain.core.virtualizer.steerer_source_distance.active);
    scale_channels(low_band, kHeightOutputGain);
    return {RendererKind::kBasic, kHeightTrimOctaves, kHighBandGain};
}

// The lower of the weights that steer decides how much of the virtualized pair is heard.
void mix_as_steered(ChainContext& chain, float trim_octaves) {
    const Decisions& decisions = chain.decisions;
    if (!decisions.headphone_steering && !decisions.leveler_steering_mix) return;
    const float wet = std::min(decisions.headphone_steering ? chain.core.steering.virtualizer_amount : 1.0f,
                               decisions.leveler_steering_mix ? chain.block.leveler_weight : 1.0f);
    const float trim = decisions.headphone_steering ? fast_exp2(trim_octaves) : 1.0f;
    mix_with_dry_copy(chain, trim * wet, linear_from_log_gain(front_end_gain(chain)) * (1.0f - wet));
}

}  // namespace

RendererKind render_for_headphones(ChainContext& chain) {
    const uint32_t heights = height_count(chain.block.format);
    if (chain.core.output.mode.active == TAV_GMX_OUTPUT_HEADPHONE) fold_heights_of_low_band(chain);
    const Rendered rendered = chain.decisions.advanced_headphone ? run_renderer(chain) : run_height_virtualizer(chain);
    mix_as_steered(chain, rendered.steered_trim_octaves);
    finish_as_stereo(chain, heights, rendered.high_band_gain);
    return rendered.kind;
}

}  // namespace tav
