#include "signal/power_sum.h"

void tav::add_powers(tav_gmx_pvt_log_gain* sum, const tav_gmx_pvt_log_gain* levels, uint32_t count) {
    uint32_t i = 0;
    for (; i + kLanes <= count; i += kLanes) power_sum(F4::load(sum + i), F4::load(levels + i)).store(sum + i);
    for (; i < count; ++i) sum[i] = power_sum(sum[i], levels[i]);
}

float TAV_GMX_PVT_power_log_add(float a, float b) { return tav::power_sum(a, b); }
