// Hearing protection holds the long-term level of a stereo output at a target.
//
// It measures the rms of both channels over a sliding window of up to 30 s, built from segments of about 100 ms, and
// glides a gain down until the level meets the target. The end chain runs it on PCM, just before the peak limiter.
#pragma once

#include <cstdint>

#include "base/setting.h"
#include "signal/gain.h"

namespace tav {

struct HearingProtectionSettings {
    static constexpr int32_t kMinWindowSeconds = 1;
    static constexpr int32_t kMaxWindowSeconds = 30;
    static constexpr tav_gmx_db16 kMinTarget = db16_from_db(-80);
    static constexpr int32_t kMinTimeMs = 200;
    static constexpr int32_t kMaxTimeMs = 6000;

    int32_t enable = 0;
    int32_t window = kMaxWindowSeconds;
    tav_gmx_pvt_log_gain target = 0.0f;
    int32_t attack = 1000;  // ms
    int32_t release = 2500;
};

}  // namespace tav

struct tav_gmx_pvt_hearing_protection_params {
    static constexpr tav::HearingProtectionSettings kDefaults{};

    tav::Setting<int32_t> enable{kDefaults.enable};
    tav::Setting<int32_t> window{kDefaults.window};
    tav::Setting<tav_gmx_pvt_log_gain> target{kDefaults.target};
    tav::Setting<int32_t> attack{kDefaults.attack};
    tav::Setting<int32_t> release{kDefaults.release};
    bool dirty = true;

    tav::HearingProtectionSettings active() const {
        return {enable.active, window.active, target.active, attack.active, release.active};
    }
};

struct tav_gmx_pvt_hearing_protection_state {
    int32_t enable = 0;
    int32_t sample_rate = 0;
    int32_t block_length = 0;
    int32_t attack_time = 0;  // ms, five time constants
    int32_t release_time = 0;
    float attack_coef = 0.0f;  // per block
    float release_coef = 0.0f;
    int32_t window_length = tav::HearingProtectionSettings::kMaxWindowSeconds;
    tav_gmx_pvt_log_gain target = 0.0f;
    float target_linear = 1.0f;

    float* ring = nullptr;  // the mean square of each completed segment
    int32_t ring_length = 0;
    int32_t ring_index = 0;
    int32_t segment_blocks = 0;
    int32_t block_index = 0;
    float energy = 0.0f;  // of the segment under way
    bool warm_up = true;  // until the first segment is complete
    float rms = 0.0f;
    float last_rms = 0.0f;

    float gain = 1.0f;
    float boundary_gain = 1.0f;  // the gain when the last segment ended
    float gain_target = 1.0f;
    float gain_step = 0.0f;  // per sample
    float next_gain = 0.0f;
    float last_coef = 0.0f;
};

extern "C" {

void tav_gmx_pvt_hearing_protection_param_init(tav_gmx_pvt_hearing_protection_params* params);
void tav_gmx_pvt_hearing_protection_update_control(tav_gmx_pvt_hearing_protection_params* params);

uint32_t TAV_GMX_PVT_hearing_protection_query_memory(int32_t rate, int32_t block_length);
// Starts disabled. `block_length` is a multiple of 4.
tav_gmx_pvt_hearing_protection_state* TAV_GMX_PVT_hearing_protection_init(void* memory, int32_t rate,
                                                                          int32_t block_length);
// Empties the window and returns the gain to 1.
void TAV_GMX_PVT_hearing_protection_reset_state(tav_gmx_pvt_hearing_protection_state* state);

// Switching on resets.
void TAV_GMX_PVT_hearing_protection_set_enable(tav_gmx_pvt_hearing_protection_state* state, int32_t on);
// Takes effect at the next reset.
void TAV_GMX_PVT_hearing_protection_set_rms_avg_time_win_len(tav_gmx_pvt_hearing_protection_state* state,
                                                             int32_t seconds);
// The measured rms is held at `target` x 2^-shift.
void TAV_GMX_PVT_hearing_protection_set_rms_attenuation_target(tav_gmx_pvt_hearing_protection_state* state,
                                                               tav_gmx_pvt_log_gain target, int32_t shift);
void TAV_GMX_PVT_hearing_protection_set_rms_attenuation_attack_time(tav_gmx_pvt_hearing_protection_state* state,
                                                                    int32_t ms);
void TAV_GMX_PVT_hearing_protection_set_rms_attenuation_release_time(tav_gmx_pvt_hearing_protection_state* state,
                                                                     int32_t ms);

int32_t TAV_GMX_PVT_hearing_protection_get_enable(const tav_gmx_pvt_hearing_protection_state* state);
int32_t TAV_GMX_PVT_hearing_protection_get_rms_avg_time_win_len(const tav_gmx_pvt_hearing_protection_state* state);
float TAV_GMX_PVT_hearing_protection_get_rms_attenuation_target(const tav_gmx_pvt_hearing_protection_state* state);
int32_t TAV_GMX_PVT_hearing_protection_get_rms_attenuation_attack_time(
    const tav_gmx_pvt_hearing_protection_state* state);
int32_t TAV_GMX_PVT_hearing_protection_get_rms_attenuation_release_time(
    const tav_gmx_pvt_hearing_protection_state* state);

// The two halves of a block's control work: measure the two rows as if scaled by `scale` x 2^shift, and move the gain.
void TAV_GMX_PVT_hearing_protection_rms_calculation(tav_gmx_pvt_hearing_protection_state* state, float scale,
                                                    int32_t shift, const float* const* channels);
void TAV_GMX_PVT_hearing_protection_rms_gain_calculation(tav_gmx_pvt_hearing_protection_state* state);

// Measures one block of two rows and applies the gain; `out` may be `in`.
void TAV_GMX_PVT_hearing_protection_process(tav_gmx_pvt_hearing_protection_state* state, float scale, int32_t shift,
                                            const float* const* in, float* const* out);
}
