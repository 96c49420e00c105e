// The form in which the headphone renderer keeps per-bin data. Bins go in groups of four, and within a group each
// coefficient has four consecutive floats, one per bin, so that it is one vector. A complex coefficient is two: the
// real parts, then the imaginary parts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "dsp/complex_math.h"
#include "signal/bands.h"

namespace tav::renderer {

inline constexpr uint32_t kRowGroups = kRowBins / kLanes;

// The room is fed and computed as a first-order sound field: all around, front, left, up.
inline constexpr uint32_t kLines = 4;

// One complex value per bin.
using Spectrum = std::array<float, 2 * kRowBins>;
// One complex value per bin and line; see line_index().
using LineSpectra = std::array<float, 2 * kLines * kRowBins>;

constexpr uint32_t groups_for(uint32_t bins) { return round_up_to_lanes(bins) / kLanes; }

// The place of one float in an array with `coefficients` of them per bin.
constexpr size_t grouped_index(size_t bin, size_t coefficient, size_t coefficients) {
    return (bin / kLanes * coefficients + coefficient) * kLanes + bin % kLanes;
}

constexpr size_t line_index(size_t group, size_t line) { return group * kLines + line; }

// `index` counts complex vectors; in a Spectrum it is the group.
inline Complex4 load_group(const float* data, size_t index) { return Complex4::load_planar(data + 2 * kLanes * index); }

inline void store_group(float* data, size_t index, Complex4 value) { value.store_planar(data + 2 * kLanes * index); }

inline void add_to_group(float* data, size_t index, Complex4 value) {
    store_group(data, index, load_group(data, index) + value);
}

}  // namespace tav::renderer

// Copies `count` bins of line `index`, out of `stride` lines, into an ordinary row.
extern "C" void TAV_GMX_PVT_interleave_and_offset_store(const float* src, vmr_complex* dst, uint32_t stride,
                                                        uint32_t index, uint32_t count);
