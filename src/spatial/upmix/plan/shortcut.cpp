#include "spatial/upmix/plan/shortcut.h"

#include <algorithm>

namespace tav {
namespace {

using Stage = tav_gmx_pvt_ngcs_stage;

// Two bins per band: the first sounds in input a alone, the second in input b alone.
using ProbeRow = std::array<vmr_complex, 2 * kMaxBands>;
constexpr auto kProbeBandEnds = const_math::tabulate<uint32_t, kMaxBands>([](size_t band) { return 2 * (band + 1); });

// What each position of a node makes of the probe.
using Responses = std::array<ProbeRow, kMaxNodeChannels>;

Responses probe_node(tav_gmx_pvt_ngcs_upmixer& node, const tav_gmx_pvt_ngcs_node_config& config,
                     const tav_gmx_pvt_ngcs_configure_results& results, float gain, bool centre_spreading,
                     void* scratch) {
    ProbeRow probe_a, probe_b;
    for (uint32_t band = 0; band < kMaxBands; ++band) {
        TwoBins{2 * band}.write(probe_a.data(), F4(gain, 0, 0, 0));
        TwoBins{2 * band}.write(probe_b.data(), F4(0, 0, gain, 0));
    }
    Responses responses;
    std::array<vmr_complex*, kMaxNodeChannels> rows;
    std::ranges::transform(responses, rows.begin(), [](ProbeRow& row) { return row.data(); });
    TAV_GMX_PVT_ngcs_upmixer_process(&node, kProbeBandEnds.data(), &config, &results, false, centre_spreading,
                                     probe_a.data(), probe_b.data(), rows.data(), scratch);
    return responses;
}

// Only an output that is turned by a quarter has imaginary gains.
template <bool IsTurned, bool Adds>
void mix_output(vmr_complex* const* slot_rows, const HeldInputs& in, const ProbeRow& gains, const uint32_t* band_ends) {
    std::array<vmr_complex*, kSlots> rows;
    std::copy_n(slot_rows, kSlots, rows.begin());
    for (uint32_t band = 0; band < kMaxBands; ++band) {
        const vmr_complex from_a = gains[2 * band];
        const vmr_complex from_b = gains[2 * band + 1];
        for_bins(band_start(band_ends, band), band_ends[band], [&](auto at) {
#pragma GCC unroll kSlots
            for (uint32_t slot = 0; slot < kSlots; ++slot) {
                const auto a = at.read(in.a[slot].data());
                const auto b = at.read(in.b[slot].data());
                auto sound = a * from_a.re + b * from_b.re;
                if constexpr (IsTurned) sound += times_j(a * from_a.im + b * from_b.im);
                if constexpr (Adds) sound += at.read(rows[slot]);
                at.write(rows[slot], sound);
            }
        });
    }
}

// [is turned][adds]
constexpr std::array kMixers = {std::array{mix_output<false, false>, mix_output<false, true>},
                                std::array{mix_output<true, false>, mix_output<true, true>}};

// Returns the channel's bit.
uint32_t hold(HeldInputs::Channel& held, const clvec_buffer& block, uint32_t channel) {
    for (uint32_t slot = 0; slot < kSlots; ++slot) std::copy_n(block.data[channel][slot], kBins, held[slot].begin());
    return channel_bit(channel);
}

}  // namespace

void take_shortcut(const clvec_buffer& block, const tav_gmx_pvt_ngcs_upmix_plan& plan, tav_gmx_pvt_ngcs_upmixer* nodes,
                   const StageResults& results, const uint32_t* band_ends, bool centre_spreading,
                   ShortcutScratch scratch) {
    uint32_t occupied = channel_bit(plan.input_channels) - 1;
    for (uint32_t i = 0; i < plan.stage_count; ++i) {
        const Stage& stage = plan.stages[i];
        occupied &= ~hold(scratch.inputs[i].a, block, stage.channel_map[stage.input_a]);
        occupied &= ~hold(scratch.inputs[i].b, block, stage.channel_map[stage.input_b]);
    }
    for (uint32_t i = 0; i < plan.stage_count; ++i) {
        const Stage& stage = plan.stages[i];
        const Responses responses =
            probe_node(nodes[i], *stage.node, *results[i], plan.gain, centre_spreading, scratch.for_node);
        for (uint32_t position = 0; position < stage.node->channels; ++position) {
            const uint32_t channel = stage.channel_map[position];
            const auto mix = kMixers[stage.node->phase_flags[position] != 0][(occupied & channel_bit(channel)) != 0];
            mix(block.data[channel], scratch.inputs[i], responses[position], band_ends);
            occupied |= channel_bit(channel);
        }
    }
}

}  // namespace tav
