// The matrices that mix the channels of an output mode into two loudspeakers unless `dom` brings others.
// Q14; a row of left and right for each channel of the mode.
#pragma once

#include <array>
#include <span>

#include "core/tav_gmx.h"

namespace tav {

inline constexpr std::array<tav_gmx_mix_matrix, 2> kMonoToStereo = {16384, 16384};

// clang-format off
inline constexpr std::array<tav_gmx_mix_matrix, 16> kSurroundToStereo = {
    16384, 0,      0, 16384,  // front pair
    11583, 11583,             // centre, 3 dB down
    8192,  8192,              // LFE, 6 dB down
    16384, 0,      0, 16384,  // surround pair
    16384, 0,      0, 16384,  // height pair
};
// clang-format on

// Empty for a mode that is used without a matrix.
constexpr std::span<const tav_gmx_mix_matrix> defaultStereoMatrix(tav_gmx_output_mode mode) {
    constexpr size_t kHeightEntries = 4;
    switch (mode) {
        case TAV_GMX_OUTPUT_MONO:
            return kMonoToStereo;
        case TAV_GMX_OUTPUT_VIRTUAL_5_1:
            return std::span(kSurroundToStereo).first(kSurroundToStereo.size() - kHeightEntries);
        case TAV_GMX_OUTPUT_VIRTUAL_5_1_2:
            return kSurroundToStereo;
        default:
            return {};
    }
}

}  // namespace tav
