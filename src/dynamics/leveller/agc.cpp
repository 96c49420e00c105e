/*
 * Follows the loudness of a programme, per slot and per band, with time constants that adapt to
 * how well the present loudness fits what has been heard. The last slot holds the sum, and its
 * direction sets the pace for all slots. That pace decides whether the block enters a histogram;
 * the histogram then yields a confidence and a typicality, and these shape three smoothing
 * weights. Two records are moved with the weights: the followed loudness, and a reference that
 * adapts at its own rate.
 */
#include "dynamics/leveller/agc.h"

#include <algorithm>

#include "signal/fast_math.h"

using namespace tav;

constexpr float TAV_GMX_PVT_AGC_MIN = kQuietLoudness;

namespace {

// Of each band of a programme at kReferenceLoudness.
constexpr tav_gmx_pvt_norm_log_sone kReferenceBandLoudness = 0.44002658f;

// Below this pace nothing moves.
constexpr float kMinPace = 0.1f;
// Without any confidence the time constants shrink to a tenth.
constexpr float kMinConfidence = 0.1f;
// At a loudness that the programme never had they shrink to 1/5 (rising) or 1/20 (falling).
constexpr float kRiseSpeedUpOctaves = 2.321928f;
constexpr float kFallSpeedUpOctaves = 4.321928f;

constexpr uint32_t kMinHistogramElements = 5;
constexpr float kTypicalDensity = 0.075f;
constexpr float kTypicalityPerDensity = 0.83333325f * 16;

// The pointers are stored only on the real pass, because while counting there is no state to write
// to.
tav_gmx_pvt_agc_state* lay_out(Arena& arena, uint32_t channels) {
    auto* state = arena.make<tav_gmx_pvt_agc_state>();
    auto* loudness = lay_out_loudness_records(arena, loudness_slots(channels));
    auto* reference = lay_out_loudness_records(arena, loudness_slots(channels));
    if (!arena.is_counting()) {
        state->agc_loudness = loudness;
        state->agc_reference = reference;
    }
    return state;
}

// A value that moves in the same direction as the sum takes `main`; one that moves against it
// takes the weight of its own direction. `main` alone is adjusted by typicality.
struct Weights {
    bool rising;
    float main;
    float fall;
    float rise;

    F4 operator()(F4 current, F4 followed) const {
        return select(followed < current, rising ? main : rise, rising ? fall : main);
    }
};

// A rise runs at an unchanged factor for `hold_blocks` blocks, after which each further block
// multiplies the factor by the decay. With a hold of 3, the fourth rising block is the first to be
// scaled. One block that does not rise restarts both.
float update_pace(tav_gmx_pvt_agc_state& state, const tav_gmx_pvt_agc_params& params, bool rising, float attack_weight,
                  float release_weight) {
    if (!rising) {
        state.rise_factor = kAlmostOne;
        state.hold_count = 0;
        return release_weight;
    }
    if (state.hold_count < params.hold_blocks) {
        ++state.hold_count;
    } else {
        state.rise_factor *= params.rise_decay;
    }
    return paced(attack_weight, state.rise_factor);
}

Weights update_weights(tav_gmx_pvt_agc_state& state, const tav_gmx_pvt_agc_params& params, bool rising, float pace,
                       float followed) {
    float confidence = kAlmostOne;
    float typicality = kAlmostOne;
    if (TAV_GMX_PVT_hist_get_num_vals_in_hist(&state.histogram) < kMinHistogramElements) {
        // The stored confidence starts over from zero, but the weights of this block are still
        // computed with the local value near one, so a nearly empty histogram does not shorten the
        // time constants.
        state.confidence = 0.0f;
    } else {
        confidence = state.confidence = paced(state.confidence, params.confidence_coef);
        const float density = TAV_GMX_PVT_hist_get_probability(&state.histogram, followed);
        // The capped density maps to a range from 0 to 1: 0.075 x 13.33 is 1, and a density of
        // 0.03 gives 0.4.
        typicality = std::min(std::min(density, kTypicalDensity) * kTypicalityPerDensity, kAlmostOne);
    }
    Weights weights{rising, 0.0f, 0.0f, 0.0f};
    TAV_GMX_PVT_agc_calc_alpha_mid(rising, &params, pace, confidence, typicality, &weights.fall, &weights.rise,
                                   &weights.main);
    return weights;
}

void follow_bands(const Weights& weights, float adapt_weight, uint32_t bands, const float* current, float* loudness,
                  float* reference) {
    const auto next_reference = [&](F4 x, F4 y, F4 r) { return follow(weights(x, y) * adapt_weight, r, x); };
    const auto next_loudness = [&](F4 x, F4 y) { return follow(weights(x, y), y, x); };
    // The reference has to go first: its weights are chosen by comparing the current value with
    // the old loudness, which the next line overwrites.
    map_bands(reference, bands, next_reference, current, loudness, reference);
    map_bands(loudness, bands, next_loudness, current, loudness);
}

}  // namespace

uint32_t TAV_GMX_PVT_agc_query_memory(uint32_t channels, uint32_t /*bands*/) { return bytes_for(lay_out, channels); }

tav_gmx_pvt_agc_state* TAV_GMX_PVT_agc_init(uint32_t channels, uint32_t /*bands*/, void* memory) {
    Arena arena(memory);
    tav_gmx_pvt_agc_state* state = lay_out(arena, channels);
    // The reset does not touch the followed loudness, so its starting value is set here.
    for (uint32_t slot = 0; slot < loudness_slots(channels); ++slot) {
        state->agc_loudness[slot].wideband = kReferenceLoudness;
        std::fill_n(state->agc_loudness[slot].specific, kMaxBands, kReferenceBandLoudness);
    }
    TAV_GMX_PVT_agc_reset(state, loudness_slots(channels), kMaxBands);
    return state;
}

