// The headphone renderer: places each channel of a block at a point in a room and leaves what the two ears would hear
// in channels 0 and 1. It joins the direct path (direct.h) and the room (reverb.h). The chain uses it for headphones,
// and inside the adaptive speaker virtualizer. A source in front reaches each ear at about -3 dB, less its distance.
#pragma once

#include <cstdint>

#include "spatial/renderer/direct.h"
#include "spatial/renderer/reverb.h"

struct tav_gmx_pvt_corvane_state {
    bool direct_on;
    bool room_on;
    tav_gmx_pvt_corvane_direct_state* direct;
    tav_gmx_pvt_vx7_fdn* fdn;
    void* fdn_memory;
    // The next block starts afresh: the room silent and sized for its tuning, every filter computed again. Whoever
    // changes the tuning raises this. A new object count has the same effect.
    bool requires_init;
};

extern "C" {
const char* TAV_GMX_PVT_corvane_get_version();

// `largest_room` must cover every tuning that the renderer will be given.
uint32_t TAV_GMX_PVT_corvane_query_memory(uint32_t max_objects, const tav_gmx_pvt_vx7_fdn_config* largest_room);
uint32_t TAV_GMX_PVT_corvane_query_scratch(uint32_t max_objects);
tav_gmx_pvt_corvane_state* TAV_GMX_PVT_corvane_init(uint32_t max_objects, void* memory);

// The modes of the direct renderer; a negative value leaves one to the tuning.
void TAV_GMX_PVT_corvane_crossfeed_bypass_set(tav_gmx_pvt_corvane_state* state, int32_t value);
void TAV_GMX_PVT_corvane_bypass_head_tracking_set(tav_gmx_pvt_corvane_state* state, int32_t value);
void TAV_GMX_PVT_corvane_near_is_anechoic_set(tav_gmx_pvt_corvane_state* state, int32_t value);

// The five values of a SourceDistance in Q15, or null for the tuning's distances.
void TAV_GMX_PVT_corvane_source_dist_set(tav_gmx_pvt_corvane_state* state, const int32_t* distances);

void corvane_requires_init_set(tav_gmx_pvt_corvane_state* state, uint32_t value);
// There is only one render mode, so this does nothing.
void corvane_render_mode_set(tav_gmx_pvt_corvane_state* state, int32_t value);

// Channel i carries the object of record i; with too few channels nothing sounds. Null records or a null rotation mean:
// as before. The tuning needs a room and a head model. Leaves two channels and returns 2. When the tuning makes the
// sound grow beyond all bounds, the block is silent and the next one starts afresh.
uint32_t TAV_GMX_PVT_corvane_process(tav_gmx_pvt_corvane_state* state, const tav_gmx_pvt_corvane_tuning* tuning,
                                     clvec_buffer* block, uint32_t num_objects,
                                     const tav_gmx_pvt_corvane_object* records, const int32_t* head_rotation,
                                     void* scratch);
}
