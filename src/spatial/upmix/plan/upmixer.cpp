/*
 * Runs the stages of a plan over a block in place, with all state and scratch in memory that the
 * caller provides. Each call resets the nodes if the mode key changed, lays out the scratch anew,
 * and configures one node per stage while the block still holds its input. Then either the
 * shortcut or run_stages makes the outputs; run_stages goes slot by slot and lets a SlotRouter
 * pick the rows that each node reads and writes. The query functions run the same layout functions
 * as the real calls, so sizes and layouts stay in step.
 */
#include "spatial/upmix/plan/upmixer.h"

#include <algorithm>
#include <span>

#include "base/arena.h"
#include "signal/rows.h"
#include "spatial/upmix/plan/shortcut.h"

using namespace tav;

namespace {

using Info = tav_gmx_pvt_ngcs_memory_info;
using Plan = tav_gmx_pvt_ngcs_upmix_plan;
using Stage = tav_gmx_pvt_ngcs_stage;

// Runs once with a counting arena to learn the size and once on real memory. While counting there
// is nothing behind the pointers, so they must not be written through.
tav_gmx_pvt_ngcs* lay_out_state(Arena& arena, const Info& info) {
    auto* upmixer = arena.make<tav_gmx_pvt_ngcs>(1, kRowAlignment);
    auto* nodes = arena.make<tav_gmx_pvt_ngcs_upmixer>(info.stages);
    if (!arena.is_counting()) upmixer->nodes = nodes;
    return upmixer;
}

// A row that stands in for a channel's own.
struct Temporary {
    vmr_complex* row;
    uint32_t channel;  // where it is to be added, or kInputCopy
};

// One past the last channel index, so it cannot be mistaken for a real channel.
constexpr uint32_t kInputCopy = kMaxChannels;

struct Scratch {
    std::array<void*, kMaxUpmixStages> results{};
    Temporary* temporaries = nullptr;
    HeldInputs* held_inputs = nullptr;
    void* for_node = nullptr;
};

Scratch lay_out_scratch(Arena& arena, const Info& info) {
    Scratch scratch;
    // The limit keeps the index inside the fixed results array.
    for (uint32_t stage = 0; stage < std::min(info.stages, kMaxUpmixStages); ++stage) {
        scratch.results[stage] =
            arena.take_bytes(TAV_GMX_PVT_ngcs_upmixer_query_configure_results_memory(info.node_channels));
    }
    scratch.temporaries = arena.take<Temporary>(info.temporaries);
    for (uint32_t i = 0; i < info.temporaries; ++i) {
        auto* row = arena.take<vmr_complex>(kBins, kRowAlignment);
        if (!arena.is_counting()) scratch.temporaries[i].row = row;
    }
    scratch.held_inputs = arena.take<HeldInputs>(info.stages, kRowAlignment);
    scratch.for_node = arena.take_bytes(TAV_GMX_PVT_ngcs_upmixer_query_process_scratch());
    return scratch;
}

struct NodeRows {
    const vmr_complex* a;
    const vmr_complex* b;
    std::array<vmr_complex*, kMaxNodeChannels> outputs;
};

// Finds the rows for each stage of one slot. An output goes straight into its channel where it can. One whose channel
// holds sound already waits in a temporary until no later stage needs that channel as an input, and is then added.
class SlotRouter {
public:
    // With two input channels the mask starts with bits 0 and 1 set. The counters hold how many
    // stages have yet to read each channel, and begin_stage counts them down.
    SlotRouter(const clvec_buffer& block, uint32_t slot, const Plan& plan, Temporary* temporaries)
        : block_(block), slot_(slot), temporaries_(temporaries), occupied_(channel_bit(plan.input_channels) - 1) {
        for (const Stage& stage : std::span(plan.stages, plan.stage_count)) {
            ++pending_reads_[stage.channel_map[stage.input_a]];
            ++pending_reads_[stage.channel_map[stage.input_b]];
        }
    }

    // Gives an input position a private copy of its channel and lets the node write over the
    // channel itself. A later stage that read the same channel would get this output instead of
    // the input, so a plan may feed a channel to one stage only.
    NodeRows begin_stage(const Stage& stage) {
        NodeRows rows{};
        for (uint32_t position = 0; position < stage.node->channels; ++position) {
            const uint32_t channel = stage.channel_map[position];
            rows.outputs[position] = row_of(channel);
            if (position == stage.input_a || position == stage.input_b) {
                vmr_complex* copy = take_temporary(kInputCopy);
                std::copy_n(row_of(channel), kBins, copy);
                (position == stage.input_a ? rows.a : rows.b) = copy;
                --pending_reads_[channel];
            } else if (occupied_ & channel_bit(channel)) {
                // The channel already holds input or an earlier stage's output, which a direct
                // write would wipe out.
                rows.outputs[position] = take_temporary(channel);
            }
            occupied_ |= channel_bit(channel);
        }
        return rows;
    }

    // Frees the input copies and adds the outputs whose channels no later stage has to read. It
    // walks downwards because a freed entry trades places with the last one in use: that one has
    // been looked at already, so none is skipped.
    void end_stage() {
        for (uint32_t i = in_use_; i-- > 0;) {
            const Temporary held = temporaries_[i];
            if (held.channel != kInputCopy) {
                if (pending_reads_[held.channel] > 0) continue;
                vmr_complex* row = row_of(held.channel);
                for_bins(0, kBins, [&](auto at) { at.write(row, at.read(row) + at.read(held.row)); });
            }
            // Whole entries are swapped, so the freed row stays in the pool for the next stage.
            std::swap(temporaries_[i], temporaries_[--in_use_]);
        }
    }

