// Applies a formula that is written once, on four lanes, to a row of any number of bands or to a single value.
#pragma once

#include <cstdint>

#include "base/simd.h"

namespace tav {

template <typename Formula, typename... Values>
float on_one_value(Formula formula, Values... values) {
    return lane<0>(formula(F4(values)...));
}

// out[b] = formula(rows[b]...) for b < bands. `out` may be one of the rows.
template <typename Formula, typename... Rows>
void map_bands(float* out, uint32_t bands, Formula formula, const Rows*... rows) {
    const uint32_t grouped = round_down_to_lanes(bands);
    for (uint32_t b = 0; b < grouped; b += kLanes) formula(F4::load(rows + b)...).store(out + b);
    for (uint32_t b = grouped; b < bands; ++b) out[b] = on_one_value(formula, rows[b]...);
}

}  // namespace tav
