/*
 * Turns two energy series into one onset function and describes it with four numbers. The rises of
 * both series are added up and divided by their level, which makes the result independent of
 * loudness. The peaks of the onset function give the first two outputs, and the peaks and valleys
 * of its autocorrelation give the other two. Nothing is kept between calls, and the onset values
 * live in the caller's scratch.
 */
#include "mi/features/rhythm.h"

#include <algorithm>

#include "base/arena.h"
#include "mi/config.h"
#include "mi/vector_math.h"

using namespace tav;
using namespace tav::mi;

namespace {

enum Output : uint32_t { kPeakStrength, kPeakRate, kPeriodicity, kPeriodicityContrast };

// The derivative of a Gaussian, at one frame from its centre.
constexpr float kSlopeTap = 0.5413411f;
// Peaks and valleys are judged against two neighbours on either side, so the loops below stay two
// entries away from both ends.
constexpr int32_t kPeakReach = 2;

constexpr uint32_t kMaxLags = 25;
// A tenth of the autocorrelation at lag 0.
constexpr float kMinRepeat = 0.00625f;
constexpr float kValleyFloor = 0x1p-13f;
constexpr uint32_t kExtremesAveraged = 2;

bool is_one_clip(uint32_t n) { return n <= kMaxClipFrames; }

// The onset function is relative to the level of the series, times this.
float onset_gain(uint32_t n) { return is_one_clip(n) ? 1.0f / 32 : 1.0f / 64; }

// Falls count as 0. A step from 1 to 3 gives 2 * 0.5413, about 1.08.
float rise(float before, float after) { return std::max(kSlopeTap * after - kSlopeTap * before, 0.0f); }
F4 rise(F4 before, F4 after) { return fast_max(after * kSlopeTap - before * kSlopeTap, 0.0f); }

// The series counts as 0 beyond its ends.
void add_rises(Values series, float* onset) {
    const size_t n = series.size();
    if (n < 2) return;
    onset[0] += rise(0.0f, series[1]);
    size_t k = 1;
    for (; k + kLanes < n; k += kLanes) {
        (F4::load(onset + k) + rise(F4::load(&series[k - 1]), F4::load(&series[k + 1]))).store(onset + k);
    }
    for (; k + 1 < n; ++k) onset[k] += rise(series[k - 1], series[k + 1]);
    onset[n - 1] += rise(series[n - 2], 0.0f);
}

void describe_peaks(Values onset, float* out) {
    // A constant or silent onset function has no value above its own mean, so it has no peaks and
    // both outputs are 0.
    const float threshold = mean(onset);
    uint32_t count = 0;
    float total = 0.0f;
    for (size_t i = kPeakReach; i + kPeakReach < onset.size(); ++i) {
        if (onset[i] > threshold && is_peak(&onset[i], kPeakReach)) {
            ++count;
            total += onset[i];
        }
    }
    out[kPeakStrength] = out[kPeakRate] = 0.0f;
    if (count == 0) return;

    // ln(1 + 64 mean) / 32 for one clip, and of twice the mean for longer series; the shifts keep the argument below 1.
    const bool is_short = is_one_clip(onset.size());
    const int32_t shift = is_short ? 7 : 9;
    // For a short series with a mean peak of 0.5 this is 0.25 + 1/128. Times 2^7 that is 33, and
    // ln(33) / 32 is about 0.109.
    const float argument = total * reciprocal(count) * (is_short ? 0.5f : 0.25f) + power_of_two(-shift);
    out[kPeakStrength] = 2.0f * TAV_GMX_PVT_mi_vec_log(argument, shift);
    // Peaks per frame, not per second.
    out[kPeakRate] = static_cast<float>(count) / static_cast<float>(onset.size());
}

// Collects values and averages the two most extreme, or the single one if there is no second.
// `add` does not test for room, so no more than kMaxLags values may go in. Sorting happens in
// place, and the order of insertion is lost.
class Extremes {
public:
    void add(float value) { values_[count_++] = value; }
    uint32_t count() const { return count_; }

    float mean_of_largest() { return mean(sorted().last(std::min(count_, kExtremesAveraged))); }
    float mean_of_smallest() { return mean(sorted().first(std::min(count_, kExtremesAveraged))); }

private:
    Values sorted() {
        TAV_GMX_PVT_mi_vec_bubble_sort(values_.data(), values_.data(), count_);
        return {values_.data(), count_};
    }

    std::array<float, kMaxLags> values_{};
    uint32_t count_ = 0;
};

void describe_repeats(Values correlation, float* out) {
    Extremes peaks;
    Extremes valleys;
    // The search for valleys starts at the first lag that has two neighbours below it.
    size_t previous_peak = kPeakReach;
    for (size_t lag = kPeakReach; lag + kPeakReach < correlation.size(); ++lag) {
        if (!(correlation[lag] > kMinRepeat && is_peak(&correlation[lag], kPeakReach))) continue;
        float lowest = correlation[previous_peak];
        // Looks for valleys between the previous peak and this one, so those after the last peak
        // do not count. If there are too few, the lowest value of the stretch stands in. A peak at
        // lag 2 has an empty stretch and lends its own value.
        for (size_t between = previous_peak; between < lag; ++between) {
            if (is_valley(&correlation[between], kPeakReach)) valleys.add(correlation[between]);
            lowest = std::min(lowest, correlation[between]);
        }
        // Every peak is to have a valley before it.
        if (valleys.count() <= peaks.count()) valleys.add(lowest);
        peaks.add(correlation[lag]);
        previous_peak = lag;
    }
    const float peak = peaks.mean_of_largest();
    const float valley = valleys.mean_of_smallest();
    out[kPeriodicity] = peak;
    // Both branches meet at the floor: a valley of 2^-13 gives the peak itself, and one of 2^-12
    // gives half of it.
    out[kPeriodicityContrast] = valley >= kValleyFloor ? peak * kValleyFloor / valley : peak;
}

}  // namespace

uint32_t TAV_GMX_PVT_sben_rhythm_query_scratch() { return bytes_for<LongSeries>(); }

void TAV_GMX_PVT_sben_onset_calc(const float* first, const float* second, uint32_t n, float* onset) {
    if (n == 0) return;
    std::fill_n(onset, n, 0.0f);
    add_rises({first, n}, onset);
    add_rises({second, n}, onset);
    // The sum of the two mean levels. If both series double, so do the rises and this level, and
    // the quotient stays the same.
    const float level = (sum({first, n}) + sum({second, n})) * reciprocal(n);
    if (level > 0.0f) scale({onset, n}, onset_gain(n) / level);
}

void TAV_GMX_PVT_sben_onset_to_rhythm(const float* onset, uint32_t n, float* out) {
    describe_peaks({onset, n}, out);
    std::array<float, kMaxLags> correlation;
    // Fewer lags than values, and at most 25: n = 10 gives 9 and n = 0 gives 0. The span passed on
    // ends there, because the rest of the array is not initialised.
    const uint32_t lags = std::clamp(n, 1u, kMaxLags + 1) - 1;
    TAV_GMX_PVT_mi_vec_auto_correlation(onset, n, lags, correlation.data());
    describe_repeats({correlation.data(), lags}, out);
}

void TAV_GMX_PVT_sben_rhythm_calc(const float* first, const float* second, uint32_t n, float* out, void* scratch) {
    // The scratch query allows for kLongFrames values, so n must not exceed that.
    float* onset = Arena(scratch).take<float>(n);
    TAV_GMX_PVT_sben_onset_calc(first, second, n, onset);
    TAV_GMX_PVT_sben_onset_to_rhythm(onset, n, out);
}
