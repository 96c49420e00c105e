#include "dynamics/dialogue/compressor.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/const_math.h"
#include "signal/blend.h"
#include "signal/saturating_divide.h"

using namespace tav;
using namespace tav::dialogue;

constexpr std::array<float, 2 * kSmoothingReach + 1> TAV_GMX_PVT_A_DE_COMPR_DIV_COEFS =
    const_math::tabulate<float, 2 * kSmoothingReach + 1>(
        [](size_t k) { return std::min(const_math::round(0x1p15 / (k + 1)), 0x1p15 - 1) * 0x1p-15; });

namespace {

constexpr CompressorTuning kTuning48k = {7.6923076e-05f,
                                         0.00076923077f,
                                         100,
                                         0.20001221f,
                                         0.79998779f,
                                         &TAV_GMX_PVT_AA_COMPR_COEFS_SLOPES_48K,
                                         &TAV_GMX_PVT_AA_COMPR_COEFS_OFFSETS_48K};
constexpr CompressorTuning kTuning44k = {7.0673079e-05f,
                                         0.00070673076f,
                                         92,
                                         0.17346191f,
                                         0.82653809f,
                                         &TAV_GMX_PVT_AA_COMPR_COEFS_SLOPES_44K,
                                         &TAV_GMX_PVT_AA_COMPR_COEFS_OFFSETS_44K};
constexpr CompressorTuning kTuning32k = {5.1282052e-05f,
                                         0.00051282055f,
                                         67,
                                         0.089447021f,
                                         0.91055298f,
                                         &TAV_GMX_PVT_AA_COMPR_COEFS_SLOPES_32K,
                                         &TAV_GMX_PVT_AA_COMPR_COEFS_OFFSETS_32K};

// The same at every rate, on purpose.
constexpr int32_t kLegacyFullHold = 100;

// The legacy boost stays under a ceiling of 12 dB for steady content and 20 dB for speech, and gives a peak at most
// kPeakAllowance more than the curve has for it.
constexpr tav_gmx_pvt_log_gain kMiddleCeiling = log_gain_from_db(16);
constexpr tav_gmx_pvt_log_gain kCeilingSwing = 0.24615478515625f / 8;
constexpr tav_gmx_pvt_log_gain kPeakAllowance = log_gain_from_db(6);

// The steered mode crosses the threshold gradually, over 1 dB.
constexpr tav_gmx_pvt_log_gain kThresholdKnee = 0.0076846154f;

// A threshold far above the speech level means that the background has overtaken the speech.
constexpr tav_gmx_pvt_log_gain kOvertakenBy = log_gain_from_db(10);
constexpr tav_gmx_pvt_log_gain kAudibleLevel = log_gain_from_db(-50);

// Hiss takes up to 10 dB off the cap.
constexpr tav_gmx_pvt_log_gain kCap = log_gain_from_db(20);
constexpr tav_gmx_pvt_log_gain kCapLostToHiss = 0.076934814f;

constexpr tav_gmx_pvt_log_gain kLimitPerAmount = log_gain_from_db(0.75);
// Until speech is heard, even where the amount's own limit is lower.
constexpr tav_gmx_pvt_log_gain kOpeningLimit = log_gain_from_db(2);
constexpr float kLimitMemory = 0.993f;
constexpr float kLimitDrive = 0.007f;
constexpr float kGainMemory = 0.963f;
constexpr float kGainDrive = 0.037f;

// What one group's bands look like in this block.
struct Scene {
    uint32_t bands;
    const BandArray& levels;
    const BandArray& speech_levels;
    const BandArray& thresholds;

