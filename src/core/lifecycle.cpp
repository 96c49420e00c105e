// Sizing, opening, clearing and closing an instance.
#include <algorithm>

#include "base/arena.h"
#include "core/end_chain.h"
#include "core/instance.h"
#include "core/params/control_update.h"
#include "dsp/library_init.h"

using namespace tav;

namespace {

// Runs twice: on a counting arena with a throwaway instance for the size query, and on the caller's block. A counting
// arena hands out null, so a module is opened by
//     if (void* memory = arena.take_bytes(its_query(...))) core.feature.state = its_init(memory, ...);
void open_features(tav_gmx_instance& core, Arena& arena) {
    // The input
    open_input_analysis(core, arena);

    // The output layout
    open_output_routing(core, arena);

    // The device
    open_device_tuning(core, arena);

    // Back to samples
    if (void* memory = arena.take_bytes(TAV_GMX_PVT_tav_gmx_end_chain_query_memory(core.coefs, core.max_channels()))) {
        core.end_chain = TAV_GMX_PVT_tav_gmx_end_chain_init(memory, core.max_channels(), core.coefs);
    }
}

}  // namespace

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
    tav_gmx_instance model;
    if (!describe_instance(model, *info)) return 0;
    Arena counter = Arena::counting();
    counter.take<tav_gmx_instance>();
    open_features(model, counter);
    return counter.bytes_with_slack();
}

tav_gmx_instance* tav_gmx_init(const tav_gmx_init_info* info, void* persistent) {
    if (TAV_GMX_PVT_tav_gmx_coefs_find(info->sample_rate, info->low_latency) == nullptr) return nullptr;
    VMR_dsplib_init();

    Arena arena(persistent);
    auto* core = arena.make<tav_gmx_instance>();
    if (TAV_GMX_PVT_cmtx_init(&core->lock, kNormalMutex) != 0) return nullptr;
    describe_instance(*core, *info);
    open_features(*core, arena);
    update_control(core);
    return core;
}

void tav_gmx_clear(tav_gmx_instance* core) {
    // The input
    restart_input_analysis(*core);

    // Back to samples
    clear_end_chain(*core->end_chain);
}

int32_t tav_gmx_shutdown(tav_gmx_instance* core) {
    analysis_filterbank_close(core);
    TAV_GMX_PVT_tav_gmx_end_chain_close(core->end_chain);
    return TAV_GMX_PVT_cmtx_destroy(&core->lock);
}
