/*
 * Describes how the level of two bands moves over a long history, in ten values per band and a
 * rhythm shared by both. A call puts the new frames at the end of the histories, works out the
 * values, and then drops as many of the oldest frames to make room for the next call. The
 * histories therefore stay in order only if successive calls bring the same count. A few values
 * from before the history are kept, so that smoothing and peak tests carry on across calls without
 * a seam.
 */
#include "mi/features/rap.h"

#include <algorithm>

#include "base/arena.h"
#include "mi/state.h"
#include "mi/vector_math.h"

using namespace tav;
using namespace tav::mi;

namespace {

using State = tav_gmx_pvt_sben_rap_state;

// Positions among the values of a band; the last four are pairs of mean and deviation.
constexpr uint32_t kQuietShare = 0;
constexpr uint32_t kQuietDepth = 1;
constexpr uint32_t kLoudRuns = 2;
constexpr uint32_t kContrasts = 4;
constexpr uint32_t kPeakRates = 6;
constexpr uint32_t kLevels = 8;
constexpr uint32_t kBandValues = 10;

// Positions in the output, which opens with a rhythm that is not ours.
constexpr uint32_t kLowBand = kRhythmValues;
// With four rhythm values, the low band takes places 4 to 13, the rhythm 14 to 17 and the middle
// band 18 to 27.
constexpr uint32_t kRhythm = kLowBand + kBandValues;
constexpr uint32_t kMiddleBand = kRhythm + kRhythmValues;

constexpr uint32_t kSegments = 8;
constexpr std::array<uint32_t, kSegments + 1> kSegmentEdges = {0, 32, 64, 96, 128, 160, 192, 224, kLongFrames};
constexpr uint32_t kLongestRuns = 8;

// Of the mean level.
constexpr float kQuietLevel = 0.6f;
constexpr float kSilence = 0x1p-8f;
constexpr float kFlatRange = 1e-8f;
constexpr float kContrastFloor = 5e-8f;
constexpr float kLevelFloor = 1e-5f;

constexpr int32_t kPeakReach = 2;
// Syllables are no closer than this.
constexpr int32_t kMinPeakDistance = 4;
// So that a segment's eight peaks stay below 1.
constexpr float kRatePerPeak = 0.124999985f;
// Of the quiet level. A valley below it is a pause, not a dip between syllables.
constexpr float kMinValleyLevel = 0.16666667f;

using PerSegment = std::array<float, kSegments>;
// With the neighbours that the peak test needs on both sides.
using PaddedSeries = std::array<float, kLongFrames + 2 * kPeakReach>;

// `before` is the raw value of the frame before, not a smoothed one, so a frame affects just two
// levels.
float smoothed(float value, float before) { return 0.5f * value + 0.5f * before; }

// Lays out two context levels, the smoothed history and two copies of its last level. The returned
// view covers the middle part, so its user may read two places beyond either end.
Values smooth(const float* history, const float* context, float last_dropped, PaddedSeries& padded) {
    float* level = std::copy_n(context, kPeakReach, padded.data());
    level[0] = smoothed(history[0], last_dropped);
    for (uint32_t i = 1; i < kLongFrames; ++i) level[i] = smoothed(history[i], history[i - 1]);
    std::fill_n(level + kLongFrames, kPeakReach, level[kLongFrames - 1]);
    return {level, kLongFrames};
}

struct Pauses {
    uint32_t frames = 0;
    float total_level = 0.0f;
    // From one quiet frame to the next, as a share of the history; longest first.
    std::array<float, kLongestRuns> longest_runs{};

