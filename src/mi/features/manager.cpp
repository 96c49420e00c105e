/*
 * Sets up the enabled features in one block of memory, feeds them frames and gathers what they
 * make of a clip in one vector. A single table of features drives sizing, setup and closing, so a
 * change there reaches all three. A processed frame goes to the legacy features and to the spatial
 * cues, each side with its own switch and frame count. When a count fills up, that side writes its
 * slots of the vector and raises its ready flag. Both switches are off after init.
 */
#include "mi/features/manager.h"

#include <algorithm>

#include "base/arena.h"
#include "mi/features/cepstral_flux.h"
#include "mi/features/cepstrum.h"
#include "mi/features/contrast.h"
#include "mi/features/energy.h"
#include "mi/features/reserved.h"
#include "mi/features/residual.h"
#include "mi/features/spatial_cues.h"
#include "mi/features/spectral_flux.h"
#include "mi/features/variation.h"
#include "mi/state.h"

using namespace tav;
using namespace tav::mi;

namespace {

// Null where a feature is off.
struct Features {
    tav_gmx_pvt_sben_state* sben;
    tav_gmx_pvt_sbpp_state* sbpp;
    tav_gmx_pvt_sbsc_state* sbsc;
    tav_gmx_pvt_mfcc_state* mfcc;
    // On exactly when `mfcc` is, so a test of `mfcc` covers both.
    tav_gmx_pvt_mfcc_flux_state* mfcc_flux;
    tav_gmx_pvt_spec_flux_state* spec_flux;
    tav_gmx_pvt_resi_state* resi;
    tav_gmx_pvt_zcr_state* zcr;
    tav_gmx_pvt_acorr_state* acorr;
    tav_gmx_pvt_chroma_state* chroma;
    tav_gmx_pvt_lfra_state* lfra;
    tav_gmx_pvt_hfra_state* hfra;
    tav_gmx_pvt_icsc_state* icsc;
};

// Counts frames towards the next clip. The hop must not exceed the clip length, since their
// difference is unsigned.
struct ClipCycle {
    bool is_on;
    uint32_t clip_frames;
    uint32_t hop;
    uint32_t frames_held;

    // True when the frame ends a clip.
    bool count_frame() {
        // With clips of 64 frames, a hop of 16 and a count that starts at 0, the 64th frame ends
        // the first clip. 48 frames then stay held, so another clip ends 16 frames later.
        if (++frames_held < clip_frames) return false;
        frames_held = clip_frames - hop;
        return true;
    }
};

}  // namespace

struct tav_gmx_pvt_mi_feature_manager {
    Features features;
    // Ready frames passed over before each one that is used; 0 uses them all.
    uint32_t frame_skip;
    uint32_t frames_skipped;
    ClipCycle legacy;
    ClipCycle binaural;
    // Points into `values` below, so the manager has to stay where it was initialised.
    tav_gmx_pvt_mi_clip_ready clip;
    tav_gmx_pvt_mi_clip_vector values;
};

