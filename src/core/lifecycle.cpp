// Sizing, opening, clearing and closing an instance.
#include <algorithm>

#include "base/arena.h"
#include "core/device_chain.h"
#include "core/end_chain.h"
#include "core/instance.h"
#include "core/params/control_update.h"
#include "dsp/library_init.h"
#include "dynamics/visualizer.h"

using namespace tav;

namespace {

// Opens one of two tails, so one of the pointers stays null. Clearing and shutdown test the
// pointers instead of asking for the variant again.
void open_tail(tav_gmx_instance& core, Arena& arena) {
    const uint32_t channels = core.max_channels();
    if (core.has_device_processing()) {
        if (void* memory = arena.take_bytes(TAV_GMX_PVT_tav_gmx_virt_chain_query_mem(core.coefs, channels))) {
            core.virt_chain = TAV_GMX_PVT_tav_gmx_virt_chain_init(memory, channels, core.coefs);
        }
    } else if (void* memory = arena.take_bytes(TAV_GMX_PVT_tav_gmx_end_chain_query_memory(core.coefs, channels))) {
        core.end_chain = TAV_GMX_PVT_tav_gmx_end_chain_init(memory, channels, core.coefs);
    }
}

// Runs twice: on a counting arena with a throwaway instance for the size query, and on the caller's block. A counting
// arena hands out null, so a module is opened by
//     if (void* memory = arena.take_bytes(its_query(...))) core.feature.state = its_init(memory, ...);
void open_features(tav_gmx_instance& core, Arena& arena) {
    // The input
    open_input_analysis(core, arena);
    // Every step takes its memory in turn, so the order and the sizes must come out the same in
    // both passes. A size may therefore depend only on what describe_instance has filled in.
    open_content_analysis(core, arena);

    // Upmixing
    open_surround_decoder(core, arena);

    // Loudness
    open_surround_boost(core, arena);
    open_band_modulation(core, arena);
    open_dialogue(core, arena);
    open_leveler(core, arena);

    // Virtualizers
    if (core.has_virtualizers()) open_rendering(core, arena);

    // The output layout
    open_output_routing(core, arena);

    // The device
    tav_gmx_pvt_bass_extraction_param_init(&core.bass_extraction);
    open_bass_path(core, arena);
    open_device_tuning(core, arena);

    // Back to samples
    open_tail(core, arena);
    if (void* memory = arena.take_bytes(TAV_GMX_PVT_visualizer_query_memory())) {
        core.visualizer = TAV_GMX_PVT_visualizer_init(memory, core.coefs->base_rate);
    }
}

}  // namespace

// Brings the request into range: a channel count of 0 becomes 2, one above kMaxChannels becomes
// kMaxChannels, and a variant that is neither of the two reduced ones becomes the full one.
bool tav::describe_instance(tav_gmx_instance& core, const tav_gmx_init_info& info) {
    core.coefs = TAV_GMX_PVT_tav_gmx_coefs_find(info.sample_rate, info.low_latency);
    core.info = info;
    core.info.max_channels = std::clamp<int32_t>(info.max_channels, 2, kMaxChannels);
    if (info.variant != TAV_GMX_VARIANT_NO_DEVICE_PROCESSING && info.variant != TAV_GMX_VARIANT_MINIMAL) {
        core.info.variant = TAV_GMX_VARIANT_FULL;
    }
    return core.coefs != nullptr;
}

const char* tav_gmx_get_version() { return TAV_VERSION; }

uint32_t tav_gmx_query_memory(const tav_gmx_init_info* info) {
    // A temporary instance that only carries the description through the counting pass. An
    // unsupported configuration gives a size of 0.
    tav_gmx_instance model;
    if (!describe_instance(model, *info)) return 0;
    Arena counter = Arena::counting();
    // Counts the instance itself first, as tav_gmx_init places it ahead of the modules.
    counter.take<tav_gmx_instance>();
    open_features(model, counter);
    return counter.bytes_with_slack();
}

tav_gmx_instance* tav_gmx_init(const tav_gmx_init_info* info, void* persistent) {
    // Checked before the caller's block is touched. It is the same lookup that describe_instance
    // makes, which is why its result needs no second check below.
    if (TAV_GMX_PVT_tav_gmx_coefs_find(info->sample_rate, info->low_latency) == nullptr) return nullptr;
    VMR_dsplib_init();

    Arena arena(persistent);
    auto* core = arena.make<tav_gmx_instance>();
    // A failure here comes before any module is opened, so there is nothing to close.
    if (TAV_GMX_PVT_cmtx_init(&core->lock, kNormalMutex) != 0) return nullptr;
    describe_instance(*core, *info);
    // Needs the description, since the features are sized by the variant, the channel count and
    // the coefficients.
    open_features(*core, arena);
    // A new instance starts out dirty, so its initial settings are worked in before the first
    // block.
    update_control(core);
    return core;
}

// Drops the signal history and leaves the instance open. The input part is closed and laid out
// anew in its old place, while the tail is cleared through whichever chain was opened.
void tav_gmx_clear(tav_gmx_instance* core) {
    // The input
    restart_input_analysis(*core);
    clear_content_analysis(core->content);

    // Upmixing
    clear_surround_decoder(core->surround_decoder);

    // Loudness
    clear_surround_boost(*core);
    clear_band_modulation(*core);
    clear_dialogue(core->dialogue);
    clear_leveler(core->leveler);

    // Virtualizers
    if (core->has_virtualizers()) clear_rendering(core->rendering);

    // The device
    clear_bass_path(core->bass_path);

    // Back to samples
    if (core->virt_chain != nullptr) clear_device_chain(*core->virt_chain);
    if (core->end_chain != nullptr) clear_end_chain(*core->end_chain);
}

// Closes the modules that need it and destroys the lock last, returning that call's result. The
// block stays the caller's to free, and the instance must not be used afterwards.
int32_t tav_gmx_shutdown(tav_gmx_instance* core) {
    analysis_filterbank_close(core);
    close_content_analysis(core->content);
    close_bass_path(core->bass_path);
    if (core->virt_chain != nullptr) TAV_GMX_PVT_tav_gmx_virt_chain_close(core->virt_chain);
    if (core->end_chain != nullptr) TAV_GMX_PVT_tav_gmx_end_chain_close(core->end_chain);
    return TAV_GMX_PVT_cmtx_destroy(&core->lock);
}
