/*
 * Opens and clears the compressor of the surround boost, and takes the boost itself as a request
 * from the caller. The compressor exists just in instances with virtualizers, so clearing does
 * nothing elsewhere, though the setter still stores the value.
 */
#include "core/params/surround_boost.h"

#include "core/params/request.h"
#include "dynamics/surround_compressor.h"

using namespace tav;

void tav::open_surround_boost(tav_gmx_instance& core, Arena& arena) {
    if (!core.has_virtualizers()) return;
    if (void* memory = arena.take_bytes(TAV_GMX_PVT_surround_compressor_query_memory())) {
        core.surround_boost.compressor = TAV_GMX_PVT_surround_compressor_init(core.coefs->base_rate, memory);
    }
}

void tav::clear_surround_boost(tav_gmx_instance& core) {
    if (core.surround_boost.compressor == nullptr) return;
    TAV_GMX_PVT_surround_compressor_reset(core.surround_boost.compressor, core.coefs->base_rate);
}

int32_t tav_gmx_surround_boost_set(tav_gmx_instance* core, tav_gmx_db16 boost) {
    constexpr tav_gmx_db16 kMaxBoost = db16_from_db(6);
    // A negative boost counts as none, and more than 6 dB as 6 dB.
    return request(*core, core->surround_boost.boost, log_gain_from_db16(std::clamp(boost, 0, kMaxBoost)));
}
