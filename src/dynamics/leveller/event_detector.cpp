/*
 * Scores how far the shape of the loudness spectrum moves from one block to the next and holds the
 * scores as two decaying weights. The excitation is smoothed, turned into linear loudness per band
 * and compared with the block before, which the state keeps. Separately, the unsmoothed excitation
 * feeds a running measure of peakiness, which scales the flux for the release weight only. Blocks
 * have to arrive in order, since each stage continues from what the last call left in the state.
 */
#include "dynamics/leveller/event_detector.h"

#include <algorithm>
#include <cmath>

#include "dynamics/leveller/specific_loudness.h"
#include "signal/blend.h"
#include "signal/saturating_divide.h"

using namespace tav;

constexpr float TAV_GMX_PVT_ASA_EVENT_MAXSL = 0.5688925f;

namespace {

// Means are taken over twenty bands even where there are nineteen.
constexpr float kPerBand = 1.0f / kMaxBands;

constexpr float kNoiseSkew = 0.044444446f;
constexpr float kTonalSkew = 0.15f;
// Stretches the skew range to a weight of 0..1: (0.15 - 0.0444) * 9.4737 = 1.
constexpr float kWeightPerSkew = 0.59210527f * 16;

float largest(const float* values, uint32_t count, float at_least) {
    for (uint32_t i = 0; i < count; ++i) at_least = std::max(at_least, values[i]);
    return at_least;
}

float update_skew_weight(float& skew, float coef, const float* excitation, uint32_t bands) {
    // Powers are taken relative to the strongest band, so above silence only the shape of the
    // spectrum counts, not its level.
    const float strongest = largest(excitation, bands, kLogSilence);
    const auto relative_power = [=](F4 level) { return fast_min(power_from_log_gain(level - strongest), 1.0f); };
    BandArray powers;
    map_bands(powers.data(), bands, relative_power, excitation);
    const float skewness = TAV_GMX_PVT_asa_calculate_skewness(bands, powers.data());
    // The clamped value is the one stored, so a long extreme passage cannot carry the average
    // outside the range and delay its return.
    skew = std::clamp(blend(coef, skew, skewness), kNoiseSkew, kTonalSkew);
    return (skew - kNoiseSkew) * kWeightPerSkew;
}

// A loud spectrum is shifted down to the top of the sone conversion, so that only its shape counts.
float update_flux(tav_gmx_pvt_asa_event_state& state, uint32_t bands) {
    BandArray specific;
    TAV_GMX_PVT_ldn_specific_loudness_transform(bands, state.smoothed_levels.data(), specific.data());
    // Zero or negative. A largest value of 0.62 gives a shift of about -0.051 for every band; a
    // spectrum that stays below the limit is not moved.
    const float shift = TAV_GMX_PVT_ASA_EVENT_MAXSL - largest(specific.data(), bands, TAV_GMX_PVT_ASA_EVENT_MAXSL);
    float change = 0.0f;
    for (uint32_t b = 0; b < bands; ++b) {
        const float sone = TAV_GMX_PVT_asa_normlogsone_2sone(shift + specific[b]);
        change += std::fabs(sone - state.last_sone[b]);
        state.last_sone[b] = sone;
    }
    return kPerBand * change;
}

float score(const tav_gmx_pvt_asa_event_params& params, float flux) {
    // With the default parameters a flux of 0.0125 scores (0.0125 - 0.005) * 66.67 = 0.5. The
    // slope has to equal 1 / (ceiling - floor), or the score would jump at the ceiling.
    if (flux > params.score_ceiling) return 1.0f;
    return flux <= params.score_floor ? 0.0f : (flux - params.score_floor) * params.score_slope;
}

// True when `value` is a new peak.
bool hold_peak(float& held, float value, float decay) {
    // The comparison is strict, so a value that merely equals the held one decays it and is no
    // event; nor is 0 on an empty hold.
    const bool is_peak = held < value;
    held = is_peak ? value : held * decay;
    return is_peak;
}

}  // namespace

