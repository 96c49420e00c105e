// The 19 overlapping triangles, evenly spaced in mel up to 8 kHz, that the cepstra are taken from.
#pragma once

#include <array>
#include <cstdint>

#include "mi/config.h"

namespace tav::mi {

inline constexpr uint32_t kMelFilters = 19;

struct MelFilter {
    uint32_t first_bin;
    int32_t bins;
    float weights[10];
};

using MelFilterbank = std::array<MelFilter, kMelFilters>;

}  // namespace tav::mi

extern "C" {
extern const std::array<tav::mi::MelFilterbank, tav::mi::kRates> TAV_GMX_PVT_mfcc_filter_hcqmf_tab;
}
