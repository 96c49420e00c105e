/*
 * Measures the level of a two-channel signal over a long window and ramps a common gain so that
 * the level does not stay above a target. Each block adds its mean square to the current segment;
 * a full segment goes into a ring, from which a new rms is taken. The gain is then moved once per
 * block toward a value chosen from the last two rms readings, and applied as a straight line
 * across the block. The measurement is made on the input, before the gain, so the target gain
 * follows directly from the ratio of limit and rms.
 */
#include "dynamics/hearing_protection.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/arena.h"
#include "base/simd.h"

namespace tav {
namespace {

using State = tav_gmx_pvt_hearing_protection_state;
using Limits = HearingProtectionSettings;

constexpr uint32_t kChannels = 2;
constexpr int32_t kSegmentsPerSecond = 10;
constexpr int32_t kInitialAttackMs = 40;
constexpr int32_t kInitialReleaseMs = 160;
constexpr float kRmsAfterReset = 0.0001f;

// Levels within 0.01 dB of each other count as equal.
constexpr float kHysteresis = 0.99884939f;
// 0.02 dB: the first reading after a reset looks like a falling level, and so gets the gentle release time.
constexpr float kFirstReadingFall = 1.0023052f;

// The added one keeps the count above zero and the segment just over 100 ms: at 48000 Hz with
// blocks of 256, 4800 / 256 gives 18, so 19 blocks or 4864 samples.
int32_t blocks_per_segment(int32_t rate, int32_t block_length) { return rate / kSegmentsPerSecond / block_length + 1; }

// Rounds down to whole segments: 30 s in the example above is 1440000 / 4864 = 296.
int32_t segments_in(int32_t seconds, int32_t rate, int32_t block_length) {
    return seconds * rate / (blocks_per_segment(rate, block_length) * block_length);
}

// Sizing and placement both run through this function, so the size asked for and the memory used
// agree. The ring is made for the longest window, which lets a reset change the window without new
// memory.
State* lay_out(Arena& arena, int32_t rate, int32_t block_length) {
    State* state = arena.make<State>();
    float* ring = arena.make<float>(segments_in(Limits::kMaxWindowSeconds, rate, block_length));
    if (state) state->ring = ring;
    return state;
}

// After `ms` milliseconds e^-5, or 0.7 %, of the distance to the target is left. Blocks of 256 at
// 48000 Hz last 5.33 ms, so 1000 ms gives e^-0.0267 = 0.974 per block. `ms` must be above zero.
float smoothing_per_block(const State& state, int32_t ms) {
    constexpr float kFiveTimeConstants = -7213.475f;  // -5 log2(e), times 1000 ms
    return fast_exp2(kFiveTimeConstants * static_cast<float>(state.block_length) /
                     (static_cast<float>(state.sample_rate) * static_cast<float>(ms)));
}

float reciprocal(int32_t count) { return 1.0f / static_cast<float>(count); }

// The mean runs over both channels together, so a signal in one channel alone reads half the power
// of the same signal in both.
float mean_square(const float* const* channels, int32_t length) {
    F4 sum = 0.0f;
    for (uint32_t channel = 0; channel < kChannels; ++channel) {
        for (int32_t i = 0; i < length; i += kLanes) {
            const F4 x = F4::load(channels[channel] + i);
            sum += x * x;
        }
    }
    return sum_lanes(sum) * reciprocal(kChannels * length);
}

// Slots that are still empty count as silence, so the reading ramps up over the first window.
void complete_segment(State& state) {
    state.ring[state.ring_index] = state.energy;
    if (++state.ring_index == state.ring_length) state.ring_index = 0;
    state.energy = 0.0f;
    state.block_index = 0;
    // The current block's ramp has not run yet, so this is the gain at the end of the previous
    // block.
    state.boundary_gain = state.gain;

    // Summing the whole ring each time, instead of keeping a running total, stops rounding errors
    // from building up.
    const float sum = std::accumulate(state.ring, state.ring + state.ring_length, 0.0f);
    const float rms = std::sqrt(sum * reciprocal(state.ring_length));
    state.last_rms = state.warm_up ? rms * kFirstReadingFall : state.rms;
    state.rms = rms;
    state.warm_up = false;
}

struct Glide {
    float target;
    float coef;
};

Glide choose_glide(const State& state) {
    const float limit = state.target_linear;
    if (limit > state.rms * kHysteresis) {
        const bool is_at_limit = state.rms > limit * kHysteresis;
        return is_at_limit ? Glide{state.boundary_gain, state.last_coef} : Glide{1.0f, state.release_coef};
    }
    const bool is_rising = state.last_rms <= state.rms * kHysteresis;
    const bool is_falling = state.rms <= state.last_rms * kHysteresis;
    // The rms cannot be zero here for a positive limit, since the branch above takes that case. A
    // level that neither rises nor falls keeps the previous coefficient, so the glide under way
    // does not change speed.
    return {limit / state.rms, is_rising ? state.attack_coef : is_falling ? state.release_coef : state.last_coef};
}

void apply_gain_ramp(State& state, const float* const* in, float* const* out) {
    const F4 start = state.gain;
    const F4 step = state.gain_step;
    // Positions count from 1, so the last sample of the block reaches the new gain and the next
    // block continues without a step.
    F4 position(1.0f, 2.0f, 3.0f, 4.0f);
    for (int32_t i = 0; i < state.block_length; i += kLanes) {
        const F4 gain = start + position * step;
        for (uint32_t channel = 0; channel < kChannels; ++channel) {
            (F4::load(in[channel] + i) * gain).store(out[channel] + i);
        }
        position += static_cast<float>(kLanes);
    }
    // Advances by the step rather than copying `next_gain`, which is still 0 during warm-up while
    // the gain has to stay at 1.
    state.gain += static_cast<float>(state.block_length) * state.gain_step;
}

}  // namespace
}  // namespace tav

