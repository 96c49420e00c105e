#include "signal/rows.h"

#include <algorithm>

#include "dsp/complex_math.h"

namespace tav {

clvec_buffer lay_out_rows(Arena& arena, uint32_t channels, uint32_t slots, uint32_t bins) {
    const uint32_t max_bins = round_up_to_lanes(bins);
    const uint32_t row_count = channels * slots;
    auto* values = arena.take<vmr_complex>(row_count * max_bins, kRowAlignment);
    auto* rows = arena.take<vmr_complex*>(row_count);
    auto* data = arena.take<vmr_complex* const*>(channels);
    if (!arena.is_counting()) {
        for (uint32_t row = 0; row < row_count; ++row) {
            rows[row] = values + row * max_bins;
            std::fill(rows[row] + bins, rows[row] + max_bins, vmr_complex{});
        }
        for (uint32_t channel = 0; channel < channels; ++channel) data[channel] = rows + channel * slots;
    }
    return {channels, slots, bins, data, channels, slots, max_bins};
}

void zero_row(vmr_complex* row, uint32_t bins) {
    const size_t grouped = round_down_to_lanes(bins);
    for (size_t bin = 0; bin < grouped; bin += kLanes) Complex4::splat({}).store(row + bin);
    if (bins & 2) F4(0.0f).store(as_floats(row + grouped));
    if (bins & 1) row[bins - 1] = {};
}

void zero_channel(const clvec_buffer& buffer, uint32_t channel) {
    for (uint32_t slot = 0; slot < buffer.slots; ++slot) zero_row(buffer.data[channel][slot], buffer.bins);
}

void copy_scaled_row(vmr_complex* to, const vmr_complex* from, uint32_t bins, float gain) {
    const vmr_complex* const pairs_end = from + (bins & ~1u);
#pragma GCC unroll 4
    for (; from != pairs_end; from += 2, to += 2) (F4::load(as_floats(from)) * gain).store(as_floats(to));
    if (bins & 1) *to = *from * gain;
}

void scale_row(vmr_complex* row, uint32_t bins, float gain) { copy_scaled_row(row, row, bins, gain); }

void scale_bins(vmr_complex* row, uint32_t bins, const float* gains) {
    size_t bin = 0;
    for (; bin + kLanes <= bins; bin += kLanes) (Complex4::load(row + bin) * F4::load(gains + bin)).store(row + bin);
    for (; bin < bins; ++bin) row[bin] = row[bin] * gains[bin];
}

void scale_channel(const clvec_buffer& buffer, uint32_t channel, float gain) {
    for (uint32_t slot = 0; slot < buffer.slots; ++slot) scale_row(buffer.data[channel][slot], buffer.bins, gain);
}

void copy_channel(const clvec_buffer& to, uint32_t to_channel, const clvec_buffer& from, uint32_t from_channel) {
    for (uint32_t slot = 0; slot < from.slots; ++slot) {
        std::copy_n(from.data[from_channel][slot], from.bins, to.data[to_channel][slot]);
    }
}

void scale_channels(const clvec_buffer& buffer, float gain) {
    for (uint32_t channel = 0; channel < buffer.channels; ++channel) scale_channel(buffer, channel, gain);
}

}  // namespace tav
