// A block of hybrid bins that owns its rows, for driving a module without the filterbank.
#pragma once

#include <cstdint>
#include <vector>

#include "signal/bands.h"
#include "signal/clvec_buffer.h"
#include "signal/layout.h"
#include "support/signals.h"

namespace tav::test {

class HybridBlock {
public:
    // Zeros, with room for twelve channels.
    explicit HybridBlock(uint32_t channels) : values_(kMaxChannels * kSlots * kRowBins) {
        for (uint32_t row = 0; row < kMaxChannels * kSlots; ++row) rows_[row] = &values_[row * kRowBins];
        for (uint32_t channel = 0; channel < kMaxChannels; ++channel) data_[channel] = &rows_[channel * kSlots];
        view = {channels, kSlots, kBins, data_, kMaxChannels, kSlots, kRowBins};
    }

    HybridBlock(const HybridBlock&) = delete;
    HybridBlock& operator=(const HybridBlock&) = delete;

    vmr_complex& at(uint32_t channel, uint32_t slot, uint32_t bin) { return data_[channel][slot][bin]; }

    // Zeros again, with `channels` in use.
    void reset(uint32_t channels) {
        values_.assign(values_.size(), vmr_complex{});
        view.channels = channels;
    }

    void fill_with_noise(uint32_t channel, Random& random, float amplitude) {
        for (uint32_t slot = 0; slot < kSlots; ++slot) {
            for (uint32_t bin = 0; bin < kBins; ++bin) {
                at(channel, slot, bin) = {amplitude * random.uniform(), amplitude * random.uniform()};
            }
        }
    }

    // Summed over the slots and the bins first_bin..end_bin - 1.
    double energy(uint32_t channel, uint32_t first_bin = 0, uint32_t end_bin = kBins) const {
        double sum = 0;
        for (uint32_t slot = 0; slot < kSlots; ++slot) {
            for (uint32_t bin = first_bin; bin < end_bin; ++bin) {
                const vmr_complex x = data_[channel][slot][bin];
                sum += double{x.re} * x.re + double{x.im} * x.im;
            }
        }
        return sum;
    }

    clvec_buffer view{};

private:
    std::vector<vmr_complex> values_;
    vmr_complex* rows_[kMaxChannels * kSlots]{};
    vmr_complex* const* data_[kMaxChannels]{};
};

}  // namespace tav::test