using namespace tav;

void tav_gmx_pvt_hearing_protection_param_init(tav_gmx_pvt_hearing_protection_params* params) { *params = {}; }

// One flag guards all five settings, so they become active together.
void tav_gmx_pvt_hearing_protection_update_control(tav_gmx_pvt_hearing_protection_params* params) {
    if (!params->dirty) return;
    commit(params->enable, params->window, params->target, params->attack, params->release);
    params->dirty = false;
}

uint32_t TAV_GMX_PVT_hearing_protection_query_memory(int32_t rate, int32_t block_length) {
    return bytes_for(lay_out, rate, block_length);
}

State* TAV_GMX_PVT_hearing_protection_init(void* memory, int32_t rate, int32_t block_length) {
    Arena arena(memory);
    State* state = lay_out(arena, rate, block_length);
    // The rate and block length have to be stored before the time setters and the reset, which
    // compute from them.
    state->sample_rate = rate;
    state->block_length = block_length;
    state->segment_blocks = blocks_per_segment(rate, block_length);
    TAV_GMX_PVT_hearing_protection_set_rms_attenuation_attack_time(state, kInitialAttackMs);
    TAV_GMX_PVT_hearing_protection_set_rms_attenuation_release_time(state, kInitialReleaseMs);
    TAV_GMX_PVT_hearing_protection_reset_state(state);
    return state;
}

// Enable, target and the two times survive a reset.
void TAV_GMX_PVT_hearing_protection_reset_state(State* state) {
    // The ring has room for the longest window only.
    const int32_t seconds = std::clamp(state->window_length, Limits::kMinWindowSeconds, Limits::kMaxWindowSeconds);
    state->ring_length = segments_in(seconds, state->sample_rate, state->block_length);
    std::fill_n(state->ring, state->ring_length, 0.0f);
    state->ring_index = state->block_index = 0;
    state->energy = 0.0f;
    state->warm_up = true;
    state->rms = state->last_rms = kRmsAfterReset;
    state->gain = state->boundary_gain = state->gain_target = 1.0f;
    state->gain_step = state->next_gain = state->last_coef = 0.0f;
}

