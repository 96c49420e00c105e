// Whole-channel operations on a clvec_buffer. Each covers `bins` values of every slot.
#pragma once

#include <cstdint>

#include "base/arena.h"
#include "signal/clvec_buffer.h"

namespace tav {

// A view of fresh rows at full capacity in channels and slots, with `bins` rounded up to whole groups of four.
// The spare bins are zero, the others hold whatever the memory held. Works on a counting arena too.
clvec_buffer lay_out_rows(Arena& arena, uint32_t channels, uint32_t slots, uint32_t bins);

void zero_row(vmr_complex* row, uint32_t bins);
void copy_scaled_row(vmr_complex* to, const vmr_complex* from, uint32_t bins, float gain);
void scale_row(vmr_complex* row, uint32_t bins, float gain);
// With a gain for each bin.
void scale_bins(vmr_complex* row, uint32_t bins, const float* gains);

void zero_channel(const clvec_buffer& buffer, uint32_t channel);
void scale_channel(const clvec_buffer& buffer, uint32_t channel, float gain);
void copy_channel(const clvec_buffer& to, uint32_t to_channel, const clvec_buffer& from, uint32_t from_channel);

// Every channel in use.
void scale_channels(const clvec_buffer& buffer, float gain);

}  // namespace tav
