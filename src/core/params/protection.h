// The settings of the two safeguards in the end chain: the peak limiter and hearing protection.
#pragma once

#include "base/setting.h"
#include "dynamics/hearing_protection.h"

namespace tav {

struct Protection {
    Setting<float> limiter_peak{1.0f};  // relative to full scale
    tav_gmx_pvt_hearing_protection_params hearing;
};

void commit_protection(Protection& protection);

}  // namespace tav