// Repeating the current value does not disturb a running measurement. Processing does not look at
// this flag, so the caller decides whether to run it.
void TAV_GMX_PVT_hearing_protection_set_enable(State* state, int32_t on) {
    if (on == state->enable) return;
    state->enable = on;
    if (on == 1) TAV_GMX_PVT_hearing_protection_reset_state(state);
}

void TAV_GMX_PVT_hearing_protection_set_rms_avg_time_win_len(State* state, int32_t seconds) {
    state->window_length = seconds;
}

void TAV_GMX_PVT_hearing_protection_set_rms_attenuation_target(State* state, tav_gmx_pvt_log_gain target,
                                                               int32_t shift) {
    state->target = target;
    // Each unit of shift halves the linear limit.
    state->target_linear = fast_exp2(target * kExactOctavesPerLogUnit) * power_of_two(-shift);
}

void TAV_GMX_PVT_hearing_protection_set_rms_attenuation_attack_time(State* state, int32_t ms) {
    state->attack_time = ms;
    state->attack_coef = smoothing_per_block(*state, ms);
}

void TAV_GMX_PVT_hearing_protection_set_rms_attenuation_release_time(State* state, int32_t ms) {
    state->release_time = ms;
    state->release_coef = smoothing_per_block(*state, ms);
}

int32_t TAV_GMX_PVT_hearing_protection_get_enable(const State* state) { return state->enable; }
int32_t TAV_GMX_PVT_hearing_protection_get_rms_avg_time_win_len(const State* state) { return state->window_length; }
float TAV_GMX_PVT_hearing_protection_get_rms_attenuation_target(const State* state) { return state->target; }
int32_t TAV_GMX_PVT_hearing_protection_get_rms_attenuation_attack_time(const State* state) {
    return state->attack_time;
}
int32_t TAV_GMX_PVT_hearing_protection_get_rms_attenuation_release_time(const State* state) {
    return state->release_time;
}

void TAV_GMX_PVT_hearing_protection_rms_calculation(State* state, float scale, int32_t shift,
                                                    const float* const* channels) {
    const float amplitude = scale * power_of_two(shift);
    // Dividing each block by the block count makes the finished sum the mean square of the
    // segment. The amplitude enters squared: a scale of 1 with a shift of 1 counts fourfold.
    state->energy +=
        amplitude * amplitude * mean_square(channels, state->block_length) * reciprocal(state->segment_blocks);
    if (++state->block_index >= state->segment_blocks) complete_segment(*state);
}

void TAV_GMX_PVT_hearing_protection_rms_gain_calculation(State* state) {
    // Until the first reading the step keeps its reset value of 0, so the signal passes at a gain
    // of 1.
    if (state->warm_up) return;
    const Glide glide = choose_glide(*state);
    state->gain_target = glide.target;
    state->last_coef = glide.coef;
    // From a gain of 1 toward 0.5 with a coefficient of 0.974, the next gain is 0.5 + 0.974 x 0.5
    // = 0.987.
    state->next_gain = glide.target + glide.coef * (state->gain - glide.target);
    state->gain_step = (state->next_gain - state->gain) * reciprocal(state->block_length);
}

void TAV_GMX_PVT_hearing_protection_process(State* state, float scale, int32_t shift, const float* const* in,
                                            float* const* out) {
    // Measuring comes first because `out` may overwrite `in`.
    TAV_GMX_PVT_hearing_protection_rms_calculation(state, scale, shift, in);
    TAV_GMX_PVT_hearing_protection_rms_gain_calculation(state);
    apply_gain_ramp(*state, in, out);
}
