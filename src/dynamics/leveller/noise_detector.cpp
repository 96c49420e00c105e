/*
 * Estimates for each block how clean the input is, as opposed to stationary noise, and turns that
 * into a weight from 0 to 1. The event results drive a state machine that raises the weight at
 * events and lets it fade through steady, flat stretches. A tracked noise floor and spectral tilt
 * then moderate a verdict of noise, and a history of clean blocks moderates it further. These
 * corrections shape only the result; the state machine goes on from its own weight. Counters and
 * averages advance with each call, so blocks must come once and in sequence.
 */
#include "dynamics/leveller/noise_detector.h"

#include <algorithm>
#include <numbers>

#include "dynamics/leveller/specific_loudness.h"

using namespace tav;

// Serves as the first noise floor and as the ceiling when the floor is relaxed upwards.
constexpr BandArray TAV_GMX_PVT_A_ASA_NOISE_TEMPLATE = {
    0.258186f, 0.36833f,  0.421715f, 0.435188f, 0.454031f, 0.451003f, 0.442377f, 0.437778f, 0.459787f, 0.458008f,
    0.467613f, 0.460866f, 0.457026f, 0.448791f, 0.441916f, 0.445847f, 0.442286f, 0.431819f, 0.434307f, 0.360185f};

namespace {

using State = tav_gmx_pvt_asa_noise_state;
using Events = tav_gmx_pvt_asa_event_result;

// Marks on the scale of the mean linear loudness.
constexpr float kSilentSone = 1e-10f;
constexpr float kAudibleSone = 1e-6f;
constexpr float kFaintSone = 0.09f;
constexpr float kSoftSone = 0.15f;
constexpr float kLoudestNoiseSone = 0.25f;
constexpr float kLoudSone = 0.3f;
constexpr float kMaxSone = 0.6f;

// Marks on the scales of the flux score, the attack weight and the skew weight.
constexpr float kStillFlux = 1e-5f;
constexpr float kStationaryFlux = 0.2f;
constexpr float kRecentEvent = 0.3f;
constexpr float kFlatSkew = 0.5f;
constexpr float kPeakySkew = 0.9f;
constexpr float kTonalSkew = 0.99f;
constexpr float kPureToneSkew = 0.999f;

// The mode moves between 0 and this value, up by one at a steady block and down by one at an
// event.
constexpr int32_t kSteadiestMode = 3;
constexpr int32_t kStillBlocks = 2;
constexpr int32_t kLongSteadyBlocks = 400;
constexpr int32_t kHistoryBlocks = 2200;
// One kind of block prevails when it outnumbers the other by this much.
constexpr int32_t kPrevailing = 4;

float clamp_weight(float weight) { return std::clamp(weight, 0.0f, 1.0f); }
// Goes `share` of the way from the weight to 1: 0.2 with a share of 0.25 becomes 0.4. A weight
// above 1 would be pulled down, which is why factors that may exceed 1 are clamped first.
float toward_clean(float weight, float share) { return weight + share * (1.0f - weight); }
void count_up(int32_t& count, int32_t limit) { count = std::min(count + 1, limit); }
void count_down(int32_t& count) { count = std::max(count - 1, 0); }

float fast_exp(float x) { return fast_exp2(std::numbers::log2e_v<float> * x); }
// The added octave undoes the half that is built into `energy_of` and into the band pairs of
// `track_tilt`.
float log2_of_twice(float x) { return fast_log2_cubic(x) + 1.0f; }
float log_of_twice(float x) { return log2_of_twice(x) * std::numbers::ln2_v<float>; }
// Falls from 1 to 0.
float sigmoid(float octaves) { return 1.0f / (1.0f + fast_exp2(octaves)); }

// Half the mean of e^loudness.
float energy_of(const BandArray& specific, uint32_t bands) {
    BandArray energies;
    const auto exponential = [](F4 loudness) { return fast_exp2(loudness * std::numbers::log2e_v<float>); };
    map_bands(energies.data(), bands, exponential, specific.data());
    float sum = 0.0f;
    for (uint32_t b = 0; b < bands; ++b) sum += energies[b];
    // The divisor stays at kMaxBands when fewer bands are in use, so the absent ones count as zero
    // energy.
    return 0.5f / kMaxBands * sum;
}

// Silence is tested first, so that a pending reset outlasts it and the next audible block seeds
// the floor. Without a reset the floor drops at once to a lower input and does not rise here.
void track_noise_floor(State& state, const BandArray& specific, uint32_t bands, float sone) {
    float* floor = state.noise_template.data();
    if (sone <= 0.0f) {
        // In silence the floor sinks by a tenth of the distance per block: 0.4 over an input of 0
        // becomes 0.36.
        const auto sink = [](F4 held, F4 now) { return held * 0.9f + fast_min(now, held) * 0.1f; };
        map_bands(floor, bands, sink, floor, specific.data());
    } else if (state.template_reset) {
        std::copy_n(specific.begin(), bands, floor);
        state.template_reset = false;
    } else {
        map_bands(floor, bands, fast_min, floor, specific.data());
    }
}

// A lasting flat spectrum draws the floor up again, but never above typical noise.
void relax_noise_floor(State& state, const BandArray& specific, uint32_t bands, const Events& events) {
    constexpr int32_t kSlowAfterBlocks = 10;
    constexpr int32_t kFastAfterBlocks = 20;
    if (events.flux_score > 0.0f || events.skew_weight >= kFlatSkew) {
        state.relax_count = 0;
        return;
    }
    const int32_t blocks = state.relax_count;
    const bool is_fast = blocks >= kFastAfterBlocks;
    // Going back by 2 makes the count cycle through 20, 18 and 19, so one block in three relaxes
    // at the fast rate and the other two at the slow one.
    state.relax_count = is_fast ? blocks - 2 : blocks + 1;
    if (blocks < kSlowAfterBlocks) return;
    // A held 0.2, an input of 0.5 and a typical 0.4 give 0.2 * 0.999 + 0.4 * 0.001 = 0.2002 at the
    // slow rate. The outer minimum also brings down a floor that was seeded above typical noise.
    const auto relax = [keep = is_fast ? 0.99f : 0.999f, take = is_fast ? 0.01f : 0.001f](F4 held, F4 now, F4 typical) {
        return fast_min(held * keep + fast_min(now, typical) * take, typical);
    };
    float* floor = state.noise_template.data();
    map_bands(floor, bands, relax, floor, specific.data(), TAV_GMX_PVT_A_ASA_NOISE_TEMPLATE.data());
}

// Compares the two bands around 200 Hz with the two around 1.2 kHz.
void track_tilt(State& state, const float* excitation, uint32_t bands) {
    constexpr uint32_t kLowBand = 1;
    constexpr uint32_t kHighBand = 7;
    float* levels = state.tilt_levels.data();
    if (state.tilt_reset) {
        std::copy_n(excitation, bands, levels);
        state.tilt_reset = false;
    } else {
        const auto average = [](F4 now, F4 held) { return now * 0.02f + held * 0.98f; };
        map_bands(levels, bands, average, excitation, levels);
    }
    // The pair is averaged as energies, so the stronger band dominates; two levels of 0.4 give 0.4
    // again. A tenth of the new value enters per block.
    const auto follow_pair = [=](float energy, uint32_t band) {
        return 0.1f * log_of_twice(0.25f * fast_exp(levels[band]) + 0.25f * fast_exp(levels[band + 1])) + 0.9f * energy;
    };
    state.low_energy = follow_pair(state.low_energy, kLowBand);
    state.high_energy = follow_pair(state.high_energy, kHighBand);
    // Positive when the low pair is the stronger, which `weigh_spectrum` takes as a sign of noise.
    state.tilt = state.low_energy - state.high_energy;
}

// What a block without an event leaves of the clean weight: the flatter the spectrum, the less.
float steady_decay(float skew) { return skew <= kPureToneSkew ? 2 * (0.022f * skew + 0.4812f) : 1.0f; }
// Reaches 1 at a skew of 0.9; above that the weight grows instead of fading.
float changing_decay(float skew) { return 2 * (0.02f * skew + 0.482f); }
// A pure tone is no noise, however steady.
float recovered_on_tone(float weight, float skew) { return skew <= kPureToneSkew ? weight : 0.98f * weight + 0.02f; }

float weight_at_weak_event(const State& state, const Events& events) {
    if (state.mode == 0) return 1.0f;
    const float skew = events.skew_weight;
    float weight = state.weight;
    if (skew > kTonalSkew) {
        weight = 0.1f + 0.9f * weight;
    } else if (skew > kPeakySkew) {
        weight = changing_decay(skew) * (0.95f * weight + 0.05f);
    }
    return toward_clean(std::min(weight, 1.0f), 0.25f * events.flux_score);
}

float weight_at_strong_event(const State& state, const Events& events, float sone) {
    // A moderately loud event is still doubted if noisy blocks outnumber clean ones more than four
    // to one. The weight then goes only a fifth of the way to 1, from 0.5 to 0.6 for instance.
    const bool is_amid_noise = sone > kSoftSone && sone < kLoudestNoiseSone && events.skew_weight < 1.0f &&
                               state.noisy_count > kPrevailing * state.clean_count;
    return sone < kSoftSone || is_amid_noise ? 0.2f + 0.8f * state.weight : 1.0f;
}

float weight_while_changing(const State& state, const Events& events) {
    const float flux = events.flux_score;
    if (state.mode == 0) return toward_clean(clamp_weight(state.weight * changing_decay(events.skew_weight)), flux);
    if (events.skew_weight > kTonalSkew && state.weight < 1.0f) {
        return toward_clean(clamp_weight(state.weight + 0.1f), flux);
    }
    return toward_clean(state.weight, 0.25f * flux);
}

float classify_still_block(State& state, const Events& events, float sone) {
    // The first still blocks are only counted, so that a brief lull does not yet lower the weight.
    if (state.still_count < kStillBlocks) {
        ++state.still_count;
        return state.weight;
    }
    // Near silence and loud input are no evidence of noise, so the weight holds and the steady
    // stretch starts over.
    if (sone <= kAudibleSone || sone >= kLoudestNoiseSone) {
        state.steady_count = 0;
        return state.weight;
    }
    float decay = steady_decay(events.skew_weight);
    // Halves the fading after a long steady stretch: 0.9844 becomes 0.9922. The count may go one
    // past kLongSteadyBlocks, without which this test could never be met.
    if (state.steady_count > kLongSteadyBlocks && state.mode == kSteadiestMode) decay = 0.5f + 0.5f * decay;
    count_up(state.steady_count, kLongSteadyBlocks + 1);
    if (events.attack_weight < kRecentEvent) count_up(state.mode, kSteadiestMode);
    return recovered_on_tone(state.weight, events.skew_weight) * decay;
}

// Steps the state machine and returns the block's clean weight.
float classify(State& state, const Events& events, float sone) {
    if (events.flux_event) {
        const bool is_weak = events.flux_score < 1.0f && sone < kLoudSone;
        const float weight =
            is_weak ? weight_at_weak_event(state, events) : weight_at_strong_event(state, events, sone);
        // Both weight functions look at the mode or the history before the event, so the mode is
        // lowered only after they have run.
        count_down(state.mode);
        state.steady_count = 0;
        return weight;
    }
    if (events.attack_weight >= kRecentEvent && state.mode == 0) {
        state.steady_count = state.still_count = 0;
        const float skew = events.skew_weight;
        return toward_clean(clamp_weight(steady_decay(skew) * recovered_on_tone(state.weight, skew)),
                            events.flux_score);
    }
    if (events.flux_score >= kStillFlux) {
        state.steady_count = 0;
        // In a higher mode the still count outlasts a small change, and the next still block need
        // not wait again.
        if (state.mode == 0) state.still_count = 0;
        return weight_while_changing(state, events);
    }
    return classify_still_block(state, events, sone);
}

// A verdict of noise holds only as far as the input is close to the noise floor and its spectrum is tilted like noise.
float weigh_spectrum(State& state, float log_above_floor) {
    constexpr float kFloorMargin = 0.09f;
    constexpr float kMaxTilt = 0.1f;
    constexpr float kRatioSteepness = 0.78125f * 92.33248f;
    constexpr float kTiltSteepness = 0.78125f * 184.66496f;
    // Both switches are soft. This one is a half when the input lies kFloorMargin above the floor
    // and falls to 0 beyond it; the one for the tilt is a half at no tilt. Clamping the tilt keeps
    // its exponent within about 14.4 either way.
    const float near_floor = sigmoid((log_above_floor - kFloorMargin) * kRatioSteepness);
    const float tilted = 1.0f - sigmoid(std::clamp(state.tilt, -kMaxTilt, kMaxTilt) * kTiltSteepness);
    state.loudness_ratio_weight = 0.9f * state.loudness_ratio_weight + 0.1f * near_floor;
    state.tilt_weight = 0.9f * state.tilt_weight + 0.1f * tilted;
    // A weight of 0.2 with both averages at 0.5 gives 1 - 0.8 * 0.25 = 0.8. If either average is
    // 0, the result is fully clean.
    return 1.0f - (1.0f - state.weight) * state.loudness_ratio_weight * state.tilt_weight;
}

void update_history(State& state, float sone, float weight) {
    constexpr float kCleanWeight = 0.9f;
    constexpr float kNoisyWeight = 0.5f;
    // While a reset is pending, the counts start over with each block.
    if (state.template_reset) state.clean_count = state.noisy_count = 0;
    if (sone > kFaintSone && weight > kCleanWeight) count_up(state.clean_count, kHistoryBlocks);
    if (sone < kFaintSone || weight < kCleanWeight) count_down(state.clean_count);
    if (weight < kNoisyWeight) {
        count_up(state.noisy_count, kHistoryBlocks);
    } else {
        count_down(state.noisy_count);
    }
    // `noisy_weight` rises towards 1 while clean blocks prevail and falls otherwise, fastest when
    // they do not even lead. From 0 it takes 100 blocks to reach about 0.63.
    if (state.clean_count > kPrevailing * state.noisy_count) {
        state.noisy_weight = 0.99f * state.noisy_weight + 0.01f;
    } else {
        state.noisy_weight *= state.clean_count > state.noisy_count ? 0.98f : 0.9f;
    }
}

}  // namespace

