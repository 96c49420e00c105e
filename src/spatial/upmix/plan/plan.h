// The read-only description of a plan-driven upmix. A plan is up to three stages; a stage runs a node, which turns two
// channels of the block into four to nine. A node's outputs are numbered by position, and the stage maps positions to
// the block's channels.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tav {

inline constexpr uint32_t kMaxUpmixStages = 3;
inline constexpr uint32_t kMaxNodeChannels = 9;

// What a node spreads over its outputs: the ambience of each input, then up to three decorrelated signals.
inline constexpr uint32_t kAmbienceComponents = 2;
inline constexpr uint32_t kMaxMixingComponents = 5;

// On the steering circle 0 is input a alone, 256 both in phase, 512 input b alone and 768 both in opposite phase.
inline constexpr uint32_t kSteeringCircle = 1024;

// An arc of the steering circle, whose sources are panned between two outputs.
struct SteeringSegment {
    uint32_t end;
    std::array<uint32_t, 2> outputs;
    std::array<float, 4> matrix;  // a to the first, a to the second, b to the first, b to the second; all over 8
};

// Two tables of gains[position][component], each with a sum of squares of 2.
struct AmbienceGains {
    uint32_t components;
    const float* steady;
    const float* onset;
    float correlation;  // half the scalar product of the two
};

}  // namespace tav

struct tav_gmx_pvt_ngcs_steering_table {
    std::span<const tav::SteeringSegment> segments;
};

struct tav_gmx_pvt_ngcs_centre_spread_params {
    uint32_t centre;
    uint32_t left;
    uint32_t right;
    float left_gain;  // over 8
    float right_gain;
};

struct tav_gmx_pvt_ngcs_node_config {
    uint32_t channels;
    const tav_gmx_pvt_ngcs_centre_spread_params* centre_spread;  // null without a centre
    tav_gmx_pvt_ngcs_steering_table steering;
    std::array<int32_t, tav::kMaxNodeChannels> phase_flags;  // quarter turns of the steered sound: +1, -1 or 0
    tav::AmbienceGains for_loudspeakers;
    tav::AmbienceGains for_virtualizer;
};

struct tav_gmx_pvt_ngcs_stage {
    const tav_gmx_pvt_ngcs_node_config* node;
    uint32_t input_a;  // positions
    uint32_t input_b;
    std::array<uint32_t, tav::kMaxNodeChannels> channel_map;
};

struct tav_gmx_pvt_ngcs_upmix_plan {
    uint32_t input_channels;
    uint32_t output_channels;
    float gain;
    uint32_t stage_count;
    std::array<tav_gmx_pvt_ngcs_stage, tav::kMaxUpmixStages> stages;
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
