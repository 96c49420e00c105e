#include "signal/power_sum.h"

#include "dsp/primitives/elementwise.h"

void tav::add_powers(tav_gmx_pvt_log_gain* sum, const tav_gmx_pvt_log_gain* levels, uint32_t count) {
    const auto add = [](auto a, auto b) { return power_sum(a, b); };
    map_elements(sum, count, add, sum, levels);
}

float TAV_GMX_PVT_power_log_add(float a, float b) { return tav::power_sum(a, b); }