uint32_t TAV_GMX_PVT_asa_noise_query_memory(uint32_t /*bands*/) { return bytes_for<State>(); }

State* TAV_GMX_PVT_asa_noise_init(uint32_t /*bands*/, void* memory) {
    auto* state = make_in<State>(memory);
    state->noise_template = TAV_GMX_PVT_A_ASA_NOISE_TEMPLATE;
    return state;
}

void TAV_GMX_PVT_asa_noise_detect_process(const Events* events, const float* excitation, int32_t restart,
                                          uint32_t bands, const tav_gmx_pvt_ldn_smoothing_record* smoothing,
                                          State* state, tav_gmx_pvt_asa_noise_result* result) {
    constexpr float kMinFloorEnergy = 0.0005f;
    constexpr float kSilentLogEnergy = 0.2f;

    asa_ldn_smoothing_process(excitation, restart, smoothing, state->smoothed_levels.data());
    BandArray specific;
    TAV_GMX_PVT_ldn_specific_loudness_transform(bands, state->smoothed_levels.data(), specific.data());
    const float sone = TAV_GMX_PVT_asa_calculate_sldn_sone(specific.data(), bands);
    // Events and loud blocks would distort the floor and the tilt, so only soft and nearly
    // stationary blocks update them.
    if (events->flux_score < kStationaryFlux && sone < kLoudestNoiseSone) {
        track_noise_floor(*state, specific, bands, sone);
        relax_noise_floor(*state, specific, bands, *events);
        track_tilt(*state, excitation, bands);
    }
    const float log_energy = log_of_twice(energy_of(specific, bands));
    // Set after the floor was tracked, so the new seed comes from a later block, while the history
    // below already sees the flag.
    if (sone < kSilentSone && log_energy < kSilentLogEnergy) state->template_reset = true;

    state->weight = clamp_weight(classify(*state, *events, sone));
    state->attenuation = TAV_GMX_PVT_asa_noise_calc_attenuation_factor(state->attenuation, sone, state->weight);

    float weight = state->weight;
    if (weight < 1.0f && state->attenuation < 1.0f) {
        const float floor_energy = std::max(energy_of(state->noise_template, bands), kMinFloorEnergy);
        weight = weigh_spectrum(*state, log_energy - log_of_twice(floor_energy));
    }
    // The factor runs from 0.91 in silence to 1 at kFaintSone, which leaves no jump at the
    // boundary.
    if (sone < kFaintSone) weight *= sone + (1.0f - kFaintSone);
    // The history updated here enters the result at once: a weight of 0.4 with a `noisy_weight` of
    // 0.5 is reported as 1 - 0.6 * 0.5 = 0.7.
    update_history(*state, sone, weight);

    *result = {.attack_weight = events->attack_weight,
               .clean_weight = 1.0f - (1.0f - weight) * (1.0f - state->noisy_weight),
               .attenuation = state->attenuation};
}

