// One block on its way down the chain: the audio, what was decided for it, and what a stage leaves for later ones.
// Whatever must outlast the block belongs to a feature of the instance.
#pragma once

#include <cstdint>

#include "core/chain/decisions.h"
#include "core/chain/leveler_stage.h"
#include "core/device_chain.h"
#include "core/instance.h"
#include "signal/band_vector.h"
#include "signal/block.h"

namespace tav {

// The chain runs 14 dB down, on top of the input's 6 dB, so that boosts have room before the limiter restores the
// level. This gain is not booked in the block's `applied_gain`.
inline constexpr tav_gmx_pvt_log_gain kHeadroom = log_gain_from_db(-14);

// Takes back the 10 dB by which shape_lfe has raised the LFE.
inline constexpr float kLfeOutputGain = 0.31622776f;

struct ChainContext {
    tav_gmx_instance& core;
    const tav_gmx_pvt_coefs& coefs;
    const Decisions decisions;
    const bool legacy;

    tav_gmx_pvt_cqmf_block block;
    tav_gmx_pvt_sample_block& samples;  // the end chain fills it
    void* scratch;                      // any stage may use all of it; see chain_scratch

    // The stereo input as it came, when the decisions ask for it.
    clvec_buffer dry{};

    bool is_upmixed = false;

    BandVectorStorage bands{0, coefs.band_count};
    VisualizerSums visualizer{};
    LevelerStage leveler{core, decisions};

    // What the internal chain left for the end of the chain to apply.
    tav_gmx_pvt_log_gain shift_gain = 0.0f;
    WooferChoice woofer{};
};

// Calls `use(view)` for the low band and then, where there is one, for the high band.
template <typename Use>
void for_both_bands(tav_gmx_pvt_cqmf_block& block, Use use) {
    use(block.clvec);
    if (block.high_band != nullptr) use(*block.high_band);
}

}  // namespace tav