    bool has_speech(uint32_t b) const { return levels[b] >= thresholds[b]; }
    // All bands together weigh a half.
    float band_weight() const {
        return bands == kBands32k.band_count ? 0.5f / kBands32k.band_count : 0.5f / kBands48k.band_count;
    }
};

tav_gmx_pvt_log_gain legacy_ceiling(float indicator) {
    const float square = indicator * indicator;
    const float steadiness = std::min(0.5f * indicator + 0.5f * (square * square * indicator), 0.0f);
    return kMiddleCeiling + (std::max(indicator, 0.0f) + steadiness) * kCeilingSwing;
}

// A parabola within 0.06 dB, slightly coarser than fast_log2. It puts a quarter just below -2, so that the boost
// without speech is exactly nothing.
float boost_log2(float x) {
    const auto [m, exponent] = split_float(x);
    return static_cast<float>(exponent) + 4.0f * (0.9999695f * m - 0.6666565f - 0.3333435f * (m * m));
}

// Power subtraction, scaled so that a band of pure noise keeps its level and a clean one gains 12 dB.
tav_gmx_pvt_log_gain steered_target(tav_gmx_pvt_log_gain level, tav_gmx_pvt_log_gain floor, float presence) {
    constexpr float kUnity = 0.25f;
    constexpr float kUnityOctaves = -2.0f;
    // Of the tuning; a step or two below kLogAmplitudeDoubling.
    constexpr tav_gmx_pvt_log_gain kBoostPerOctave = 0.0463123f;
    if (floor >= level) return 0.0f;
    const float noise_share = power_from_log_gain(floor - level);
    const float gain = blend(presence, std::sqrt(0.99055827f - 0.92805827f * noise_share), kUnity);
    return std::max((boost_log2(gain) - kUnityOctaves) * kBoostPerOctave, 0.0f);
}

// Counts the band's hold, and returns by how many decay steps its boost falls in a block without speech: the longer
// the band has had speech, the better it bridges a pause. The two modes share the counter but not `full_hold`, so it is
// bounded on the way down too.
float count_hold(int32_t& hold, bool has_speech, int32_t full_hold) {
    hold = std::clamp(hold + (has_speech ? 1 : -1), 1, full_hold);
    return static_cast<float>(full_hold + 1 - hold);
}

// In place and upward, so the lower neighbours enter with their smoothed values. A band keeps the more of its own
// gain the more bands have speech.
void smooth_across_bands(BandArray& gains, uint32_t bands, float activity) {
    for (uint32_t b = 0; b < bands; ++b) {
        const uint32_t low = b - std::min(b, kSmoothingReach);
        const uint32_t high = std::min(b + kSmoothingReach, bands - 1);
        const float sum = std::accumulate(gains.begin() + low, gains.begin() + high + 1, 0.0f);
        const float average = TAV_GMX_PVT_A_DE_COMPR_DIV_COEFS[high - low] * sum;
        gains[b] = saturating_divide(activity * gains[b] + 0.5f * average, activity + 0.5f);
    }
}

void finish(const CompressorTuning& tuning, BandArray& gains, const Scene& scene, float activity, float hiss,
            BandArray& out) {
    const tav_gmx_pvt_log_gain cap = kCap - kCapLostToHiss * hiss;
    for (uint32_t b = 0; b < scene.bands; ++b) {
        const bool is_overtaken =
            scene.speech_levels[b] + kOvertakenBy <= scene.thresholds[b] && scene.levels[b] >= kAudibleLevel;
        if (is_overtaken && gains[b] > tuning.drop_step) gains[b] -= tuning.drop_step;
        out[b] = std::min(gains[b], cap);
    }
    smooth_across_bands(out, scene.bands, activity);
}

void compress_legacy(const tav_gmx_pvt_de_compr_state& compressor, GroupBoost& boost, const Scene& scene,
                     float indicator, float hiss, BandArray& out) {
    const CompressorTuning& tuning = *compressor.tuning;
    const BandArray& slopes = (*tuning.slopes)[compressor.amount];
    const BandArray& offsets = (*tuning.offsets)[compressor.amount];
    const tav_gmx_pvt_log_gain ceiling = legacy_ceiling(indicator);
    uint32_t speech_bands = 0;
    for (uint32_t b = 0; b < scene.bands; ++b) {
        float& gain = boost.gains[b];
        if (scene.has_speech(b)) {
            const auto curve = [&](float level) { return 2.0f * slopes[b] * (0.5f * level - offsets[b]); };
            const float target =
                std::min({curve(scene.levels[b]) + kPeakAllowance, curve(scene.speech_levels[b]), ceiling});
            gain = std::max(tuning.old_weight * gain + tuning.target_weight * target, 0.0f);
            ++speech_bands;
        }
        const float steps = count_hold(boost.holds[b], scene.has_speech(b), kLegacyFullHold);
        if (scene.levels[b] <= scene.thresholds[b]) gain = std::max(gain - tuning.decay_step * steps, 0.0f);
    }
    finish(tuning, boost.gains, scene, static_cast<float>(speech_bands) * scene.band_weight(), hiss, out);
}

// `boost.gains` holds this block's targets.
void compress_steered(const CompressorTuning& tuning, GroupBoost& boost, const Scene& scene, float hiss,
                      BandArray& out) {
    float activity = 0.0f;
    for (uint32_t b = 0; b < scene.bands; ++b) {
        const float steps = count_hold(boost.holds[b], scene.has_speech(b), tuning.steered_full_hold);
        const float clearness =
            std::min(std::fabs(scene.levels[b] - scene.thresholds[b]), kThresholdKnee) * kDbPerLogUnit;
        if (scene.has_speech(b)) {
            activity += scene.band_weight() * clearness;
        } else {
            boost.gains[b] = std::max(boost.gains[b] - clearness * tuning.decay_step * steps, 0.0f);
        }
    }
    finish(tuning, boost.gains, scene, activity, hiss, out);
}

tav_gmx_pvt_log_gain next_limit(tav_gmx_pvt_log_gain limit, tav_gmx_pvt_log_gain boost_limit, bool is_speech,
                                bool is_music, bool amount_changed) {
    if (amount_changed) limit = is_speech ? boost_limit : kOpeningLimit;
    if (is_music) return kLimitMemory * limit;
    return is_speech ? kLimitDrive * boost_limit + kLimitMemory * limit : limit;
}

}  // namespace