namespace {

using Manager = tav_gmx_pvt_mi_feature_manager;

// The C functions of one feature under its own state type, so that one generic visitor can serve
// all features.
template <typename State>
struct Lifecycle {
    uint32_t (*query_memory)();
    uint32_t (*query_scratch)();
    State* (*init)(void*, const tav_gmx_pvt_mi_feature_config*);
    void (*close)(State*);
};

// Calls visit(state pointer, is enabled, lifecycle) for every feature.
template <typename Visit>
void for_each_feature(Features& features, const vmr_milib_init_config& config, Visit visit) {
    // Without the table of edges the subband features stay off, even when their flags are set.
    const bool has_subbands = feature_config_of(config).subband_edges != nullptr;
// Builds the state type and the four function names from the field name, so a new field must be
// spelt as it is in its functions.
#define TAV_VISIT(name, is_enabled)                                                                                    \
    visit(features.name, is_enabled,                                                                                   \
          Lifecycle<tav_gmx_pvt_##name##_state>{TAV_GMX_PVT_##name##_query_memory, TAV_GMX_PVT_##name##_query_scratch, \
                                                TAV_GMX_PVT_##name##_init, TAV_GMX_PVT_##name##_close})
    TAV_VISIT(sben, config.sben_enable && has_subbands);
    TAV_VISIT(sbpp, config.sbpp_enable && has_subbands);
    TAV_VISIT(sbsc, config.sbsc_enable && has_subbands);
    TAV_VISIT(mfcc, config.mfcc_enable);
    TAV_VISIT(mfcc_flux, config.mfcc_enable);
    TAV_VISIT(spec_flux, config.spec_flux_enable);
    // The residual is relative to the mean energy.
    TAV_VISIT(resi, config.resi_enable && config.sben_enable && has_subbands);
    TAV_VISIT(zcr, config.zcr_enable);
    TAV_VISIT(acorr, config.acorr_enable);
    TAV_VISIT(chroma, config.chroma_enable);
    TAV_VISIT(lfra, config.lfra_enable);
    TAV_VISIT(hfra, config.hfra_enable);
    TAV_VISIT(icsc, config.icsc_enable);
#undef TAV_VISIT
}

// Goes through the same steps for two purposes: with a counting arena it yields the size, with
// real memory it sets the features up. Both runs must take the same blocks in the same order, so
// what is taken may depend on the configuration alone.
Manager* lay_out(Arena& arena, const vmr_milib_init_config* config) {
    auto* manager = arena.make<Manager>();
    const tav_gmx_pvt_mi_feature_config feature_config = feature_config_of(*config);
    Features features{};
    // The state comes by reference, so that the pointer from init lands in `features`.
    for_each_feature(features, *config, [&](auto*& state, bool is_enabled, auto lifecycle) {
        if (!is_enabled) return;
        void* memory = arena.take_bytes(lifecycle.query_memory());
        if (!arena.is_counting()) state = lifecycle.init(memory, &feature_config);
    });
    // The pointers wait in a local until here, because the manager is not written to while
    // counting.
    if (!arena.is_counting()) manager->features = features;
    return manager;
}

void add_legacy_frame(const Features& features, const tav_gmx_pvt_mi_frame* frame, void* scratch) {
    if (features.sben) TAV_GMX_PVT_sben_frame_process(features.sben, frame);
    if (features.resi) TAV_GMX_PVT_resi_frame_process(features.resi, frame, scratch);
    if (features.spec_flux) TAV_GMX_PVT_spec_flux_frame_process(features.spec_flux, frame);
    if (features.sbsc) TAV_GMX_PVT_sbsc_frame_process(features.sbsc, frame);
    if (features.sbpp) TAV_GMX_PVT_sbpp_frame_process(features.sbpp, frame);
    if (features.mfcc) {
        TAV_GMX_PVT_mfcc_frame_process(features.mfcc, frame, scratch);
        // The flux takes its cepstrum out of `mfcc`, so it has to follow the call that gives
        // `mfcc` this frame.
        TAV_GMX_PVT_mfcc_flux_frame_process(features.mfcc_flux, TAV_GMX_PVT_mfcc_get_current_mfcc(features.mfcc),
                                            scratch);
    }
}

// Each feature writes at fixed places. One that is off leaves its slot as it was and does not move
// the others.
void write_legacy_clip(const Features& features, float* values, void* scratch) {
    const auto at = [values](ClipSlot slot) { return values + slot.first; };
    if (features.sben) TAV_GMX_PVT_sben_clip_process(features.sben, at(kEnergySlot), at(kLongEnergySlot), scratch);
    if (features.sbsc) TAV_GMX_PVT_sbsc_clip_process(features.sbsc, at(kContrastSlot), scratch);
    if (features.sbpp) TAV_GMX_PVT_sbpp_clip_process(features.sbpp, at(kVariationSlot), scratch);
    if (features.spec_flux) TAV_GMX_PVT_spec_flux_clip_process(features.spec_flux, at(kSpectralFluxSlot), scratch);
    if (features.mfcc) {
        TAV_GMX_PVT_mfcc_clip_process(features.mfcc, at(kCepstrumSlot), at(kCepstralDeltaSlot), scratch);
        TAV_GMX_PVT_mfcc_flux_clip_process(features.mfcc_flux, at(kCepstralFluxSlot), scratch);
    }
    if (features.resi) {
        // `sben` cannot be null here, because `resi` is enabled only along with it.
        const float mean_energy = TAV_GMX_PVT_sben_get_norm_en(features.sben);
        TAV_GMX_PVT_resi_clip_process(features.resi, mean_energy, at(kResidualSlot), scratch);
    }
}

void run_legacy(Manager& manager, const tav_gmx_pvt_mi_frame* frame, void* scratch) {
    // The frame goes in before it is counted, so the frame that completes a clip is part of it.
    add_legacy_frame(manager.features, frame, scratch);
    if (!manager.legacy.count_frame()) return;
    write_legacy_clip(manager.features, manager.clip.values, scratch);
    // Raised only once the values are in place. A reset leaves the flag alone.
    manager.clip.legacy_ready = 1;
}

// Clips are counted and reported even without the cue feature; the cue values then stay as they
// were.
void run_binaural(Manager& manager, const tav_gmx_pvt_mi_frame* frame, void* scratch) {
    tav_gmx_pvt_icsc_state* cues = manager.features.icsc;
    if (cues) TAV_GMX_PVT_icsc_frame_process(cues, frame, scratch);
    if (!manager.binaural.count_frame()) return;
    if (cues) TAV_GMX_PVT_icsc_clip_process(cues, manager.clip.cues, scratch);
    manager.clip.binaural_ready = 1;
}

}  // namespace

uint32_t TAV_GMX_PVT_feature_query_memory(const vmr_milib_init_config* config) { return bytes_for(lay_out, config); }

uint32_t TAV_GMX_PVT_feature_query_scratch(const vmr_milib_init_config* config) {
    uint32_t bytes = 0;
    Features none{};
    for_each_feature(none, *config, [&](auto*, bool is_enabled, auto lifecycle) {
        // The largest need, not the sum: the features run one after the other and are handed the
        // same scratch.
        if (is_enabled) bytes = std::max(bytes, lifecycle.query_scratch());
    });
    return bytes;
}

uint32_t TAV_GMX_PVT_feature_query_clip_fea_mem() { return sizeof(tav_gmx_pvt_mi_clip_vector); }

uint32_t TAV_GMX_PVT_feature_query_clip_mem() {
    return bytes_for<tav_gmx_pvt_mi_clip_ready>() + TAV_GMX_PVT_feature_query_clip_fea_mem();
}

Manager* TAV_GMX_PVT_feature_init(void* memory, const vmr_milib_init_config* config) {
    Arena arena(memory);
    Manager* manager = lay_out(arena, config);
    const tav_gmx_pvt_mi_feature_config features = feature_config_of(*config);
    manager->frame_skip = config->frame_skip;
    // The count of 0 is provisional; the reset below replaces it with the start frame.
    manager->legacy = {.is_on = false, .clip_frames = features.clip_frames, .hop = features.clip_hop, .frames_held = 0};
    // Without the cue feature the reset leaves this count standing, and the first clip ends after
    // one hop.
    manager->binaural = {.is_on = false,
                         .clip_frames = kCueClipFrames,
                         .hop = features.clip_hop,
                         .frames_held = kCueClipFrames - features.clip_hop};
    manager->clip = {.legacy_ready = 0,
                     .legacy_length = features.subband_edges ? kCepstralDeltaSlot.end() : kCueSlot.end(),
                     .values = manager->values.data(),
                     .binaural_ready = 0,
                     .cue_count = kCueSlot.size,
                     .cues = &manager->values[kCueSlot.first]};
    // Comes last, because it reads the feature pointers and the legacy clip length set above.
    TAV_GMX_PVT_feature_reset(manager, features.clip_start_frame, true, true);
    return manager;
}

// Either side can be reset alone, but the count of skipped frames starts over in any case.
void TAV_GMX_PVT_feature_reset(Manager* manager, uint32_t clip_start_frame, int32_t legacy, int32_t binaural) {
    if (manager == nullptr) return;
    const Features& features = manager->features;
    manager->frames_skipped = 0;
    if (legacy) {
        // The count and the features' histories must start at the same frame, or clips would be
        // taken out of step with the rings. With clips of 64 frames and a start at 32, the first
        // clip ends after 32 frames.
        manager->legacy.frames_held = clip_start_frame;
        // Features that are off are passed on as null, so these resets have to accept it.
        TAV_GMX_PVT_sben_reset(features.sben, clip_start_frame);
        TAV_GMX_PVT_sbpp_reset(features.sbpp, clip_start_frame);
        TAV_GMX_PVT_sbsc_reset(features.sbsc, clip_start_frame);
        TAV_GMX_PVT_mfcc_reset(features.mfcc, clip_start_frame);
        TAV_GMX_PVT_mfcc_flux_reset(features.mfcc_flux, clip_start_frame);
        TAV_GMX_PVT_spec_flux_reset(features.spec_flux, clip_start_frame);
        TAV_GMX_PVT_resi_reset(features.resi, clip_start_frame);
    }
    if (binaural && features.icsc) {
        manager->binaural.frames_held = cue_start_frame(clip_start_frame, manager->legacy.clip_frames);
        TAV_GMX_PVT_icsc_reset(features.icsc, manager->binaural.frames_held);
    }
}

// Changes the switch alone. While it is off, the count and the histories stand still, and they go
// on from there unless a reset comes between.
void TAV_GMX_PVT_feature_set_legacy_enable(Manager* manager, int32_t on) {
    if (manager != nullptr) manager->legacy.is_on = on != 0;
}

void TAV_GMX_PVT_feature_set_binaural_enable(Manager* manager, int32_t on) {
    if (manager != nullptr) manager->binaural.is_on = on != 0;
}

// Hands out the manager's own record, not a copy: later clips overwrite the values in place.
tav_gmx_pvt_mi_clip_ready* TAV_GMX_PVT_feature_get_clip_fea_vec(Manager* manager) { return &manager->clip; }

void TAV_GMX_PVT_feature_process(Manager* manager, tav_gmx_pvt_mi_buffer* buffer, void* scratch) {
    if (!buffer->is_frame_ready) return;
    // With a skip of 2, two calls that find a ready frame return here and the third goes on.
    if (manager->frames_skipped != manager->frame_skip) {
        ++manager->frames_skipped;
        return;
    }
    manager->frames_skipped = 0;
    // The frame is used up even when both sides are switched off.
    buffer->is_frame_ready = false;
    if (manager->legacy.is_on) run_legacy(*manager, &buffer->frame, scratch);
    if (manager->binaural.is_on) run_binaural(*manager, &buffer->frame, scratch);
}

void TAV_GMX_PVT_feature_close(Manager* manager) {
    if (manager == nullptr) return;
    // The visitor ignores the enabled flag, so an empty configuration will do. Close is called for
    // features that are off too, with null.
    for_each_feature(manager->features, {}, [](auto* state, bool, auto lifecycle) { lifecycle.close(state); });
    // Comes last, because the loop above still reads the feature pointers from the manager.
    wipe(manager);
}
