// A fixed gain curve for each channel of the rendered layout, in every variant. The setter turns band sets into linear
// band gains, the commit spreads those over the bins, and the internal chain applies them.
#pragma once

#include <array>
#include <cstdint>

#include "base/setting.h"
#include "core/coefs.h"
#include "signal/band_interpolation.h"
#include "signal/band_vector.h"

namespace tav {

struct ProcessOptimizer {
    struct Curve {
        BandValues values{};  // 1/16 dB
        // The same as factors, scaled by 2^-exponent.
        BandArray gains = in_all_bands(1.0f);
        int32_t exponent = 0;
    };

    Setting<bool> enable;
    tav_gmx_pvt_interp interp;
    std::array<Curve, kMaxChannels> requested;
    bool changed = true;

    // Scaled by 2^-headroom, which the end of the chain makes up for. The high band continues the last bin.
    std::array<std::array<float, kBins>, kMaxChannels> bin_gains{};
    int32_t headroom = 0;
};

void commit_process_optimizer(ProcessOptimizer& optimizer, const tav_gmx_pvt_coefs& coefs);

}  // namespace tav
