// The fast way from stereo to a virtualizer, which is what most listeners hear. Without its decorrelator a node has no
// memory, so within a block it is one complex matrix per band. The shortcut measures that matrix by passing two unit
// bins per band through the node, and then makes every output in a single pass over the block.
#pragma once

#include "signal/clvec_buffer.h"
#include "signal/layout.h"
#include "spatial/upmix/plan/node.h"

namespace tav {

constexpr bool has_stereo_shortcut(const tav_gmx_pvt_ngcs_upmix_plan& plan, bool to_loudspeakers) {
    return !to_loudspeakers && plan.stage_count == 1 && plan.input_channels == channel_count(kStereo);
}

// Includes the plan's gain.
void take_stereo_shortcut(const clvec_buffer& block, const tav_gmx_pvt_ngcs_upmix_plan& plan,
                          tav_gmx_pvt_ngcs_upmixer& node, const tav_gmx_pvt_ngcs_configure_results& results,
                          const uint32_t* band_ends, bool centre_spreading, void* node_scratch);

}  // namespace tav
