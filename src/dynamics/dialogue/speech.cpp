/*
 * Finds, group by group, the bands whose level stands out from the floor and keeps a running level
 * of them. Each call first derives a row of thresholds from the smoothed levels, the floors and
 * the group's indicator, then moves the stored estimates toward the levels that exceed them; the
 * other estimates stay as they are. The two detectors live in the same state but are driven by a
 * separate entry point and do not influence the thresholds or levels. Initialisation sets the
 * rate-dependent weights and must come before processing.
 */
#include "dynamics/dialogue/speech.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "signal/band_loop.h"

using namespace tav;
using namespace tav::dialogue;

namespace {

constexpr tav_gmx_pvt_log_gain kInitialLevel = log_gain_from_db(-30);
constexpr tav_gmx_pvt_log_gain kLowestLevel = log_gain_from_db(-60);

// The threshold lies this far above the floor. Speech-like content lowers it and steady content raises it.
constexpr tav_gmx_pvt_log_gain kThresholdMargin = log_gain_from_db(6);
constexpr tav_gmx_pvt_log_gain kLargestThresholdShift = log_gain_from_db(20);

// Evidence above this flips a detector whatever came before.
constexpr float kDecisiveEvidence = 0.65f;
constexpr float kDoubtMemory = 0.95f;
constexpr float kDoubtDrift = 0.025f;

// A positive indicator lowers the threshold and a negative one raises it. With a floor of -50 dB,
// a band excess of 30 dB, a mean excess of 10 dB and an indicator of 1, the shift is held to 10 dB
// and the threshold lands at -50 + 6 - 10 = -54 dB.
void place_thresholds(BandArray& thresholds, const BandArray& smoothed, const BandArray& floors, float indicator,
                      uint32_t bands) {
    BandArray excess;
    const auto above_floor = [](F4 level, F4 floor) { return fast_max(level - floor, 0.0f); };
    map_bands(excess.data(), bands, above_floor, smoothed.data(), floors.data());
    // The band count has to be one of these two, as any count other than the 48 kHz one is
    // averaged with the 32 kHz weight.
    const float mean_weight = bands == kBands48k.band_count ? 1.0f / kBands48k.band_count : 1.0f / kBands32k.band_count;
    const float mean = std::accumulate(excess.begin(), excess.begin() + bands, 0.0f) * mean_weight;

    // Capping by the mean keeps one loud band from moving its own threshold further than the whole
    // row justifies.
    const F4 largest_shift = std::min(mean, kLargestThresholdShift);
    const auto threshold = [&](F4 floor, F4 shift) {
        return fast_min(floor + kThresholdMargin - fast_min(shift, largest_shift) * indicator, 0.0f);
    };
    map_bands(thresholds.data(), bands, threshold, floors.data(), excess.data());
}

// Clear confidence makes the position stick. A fresh detector (low, doubt 0.5) flips at a
// confidence of 0.9 and stores a doubt of 0.1; the limit is then min(0.9, 0.65) = 0.65, so the
// confidence must drop to 0.35 or less to flip it back.
bool detect(Hysteresis& detector, float confidence) {
    const float evidence_against = detector.is_high ? 1.0f - confidence : confidence;
    if (evidence_against < std::min(1.0f - detector.doubt, kDecisiveEvidence)) {
        // With no fresh evidence below it, the doubt settles at 0.025 / (1 - 0.95) = 0.5.
        detector.doubt = kDoubtMemory * std::min(evidence_against, detector.doubt) + kDoubtDrift;
    } else {
        detector.is_high = !detector.is_high;
        detector.doubt = detector.is_high ? 1.0f - confidence : confidence;
    }
    return detector.is_high;
}

}  // namespace

void TAV_GMX_PVT_de_speech_init(tav_gmx_pvt_de_speech_state* speech, uint32_t base_rate, uint32_t bands) {
    // Zeroes the rows in full, since the clear below fills just the first `bands` entries of each.
    speech->levels = {};
    speech->attack = for_base_rate(base_rate, 0.9701505f, 0.9782507f, 0.98f);
    speech->release = for_base_rate(base_rate, 0.9910135f, 0.9934711f, 0.994f);
    TAV_GMX_PVT_de_speech_clear(speech, bands);
}

void TAV_GMX_PVT_de_speech_clear(tav_gmx_pvt_de_speech_state* speech, uint32_t bands) {
    for (BandArray& levels : speech->levels) std::fill_n(levels.begin(), bands, kInitialLevel);
    speech->detectors = {};
}

const BandArray* TAV_GMX_PVT_de_speech_process(tav_gmx_pvt_de_speech_state* speech, BandArray* thresholds,
                                               const BandArray* smoothed, const float* indicators,
                                               const BandArray* floors, uint32_t bands, uint32_t groups) {
    const F4 attack = speech->attack;
    const F4 release = speech->release;
    const auto follow = [&](F4 estimate, F4 level, F4 threshold) {
        const F4 target = fast_max(level, kLowestLevel);
        // The weight is the share of the old estimate that stays: from -30 dB toward -20 dB with
        // an attack weight of 0.98, the estimate becomes -29.8 dB.
        return select(threshold < level, target + (estimate - target) * select(estimate >= level, release, attack),
                      estimate);
    };
    for (uint32_t group = 0; group < groups; ++group) {
        place_thresholds(thresholds[group], smoothed[group], floors[group], indicators[group], bands);
        float* estimates = speech->levels[group].data();
        // The estimates are both input and output, so each call continues from the last one.
        map_bands(estimates, bands, follow, estimates, smoothed[group].data(), thresholds[group].data());
    }
    return speech->levels.data();
}

// For speech a confidence of 0.36 counts as 0.6 and flips a fresh detector, whose limit is 0.5;
// the same value for music does not.
void TAV_GMX_PVT_de_hysteresis_detect(Detectors* detectors, const float* speech, const float* music, int32_t* is_speech,
                                      int32_t* is_music) {
    // The root makes the detector lean toward speech.
    if (speech != nullptr) *is_speech = detect(detectors->speech, std::sqrt(*speech));
    if (music != nullptr) *is_music = detect(detectors->music, *music);
}
