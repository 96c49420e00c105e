// The tuning of the height virtualizer: for each base rate a room, and the head's gains for four families of layouts.
// Rows have 80 bins, of which the spare ones are zero.
#pragma once

#include <array>
#include <cstdint>

#include "dsp/complex.h"
#include "signal/layout.h"

struct tav_gmx_pvt_hp_height_coefs {
    // The centre's gain; then, for each pair of channels, half the sum and half the difference of its gains to the near
    // and to the far ear.
    const vmr_complex* const* hrtf_rows;
    const float* const* const* tap_gains;  // [ear][line]
    const vmr_complex* const* line_gains;
    const float* const* feedback;  // [to line][from line]
    const vmr_complex* input_filter;
    const uint32_t* delays;  // slots
    uint32_t tap_offset;
    float diffuser_coefficient;
};

namespace tav::height {

using LayoutCoefs = std::array<tav_gmx_pvt_hp_height_coefs, 4>;

// The index into LayoutCoefs. A layout without heights leaves the last rows of its family unused.
constexpr uint32_t layout_family(tav_gmx_process_format format) {
    if (format == k5_1 || format == k5_1_2) return 0;
    if (format == k7_1 || format == k7_1_2) return 1;
    return format == k5_1_4 ? 2 : 3;
}

extern const LayoutCoefs kCoefs32k;
extern const LayoutCoefs kCoefs44k;
extern const LayoutCoefs kCoefs48k;

}  // namespace tav::height
