// The fast way to a virtualizer, which is what most listeners hear. Without its decorrelator a node has no memory, so
// within a block it is one complex matrix per band. The shortcut measures that matrix by passing two unit bins per
// band through the node, and then makes each output in a single pass over the block.
#pragma once

#include <array>

#include "signal/clvec_buffer.h"
#include "signal/layout.h"
#include "spatial/upmix/plan/node.h"

namespace tav {

using StageResults = std::array<const tav_gmx_pvt_ngcs_configure_results*, kMaxUpmixStages>;

// A stage's inputs as they came in, for a stage whose inputs an earlier stage overwrites.
struct HeldInputs {
    using Channel = std::array<std::array<vmr_complex, kRowBins>, kSlots>;

    Channel a;
    Channel b;
};

struct ShortcutScratch {
    HeldInputs* inputs;  // one for each stage
    void* for_node;
};

// The shortcut takes whole blocks, and gives the plan's gain only to what passes through a node. As in every plan, no
// two stages may share an input.
constexpr bool has_shortcut(const tav_gmx_pvt_ngcs_upmix_plan& plan, uint32_t slots, bool to_loudspeakers) {
    return !to_loudspeakers && slots == kSlots && (plan.gain == 1.0f || plan.input_channels == channel_count(kStereo));
}

void take_shortcut(const clvec_buffer& block, const tav_gmx_pvt_ngcs_upmix_plan& plan, tav_gmx_pvt_ngcs_upmixer* nodes,
                   const StageResults& results, const uint32_t* band_ends, bool centre_spreading,
                   ShortcutScratch scratch);

}  // namespace tav
