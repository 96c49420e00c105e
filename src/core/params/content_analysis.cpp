/*
 * Sets up the content analysis where the instance has one, and keeps the switches that let other
 * modules follow it. The setters file a switch as given, and the commit settles the switches by
 * what can feed them, the analysis or the buffer's metadata. Clearing and closing touch only the
 * analysis state.
 */
#include "core/params/content_analysis.h"

#include "core/params/request.h"
#include "mi/steering/steering.h"

using namespace tav;

void tav::open_content_analysis(tav_gmx_instance& core, Arena& arena) {
    // Comes before the early return, since the setters and the commit use the switches without
    // analysis too.
    tav_gmx_pvt_mi_param_init(&core.content.switches);
    if (!core.has_content_analysis()) return;
    // mi_option goes into both the size query and the init info, and the two must agree for the
    // memory to fit.
    if (void* memory = arena.take_bytes(TAV_GMX_PVT_mi_tav_query_memory(core.info.mi_option))) {
        const tav_gmx_pvt_mi_tav_init_info info = {.sample_rate = core.coefs->base_rate,
                                                   .channels = kMaxChannels,
                                                   .pregain = 1.0f,
                                                   .pregain_shift = 1,
                                                   .binaural = core.info.mi_option};
        core.content.state = TAV_GMX_PVT_mi_tav_init(&info, memory);
        TAV_GMX_PVT_mi_tav_set_enable(core.content.state, core.info.mi_process_disable == 0, core.info.mi_option);
    }
}

void tav::commit_content_analysis(tav_gmx_instance& core) {
    const bool has_metadata = !core.buffer.no_metadata;
    // Metadata can take the place of analysis: with mi_process_disable at 1 the first flag is
    // still true when the buffer carries metadata, and so is the second with mi_option at 0.
    tav_gmx_pvt_mi_update_control(&core.content.switches, core.info.mi_process_disable == 0 || has_metadata,
                                  core.info.mi_option != 0 || has_metadata);
}

void tav::clear_content_analysis(ContentAnalysis& content) {
    if (content.state != nullptr) mi::clear(*content.state);
}

void tav::close_content_analysis(ContentAnalysis& content) { TAV_GMX_PVT_mi_tav_close(content.state); }

int32_t tav_gmx_mi2ieq_steering_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request(*core, core->content.switches.ieq, enable);
}

int32_t tav_gmx_mi2zv_leveler_steering_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request(*core, core->content.switches.leveler, enable);
}

int32_t tav_gmx_mi2dialog_enhancer_steering_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request(*core, core->content.switches.dialog_enhancer, enable);
}

int32_t tav_gmx_mi2surround_compressor_steering_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request(*core, core->content.switches.surround_compressor, enable);
}

int32_t tav_gmx_mi2adaptive_virtualizer_steering_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request(*core, core->content.switches.adaptive_virtualizer, enable);
}

int32_t tav_gmx_mi2virtualizer_binaural_steering_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request(*core, core->content.switches.binaural_virtualizer, enable);
}
