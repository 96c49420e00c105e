// From the layout of the output mode to the device's own outputs.
#include "core/chain/stages.h"
#include "signal/rows.h"
#include "spatial/mixer.h"

namespace tav {
namespace {

// The matrix plays 5 dB lower while the leveller's weight is 0.
constexpr float kUnlevelledGain = 0.56234f;
constexpr float kLevelledShare = 0.43765998f;

// The matrix always has a column for each channel of the mode. A block rendered to stereo uses the first two.
void update_mixer(OutputRouting& output, const tav_gmx_pvt_cqmf_block& block) {
    const uint32_t inputs = block.clvec.channels;
    if (!output.matrix_changed && output.mixer_silent_mask == block.silent_mask && output.mixer->inputs == inputs) {
        return;
    }

    const uint32_t outputs = output.matrix_outputs.active;
    const uint32_t columns = tav_gmx_get_process_channels(output.mode.active);
    MixMatrix weights{};
    for (uint32_t out = 0; out < outputs; ++out) {
        for (uint32_t in = 0; in < inputs; ++in) {
            if (!block.is_silent(in)) weights[out * inputs + in] = output.matrix.active[out * columns + in];
        }
    }
    output.mixer = TAV_GMX_PVT_clvec_buffer_mixer_coefs_gen_init(inputs, outputs, weights.data(), output.mixer_memory);
    output.mixer_silent_mask = block.silent_mask;
    output.matrix_changed = false;
}

void apply_matrix(ChainContext& chain) {
    tav_gmx_pvt_cqmf_block& block = chain.block;
    update_mixer(chain.core.output, block);
    const float gain =
        chain.decisions.advanced_speaker ? 1.0f : kUnlevelledGain + kLevelledShare * block.leveler_weight;
    for_both_bands(block, [&](clvec_buffer& band) {
        block.silent_mask = TAV_GMX_PVT_clvec_buffer_mixer_process(&band, chain.core.output.mixer, chain.scratch);
        if (gain != 1.0f) scale_channels(band, gain);
    });
}

}  // namespace

void route_to_outputs(ChainContext& chain) {
    const tav_gmx_pvt_cqmf_block& block = chain.block;
    const DeviceTuning& device = chain.core.device;
    if (chain.core.output.custom_matrix.active) {
        apply_matrix(chain);
        // A silent channel has no band levels for a regulator to work on.
        const uint32_t channel = device.custom_woofer_channel.active;
        if (channel < block.clvec.channels) {
            chain.woofer = {channel, device.woofer_regulator_enable.active && !block.is_silent(channel)};
        }
    } else if (lfe_count(block.format) > 0 && !block.is_silent(kLfe)) {
        scale_channel(block.clvec, kLfe, kLfeOutputGain);
        chain.woofer = {kLfe, device.woofer_regulator_enable.active};
    }
}

}  // namespace tav