// The followed loudness is kept, so levelling resumes from the last known level while the
// reference, the confidence and the histogram start afresh.
void TAV_GMX_PVT_agc_reset(tav_gmx_pvt_agc_state* state, uint32_t slots, uint32_t bands) {
    state->rise_factor = kAlmostOne;
    state->hold_count = 0;
    state->confidence = 0.0f;
    for (uint32_t slot = 0; slot < slots; ++slot) {
        state->agc_reference[slot].wideband = kInaudible;
        std::fill_n(state->agc_reference[slot].specific, bands, kInaudible);
    }
    TAV_GMX_PVT_hist_reset(&state->histogram);
}

void TAV_GMX_PVT_agc_calc_loudness(tav_gmx_pvt_agc_state* state, const tav_gmx_pvt_agc_params* params,
                                   float attack_weight, float release_weight, float adapt_weight, uint32_t channels,
                                   uint32_t bands, const tav_gmx_pvt_sone_buffer* sone) {
    // The sum sits behind the channel slots, so the loop below has to include this index.
    const uint32_t sum = loudness_slots(channels) - 1;
    const float sum_loudness = sone->records[sum].wideband;
    const float followed = state->agc_loudness[sum].wideband;
    const bool rising = followed < sum_loudness;
    const bool is_quiet = sum_loudness <= TAV_GMX_PVT_AGC_MIN;

    const float pace = update_pace(*state, *params, rising, attack_weight, release_weight);
    // The block is added before the weights are computed, so it already counts toward the minimum
    // number of elements and the density.
    if (!is_quiet && pace > kMinPace) TAV_GMX_PVT_hist_add_element(&state->histogram, params, sum_loudness, pace);
    const Weights weights = update_weights(*state, *params, rising, pace, followed);

    for (uint32_t slot = 0; slot <= sum; ++slot) {
        const tav_gmx_pvt_loudness_record& current = sone->records[slot];
        tav_gmx_pvt_loudness_record& loudness = state->agc_loudness[slot];
        tav_gmx_pvt_loudness_record& reference = state->agc_reference[slot];
        // In a quiet passage the wideband sum is all but held, so that a pause does not pull it
        // down. The other slots and all bands keep their ordinary weights.
        const float weight =
            slot == sum && is_quiet ? kAlmostOne : on_one_value(weights, current.wideband, loudness.wideband);
        TAV_GMX_PVT_agc_filter_loudness(weight, adapt_weight, current.wideband, &loudness.wideband,
                                        &reference.wideband);
        follow_bands(weights, adapt_weight, bands, current.specific, loudness.specific, reference.specific);
    }
}

// The returned pointers lead into the state, so the next call changes what they show. A requested
// reset comes before the measurement, and this block is then the first in the new histogram.
void TAV_GMX_PVT_agc_process(tav_gmx_pvt_agc_state* state, const tav_gmx_pvt_agc_params* params, float attack_weight,
                             float release_weight, float adapt_weight, uint32_t channels, uint32_t bands,
                             const tav_gmx_pvt_sone_buffer* sone, int32_t reset,
                             const tav_gmx_pvt_loudness_record** loudness,
                             const tav_gmx_pvt_loudness_record** reference) {
    if (reset) TAV_GMX_PVT_agc_reset(state, loudness_slots(channels), bands);
    TAV_GMX_PVT_agc_calc_loudness(state, params, attack_weight, release_weight, adapt_weight, channels, bands, sone);
    *loudness = state->agc_loudness;
    *reference = state->agc_reference;
}

void TAV_GMX_PVT_agc_calc_alpha_mid(int32_t rising, const tav_gmx_pvt_agc_params* params, float pace, float confidence,
                                    float typicality, float* fall, float* rise, float* main) {
    if (pace < kMinPace) {
        *fall = *rise = *main = kAlmostOne;
        return;
    }
    // A confidence of 0 gives a scale of 0.1 and one of 0.5 about 0.55. The scale divides an
    // exponent: at 0.1, an exponent of -0.01 becomes -0.1 and the weight drops from 0.993 to
    // 0.933, which is faster following.
    const float time_scale = confidence + kMinConfidence * (kAlmostOne - confidence);
    // A typicality of 0 gives the full speed-up and 1 gives none; at 0.5 the falling time shrinks
    // to 2^-2.16 = 0.22.
    const float shrink = fast_exp2((typicality - 1.0f) * (rising ? kRiseSpeedUpOctaves : kFallSpeedUpOctaves));
    *main = paced(fast_exp2((rising ? params->rise_time : params->fall_time) / (time_scale * shrink)), pace);
    *fall = paced(fast_exp2(params->fall_time / time_scale), pace);
    *rise = paced(fast_exp2(params->rise_time / time_scale), pace);
}

// The weights come in the order main, fall, rise here, but fall, rise, main in the function that
// computes them; all are floats, so the compiler will not catch a swap.
float TAV_GMX_PVT_agc_update_alpha(int32_t rising, float main, float fall, float rise, float current, float followed) {
    return on_one_value(Weights{rising != 0, main, fall, rise}, current, followed);
}

// The weight is the share of the past that stays, so an adapt weight below 1 makes the reference
// quicker than the loudness: 0.9 with 0.5 keeps 0.45.
void TAV_GMX_PVT_agc_filter_loudness(float weight, float adapt_weight, float current, float* loudness,
                                     float* reference) {
    *loudness = follow(weight, *loudness, current);
    *reference = follow(weight * adapt_weight, *reference, current);
}