uint32_t TAV_GMX_PVT_asa_event_query_memory(uint32_t /*bands*/) { return bytes_for<tav_gmx_pvt_asa_event_state>(); }

tav_gmx_pvt_asa_event_state* TAV_GMX_PVT_asa_event_init(uint32_t /*bands*/, void* memory) {
    return make_in<tav_gmx_pvt_asa_event_state>(memory);
}

void TAV_GMX_PVT_asa_event_process(tav_gmx_pvt_asa_event_state* state, const tav_gmx_pvt_asa_event_params* params,
                                   const float* excitation, uint32_t bands, float leveler_weight, int32_t restart,
                                   float adapt_weight, tav_gmx_pvt_asa_event_result* result) {
    result->skew_weight = update_skew_weight(state->skew, params->skew_coef * adapt_weight, excitation, bands);

    asa_ldn_smoothing_process(excitation, restart, &params->smoothing, state->smoothed_levels.data());
    // Runs on a restart too. The change is then dropped, but last_sone has to take in this block,
    // or the next one would be compared with the spectrum from before the restart.
    const float change = update_flux(*state, bands);
    const float flux = restart ? 0.0f : change;

    result->flux_score = score(*params, flux);
    // The weights scale the flux and not the score, so they can push it under the floor: a flux of
    // 0.02 scores 1 by itself, 0.33 at a combined weight of 0.5 and 0 at 0.25.
    const float release_score = score(*params, flux * (result->skew_weight * leveler_weight));
    result->flux_event = hold_peak(state->attack_hold, result->flux_score, params->hold_decay);
    result->event = hold_peak(state->release_hold, release_score, params->hold_decay);
    result->attack_weight = state->attack_hold;
    result->release_weight = state->release_hold;
}

float TAV_GMX_PVT_asa_normlogsone_2sone(float loudness) {
    // The exponential's cubic about kMidpoint, which passes through 0 at kLowest.
    constexpr float kLowest = 0.3770246f;
    constexpr float kMidpoint = 0.47593537f;
    if (loudness < kLowest) return 0.0f;
    const float u = loudness - kMidpoint;
    const float square = u * u;
    const float sone = 0.22313015f + 4 * 0.90013355f * u + 32 * 0.9078114f * square + 256 * 0.6103698f * square * u;
    return std::clamp(sone, 0.0f, 1.0f);
}

float TAV_GMX_PVT_asa_calculate_skewness(uint32_t count, const float* values) {
    if (count == 0) return kTonalSkew;
    float sum = 0.0f;
    float lowest = values[0];
    float highest = values[0];
    for (uint32_t i = 0; i < count; ++i) {
        sum += values[i];
        lowest = std::min(lowest, values[i]);
        highest = std::max(highest, values[i]);
    }
    const float mean = kPerBand * sum;
    // All values are equal, as in silence, and the variance would be 0. Such a spectrum counts as
    // fully peaky.
    if (highest - mean == lowest - mean) return kTonalSkew;

    // Small deviations are scaled up, or their cubes would vanish.
    constexpr int32_t kMaxScaleOctaves = 60;
    const float widest = std::max(std::fabs(highest - mean), std::fabs(lowest - mean));
    // The scale cancels out: both the cubes and variance * sqrt(variance) grow by its third power.
    const float scale = power_of_two(std::clamp(-split_float(widest).exponent, 0, kMaxScaleOctaves));
    float squares = 0.0f;
    float cubes = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const float deviation = (values[i] - mean) * scale;
        squares += deviation * deviation;
        cubes += deviation * deviation * deviation;
    }
    const float variance = kPerBand * squares;
    const float third_moment = 1.0f / (kMaxBands - 1) * cubes;
    // One value of 1 among nineteen zeros gives 0.0025 / 0.01035 = 0.24, which is past kTonalSkew
    // and so pulls the weight toward 1.
    return saturating_divide(1.0f / (kMaxBands - 2) * third_moment, variance * std::sqrt(variance));
}