// Each band is capped before the conversion and the mean after it, so one extreme band has a
// limited effect and the result does not exceed kMaxSone.
float TAV_GMX_PVT_asa_calculate_sldn_sone(const float* specific, uint32_t bands) {
    float sum = 0.0f;
    for (uint32_t b = 0; b < bands; ++b) {
        sum += TAV_GMX_PVT_asa_normlogsone_2sone(std::min(specific[b], TAV_GMX_PVT_ASA_EVENT_MAXSL));
    }
    return std::min(1.0f / kMaxBands * sum, kMaxSone);
}

// Soft input drops the factor to 0 at once. Above kLoudestNoiseSone it climbs by at least a
// hundredth of the distance to 1, and faster the louder and cleaner the input: 0.6 sone at a clean
// weight of 1 covers 0.46 of it.
float TAV_GMX_PVT_asa_noise_calc_attenuation_factor(float previous, float sone, float clean_weight) {
    constexpr float kOctavesFromSoftToLoudestNoise = 0.7369656f;
    if (sone < kSoftSone) return 0.0f;
    if (sone > kLoudestNoiseSone) {
        return clamp_weight(toward_clean(previous, (sone - kSoftSone) * clean_weight + 0.01f));
    }
    // The logarithm is that of sone / 0.15, so the target runs from 0 at kSoftSone to 1 at
    // kLoudestNoiseSone.
    const float target = std::min(log2_of_twice(sone / kLoudSone) / kOctavesFromSoftToLoudestNoise, 1.0f);
    // The weights add up to 0.9 on purpose: in this range the factor settles at half the target.
    return clamp_weight((target - previous) * 0.1f + 0.9f * previous);
}

