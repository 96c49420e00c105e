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

// A stage's inputs, a row for each slot.
struct StageInputs {
    std::array<const vmr_complex*, kSlots> a;
    std::array<const vmr_complex*, kSlots> b;
};

// Where an output goes, and what the probe made of it.
struct Output {
    vmr_complex* const* slot_rows;
    const ProbeRow* gains;
};

// Makes one or two outputs of a kind in a single pass. Only an output that is turned by a quarter has imaginary gains.
// Each bin of the inputs is read before any output is written, so two outputs may take the places of the inputs.
template <bool IsTurned, bool Adds, size_t Count>
void mix_outputs(const Output* outputs, const StageInputs& in, const uint32_t* band_ends) {
    std::array<std::array<vmr_complex*, kSlots>, Count> rows;
    for (size_t i = 0; i < Count; ++i) std::copy_n(outputs[i].slot_rows, kSlots, rows[i].begin());
    for (uint32_t band = 0; band < kMaxBands; ++band) {
        std::array<vmr_complex, Count> from_a, from_b;
        for (size_t i = 0; i < Count; ++i) {
            from_a[i] = (*outputs[i].gains)[2 * band];
            from_b[i] = (*outputs[i].gains)[2 * band + 1];
        }
        for_bins(band_start(band_ends, band), band_ends[band], [&](auto at) {
#pragma GCC unroll kSlots
            for (uint32_t slot = 0; slot < kSlots; ++slot) {
                const auto a = at.read(in.a[slot]);
                const auto b = at.read(in.b[slot]);
#pragma GCC unroll 2
                for (size_t i = 0; i < Count; ++i) {
                    auto sound = a * from_a[i].re + b * from_b[i].re;
                    if constexpr (IsTurned) sound += times_j(a * from_a[i].im + b * from_b[i].im);
                    if constexpr (Adds) sound += at.read(rows[i][slot]);
                    at.write(rows[i][slot], sound);
                }
            }
        });
    }
}

using Mixer = void (*)(const Output*, const StageInputs&, const uint32_t*);

// [is turned][adds][outputs - 1]
constexpr std::array<std::array<std::array<Mixer, 2>, 2>, 2> kMixers = {
    {{{{mix_outputs<false, false, 1>, mix_outputs<false, false, 2>},
       {mix_outputs<false, true, 1>, mix_outputs<false, true, 2>}}},
     {{{mix_outputs<true, false, 1>, mix_outputs<true, false, 2>},
       {mix_outputs<true, true, 1>, mix_outputs<true, true, 2>}}}}};

// Points at a copy of the channel when an earlier stage writes it, and at the channel itself when none does.
std::array<const vmr_complex*, kSlots> input_rows(HeldInputs::Channel& held, const clvec_buffer& block,
                                                  uint32_t channel, bool is_held) {
    std::array<const vmr_complex*, kSlots> rows;
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        if (is_held) {
            std::copy_n(block.data[channel][slot], kBins, held[slot].begin());
            rows[slot] = held[slot].data();
        } else {
            rows[slot] = block.data[channel][slot];
        }
    }
    return rows;
}

// Mixes the outputs of one stage, two of a kind at a time where they follow one another.
class StageMixer {
public:
    StageMixer(const clvec_buffer& block, const StageInputs& inputs, const Responses& responses,
               const uint32_t* band_ends)
        : block_(block), inputs_(inputs), responses_(responses), band_ends_(band_ends) {}

    void add(uint32_t position, uint32_t channel, bool is_turned, bool adds) {
        if (count_ == 2 || (count_ == 1 && (is_turned != is_turned_ || adds != adds_))) flush();
        outputs_[count_++] = {block_.data[channel], &responses_[position]};
        is_turned_ = is_turned;
        adds_ = adds;
    }

    void flush() {
        if (count_ > 0) kMixers[is_turned_][adds_][count_ - 1](outputs_.data(), inputs_, band_ends_);
        count_ = 0;
    }

private:
    const clvec_buffer& block_;
    const StageInputs& inputs_;
    const Responses& responses_;
    const uint32_t* band_ends_;
    std::array<Output, 2> outputs_{};
    uint32_t count_ = 0;
    bool is_turned_ = false;
    bool adds_ = false;
};

}  // namespace

void take_shortcut(const clvec_buffer& block, const tav_gmx_pvt_ngcs_upmix_plan& plan, tav_gmx_pvt_ngcs_upmixer* nodes,
                   const StageResults& results, const uint32_t* band_ends, bool centre_spreading,
                   ShortcutScratch scratch) {
    // A stage that reads its inputs in place makes the two outputs that replace them last, and in one pass.
    std::array<bool, kMaxUpmixStages> in_place{};
    std::array<StageInputs, kMaxUpmixStages> inputs;
    uint32_t occupied = channel_bit(plan.input_channels) - 1;
    uint32_t written = 0;
    for (uint32_t i = 0; i < plan.stage_count; ++i) {
        const Stage& stage = plan.stages[i];
        const uint32_t a = stage.channel_map[stage.input_a];
        const uint32_t b = stage.channel_map[stage.input_b];
        const uint32_t input_bits = channel_bit(a) | channel_bit(b);
        const int32_t* turns = stage.node->phase_flags;
        in_place[i] = (written & input_bits) == 0 && (turns[stage.input_a] != 0) == (turns[stage.input_b] != 0);
        inputs[i] = {input_rows(scratch.inputs[i].a, block, a, !in_place[i]),
                     input_rows(scratch.inputs[i].b, block, b, !in_place[i])};
        occupied &= ~input_bits;
        for (uint32_t position = 0; position < stage.node->channels; ++position) {
            written |= channel_bit(stage.channel_map[position]);
        }
    }
    for (uint32_t i = 0; i < plan.stage_count; ++i) {
        const Stage& stage = plan.stages[i];
        const Responses responses =
            probe_node(nodes[i], *stage.node, *results[i], plan.gain, centre_spreading, scratch.for_node);
        StageMixer mixer(block, inputs[i], responses, band_ends);
        const auto add = [&](uint32_t position) {
            const uint32_t channel = stage.channel_map[position];
            mixer.add(position, channel, stage.node->phase_flags[position] != 0,
                      (occupied & channel_bit(channel)) != 0);
            occupied |= channel_bit(channel);
        };
        const auto is_input = [&](uint32_t position) { return position == stage.input_a || position == stage.input_b; };
        for (uint32_t position = 0; position < stage.node->channels; ++position) {
            if (!in_place[i] || !is_input(position)) add(position);
        }
        if (in_place[i]) {
            mixer.flush();
            add(stage.input_a);
            add(stage.input_b);
        }
        mixer.flush();
    }
}

}  // namespace tav
