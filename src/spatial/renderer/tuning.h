// The records that give the headphone renderer its sound: a room, a head model and, optionally, fixed spectra for
// single loudspeakers. They are built in, or read from a blob (tuning_blob.h). Delays count slots. Per-bin arrays hold
// 80 bins in the grouped form of bin_groups.h. The renderer trusts the records.
#pragma once

#include <array>
#include <cstdint>

#include "spatial/renderer/bin_groups.h"
#include "spatial/renderer/group_coefs.h"
#include "spatial/renderer/object.h"

namespace tav::renderer {

// Floats per bin of the room's arrays.
inline constexpr uint32_t kOutMixCoefficients = kLines * 2 * 2;  // line, ear, real and imaginary part
inline constexpr uint32_t kLineFilterCoefficients = kLines * 2;
inline constexpr uint32_t kLineMatrixSize = kLines * kLines;

// The feedback of the built-in rooms. Orthogonal, so the line filters alone set the decay.
inline constexpr std::array<float, kLineMatrixSize> kHadamardMatrix = {
    0.5f, 0.5f, 0.5f, 0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f};

// How the interaural phase gets from one bin to the next.
enum PhaseStepType : uint8_t { kSameStep, kNewStep, kNoStep };

}  // namespace tav::renderer

struct corvane_hpvirt_tuning_room_coef {
    uint32_t num_ap_groups;
    const uint32_t* ap_delays;  // at least 1
    const float* ap_gains;
    uint32_t num_ap_units;  // the sum of the delays
    float ap_mode;
    const float* out_mix;
    uint32_t main_len;
    const uint32_t* line_delays;  // 1..main_len
    uint32_t out_tap_delay;       // below main_len
    const float* line_filters;
    const float* fb_matrix;  // row i, column j: from line i into line j
    const float* line_out_gains;
    uint32_t early_len;
    uint32_t num_early_taps;
    const uint32_t* early_delays;  // below early_len
    const float* early_gains;      // a spectrum per tap
    const float* early_matrices;   // one per tap; row j, column i: from line i into line j
    uint32_t basis_exponent;
    uint32_t num_bands;  // bins; 0 switches the room off

    // Otherwise only line 0 is diffused, and feeds all four.
    bool diffuses_four_lines() const { return ap_mode >= 0.5f; }
};

// Ear offsets and path scales are in metres; see head_model.h.
struct corvane_hpvirt_tuning_pca_coef {
    float distance_scale;
    float distance_gain_coef;  // the gain at D metres is 1 / sqrt(1 + coefficient D^2)
    uint32_t pos_warp;         // maps the room's cube onto a ball
    uint32_t room_hold_slots;  // the room rings this long after its last source has gone
    std::array<tav_gmx_pvt_corvane_group_coefs, tav::renderer::kRenderGroups> default_group_coefs;
    tav_gmx_pvt_corvane_group_base group_base;
    const float* sh_to_pc_left;  // a row of pan terms per component; not read when there are as many of each
    const float* sh_to_pc_right;
    const float* path_sh_left;  // the detour around the head, in pan terms
    const float* path_sh_right;
    const float* pc_basis_left;  // a complex value per bin and component
    const float* pc_basis_right;
    uint32_t reduced_form;             // the basis is real
    uint32_t phase_bins;               // the bins that get the interaural delay
    const uint32_t* phase_step_types;  // a PhaseStepType for each of them
    const float* phase_steps;          // radians per sample of delay, one for each kNewStep
    uint32_t matrix_exponent;
    float pan_ear_offset;
    float delay_ear_offset;
    float delay_path_scale;
    float level_ear_offset;
    float level_path_scale;
    int32_t basis_exponent;
    uint32_t num_pcs;
    uint32_t sample_rate;
    // The defaults of the direct renderer's modes.
    uint32_t near_is_anechoic;
    uint32_t crossfeed_mode;
    uint32_t head_tracking;
};

struct corvane_hpvirt_tuning_speaker_entry {
    int32_t position_class;
    tav::renderer::Spectrum left;
    tav::renderer::Spectrum right;
    std::array<float, tav::renderer::kLines> premix_gains;
};

struct corvane_hpvirt_tuning_speaker_coef {
    uint32_t num_entries;
    // By virtual speaker; null leaves it to the head model.
    std::array<const corvane_hpvirt_tuning_speaker_entry*, tav::renderer::kVirtualSpeakers> entries;
    uint32_t exponent;
};

struct tav_gmx_pvt_corvane_tuning {
    const corvane_hpvirt_tuning_room_coef* room;
    const corvane_hpvirt_tuning_pca_coef* pca;
    const corvane_hpvirt_tuning_speaker_coef* speaker;  // may be null

    bool operator==(const tav_gmx_pvt_corvane_tuning&) const = default;
};

extern "C" {
extern const corvane_hpvirt_tuning_room_coef CORVANE_HPVIRT_TUNING_ROOM_COEF_SR32KHZ;
extern const corvane_hpvirt_tuning_room_coef CORVANE_HPVIRT_TUNING_ROOM_COEF_SR44K1HZ;
extern const corvane_hpvirt_tuning_room_coef CORVANE_HPVIRT_TUNING_ROOM_COEF_SR48KHZ;
extern const corvane_hpvirt_tuning_pca_coef CORVANE_HPVIRT_TUNING_PCA_COEF_SR32KHZ;
extern const corvane_hpvirt_tuning_pca_coef CORVANE_HPVIRT_TUNING_PCA_COEF_SR44K1HZ;
extern const corvane_hpvirt_tuning_pca_coef CORVANE_HPVIRT_TUNING_PCA_COEF_SR48KHZ;

// For a base rate; any other rate counts as 48 kHz.
const corvane_hpvirt_tuning_room_coef* corvane_get_default_room_tuning_coef(uint32_t rate);
const corvane_hpvirt_tuning_pca_coef* corvane_get_default_pca_tuning_coef(uint32_t rate);
}

namespace tav::renderer {

using RoomTuning = corvane_hpvirt_tuning_room_coef;
using PcaTuning = corvane_hpvirt_tuning_pca_coef;
using SpeakerTuning = corvane_hpvirt_tuning_speaker_coef;

inline tav_gmx_pvt_corvane_tuning builtin_tuning(uint32_t base_rate) {
    return {corvane_get_default_room_tuning_coef(base_rate), corvane_get_default_pca_tuning_coef(base_rate), nullptr};
}

}  // namespace tav::renderer
