/*
 * Converts excitation to loudness per band by interpolating in a curve for the band's loudness
 * class, and back again by searching the same curve. The wideband loudness builds on this: it
 * flattens the spectrum, fills deep holes, converts the result and adds up the bands on the
 * logarithmic scale. The forward conversion exists for four bands at once and for a single band,
 * and the two have to give matching results.
 */
#include "dynamics/leveller/specific_loudness.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/const_math.h"
#include "dynamics/leveller/loudness_curves.h"

using namespace tav;

// Negative offsets by band: adding them flattens the spectrum for the hole search, and subtracting
// them restores it.
constexpr BandArray TAV_GMX_PVT_A_LDN_PF_AVG_EX_DB = {-0.3709235f, -0.4874831f, -0.5512996f, -0.5679119f, -0.5684131f,
                                                      -0.5688347f, -0.564868f,  -0.564741f,  -0.5637972f, -0.5657982f,
                                                      -0.5712632f, -0.5719531f, -0.5626599f, -0.5458902f, -0.5227064f,
                                                      -0.4975762f, -0.471817f,  -0.4413098f, -0.3995779f, -0.3281956f};

namespace {

// Bands past the last class share its curve.
constexpr uint32_t class_of(uint32_t band) { return std::min(band, kLoudnessClasses - 1); }

// By band. Where each curve starts, in entries below an excitation of 0 and as an excitation.
constexpr BandArray kEntriesBelowZero = {5, 6, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
// Entries lie 0.05 apart. Band 0 starts 5 entries below zero, so its threshold is -0.25, and an
// excitation of 0.11 falls at position 7.2: a fifth of the way from entry 7 to entry 8.
constexpr float kEntriesPerUnit = 20.0f;
constexpr BandArray kHearingThresholds =
    const_math::tabulate<float, kMaxBands>([](size_t band) { return -kEntriesBelowZero[band] / kEntriesPerUnit; });

// How far below the mean of the flattened spectrum a band counts as a hole: 13 dB.
constexpr float kHoleDepth = 0.09999999f;

// The last segment that starts at or below `loudness`. Counting them takes less time than a bisection, whose steps wait
// for one another. A curve has a few more segments than are counted; one comparison decides where to begin.
int32_t find_segment(const float* curve, int32_t last_segment, float loudness) {
    constexpr int32_t kCounted = 24;
    // Needs a rising curve and a last_segment of at least 24. If last_segment is 27, the count
    // covers entries 4 to 27 when entry 3 is not above the loudness, and otherwise entries 1 to
    // 24.
    const int32_t first = curve[last_segment - kCounted] <= loudness ? last_segment - kCounted : 0;
    I4 negative_counts(0);
#pragma GCC unroll kCounted
    for (int32_t i = 1; i <= kCounted; i += kLanes) {
        // A true comparison is -1 in each lane, hence the subtraction at the end. A loudness below
        // the whole curve counts nothing and yields segment 0.
        negative_counts = negative_counts + as_int(F4::load(curve + first + i) <= loudness);
    }
    return first - static_cast<int32_t>(sum_lanes(to_float(negative_counts)));
}

// TAV_GMX_PVT_ldn_calc_specific_loudness for the four bands from `band` on.
F4 specific_loudness_of(uint32_t band, F4 excitation) {
    // The offset is read by band here but by class in the single-band version, so
    // kEntriesBelowZero must repeat the last class's value for the bands beyond it. The cap at 1
    // bounds the index: with an offset of 8 the position is at most 28, and entry 29 is still
    // read.
    const F4 position = fast_min(excitation, 1.0f) * kEntriesPerUnit + F4::load(&kEntriesBelowZero[band]);
    const Mask4 is_audible = position > 0.0f;
    // Inaudible lanes look up entry 0, so that they do not read before the curve; the final select
    // discards their result.
    const I4 entry = truncate(select(is_audible, position, 0.0f));
    std::array<int32_t, kLanes> entries;
    entry.store(entries.data());
    const auto segment = [&](uint32_t i) { return TAV_GMX_PVT_AP_LDN_SL_TABLE_PTRS[class_of(band + i)] + entries[i]; };
    const auto [from, to] = unzip(load_halves(segment(0), segment(1)), load_halves(segment(2), segment(3)));
    return select(is_audible, from + (position - to_float(entry)) * (to - from), kInaudible);
}

float excitation_of(uint32_t loudness_class, float loudness) {
    if (loudness <= -1.0f) return kLogSilence;
    const float* curve = TAV_GMX_PVT_AP_LDN_SL_TABLE_PTRS[loudness_class];
    const int32_t segment = find_segment(curve, TAV_GMX_PVT_A_LDN_NUM_SL_TABLE_VALS[loudness_class] - 2, loudness);
    // Undoes the forward lookup: the segment gives the excitation at its start, and the inverse
    // slope turns the remaining loudness into excitation. This needs kExcitationPerEntry to be the
    // reciprocal of kEntriesPerUnit.
    const float start = kHearingThresholds[loudness_class] + kExcitationPerEntry * static_cast<float>(segment);
    const float rise = (loudness - curve[segment]) * TAV_GMX_PVT_AP_LDN_SL_INV_DIFFS[loudness_class][segment];
    return std::clamp(start + rise, -kAlmostOne, kAlmostOne);
}

// The mean favours the bands that stand far above the weakest.
float hole_floor(const BandArray& flattened, uint32_t bands) {
    float weakest = 1.0f;
    for (uint32_t b = 0; b < bands; ++b) weakest = std::min(weakest, flattened[b]);
    float weights = 0.0f;
    float weighted = 0.0f;
    for (uint32_t b = 0; b < bands; ++b) {
        // Levels of 0.1, 0.3 and 0.5 get weights 0, 0.04 and 0.16, a mean of 0.46 and so a floor
        // of 0.36, which lifts the first two.
        const float weight = (flattened[b] - weakest) * (flattened[b] - weakest);
        weights += weight;
        weighted += weight * flattened[b];
    }
    // Equal levels make all weights zero; returning silence avoids dividing by zero and fills
    // nothing.
    return weights == 0.0f ? kLogSilence : std::max(kLogSilence, weighted / weights - kHoleDepth);
}

}  // namespace

void TAV_GMX_PVT_ldn_set_min_ex_c(uint32_t bands, float* excitation) {
    map_bands(excitation, bands, fast_max, excitation, kHearingThresholds.data());
}

float TAV_GMX_PVT_ldn_calc_specific_loudness(uint32_t loudness_class, float excitation) {
    const float position = std::min(excitation, 1.0f) * kEntriesPerUnit + kEntriesBelowZero[loudness_class];
    // Written as a negation so that a NaN also counts as inaudible and never reaches the
    // conversion to an integer.
    if (!(position > 0.0f)) return kInaudible;
    const auto entry = static_cast<int32_t>(position);
    const float* curve = TAV_GMX_PVT_AP_LDN_SL_TABLE_PTRS[loudness_class];
    return curve[entry] + (position - static_cast<float>(entry)) * (curve[entry + 1] - curve[entry]);
}

void TAV_GMX_PVT_ldn_specific_loudness_transform(uint32_t bands, const float* excitation, float* specific) {
    const uint32_t grouped = round_down_to_lanes(bands);
    for (uint32_t b = 0; b < grouped; b += kLanes) {
        specific_loudness_of(b, F4::load(excitation + b)).store(specific + b);
    }
    for (uint32_t b = grouped; b < bands; ++b) {
        specific[b] = TAV_GMX_PVT_ldn_calc_specific_loudness(class_of(b), excitation[b]);
    }
}

void TAV_GMX_PVT_ldn_excitation_transform(uint32_t bands, const float* specific, float* excitation) {
    for (uint32_t b = 0; b < bands; ++b) excitation[b] = excitation_of(class_of(b), specific[b]);
}

float TAV_GMX_PVT_ldn_wb_loudness_transform(uint32_t bands, const float* excitation, const float* specific) {
    const BandArray& flattening = TAV_GMX_PVT_A_LDN_PF_AVG_EX_DB;
    BandArray flattened;
    map_bands(flattened.data(), bands, std::plus<F4>(), excitation, flattening.data());
    const float floor = hole_floor(flattened, bands);
    BandArray filled{};
    const auto fill_holes = [=](F4 level, F4 offset) { return fast_max(level, floor) - offset; };
    map_bands(filled.data(), bands, fill_holes, flattened.data(), flattening.data());
    TAV_GMX_PVT_ldn_specific_loudness_transform(bands, filled.data(), filled.data());
    float sum = -1.0f;
    for (uint32_t b = 0; b < bands; ++b) {
        // Where band and floor are both silent, taking the offset back out would leave the filled
        // level above silence, so the caller's own loudness counts instead.
        const bool is_silent = std::max(flattened[b], floor) <= kLogSilence;
        sum = TAV_GMX_PVT_ldn_norm_log_sone_add(sum, is_silent ? specific[b] : filled[b]);
    }
    // One kLoudnessDoubling more doubles the sum in sone.
    return std::clamp(sum + kLoudnessDoubling, -kAlmostOne, kAlmostOne);
}

float TAV_GMX_PVT_ldn_norm_log_sone_add(float a, float b) {
    // A hundredth of the louder one adds nothing.
    constexpr float kReach = 0.2854f;
    const float distance = std::fabs(a - b);
    const float louder = std::max(a, b);
    // The cubic below fades to about 0.00003 at this distance, so the cut makes no audible step;
    // farther out it would turn negative and lower the sum.
    if (distance >= kReach) return louder;
    const float square = distance * distance;
    // Approximates adding in sone and taking the logarithm again. Equal inputs gain 0.043, about
    // one doubling; a distance of 0.043, half the sone, gains about 0.025.
    return std::clamp(louder + 0.043f - 0.4921f * distance + 2.0396f * square - 2.9532f * square * distance, -1.0f,
                      1.0f);
}
