/*
 * Tracks how loud each band is and works out where a regulator's gain reduction may set in and
 * where the level must stop. The excitation tracker keeps a fast and a slow level per band; the
 * threshold record keeps one headroom, which falls and recovers with the limiter's gain and caps
 * the knees of all bands. Each call of the two calculations moves that state on by one step. The
 * constraint keeps no state and edits existing knees, so it has to come after the threshold
 * calculation.
 */
#include "dynamics/regulator/thresholds.h"

#include <algorithm>
#include <span>

#include "signal/blend.h"

namespace tav {
namespace {

constexpr tav_gmx_pvt_log_gain kFullHeadroom = 0.06922409f;  // 9 dB
constexpr float kNarrowestKnee = 0.5f * log_gain_from_db(12);
constexpr uint32_t kFirstSibilantBand = 11;

// The headroom falls with the limiter's gain reduction beyond 1 dB, more gently once it is low. From down there it
// recovers toward a level just above the boundary, and only then toward its full value.
float next_headroom(const HeadroomCoefs& coefs, float headroom, float stress) {
    constexpr tav_gmx_pvt_log_gain kToleratedStress = log_gain_from_db(-1);
    constexpr tav_gmx_pvt_log_gain kLowHeadroom = log_gain_from_db(-3);
    // Has to lie above kLowHeadroom: steps toward a goal at the boundary would not cross it,
    // `recovered` would stay 0, and the headroom would not climb to its full value.
    constexpr tav_gmx_pvt_log_gain kFirstGoal = log_gain_from_db(-2.9);
    constexpr float kGoalBlendSlope = 64.0f;  // across 2 dB

    if (stress < kToleratedStress) {
        return headroom + (stress - kToleratedStress) * (headroom <= kLowHeadroom ? coefs.slow_fall : coefs.fast_fall);
    }
    // At a headroom of -2 dB this is about 0.49, so the goal is near 3 dB, halfway between -2.9
    // and 9 dB.
    const float recovered = std::clamp((headroom - kLowHeadroom) * kGoalBlendSlope, 0.0f, 1.0f);
    return coefs.recovery.step(headroom, blend(recovered, kFullHeadroom, kFirstGoal));
}

// The deeper of the two cuts, at half scale.
float cut_of(const ThresholdCuts& cuts, uint32_t band) {
    const bool is_sibilant_band = band >= kFirstSibilantBand && band < kFirstSibilantBand + kSibilanceAmounts;
    const float sibilance_cut = cuts.sibilance_amounts && is_sibilant_band
                                    ? 0.5f * cuts.sibilance * (*cuts.sibilance_amounts)[band - kFirstSibilantBand]
                                    : 0.0f;
    // The cuts do not add up. A masking factor of 1 gives no stress cut; an amount of 6 dB with a
    // factor of 0.5 gives -1.5 dB, which at half scale lowers the threshold by 3 dB.
    return std::min(0.5f * cuts.stress_amount * (cuts.masking_factors[band] - 1.0f), sibilance_cut);
}

// A blend of the largest and the mean excess of the bands in `excesses`.
float common_excess(std::span<const float> excesses) {
    constexpr float kNegligible = log_gain_from_db(0.05);
    constexpr float kLargestShare = 0.5638341f;
    constexpr float kMeanShare = 0.4361659f;

    const float least = std::min(1.0f, std::ranges::min(excesses));
    float sum = 0.0f;
    float largest = 0.0f;
    for (const float excess : excesses) {
        const float above_least = excess - least;
        if (above_least <= kNegligible) continue;
        sum += above_least;
        largest = std::max(largest, above_least);
    }
    // The two shares add up to 1, so the result cannot exceed the largest excess. Excesses of 0
    // and 0.1 give 0.0564 + 0.0218 = 0.0782. Skipped bands still count in the divisor.
    return least + kLargestShare * largest + kMeanShare * (sum / static_cast<float>(excesses.size()));
}

}  // namespace
}  // namespace tav

using namespace tav;

void TAV_GMX_PVT_arle_smoothed_excitations_init(tav_gmx_pvt_arle_excitation* tracker, const ExcitationCoefs* coefs,
                                                uint32_t band_count) {
    *tracker = {coefs, band_count, {}, {}, {}};
    // Zero would stand for 0 dB, so the trackers start from silence instead.
    tracker->fast.fill(kLogSilence);
    tracker->slow.fill(kLogSilence);
}

