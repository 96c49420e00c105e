/*
 * Brings the requested settings of the whole instance into use, module by module, once it has been
 * marked dirty.
 */
#include "core/params/control_update.h"

#include <utility>

#include "core/instance.h"

using namespace tav;

void update_control(tav_gmx_instance* instance) {
    tav_gmx_instance& core = *instance;
    // Clears the flag while testing it, so the commits run once for however many requests came in
    // since the last update.
    if (!std::exchange(core.dirty, false)) return;

    // The layouts
    commit_output_routing(core.output);
    commit_surround_decoder(core.surround_decoder);
    tav_gmx_pvt_bass_extraction_update_control(&core.bass_extraction, core.coefs->bin_frequencies,
                                               core.coefs->base_rate);

    // Virtualizers
    if (core.has_virtualizers()) tav_gmx_pvt_virtualizer_update_control(&core.virtualizer, core.coefs->band_ends);
    commit_rendering(core.rendering);

    // The device
    if (core.has_device_processing()) commit_device_tuning(core);
    commit_height_filter(core.height_filter);
    commit_bass_path(core);

    // Content analysis
    commit_content_analysis(core);

    // Loudness
    commit(core.surround_boost.boost);
    commit_band_modulation(core);
    commit_dialogue(core.dialogue);
    // Comes before commit_leveler, which is handed these gains and should see the new ones.
    tav_gmx_pvt_sysgains_update_control(&core.gains);
    commit_leveler(core);

    // The output
    commit_protection(core.protection);
    commit_process_optimizer(core.process_optimizer, *core.coefs);
}