    // Inserts into the sorted list by passing the smaller value on. A distance of 96 is 0.375: in
    // 0.5, 0.25, 0 it takes the second place, 0.25 moves to the third, and the smallest value
    // drops off the end.
    void add_run(uint32_t distance) {
        float run = static_cast<float>(distance) / kLongFrames;
        for (float& longer : longest_runs) {
            const float shorter = std::min(run, longer);
            longer = std::max(run, longer);
            run = shorter;
        }
    }
};

Pauses find_pauses(Values level, float quiet_level) {
    Pauses pauses;
    uint32_t last_quiet = 0;
    for (uint32_t i = 0; i < level.size(); ++i) {
        // Written as a negation, so that a NaN is passed over like a loud frame.
        if (!(level[i] < quiet_level)) continue;
        // Quiet frames at 10 and 14 give a run of 4. Loud stretches before the first quiet frame
        // or after the last one are not counted.
        if (pauses.frames > 0 && i - last_quiet > 1) pauses.add_run(i - last_quiet);
        last_quiet = i;
        ++pauses.frames;
        pauses.total_level += level[i];
    }
    return pauses;
}

// `since_peak` counts frames, and carries over from segment to segment.
float peak_rate(Values segment, float peak_threshold, float valley_threshold, int32_t& since_peak) {
    uint32_t peaks = 0;
    bool has_valley = false;
    // By reference, because the peak and valley tests look at the neighbours in memory, across the
    // segment's edges too.
    for (const float& level : segment) {
        if (since_peak >= kMinPeakDistance && level > peak_threshold && is_peak(&level, kPeakReach)) {
            ++peaks;
            // The increment below makes this 1 within the same frame, so a peak four frames on can
            // count again.
            since_peak = 0;
        }
        has_valley = has_valley || (level > valley_threshold && is_valley(&level, kPeakReach));
        ++since_peak;
    }
    // Without a single valley above the threshold, the segment's peaks count for nothing.
    return has_valley ? static_cast<float>(peaks) * kRatePerPeak : 0.0f;
}

void write_moments(Values values, float* out) {
    TAV_GMX_PVT_mi_vec_mean_std(values.data(), values.size(), out, out + 1);
}

void describe_segments(Values level, const uint32_t* edges, float quiet_level, float* out) {
    PerSegment contrasts;
    PerSegment peak_rates;
    PerSegment levels;
    float loudest = kLevelFloor;
    // Lets the very first frame count as a peak.
    int32_t since_peak = kMinPeakDistance;
    for (uint32_t i = 0; i < kSegments; ++i) {
        const Values segment = level.subspan(edges[i], edges[i + 1] - edges[i]);
        levels[i] = mean(segment);
        loudest = std::max(loudest, levels[i]);
        contrasts[i] = peak_contrast(segment, kFlatRange, kContrastFloor);
        // A segment whose mean lies below the quiet level has its peaks measured against that mean
        // instead.
        peak_rates[i] = peak_rate(segment, std::min(levels[i], quiet_level), quiet_level * kMinValleyLevel, since_peak);
    }
    // Needs a second pass, as the loudest segment is known only now. No result exceeds 1.
    for (float& segment_level : levels) segment_level /= loudest;
    write_moments(contrasts, out + kContrasts);
    write_moments(peak_rates, out + kPeakRates);
    write_moments(levels, out + kLevels);
}

void append_and_describe(const State& state, RapBand& band, Values frames, float* out, void* scratch) {
    // Fills the places that drop_oldest() freed in the call before.
    std::ranges::copy(frames, band.history.end() - frames.size());
    sben_rap_fea_calc(&state, band.history.data(), band.context.data(), out, band.last_dropped, scratch);
}

void drop_oldest(RapBand& band, uint32_t count) {
    for (const float value : Values(band.history).first(count)) {
        // Repeats the smoothing of smooth() for the frames that leave. After 16 are dropped, the
        // context holds the levels of the 15th and 16th. This has to precede the shift, which
        // overwrites them.
        band.context = {band.context[1], smoothed(value, band.last_dropped)};
        band.last_dropped = value;
    }
    std::shift_left(band.history.begin(), band.history.end(), count);
}

}  // namespace

uint32_t TAV_GMX_PVT_sben_rap_query_memory() { return bytes_for<State>(); }

uint32_t TAV_GMX_PVT_sben_rap_query_scratch() {
    // The bands and the rhythm use the scratch in turn, so the larger need covers both.
    return std::max(bytes_for<PaddedSeries>(), TAV_GMX_PVT_sben_rhythm_query_scratch());
}

State* TAV_GMX_PVT_sben_rap_init(void* memory) {
    auto* state = make_in<State>(memory);
    TAV_GMX_PVT_sben_rap_reset(state);
    return state;
}

void TAV_GMX_PVT_sben_rap_reset(State* state) {
    if (state != nullptr) *state = {.segment_edges = kSegmentEdges.data(), .low = {}, .middle = {}};
}

void TAV_GMX_PVT_sben_rap_close(State* state) { wipe(state); }

void TAV_GMX_PVT_sben_rap_process(State* state, const float* low, const float* middle, uint32_t count, float* out,
                                  void* scratch) {
    append_and_describe(*state, state->low, {low, count}, out + kLowBand, scratch);
    append_and_describe(*state, state->middle, {middle, count}, out + kMiddleBand, scratch);
    // Has to run before the oldest frames are dropped, since that shifts the histories.
    TAV_GMX_PVT_sben_rhythm_calc(state->low.history.data(), state->middle.history.data(), kLongFrames, out + kRhythm,
                                 scratch);
    drop_oldest(state->low, count);
    drop_oldest(state->middle, count);
}

void sben_rap_fea_calc(const State* state, const float* history, const float* context, float* out, float last_dropped,
                       void* scratch) {
    // The early returns below leave these zeros as the result.
    std::fill_n(out, kBandValues, 0.0f);
    const Values level = smooth(history, context, last_dropped, *Arena(scratch).take<PaddedSeries>());
    const float quiet_level = mean(level) * kQuietLevel;
    // Passes only a mean level above about 0.0065, which is 1/256 divided by 0.6. From here on the
    // quiet level can be divided by.
    if (quiet_level <= kSilence) return;
    const Pauses pauses = find_pauses(level, quiet_level);
    if (pauses.frames == 0) return;

    out[kQuietShare] = static_cast<float>(pauses.frames) / kLongFrames;
    // Quiet frames at 0.1 and 0.3 under a quiet level of 0.4 average 0.2 and give 0.5; deeper
    // pauses give less.
    out[kQuietDepth] = pauses.total_level * reciprocal(pauses.frames) / quiet_level;
    // All eight places enter the moments, so with fewer runs the remaining zeros pull the mean
    // down.
    write_moments(pauses.longest_runs, out + kLoudRuns);
    describe_segments(level, state->segment_edges, quiet_level, out);
}