void TAV_GMX_PVT_arle_smoothed_excitations_calculation(tav_gmx_pvt_arle_excitation* tracker,
                                                       const tav_gmx_pvt_band_vector* levels,
                                                       tav_gmx_pvt_log_gain offset) {
    BandArray inputs = loudest_levels(*levels);
    for (uint32_t band = 0; band < tracker->band_count; ++band) {
        inputs[band] = std::clamp(inputs[band] + offset, kLogSilence, 1.0f);
        // Compares with the level of the block before, so it must run ahead of the loop that
        // updates `fast`.
        tracker->rising[band] = tracker->fast[band] < inputs[band];
    }
    for (uint32_t band = 0; band < tracker->band_count; band += kLanes) {
        const F4 input = F4::load(&inputs[band]);
        smooth_quadratic_knee(tracker->coefs->fast, F4::load(&tracker->fast[band]), input).store(&tracker->fast[band]);
        smooth_cubic_knee(tracker->coefs->slow, F4::load(&tracker->slow[band]), input).store(&tracker->slow[band]);
    }
}

void TAV_GMX_PVT_arle_threshold_init(tav_gmx_pvt_arle_threshold* record, const HeadroomCoefs* coefs,
                                     uint32_t band_count) {
    *record = {coefs, band_count, kFullHeadroom};
}

void TAV_GMX_PVT_arle_compressor_threshold_calculation(tav_gmx_pvt_arle_threshold* record, tav_gmx_pvt_log_gain stress,
                                                       const RegulatorControl* control, const RegulatorTuning* tuning,
                                                       const ThresholdCuts* cuts, Knees* knees) {
    record->headroom = next_headroom(*record->coefs, record->headroom, stress);
    // A positive post gain lowers the ceiling, but a negative one does not raise it. A headroom of
    // 9 dB and a post gain of 3 dB give 3 dB at half scale.
    const float ceiling = 0.5f * record->headroom - 0.5f * std::max(control->post_gain, 0.0f);
    knees->upper.fill(ceiling);
    knees->lower.fill(ceiling - kNarrowestKnee);
    if (!tuning) return;

    const float drive = 0.5f * control->overdrive - 0.5f * control->post_gain;
    for (uint32_t band = 0; band < record->band_count; ++band) {
        const float cut = cut_of(*cuts, band);
        const float upper = 0.5f * tuning->high[band] + drive + cut;
        // Such a band keeps the knees set from the ceiling, and its tuned low threshold has no
        // effect.
        if (upper >= ceiling) continue;
        knees->upper[band] = upper;
        // Tuned thresholds of -6 and -10 dB with 3 dB of post gain, no overdrive and no cut give
        // an upper knee of -4.5 dB. The lower one would be -6.5 dB and moves to -10.5 dB to keep
        // the least width.
        knees->lower[band] = std::min(0.5f * tuning->low[band] + drive + cut, upper - kNarrowestKnee);
    }
}

void TAV_GMX_PVT_arle_constrain_compressor_threshold(uint32_t band_count, const int32_t* isolated,
                                                     const float* slow_excitations, float weight, Knees* knees) {
    BandArray excesses;
    uint32_t coupled_bands = 0;
    for (uint32_t band = 0; band < band_count; ++band) {
        if (!isolated[band]) excesses[coupled_bands++] = 0.5f * slow_excitations[band] - knees->upper[band];
    }
    if (coupled_bands == 0) return;

    const float common = common_excess({excesses.data(), coupled_bands});
    for (uint32_t band = 0; band < band_count; ++band) {
        float& upper = knees->upper[band];
        float& lower = knees->lower[band];
        // Knees are only ever lowered. With excesses of 0 and 0.1 the common one is 0.0782: the
        // first band's knee drops by that much and the second stays.
        const float new_upper = isolated[band] ? upper : std::min(upper, 0.5f * slow_excitations[band] - common);
        const float new_lower = std::min(lower + (new_upper - upper), new_upper - kNarrowestKnee);
        // Written only now, because the shift of `lower` is measured from the old `upper`.
        upper = blend(weight, new_upper, upper);
        lower = blend(weight, new_lower, lower);
    }
}
