// The plan-driven upmixer: widens a block of stereo, 5.1 or 7.1 in place by running the stages of a plan. Every stage
// works on the channels as they came in, and the outputs of all stages add up. A channel that no stage touches, such
// as the LFE of a stereo block, keeps what it held. The chain calls it once per block.
#pragma once

#include <cstdint>

#include "signal/clvec_buffer.h"
#include "spatial/upmix/plan/node.h"

// The most that any plan in use asks for.
struct tav_gmx_pvt_ngcs_memory_info {
    uint32_t stages;
    uint32_t node_channels;
    uint32_t output_channels;
    uint32_t temporaries;
};

struct tav_gmx_pvt_ngcs {
    tav_gmx_pvt_ngcs_upmixer* nodes;  // one for each stage
    uint32_t mode_key;
};

extern "C" {

extern const tav_gmx_pvt_ngcs_memory_info TAV_GMX_PVT_TAV_GMX_NGCS_MEMORY_INFO;

uint32_t TAV_GMX_PVT_ngcs_query_memory(const tav_gmx_pvt_ngcs_memory_info* info);
uint32_t TAV_GMX_PVT_ngcs_query_scratch(const tav_gmx_pvt_ngcs_memory_info* info);
tav_gmx_pvt_ngcs* TAV_GMX_PVT_ngcs_init(const tav_gmx_pvt_ngcs_memory_info* info, void* memory);
void TAV_GMX_PVT_ngcs_reset(tav_gmx_pvt_ngcs* upmixer, const tav_gmx_pvt_ngcs_memory_info* info);

// `to_loudspeakers` is 0 when the block goes on to a virtualizer, which gets no decorrelated signals. A `mode_key`
// other than the last call's resets the upmixer first. `is_steered` lowers steady ambience by 2 dB.
void TAV_GMX_PVT_ngcs_process(tav_gmx_pvt_ngcs* upmixer, clvec_buffer* block, const tav_gmx_pvt_ngcs_upmix_plan* plan,
                              const uint32_t* band_ends, const tav_gmx_pvt_ngcs_coefs* coefs,
                              const tav_gmx_pvt_ngcs_memory_info* info, int32_t to_loudspeakers,
                              int32_t centre_spreading, uint32_t mode_key, int32_t is_steered, void* scratch);
}
