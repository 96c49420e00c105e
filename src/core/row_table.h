// The pointers for a second view of a block's rows, which starts at another bin.
#pragma once

#include <array>
#include <cstdint>

#include "signal/bands.h"
#include "signal/clvec_buffer.h"
#include "signal/layout.h"

namespace tav {

class RowTable {
public:
    // Every row of `buffer`, in use or not, from bin `first_bin` on; a negative one reaches back before the row.
    // The view lives as long as this table.
    clvec_buffer shifted_view(const clvec_buffer& buffer, int32_t first_bin) {
        for (uint32_t channel = 0; channel < buffer.max_channels; ++channel) {
            for (uint32_t slot = 0; slot < kSlots; ++slot) {
                rows_[channel][slot] = buffer.data[channel][slot] + first_bin;
            }
            channels_[channel] = rows_[channel].data();
        }
        clvec_buffer view = buffer;
        view.data = channels_.data();
        view.bins -= first_bin;
        view.max_bins -= first_bin;
        return view;
    }

private:
    std::array<std::array<vmr_complex*, kSlots>, kMaxChannels> rows_;
    std::array<vmr_complex* const*, kMaxChannels> channels_;
};

}  // namespace tav
