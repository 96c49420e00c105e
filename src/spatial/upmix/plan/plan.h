// The read-only description of a plan-driven upmix. A plan is up to three stages; a stage runs a node, which turns two
// channels of the block into four to nine. A node's outputs are numbered by position, and the stage maps positions to
// the block's channels. The records are exported, so the order of their fields is fixed.
#pragma once

#include <array>
#include <cstdint>

namespace tav {

inline constexpr uint32_t kMaxUpmixStages = 3;
inline constexpr uint32_t kMaxNodeChannels = 9;

// What a node spreads over its outputs: the ambience of each input, then up to three decorrelated signals.
inline constexpr uint32_t kAmbienceComponents = 2;
inline constexpr uint32_t kMaxMixingComponents = 5;

// On the steering circle 0 is input a alone, 256 both in phase, 512 input b alone and 768 both in opposite phase.
inline constexpr uint32_t kSteeringCircle = 1024;

// a to the first output, a to the second, b to the first, b to the second; all over 8.
using SteeringMatrix = std::array<float, 4>;
using OutputPair = std::array<uint32_t, 2>;

// Two tables of gains[position][component], each with a sum of squares of 2.
struct AmbienceGains {
    uint32_t components;
    const float* steady;
    const float* onset;
    float correlation;  // half the scalar product of the two
};

}  // namespace tav

// Cuts the steering circle into segments, each of which pans its sources between two outputs.
struct tav_gmx_pvt_ngcs_steering_table {
    const tav::SteeringMatrix* matrices;
    const tav::OutputPair* outputs;
    const uint32_t* ends;
    uint32_t segment_count;
};

struct tav_gmx_pvt_ngcs_centre_spread_params {
    uint32_t centre;
    uint32_t side_count;  // informative: always the left and the right
    uint32_t left;
    uint32_t right;
    std::array<uint32_t, 2> reserved;
    float left_gain;  // over 8
    float right_gain;
};

struct tav_gmx_pvt_ngcs_node_config {
    uint32_t channels;
    const tav_gmx_pvt_ngcs_centre_spread_params* centre_spread;  // null without a centre
    tav_gmx_pvt_ngcs_steering_table steering;
    const int32_t* phase_flags;  // per position, quarter turns of the steered sound: +1, -1 or 0
    uint32_t speaker_components;
    const float* speaker_steady;
    const float* virtual_steady;
    float speaker_correlation;
    float virtual_correlation;
    const float* speaker_onset;
    const float* virtual_onset;

    constexpr tav::AmbienceGains for_loudspeakers() const {
        return {speaker_components, speaker_steady, speaker_onset, speaker_correlation};
    }
    constexpr tav::AmbienceGains for_virtualizer() const {
        return {tav::kAmbienceComponents, virtual_steady, virtual_onset, virtual_correlation};
    }
};

struct tav_gmx_pvt_ngcs_stage {
    const tav_gmx_pvt_ngcs_node_config* node;
    uint32_t input_a;  // positions
    uint32_t input_b;
    const uint32_t* channel_map;
};

struct tav_gmx_pvt_ngcs_upmix_plan {
    uint32_t input_channels;
    uint32_t output_channels;
    float gain;
    uint32_t stage_count;
    const tav_gmx_pvt_ngcs_stage* stages;
};

extern "C" {

extern const tav_gmx_pvt_ngcs_node_config A_NGCS_NODE_5CH;
extern const tav_gmx_pvt_ngcs_node_config A_NGCS_NODE_7CH;
extern const tav_gmx_pvt_ngcs_node_config A_NGCS_NODE_5CH_2TOP;
extern const tav_gmx_pvt_ngcs_node_config A_NGCS_NODE_7CH_2TOP;
extern const tav_gmx_pvt_ngcs_node_config A_NGCS_NODE_4CH_CC;
extern const tav_gmx_pvt_ngcs_node_config A_NGCS_NODE_6CH_CC;
extern const tav_gmx_pvt_ngcs_node_config A_NGCS_NODE_4CH_2TOP_CC;
extern const tav_gmx_pvt_ngcs_node_config A_NGCS_NODE_6CH_2TOP_CC;
extern const tav_gmx_pvt_ngcs_node_config A_NGCS_NODE_SURR_TO_BACK;
extern const tav_gmx_pvt_ngcs_node_config A_NGCS_NODE_SURR_TO_BACK_TOP;
extern const tav_gmx_pvt_ngcs_node_config A_NGCS_NODE_PAIR_TO_TOP;
}
