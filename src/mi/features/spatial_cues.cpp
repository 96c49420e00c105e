/*
 * Describes how the two channels of a frame relate, as one row of 100 columns, and summarises a
 * clip of such rows as means and deviations. Frame processing squares the mono magnitudes to get a
 * power for each bin, has the channel relations computed, and then fills the row in three steps
 * that share one scratch structure. Power decides how much a bin counts in the region histograms
 * and group coherences, so that noise in quiet bins does not distort them. Clip length and start
 * are set in init and differ from those of the configuration passed in.
 */
#include "mi/features/spatial_cues.h"

#include <algorithm>
#include <cmath>

#include "base/const_math.h"
#include "mi/clip_vector.h"
#include "mi/features/channel_relations.h"
#include "mi/features/history.h"
#include "mi/state.h"

using namespace tav;
using namespace tav::mi;

namespace {

// The columns of a frame's row: a histogram for each region that has the cue, one of the time differences in all
// low bins, and three relative coherences.
constexpr uint32_t kCells = 11;
constexpr int32_t kMaxTimeCell = 15;
constexpr uint32_t kCoherenceGroups = 3;
constexpr uint32_t kPhaseHistograms = 0;
// Each cue has two histograms of 11 cells, because each mask below selects two regions. Phase
// starts at 0, level at 22 and coherence at 44. The time histogram covers 66 to 96 with its centre
// at 81, and the group coherences take 97 to 99.
constexpr uint32_t kLevelHistograms = kPhaseHistograms + 2 * kCells;
constexpr uint32_t kCoherenceHistograms = kLevelHistograms + 2 * kCells;
constexpr uint32_t kTimeHistogramCentre = kCoherenceHistograms + 2 * kCells + kMaxTimeCell;
constexpr uint32_t kGroupCoherences = kTimeHistogramCentre + kMaxTimeCell + 1;
constexpr uint32_t kColumns = kGroupCoherences + kCoherenceGroups;
// The slot holds a mean and a deviation for each column and nothing more.
static_assert(2 * kColumns == kCueSlot.size);

using BinPeriods = std::array<float, kBins>;

constexpr BinPeriods bin_periods(size_t rate_row) {
    return const_math::tabulate<float, kBins>([=](size_t bin) { return 1 / (bin_centre(bin) * kRatesHz[rate_row]); });
}

}  // namespace

// The regions adjoin without gaps, each stop being the next start. Phase and coherence are judged
// in the two below kPhaseBins and level in the two above. A mask with a third region would write
// into the next cue's histograms.
const PerRegion TAV_GMX_PVT_ERBBandStart = {0, 10, kPhaseBins, 30};
const PerRegion TAV_GMX_PVT_ERBBandStop = {10, kPhaseBins, 30, kBins};
const PerRegion TAV_GMX_PVT_mask_ICLD_subbandIdx = {0, 0, 1, 1};
const PerRegion TAV_GMX_PVT_mask_ICC_subbandIdx = {1, 1, 0, 0};
const PerRegion TAV_GMX_PVT_mask_ICPD_subbandIdx = {1, 1, 0, 0};
// Group g covers the bins from entry g up to, but not including, entry g + 1. The last edge must
// not exceed kPhaseBins, where the weights for these means end.
const std::array<uint32_t, kCoherenceGroups + 1> TAV_GMX_PVT_sub_band_idx_tbl = {0, 5, 10, 15};
constinit const std::array<BinPeriods, kRates> TAV_GMX_PVT_bin_period_hcqmf_tab =
    const_math::tabulate<BinPeriods, kRates>(bin_periods);

// `periods` points into the static table, at the row for the sample rate. It is set in init and a
// reset leaves it alone.
struct tav_gmx_pvt_icsc_state {
    History<kColumns> history;
    const BinPeriods* periods;
};