// A sure analysis scales the detector's weight. An unsure one yields to a sure detector and
// otherwise contributes a fifth, helped by a lively attack: a clean weight of 0.5, an analysis of
// 0.5 and an attack of 0.3 give 0.8 * 0.5 + 0.2 * 0.8 = 0.56.
float TAV_GMX_PVT_calc_noise_weight_gain(float analysis_weight, const tav_gmx_pvt_asa_noise_result* detected) {
    constexpr float kAnalysisIsSure = 0.998f;
    constexpr float kDetectorIsSure = 0.999f;
    constexpr float kLivelyAttack = 0.2f;
    float weight = detected->clean_weight * analysis_weight;
    if (analysis_weight < kAnalysisIsSure) {
        if (detected->clean_weight > kDetectorIsSure) return 1.0f;
        const bool is_lively = detected->attack_weight > kLivelyAttack;
        const float analysed = is_lively ? std::min(detected->attack_weight + analysis_weight, 1.0f) : analysis_weight;
        weight = 0.8f * detected->clean_weight + 0.2f * analysed;
    }
    // The attenuation factor is the lower end of the range: 0.5 with a weight of 0.4 gives 0.7.
    return weight < 1.0f ? clamp_weight(toward_clean(detected->attenuation, weight)) : 1.0f;
}
