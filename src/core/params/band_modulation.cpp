/*
 * Takes the gain's settings from the setters to its state: a setter only files a request, the
 * commit makes it active and passes the amount on, and switching off clears the state.
 */
#include "core/params/band_modulation.h"

#include "core/params/request.h"
#include "dynamics/band_modulation.h"

using namespace tav;

void tav::open_band_modulation(tav_gmx_instance& core, Arena& arena) {
    if (void* memory = arena.take_bytes(TAV_GMX_PVT_rs_query_memory())) {
        core.band_modulation.state = TAV_GMX_PVT_rs_init(core.coefs->rs_coefs, core.coefs->base_rate, memory);
    }
}

void tav::commit_band_modulation(tav_gmx_instance& core) {
    BandModulation& modulation = core.band_modulation;
    // Tested before the commit, which makes the requested value the active one and so hides the
    // change.
    if (is_switching_off(modulation.enable)) clear_band_modulation(core);
    commit(modulation.enable, modulation.amount);
    // Reads the active amount, so it has to follow the commit.
    TAV_GMX_PVT_rs_set_amount(modulation.state, modulation.amount.active);
}

void tav::clear_band_modulation(tav_gmx_instance& core) {
    TAV_GMX_PVT_rs_clear_state(core.band_modulation.state, core.coefs->base_rate);
}

int32_t tav_gmx_rs_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request(*core, core->band_modulation.enable, enable);
}

int32_t tav_gmx_rs_amount_set(tav_gmx_instance* core, int32_t amount) {
    return request(*core, core->band_modulation.amount, std::clamp(amount, 0, kFullAmount));
}