namespace {

using State = tav_gmx_pvt_icsc_state;
using Row = History<kColumns>::Row;

// Ten cells up to a quarter turn, to 20 dB and to full coherence; the eleventh takes the rest.
constexpr float kCellsPerTurn = 40.0f;
// Level differences are in decades of power, so 20 dB are 2 decades and 10 cells.
constexpr float kCellsPerDecade = 5.0f;
constexpr float kCellsPerCoherence = 10.0f;
// The outermost cells begin at 0.8 ms, a little more than a head can delay.
constexpr float kTimeCellsPerSecond = 18750.0f;

// Limits the scale used for the silence thresholds, so they stop rising for very quiet frames.
constexpr int32_t kMaxPowerExponent = 24;

// `weights` is working space with no lasting meaning: it is refilled for each region and once more
// for the group coherences, so it must be used right after it is written.
struct Work {
    BinArray power;  // of the mono spectrum, times 2^power_exponent
    int32_t power_exponent;
    BinArray weights;
    ChannelRelations relations;
};

// Rises from 0 to 1 as `value` goes from `start` to `start + width`.
float ramp(float value, float start, float width) {
    // With start 1 and width 4, a value of 3 gives 0.5. A value at or below the start, or a NaN,
    // gives 0 without dividing.
    return value > start ? std::min((value - start) / width, 1.0f) : 0.0f;
}

// Fades a region out between -90 and -100 dB. In a frame near full scale only digital silence is shut out.
float region_gate(float power, int32_t power_exponent) {
    if (power_exponent < 0) return power > 0.0f ? 1.0f : 0.0f;
    // The limits are scaled like the power itself. With an exponent of 20 the gate opens between
    // about 1.05e-4 and 1.05e-3.
    const float closed = power_of_two(power_exponent) * 1e-10f;
    const float open = power_of_two(power_exponent) * 1e-9f;
    return ramp(power, closed, open - closed);
}

// A bin counts fully from 40 dB below its region's power, and not at all from 50 dB below.
void weigh_region(Work& work, uint32_t first, uint32_t end) {
    const float power = sum({&work.power[first], end - first});
    const float gate = region_gate(power, work.power_exponent);
    // Start and width add up to 1e-4 of the region's power, which is 40 dB below it. The floor
    // widens the ramp in nearly silent regions and keeps the width above 0.
    const float width = kPowerFloor * power_of_two(work.power_exponent) + 9e-5f * power;
    for (uint32_t bin = first; bin < end; ++bin) work.weights[bin] = gate * ramp(work.power[bin], 1e-5f * power, width);
}

// Sums to 1, or to less where the weights do.
void write_histogram(Values weights, const float* cues, float cells_per_unit, float* cells) {
    constexpr uint32_t kLastCell = kCells - 1;
    for (size_t i = 0; i < weights.size(); ++i) {
        // The sign is dropped, so it does not matter which channel leads. A phase difference of
        // 0.13 turns gives 5.2 and lands in cell 5. The comparison is false for a NaN, which goes
        // to the last cell and is never cast.
        const float position = std::fabs(cues[i]) * cells_per_unit;
        cells[position < kLastCell ? static_cast<uint32_t>(position) : kLastCell] += weights[i];
    }
    // Weights that sum to 3 are normalised to 1, while a sum of 0.4 stays 0.4, so a faded region
    // keeps a faint histogram. This also avoids dividing by 0.
    const float total = std::max(sum(weights), 1.0f);
    for (uint32_t cell = 0; cell < kCells; ++cell) cells[cell] /= total;
}

void write_region_histograms(Work& work, Row& row) {
    struct Cue {
        const PerRegion& is_judged;
        const BinArray& values;
        float cells_per_unit;
        float* next_histogram;
    };
    const ChannelRelations& relations = work.relations;
    Cue cues[] = {
        {TAV_GMX_PVT_mask_ICPD_subbandIdx, relations.phase_difference, kCellsPerTurn, &row[kPhaseHistograms]},
        {TAV_GMX_PVT_mask_ICLD_subbandIdx, relations.level_difference, kCellsPerDecade, &row[kLevelHistograms]},
        {TAV_GMX_PVT_mask_ICC_subbandIdx, relations.coherence, kCellsPerCoherence, &row[kCoherenceHistograms]},
    };
    for (uint32_t region = 0; region < kCueRegions; ++region) {
        const uint32_t first = TAV_GMX_PVT_ERBBandStart[region];
        const uint32_t end = TAV_GMX_PVT_ERBBandStop[region];
        // The weights depend on the region and not on the cue, so the cues judged in it share
        // them.
        weigh_region(work, first, end);
        for (Cue& cue : cues) {
            if (!cue.is_judged[region]) continue;
            write_histogram({&work.weights[first], end - first}, &cue.values[first], cue.cells_per_unit,
                            cue.next_histogram);
            // Moves on only after a judged region, which packs the histograms. Level skips the
            // first two regions and still starts at its first cell.
            cue.next_histogram += kCells;
        }
    }
}

// The phase of a bin without sound is arbitrary. Set to 0, it falls into the first phase cell and
// the centre of the time histogram, so this has to run before either is written.
void zero_phase_of_silent_bins(Work& work) {
    const float silence = kPowerFloor * power_of_two(std::max(work.power_exponent, 0));
    for (uint32_t bin = 0; bin < kPhaseBins; ++bin) {
        if (work.power[bin] < silence) work.relations.phase_difference[bin] = 0.0f;
    }
}

// Counts bins, without weights.
void write_time_histogram(const BinArray& phases, const BinPeriods& periods, Row& row) {
    constexpr auto kLimit = static_cast<float>(kMaxTimeCell);
    float* centre = &row[kTimeHistogramCentre];
    for (uint32_t bin = 0; bin < kPhaseBins; ++bin) {
        // A quarter turn at a period of 2 ms is 0.5 ms, or 9.375 cells, and counts 9 cells from
        // the centre, on the side given by its sign. The cast rounds towards 0, so the centre cell
        // is twice as wide as its neighbours.
        const float position = phases[bin] * periods[bin] * kTimeCellsPerSecond;
        // In this order a NaN lands in a cell too.
        centre[static_cast<int32_t>(std::min(kLimit, std::max(-kLimit, position)))] += 1.0f;
    }
}

// Here a bin counts fully from 40 dB below the frame's power, and not at all from 60 dB below.
void write_group_coherences(Work& work, Row& row) {
    constexpr float kTiny = 1e-10f;
    const float power = sum({work.power.data(), kBins});
    const float width = 9.9e-5f * power + kPowerFloor * power_of_two(work.power_exponent);
    for (uint32_t bin = 0; bin < kPhaseBins; ++bin) work.weights[bin] = ramp(work.power[bin], 1e-6f * power, width);

    const auto mean_coherence = [&](uint32_t first, uint32_t end) {
        const float* weights = &work.weights[first];
        const auto bins = static_cast<int32_t>(end - first);
        return TAV_GMX_PVT_mi_vec_dot_production(weights, &work.relations.coherence[first], bins, 0) /
               (sum({weights, end - first}) + kTiny);
    };
    // The reference for the groups: one with a coherence of 0.9 against 0.6 overall gets 1.5.
    // Without any coherence the three columns keep their zeros.
    const float overall = mean_coherence(0, kPhaseBins);
    if (!(overall > 0.0f)) return;
    const auto& edges = TAV_GMX_PVT_sub_band_idx_tbl;
    for (uint32_t group = 0; group < kCoherenceGroups; ++group) {
        row[kGroupCoherences + group] = mean_coherence(edges[group], edges[group + 1]) / (overall + kTiny);
    }
}

}  // namespace

