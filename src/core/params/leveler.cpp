/*
 * Opens, commits and clears the leveller, which shares one state and one parameter set with the
 * ieq. The setters file their requests in that set, and commit_leveler makes them active with the
 * help of core.gains and the ieq preset. Clearing resets running values and leaves the filed
 * settings alone.
 */
#include "core/params/leveler.h"

#include "core/params/request.h"

using namespace tav;

void tav::open_leveler(tav_gmx_instance& core, Arena& arena) {
    Leveler& leveler = core.leveler;
    const tav_gmx_pvt_coefs& coefs = *core.coefs;
    tav_gmx_pvt_zv_params_init(&leveler.params, coefs.band_centres, coefs.band_count);
    if (void* memory = arena.take_bytes(TAV_GMX_PVT_volume_and_ieq_query_memory())) {
        // The raw block is kept as well as the state that init builds in it.
        leveler.memory = memory;
        leveler.state = TAV_GMX_PVT_volume_and_ieq_init(coefs.leveler_coefs, 0, coefs.band_count, memory);
    }
}

void tav::commit_leveler(tav_gmx_instance& core) {
    commit_leveler_params(core.leveler.params, core.gains, core.coefs->band_count, core.leveler.ieq_preset);
}

void tav::clear_leveler(Leveler& leveler) {
    // Gets the address of the preset flag, so the call can update the flag together with the
    // state.
    TAV_GMX_PVT_ieq_clear(leveler.state, &leveler.params.ieq_preset_changed);
    // Makes the next block count as the first again, in step with the gains zeroed below.
    leveler.params.leveler_first_block = true;
    leveler.late_gains = {};
    leveler.output_gain = 0.0f;
}

int32_t tav_gmx_volume_leveler_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request(*core, core->leveler.params.leveler_enable, enable != 0);
}

int32_t tav_gmx_volume_leveler_amount_set(tav_gmx_instance* core, int32_t amount) {
    return request(*core, core->leveler.params.leveler_amount, std::clamp(amount, 0, kMaxLevelerAmount));
}

int32_t tav_gmx_volume_leveler_compressor_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request(*core, core->leveler.params.compressor_enable, enable != 0);
}

int32_t tav_gmx_ieq_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request(*core, core->leveler.params.ieq_enable, enable != 0);
}

int32_t tav_gmx_ieq_amount_set(tav_gmx_instance* core, int32_t amount) {
    // Filed as a share, unlike leveler_amount, which is filed as the clamped integer.
    return request(*core, core->leveler.params.ieq_amount, share_from_amount(std::clamp(amount, 0, kFullAmount)));
}

int32_t tav_gmx_ieq_bands_set(tav_gmx_instance* core, uint32_t count, const int32_t* frequencies,
                              const tav_gmx_db16* gains) {
    tav_gmx_pvt_zv_params& params = core->leveler.params;
    // Both band layouts go in: the caller's count and frequencies, and the instance's own centres
    // and count, which the filed gains have to fit.
    return configure_record(*core, params.ieq_bands_changed, [&] {
        request_ieq_bands(params, core->coefs->band_centres, core->coefs->band_count, count, frequencies, gains);
    });
}

int32_t tav_gmx_volume_modeler_enable_set(tav_gmx_instance* core, int32_t enable) {
    // Passes no change flag, like the other switches and amounts here; only the ieq bands have
    // one.
    return request(*core, core->leveler.params.modeler_enable, enable != 0);
}
