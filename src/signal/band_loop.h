// Applies a formula that is written once, on four lanes, to a row of any number of bands or to a single value.
#pragma once

#include <cstdint>

#include "base/simd.h"
#include "dsp/primitives/elementwise.h"

namespace tav {

template <typename Formula, typename... Values>
float on_one_value(Formula formula, Values... values) {
    return lane<0>(formula(F4(values)...));
}

// out[b] = formula(rows[b]...) for b < bands. `out` may be one of the rows.
template <typename Formula, typename... Rows>
void map_bands(float* out, uint32_t bands, Formula formula, const Rows*... rows) {
    map_groups(out, bands, formula, rows...);
    for (uint32_t b = round_down_to_lanes(bands); b < bands; ++b) out[b] = on_one_value(formula, rows[b]...);
}

}  // namespace tav