uint32_t TAV_GMX_PVT_icsc_query_memory() { return bytes_for<State>(); }
uint32_t TAV_GMX_PVT_icsc_query_scratch() { return std::max(bytes_for<Work>(), bytes_for<Clip<kColumns>>()); }
uint32_t TAV_GMX_PVT_icsc_query_clip_mem() { return kCueSlot.bytes(); }

State* TAV_GMX_PVT_icsc_init(void* memory, const tav_gmx_pvt_mi_feature_config* config) {
    // Works on a copy, because the caller's configuration keeps its own clip length and windows.
    // The start frame still comes from the original values: 40 frames starting at 8 leave 32 to
    // go, so the cues start at 48 - 32 = 16.
    tav_gmx_pvt_mi_feature_config own = *config;
    own.clip_frames = kCueClipFrames;
    own.windows = {};
    auto* state = make_feature<State>(memory, own);
    state->periods = &TAV_GMX_PVT_bin_period_hcqmf_tab[config->rate_row];
    TAV_GMX_PVT_icsc_reset(state, cue_start_frame(config->clip_start_frame, config->clip_frames));
    return state;
}

void TAV_GMX_PVT_icsc_reset(State* state, uint32_t start_frame) {
    if (state != nullptr) state->history.reset_without_mirror(start_frame);
}

void TAV_GMX_PVT_icsc_close(State* state) { wipe(state); }

void TAV_GMX_PVT_icsc_frame_process(State* state, const tav_gmx_pvt_mi_frame* frame, void* scratch) {
    if (frame->channel_data == nullptr) return;
    Work& work = *Arena(scratch).take<Work>();
    for (uint32_t bin = 0; bin < kRowBins; bin += kLanes) {
        const F4 magnitude = F4::load(&frame->magnitudes[bin]);
        (magnitude * magnitude).store(&work.power[bin]);
    }
    // Squaring the magnitudes doubles their exponent.
    work.power_exponent = std::min(2 * frame->exponent, kMaxPowerExponent);
    relate_channels(*frame->channel_data, work.relations);
    zero_phase_of_silent_bins(work);

    // Has to start at zero, since the histograms are added up in place.
    Row row{};
    write_time_histogram(work.relations.phase_difference, *state->periods, row);
    write_region_histograms(work, row);
    write_group_coherences(work, row);
    state->history.push(row);
}

void TAV_GMX_PVT_icsc_clip_process(State* state, float* out, void* scratch) {
    // Means go to the first 100 outputs and deviations to the next 100. The null pointer stands
    // for the recent deviations, which have no room in the slot.
    state->history.take_clip(scratch).summarise({out, out + kColumns, nullptr});
}
