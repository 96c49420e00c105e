#include "dynamics/regulator/masking.h"

#include <algorithm>
#include <span>

#include "signal/power_sum.h"

namespace tav {
namespace {

using Masking = tav_gmx_pvt_arle_distortion;

constexpr uint32_t kFirstHighBand = 14;
// How far a high-band onset must outgrow that of the low bands.
constexpr tav_gmx_pvt_log_gain kLeastOnset = log_gain_from_db(2.5);
// The highest mask for a programme that is too quiet to judge.
constexpr float kQuietMask = 0.3f;

void track_bands(Masking& state, const BandArray& levels, bool is_silence) {
    for (uint32_t band = 0; band < state.band_count; ++band) {
        float& track = state.track[band];
        track = is_silence ? levels[band] : smooth_quadratic_knee(state.coefs->tracker, track, levels[band]);
        state.rising[band] = track < levels[band];
    }
}

// How far the bands together stand above their tracked level.
float track_onset(const Masking& state, float& tracked, std::span<const float> levels) {
    const float level = power_sum(levels);
    tracked = smooth_quadratic_knee(state.coefs->tracker, tracked, level);
    return level - tracked;
}

// The deepest cut between about 300 Hz and 2 kHz. The harder the regulator works, the stronger an onset must be.
float regulation_depth(std::span<const BandArray> gains) {
    constexpr uint32_t kFirstBand = 3;
    constexpr uint32_t kBandCount = 8;
    float depth = kLeastOnset;
    for (const BandArray& row : gains) {
        depth = std::max(depth, -std::ranges::min(std::span(row).subspan(kFirstBand, kBandCount)));
    }
    return depth;
}

// Distortion is taken to lie 40 dB below each band and to spread upward, falling by `slope` per band; the programme
// hides what stays 10 dB below it. What sticks out is weighted by the ear's sensitivity and summed.
float estimate_mask(const Masking& state, float slope) {
    constexpr uint32_t kFirstBand = 2;
    constexpr uint32_t kEndBand = 19;
    constexpr tav_gmx_pvt_log_gain kDistortionLevel = log_gain_from_db(-40);
    constexpr tav_gmx_pvt_log_gain kMaskedLevel = log_gain_from_db(-10);
    constexpr tav_gmx_pvt_log_gain kQuietLevel = log_gain_from_db(-60);
    constexpr tav_gmx_pvt_log_gain kFullyExposed = log_gain_from_db(6.5);

    float distortion = 2 * kLogSilence;
    float exposure = 0.0f;
    float loudest = kLogSilence;
    for (uint32_t band = kFirstBand; band < std::min(state.band_count, kEndBand); ++band) {
        const float level = state.track[band];
        distortion = std::max(distortion - slope, level + kDistortionLevel);
        exposure += state.coefs->band_weights[band] * std::max(distortion - (level + kMaskedLevel), 0.0f);
        loudest = std::max(loudest, level);
    }
    if (loudest < kQuietLevel) return std::min(state.mask, kQuietMask);
    return 1.0f - std::min(exposure / kFullyExposed, 1.0f);
}

// The centre of gravity of the tracked levels above silence; 0 when there is too little of them.
float track_centroid(Masking& state, const float* band_freq, float inv_bands) {
    constexpr float kLeastMeanHeight = 0.3f;
    float height = 0.0f;
    float moment = 0.0f;
    for (uint32_t band = 0; band < state.band_count; ++band) {
        height += (state.track[band] - kLogSilence) * inv_bands;
        moment += (state.track[band] - kLogSilence) * band_freq[band];
    }
    if (height < kLeastMeanHeight) return state.centroid_smooth = 0.0f;
    const float centroid = moment / height;
    const OnePole& smoothing = state.centroid_smooth < centroid ? state.coefs->attack : state.coefs->release;
    state.centroid_smooth = smoothing.step(state.centroid_smooth, centroid);
    return centroid;
}

// The mask falls slowly. It rises at once on a strong onset in the high bands, and faster after a brightening one.
float follow_estimate(Masking& state, float estimate, bool is_strong_onset, bool is_brightening_onset) {
    const MaskingCoefs& coefs = *state.coefs;
    if (state.mask >= estimate) return coefs.release.step(state.mask, estimate);
    if (is_strong_onset) {
        state.onset_hold = coefs.hold_blocks;
        return estimate;
    }
    if (is_brightening_onset) state.centroid_hold = coefs.hold_blocks;
    const float boost = state.centroid_hold != 0 ? coefs.attack_boost : 0.0f;
    return OnePole{coefs.attack.pole - boost, coefs.attack.gain + boost}.step(state.mask, estimate);
}

void update_factors(Masking& state, bool may_jump) {
    for (uint32_t band = 0; band < state.band_count; ++band) {
        float& factor = state.factor[band];
        const bool jumps = may_jump && state.rising[band] && factor <= state.mask;
        factor = jumps ? state.mask : state.coefs->attack.step(factor, state.mask);
    }
}

}  // namespace
}  // namespace tav

using namespace tav;

void TAV_GMX_PVT_arle_distortion_init(Masking* state, const MaskingCoefs* coefs, uint32_t band_count) {
    *state = {.coefs = coefs, .band_count = band_count};
    state->track.fill(kLogSilence);
}

void TAV_GMX_PVT_arle_distortion_masking_calculation(Masking* state, tav_gmx_pvt_log_gain slope, int32_t is_silence,
                                                     const float* band_freq, float inv_bands, float sib_high,
                                                     float sib_low, const tav_gmx_pvt_band_vector* levels,
                                                     const BandArray* final_gains, uint32_t groups) {
    const BandArray loudest = loudest_levels(*levels);
    const auto bands = std::span(loudest).first(state->band_count);
    track_bands(*state, loudest, is_silence);
    const float low_onset = std::max(track_onset(*state, state->low_smooth, bands.first(kFirstHighBand)), 0.0f);
    const float high_onset = track_onset(*state, state->high_smooth, bands.subspan(kFirstHighBand));
    const float centroid = track_centroid(*state, band_freq, inv_bands);

    const bool is_bright = centroid > sib_high;
    const bool is_strong_onset = high_onset > low_onset + regulation_depth({final_gains, groups});
    const bool is_brightening_onset =
        high_onset > low_onset + kLeastOnset && is_bright && centroid - state->centroid_smooth > sib_low;
    const float mask = follow_estimate(*state, estimate_mask(*state, slope), is_strong_onset, is_brightening_onset);
    state->mask = is_silence ? std::min(state->mask, kQuietMask) : mask;

    state->centroid_hold = std::max(state->centroid_hold - 1, 0);
    state->onset_hold = std::max(state->onset_hold - 1, 0);
    update_factors(*state, is_bright || state->onset_hold != 0);
}

const float* TAV_GMX_PVT_arle_distortion_get_band_masking_factor(const Masking* state) { return state->factor.data(); }
