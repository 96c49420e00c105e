// The layouts, rates and sample formats that the effect accepts, and what the core calls them.
//
// The framework interleaves the channels in the order of the mask's bits. The core takes 4 and 5 as its surround pair,
// which stands at the side, and 6 and 7 of a 7.x layout as its rear pair; but the bits of a 7.x mask name the back pair
// (4 and 5) before the side pair (6 and 7). So the views of a 7.x buffer give the core the two pairs the other way
// round.
#pragma once

#include <system/audio.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/tav_gmx.h"

namespace tav {

struct StreamLayout {
    audio_channel_mask_t mask;
    int32_t channels;
    tav_gmx_process_format inputFormat;
    // For a stereo output, only while the `dom` parameter asks for nothing else.
    tav_gmx_output_mode outputMode;
    // The side pair follows the back pair.
    bool hasSidePairLast = false;
};

inline constexpr std::array<StreamLayout, 7> kStreamLayouts = {{
    {AUDIO_CHANNEL_OUT_STEREO, 2, TAV_GMX_FORMAT_STEREO, TAV_GMX_OUTPUT_STEREO},
    {AUDIO_CHANNEL_OUT_5POINT1, 6, TAV_GMX_FORMAT_5_1, TAV_GMX_OUTPUT_5_1},
    {AUDIO_CHANNEL_OUT_7POINT1, 8, TAV_GMX_FORMAT_7_1, TAV_GMX_OUTPUT_7_1, true},
    {AUDIO_CHANNEL_OUT_5POINT1POINT2, 8, TAV_GMX_FORMAT_5_1_2, TAV_GMX_OUTPUT_5_1_2},
    {AUDIO_CHANNEL_OUT_7POINT1POINT2, 10, TAV_GMX_FORMAT_7_1_2, TAV_GMX_OUTPUT_7_1_2, true},
    {AUDIO_CHANNEL_OUT_5POINT1POINT4, 10, TAV_GMX_FORMAT_5_1_4, TAV_GMX_OUTPUT_5_1_4},
    {AUDIO_CHANNEL_OUT_7POINT1POINT4, 12, TAV_GMX_FORMAT_7_1_4, TAV_GMX_OUTPUT_7_1_4, true},
}};

// Null for a mask that is not supported.
constexpr const StreamLayout* findStreamLayout(audio_channel_mask_t mask) {
    const auto* layout = std::ranges::find(kStreamLayouts, mask, &StreamLayout::mask);
    return layout != kStreamLayouts.end() ? layout : nullptr;
}

// Where the core's channel lies in a frame of the framework's.
constexpr int32_t framePosition(const StreamLayout& layout, int32_t channel) {
    constexpr int32_t kSurroundLeft = 4, kRearLeft = 6, kPair = 2;
    if (!layout.hasSidePairLast || channel < kSurroundLeft || channel >= kRearLeft + kPair) return channel;
    return channel < kRearLeft ? channel + kPair : channel - kPair;
}

constexpr bool isSupportedRate(int32_t rate) {
    constexpr std::array kRates = {32000, 44100, 48000, 88200, 96000, 176400, 192000};
    return std::ranges::find(kRates, rate) != kRates.end();
}

inline constexpr int32_t kBaseBlockFrames = 256;

// The core's block.
constexpr int32_t blockFramesAt(int32_t rate) {
    if (rate == 176400 || rate == 192000) return 4 * kBaseBlockFrames;
    return rate == 88200 || rate == 96000 ? 2 * kBaseBlockFrames : kBaseBlockFrames;
}

inline constexpr tav_gmx_sample_type kNoSampleType = 0;

constexpr tav_gmx_sample_type sampleTypeOf(audio_format_t format) {
    switch (format) {
        case AUDIO_FORMAT_PCM_16_BIT:
            return TAV_GMX_SAMPLE_INT16;
        case AUDIO_FORMAT_PCM_32_BIT:
        case AUDIO_FORMAT_PCM_8_24_BIT:  // deliberately taken as Q31, in and out
            return TAV_GMX_SAMPLE_INT32;
        case AUDIO_FORMAT_PCM_FLOAT:
            return TAV_GMX_SAMPLE_FLOAT;
        default:
            return kNoSampleType;
    }
}

}  // namespace tav
