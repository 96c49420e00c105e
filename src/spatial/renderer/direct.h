// The anechoic path of the headphone renderer. Once per block the metadata update turns the objects that have changed
// into a filter per ear; once per slot the mix adds every object through its filters into the two ears, and into the
// four-line premix that feeds the room.
#pragma once

#include <array>
#include <cstdint>

#include "signal/clvec_buffer.h"
#include "spatial/renderer/head_model.h"
#include "spatial/renderer/rate_tables.h"

namespace tav::renderer {

// A mode that is left to the tuning.
inline constexpr int32_t kTunedMode = -1;

inline bool mode_is_on(int32_t mode, uint32_t tuned) { return mode < 0 ? tuned != 0 : mode != 0; }

// The arguments of compute_group_scale_coeffs.
struct SourceDistance {
    float overall;
    float delay_scale;
    std::array<float, kRenderGroups - 1> group_factors;
};

}  // namespace tav::renderer

// What is kept of one object. Each has a place of its own, so no change to one can disturb another.
struct tav_gmx_pvt_pca_hrtf_node {
    alignas(16) tav::renderer::Spectrum left;
    tav::renderer::Spectrum right;
    // The groups of bins behind these are real and cost half as much. That is most, as only low bins carry a delay.
    uint32_t complex_groups;
    tav::renderer::PremixGains premix_gains;
    float lfe_gain;
    bool no_room;
    uint32_t channel;
    const tav_gmx_pvt_pca_hrtf_node* next;
};

struct tav_gmx_pvt_pca_hrtf_state {
    tav_gmx_pvt_pca_hrtf_node* nodes;
    const tav_gmx_pvt_pca_hrtf_node* hrtf_list;
    const tav_gmx_pvt_pca_hrtf_node* lfe_list;
    const tav_gmx_pvt_pca_hrtf_node* pan_list;
};

struct tav_gmx_pvt_corvane_direct_state {
    void* pca_memory;
    tav_gmx_pvt_pca_hrtf_state* pca;
    uint32_t max_objects;
    uint32_t num_objects;
    uint32_t num_room_objects;  // of the groups that always feed the room
    uint32_t room_hold_count;   // slots without any
    tav_gmx_pvt_corvane_object* prev_objects;
    bool no_distance_gain;
    const float* lfe_filter;
    const tav::renderer::RateTables* rate_tables;
    tav::renderer::HeadRotation head_rotation = tav::renderer::kHeadStraight;

    // A change of these three reaches an object's filters when they are next computed.
    int32_t crossfeed_mode = tav::renderer::kTunedMode;    // panned objects get crossfeed instead of constant power
    int32_t head_tracking = tav::renderer::kTunedMode;     // panned objects follow the head too
    int32_t near_is_anechoic = tav::renderer::kTunedMode;  // the near group has no room and no distance loss

    std::array<tav_gmx_pvt_corvane_group_coefs, tav::renderer::kRenderGroups> group_coefs;
    tav::renderer::SourceDistance source_distance;
    bool group_coefs_valid;  // otherwise the tuning's are used
};

namespace tav::renderer {

using DirectState = tav_gmx_pvt_corvane_direct_state;
using Node = tav_gmx_pvt_pca_hrtf_node;

// One slot of the objects' channels.
struct SlotRows {
    vmr_complex* const* const* channels;
    uint32_t slot;

    const vmr_complex* of(const Node& node) const { return channels[node.channel][slot]; }
};

// These add to grouped spectra. The premix always has room for four lines, of which the first `lines` are fed.
void mix_ears(const DirectState& state, SlotRows rows, bool direct_on, float* left, float* right);
void mix_premix(const DirectState& state, SlotRows rows, uint32_t bins, uint32_t lines, float* premix);

// Replaces the first `bins` values of two rows, which may be among the objects' own, with the two ears.
void render_ears(const DirectState& state, SlotRows rows, bool direct_on, const clvec_buffer& out, uint32_t bins);

}  // namespace tav::renderer

extern "C" {

const char* TAV_GMX_PVT_corvane_direct_get_version();

uint32_t TAV_GMX_PVT_pca_hrtf_query_memory(uint32_t objects);
uint32_t TAV_GMX_PVT_pca_hrtf_query_scratch(uint32_t objects);
tav_gmx_pvt_pca_hrtf_state* TAV_GMX_PVT_pca_hrtf_init(uint32_t objects, void* memory);

uint32_t TAV_GMX_PVT_corvane_direct_query_memory(uint32_t max_objects);
uint32_t TAV_GMX_PVT_corvane_direct_query_scratch(uint32_t objects);
tav_gmx_pvt_corvane_direct_state* TAV_GMX_PVT_corvane_direct_init(uint32_t max_objects, uint32_t no_distance_gain,
                                                                  void* memory);
uint32_t TAV_GMX_PVT_corvane_direct_get_num_objects(const tav_gmx_pvt_corvane_direct_state* state);

// Forgets all objects. The modes, the head rotation and the group coefficients stay.
void TAV_GMX_PVT_corvane_direct_process_reset(tav_gmx_pvt_corvane_direct_state* state, uint32_t num_objects);

// `num_objects` is that of the last reset. Null records or a null rotation mean: as before.
void TAV_GMX_PVT_corvane_direct_update_metadata(tav_gmx_pvt_corvane_direct_state* state,
                                                const corvane_hpvirt_tuning_pca_coef* pca,
                                                const corvane_hpvirt_tuning_speaker_coef* speakers,
                                                float lfe_object_gain, const tav_gmx_pvt_corvane_object* records,
                                                uint32_t num_objects, const int32_t* head_rotation, void* scratch);

// Called once per slot. Gives `room_on`, or 0 once nothing has fed the room for the tuning's hold time.
uint32_t TAV_GMX_PVT_corvane_is_room_on_block(tav_gmx_pvt_corvane_direct_state* state,
                                              const corvane_hpvirt_tuning_pca_coef* pca, uint32_t room_on);

// Adds one slot into the grouped spectra of the ears and of the premix. LFE objects sound even without `direct_on`.
void TAV_GMX_PVT_corvane_direct_process_block(const tav_gmx_pvt_corvane_direct_state* state,
                                              const corvane_hpvirt_tuning_pca_coef* pca,
                                              vmr_complex* const* const* channels, uint32_t slot, float* premix,
                                              float* acc_left, float* acc_right, uint32_t direct_on, uint32_t room_on,
                                              uint32_t premix_bands);

// A whole block, for a caller with a room of its own. The premix comes out 30 dB down: all four lines when
// `premix_out` has room for them, else the first.
void TAV_GMX_PVT_corvane_direct_process_vx7_premix_tuvo_output(
    tav_gmx_pvt_corvane_direct_state* state, const corvane_hpvirt_tuning_pca_coef* pca,
    const corvane_hpvirt_tuning_speaker_coef* speakers, const clvec_buffer* input, const clvec_buffer* premix_out,
    const clvec_buffer* binaural_out, uint32_t num_objects, const tav_gmx_pvt_corvane_object* records,
    float lfe_object_gain, void* scratch);
}