    uint32_t occupied_channels() const { return occupied_; }

private:
    vmr_complex* row_of(uint32_t channel) const { return block_.data[channel][slot_]; }

    vmr_complex* take_temporary(uint32_t channel) {
        temporaries_[in_use_].channel = channel;
        return temporaries_[in_use_++].row;
    }

    const clvec_buffer& block_;
    uint32_t slot_;
    Temporary* temporaries_;
    uint32_t in_use_ = 0;
    uint32_t occupied_;
    std::array<uint8_t, kMaxChannels> pending_reads_{};
};

struct NodeOptions {
    const uint32_t* band_ends;
    int32_t to_loudspeakers;
    int32_t centre_spreading;
};

void run_stages(const clvec_buffer& block, const Plan& plan, tav_gmx_pvt_ngcs_upmixer* nodes,
                const StageResults& results, const NodeOptions& options, const Scratch& work) {
    // The mask follows from the plan alone, so every slot yields the same one and the last may
    // stand for all. Without slots it stays 0 and nothing is scaled.
    uint32_t occupied = 0;
    for (uint32_t slot = 0; slot < block.slots; ++slot) {
        SlotRouter router(block, slot, plan, work.temporaries);
        for (uint32_t i = 0; i < plan.stage_count; ++i) {
            const NodeRows rows = router.begin_stage(plan.stages[i]);
            TAV_GMX_PVT_ngcs_upmixer_process(&nodes[i], options.band_ends, plan.stages[i].node, results[i],
                                             options.to_loudspeakers, options.centre_spreading, rows.a, rows.b,
                                             rows.outputs.data(), work.for_node);
            router.end_stage();
        }
        occupied = router.occupied_channels();
    }
    if (plan.gain == 1.0f) return;
    for (uint32_t channel = 0; channel < plan.output_channels; ++channel) {
        // From stereo to 5.1 no stage writes channel 3, so its bit stays clear and its old content
        // is not scaled.
        if (occupied & channel_bit(channel)) scale_channel(block, channel, plan.gain);
    }
}

}  // namespace

// Eight temporaries are the peak over the plans in upmix_mode.cpp. kFrontsTo6AndTops reaches it
// after a surround or back stage has filled the tops: two input copies plus six outputs waiting
// for channels 4 to 9.
const Info TAV_GMX_PVT_TAV_GMX_NGCS_MEMORY_INFO = {kMaxUpmixStages, kMaxNodeChannels, channel_count(k7_1_2), 8};

uint32_t TAV_GMX_PVT_ngcs_query_memory(const Info* info) { return bytes_for(lay_out_state, *info); }

uint32_t TAV_GMX_PVT_ngcs_query_scratch(const Info* info) { return bytes_for(lay_out_scratch, *info); }

tav_gmx_pvt_ngcs* TAV_GMX_PVT_ngcs_init(const Info* info, void* memory) {
    Arena arena(memory);
    return lay_out_state(arena, *info);
}

void TAV_GMX_PVT_ngcs_reset(tav_gmx_pvt_ngcs* upmixer, const Info* info) {
    // Resets every node, not just those of the current plan, so a later plan with more stages
    // starts clean too.
    for (uint32_t stage = 0; stage < info->stages; ++stage) TAV_GMX_PVT_ngcs_upmixer_reset(&upmixer->nodes[stage]);
}

void TAV_GMX_PVT_ngcs_process(tav_gmx_pvt_ngcs* upmixer, clvec_buffer* block, const Plan* plan,
                              const uint32_t* band_ends, const tav_gmx_pvt_ngcs_coefs* coefs, const Info* info,
                              int32_t to_loudspeakers, int32_t centre_spreading, uint32_t mode_key, int32_t is_steered,
                              void* scratch) {
    if (mode_key != upmixer->mode_key) {
        upmixer->mode_key = mode_key;
        TAV_GMX_PVT_ngcs_reset(upmixer, info);
    }
    Arena arena(scratch);
    const Scratch work = lay_out_scratch(arena, *info);

    StageResults results{};
    for (uint32_t i = 0; i < plan->stage_count; ++i) {
        const Stage& stage = plan->stages[i];
        // All stages are configured before any of them runs, because running one overwrites
        // channels that another may have to analyse.
        results[i] = TAV_GMX_PVT_ngcs_upmixer_configure(
            &upmixer->nodes[i], coefs, band_ends, stage.node, to_loudspeakers, true, is_steered,
            block->data[stage.channel_map[stage.input_a]], block->data[stage.channel_map[stage.input_b]], block->slots,
            work.results[i]);
    }

    if (has_shortcut(*plan, block->slots, to_loudspeakers)) {
        take_shortcut(*block, *plan, upmixer->nodes, results, band_ends, centre_spreading,
                      {work.held_inputs, work.for_node});
    } else {
        run_stages(*block, *plan, upmixer->nodes, results, {band_ends, to_loudspeakers, centre_spreading}, work);
    }
    block->channels = plan->output_channels;
}