void TAV_GMX_PVT_de_compr_state_init(tav_gmx_pvt_de_compr_state* compressor, uint32_t base_rate, uint32_t bands) {
    *compressor = {};
    compressor->tuning = &for_base_rate(base_rate, kTuning32k, kTuning44k, kTuning48k);
    TAV_GMX_PVT_de_compr_state_clear(compressor, bands);
}

void TAV_GMX_PVT_de_compr_state_clear(tav_gmx_pvt_de_compr_state* compressor, uint32_t bands) {
    for (GroupBoost& boost : compressor->groups) {
        std::fill_n(boost.gains.begin(), bands, 0.0f);
        std::fill_n(boost.holds.begin(), bands, 0);
        std::fill_n(boost.slow_gains.begin(), bands, 0.0f);
        boost.limit = kOpeningLimit;
    }
}

int32_t TAV_GMX_PVT_de_compr_set_amount(tav_gmx_pvt_de_compr_state* compressor, int32_t amount) {
    if (amount == compressor->amount) return false;
    compressor->amount = amount;
    compressor->boost_limit = compressor->groups[kDialogueGroup].limit = static_cast<float>(amount) * kLimitPerAmount;
    return true;
}

void TAV_GMX_PVT_de_compr_process_legacy(tav_gmx_pvt_de_compr_state* compressor, uint32_t groups, uint32_t bands,
                                         const BandArray* smoothed, const BandArray* speech_levels,
                                         const BandArray* thresholds, const float* indicators, float hiss,
                                         BandArray* out) {
    for (uint32_t group = 0; group < groups; ++group) {
        const Scene scene = {bands, smoothed[group], speech_levels[group], thresholds[group]};
        compress_legacy(*compressor, compressor->groups[group], scene, indicators[group], hiss, out[group]);
    }
}

void TAV_GMX_PVT_de_compr_process(tav_gmx_pvt_de_compr_state* compressor, uint32_t groups, uint32_t bands,
                                  const BandArray* floored, const BandArray* smoothed, const BandArray* floors,
                                  const BandArray* speech_levels, const BandArray* thresholds, const float* presences,
                                  float hiss, BandArray* out) {
    for (uint32_t group = 0; group < groups; ++group) {
        GroupBoost& boost = compressor->groups[group];
        for (uint32_t b = 0; b < bands; ++b) {
            boost.gains[b] = steered_target(floored[group][b], floors[group][b], presences[group]);
        }
        const Scene scene = {bands, smoothed[group], speech_levels[group], thresholds[group]};
        compress_steered(*compressor->tuning, boost, scene, hiss, out[group]);
    }
}

void TAV_GMX_PVT_de_compr_gain_post_process(tav_gmx_pvt_de_compr_state* compressor, float* gains, uint32_t bands,
                                            int32_t is_speech, int32_t is_music, int32_t is_steered,
                                            int32_t amount_changed) {
    GroupBoost& boost = compressor->groups[kDialogueGroup];
    boost.limit = is_steered ? next_limit(boost.limit, compressor->boost_limit, is_speech, is_music, amount_changed)
                             : compressor->boost_limit;
    for (uint32_t b = 0; b < bands; ++b) {
        boost.slow_gains[b] = kGainDrive * gains[b] + kGainMemory * boost.slow_gains[b];
        gains[b] = std::min(boost.slow_gains[b], boost.limit);
    }
}
