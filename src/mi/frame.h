// One analysis frame, 16 slots or 1024 samples, as the spectrum stage hands it to the features.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "dsp/complex.h"
#include "signal/bands.h"

namespace tav::mi {

inline constexpr uint32_t kFrameSlots = 16;
// Left, right and centre.
inline constexpr uint32_t kAnalysedChannels = 3;

// The two channels of a stereo frame, slot by slot, for the spatial cues.
struct ChannelData {
    std::array<BinArray, kFrameSlots> left;  // magnitudes
    std::array<BinArray, kFrameSlots> right;
    std::array<std::array<vmr_complex, kRowBins>, kFrameSlots> cross;  // left conj(right)
};

}  // namespace tav::mi

// The mono magnitude spectrum in block floating point: bin k stands for
// magnitudes[k] 2^(reference_exponent - exponent).
struct tav_gmx_pvt_mi_frame {
    uint32_t bins;
    float energy;  // the sum of `magnitudes`, times 2^-energy_shift
    int32_t energy_shift;
    int32_t reference_exponent;
    int32_t exponent;
    tav::BinArray magnitudes;
    tav::mi::ChannelData* channel_data;  // null without binaural analysis

    std::span<const float> spectrum() const { return {magnitudes.data(), bins}; }
};
