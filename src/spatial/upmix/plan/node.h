// One node of the plan-driven upmixer: two inputs, four to nine outputs. Once per block it measures its inputs and
// works out its gains; once per slot it steers each band's dominant source to two outputs and spreads the ambience
// over all of them. During an onset the ambience draws back to the front, so that attacks stay sharp.
#pragma once

#include <cstdint>

#include "base/arena.h"
#include "spatial/upmix/plan/coefficients.h"
#include "spatial/upmix/plan/diffuse.h"
#include "spatial/upmix/plan/plan.h"
#include "spatial/upmix/plan/separation.h"
#include "spatial/upmix/plan/statistics.h"

struct alignas(tav::kRowAlignment) tav_gmx_pvt_ngcs_upmixer {
    tav_gmx_pvt_ngcs_stats stats;
    tav_gmx_pvt_ngcs_decorrelator decorrelator;
};

// Valid for one block.
struct alignas(tav::kRowAlignment) tav_gmx_pvt_ngcs_configure_results {
    uint32_t separates;  // 0: nothing is steered, and the inputs count as ambience
    uint32_t component_count;
    float* mixing_gains;  // [position][band][component]
    tav_gmx_pvt_ngcs_separation separation;
};

extern "C" {

uint32_t TAV_GMX_PVT_ngcs_upmixer_query_memory();
uint32_t TAV_GMX_PVT_ngcs_upmixer_query_configure_results_memory(uint32_t node_channels);
uint32_t TAV_GMX_PVT_ngcs_upmixer_query_process_scratch();

tav_gmx_pvt_ngcs_upmixer* TAV_GMX_PVT_ngcs_upmixer_init(void* memory);
void TAV_GMX_PVT_ngcs_upmixer_reset(tav_gmx_pvt_ngcs_upmixer* node);

// A block has four slots. `is_steered` applies the attenuation table to the ambience.
tav_gmx_pvt_ngcs_configure_results* TAV_GMX_PVT_ngcs_upmixer_configure(
    tav_gmx_pvt_ngcs_upmixer* node, const tav_gmx_pvt_ngcs_coefs* coefs, const uint32_t* band_ends,
    const tav_gmx_pvt_ngcs_node_config* config, int32_t to_loudspeakers, int32_t separates, int32_t is_steered,
    tav::ChannelRows a, tav::ChannelRows b, uint32_t slots, void* results_memory);

// One slot; without the decorrelator the bands may have any bins. `outputs` has a row for each position, none of which
// may be an input.
void TAV_GMX_PVT_ngcs_upmixer_process(tav_gmx_pvt_ngcs_upmixer* node, const uint32_t* band_ends,
                                      const tav_gmx_pvt_ngcs_node_config* config,
                                      const tav_gmx_pvt_ngcs_configure_results* results, int32_t to_loudspeakers,
                                      int32_t centre_spreading, const vmr_complex* a, const vmr_complex* b,
                                      vmr_complex* const* outputs, void* scratch);
}
