/*
 * Describes each frame by its energy and by how that energy is spread over the bass and the
 * sub-bands, one row per frame. At the end of a clip the rows are copied into scratch memory and
 * feed the statistics, the modulation spectra and the rhythm values in turn. Two longer series of
 * bass and treble energy outlive the clip and slide on by one hop, so that rhythm can be judged
 * over more time than a clip holds. Clips must therefore be processed in order, with a reset
 * before an unrelated signal.
 */
#include "mi/features/energy.h"

#include <algorithm>
#include <array>

#include "mi/clip_vector.h"
#include "mi/features/history.h"
#include "mi/features/modulation.h"
#include "mi/features/rap.h"
#include "mi/features/rhythm.h"
#include "mi/state.h"

using namespace tav;
using namespace tav::mi;

namespace {

// The columns of a frame's row. Shares are of the frame's energy; the energies are at the reference exponent.
constexpr uint32_t kLogEnergy = 0;
constexpr uint32_t kEnergy = 1;
constexpr uint32_t kBassShare = 2;
constexpr uint32_t kLogBassEnergy = 3;
constexpr uint32_t kBandShares = 4;
// Shares fill columns 4 to 11 and energies 12 to 19, which makes 20 columns.
constexpr uint32_t kBandEnergies = kBandShares + kSubbands;
constexpr uint32_t kColumns = kBandEnergies + kSubbands;

}  // namespace

struct tav_gmx_pvt_sben_state {
    History<kColumns> history;
    const SubbandEdges* edges;
    uint32_t bass_bins;
    int32_t subband_shift;
    bool has_long_rhythm;
    bool has_refinement_values;
    // The two bands that carry the beat, oldest frame first; the clip is their end.
    uint32_t beat_frames;
    LongSeries bass;
    LongSeries treble;
    tav_gmx_pvt_sben_modulation_state modulation;
    tav_gmx_pvt_sben_rap_state rap;
};

namespace {

using State = tav_gmx_pvt_sben_state;
using Row = History<kColumns>::Row;
using Series = std::array<float, kMaxClipFrames>;

// Positions in the output. A step is the difference between the energies of neighbouring sub-bands.
constexpr uint32_t kMeans = 0;
// The blocks must not overlap: 20 columns or 7 steps per statistic, 4 places for the clip's
// rhythm, and 8 bands of 16 modulation bins from 58 to 185.
constexpr uint32_t kDeviations = 20;
constexpr uint32_t kStepMeans = 40;
constexpr uint32_t kStepDeviations = 47;
constexpr uint32_t kClipRhythm = 54;
constexpr uint32_t kModulationSpectra = 58;
constexpr uint32_t kStepRecentDeviations = 186;
constexpr uint32_t kRecentDeviations = 193;
constexpr uint32_t kLongerRhythm = 213;

constexpr uint32_t kModulationBins = 16;
constexpr uint32_t kLongerRhythmFrames = 96;
constexpr uint32_t kPcmExtraBeatFrames = 36;
constexpr uint32_t kTrebleBand = 6;

// The energies are given relative to the clip's mean, times these.
constexpr float kEnergyGain = 1.0f / 32;
constexpr float kBandEnergyGain = 1.0f / 16;
constexpr float kEnergyOfSilence = 0x1p-32f;
// Keeps the reciprocal finite: 1 / 1e-37 still fits a float, while the reciprocal of a much
// smaller mean would overflow.
constexpr float kMinMeanEnergy = 1e-37f;

// Lies at the start of the scratch memory. The two series are reused from step to step, so nothing
// in them survives the next step.
struct Work {
    Clip<kColumns> clip;
    Series first;
    Series second;
};

// ln(1 + the sum at the reference exponent) / 32
float log_energy(float magnitude_sum, int32_t to_reference) {
    constexpr int32_t kShift = 10;
    // Both summands carry the factor 2^(-to_reference - 10), which the logarithm's shift and the
    // last term undo. A sum of 3 with to_reference 2 gives 12/4096 + 1/4096, so the result is
    // ln(13) / 32. A sum of 0 gives 0.
    const float argument = magnitude_sum * power_of_two(-kShift) + power_of_two(-to_reference - kShift);
    return 2.0f * (TAV_GMX_PVT_mi_vec_log(argument, kShift) + static_cast<float>(to_reference) * kLogOfTwo);
}

// For a frame that is not silent.
Row describe_frame(const State& state, const tav_gmx_pvt_mi_frame& frame) {
    const int32_t to_reference = frame.reference_exponent - frame.exponent;
    // Bin 0 is left out: four bass bins are bins 1 to 4. At least one bin is taken, even if the
    // configuration gives none.
    const float bass = sum(frame.spectrum().subspan(1, std::max(state.bass_bins, 1u)));
    Row row;
    // The frame's energy is stored divided by 2^energy_shift. The logarithm wants the full sum, so
    // the shift is undone here, whereas the energy columns keep it.
    row[kLogEnergy] = log_energy(frame.energy * power_of_two(frame.energy_shift), to_reference);
    row[kEnergy] = frame.energy * power_of_two(to_reference);
    // The bass is a plain sum, so it is brought to the scale of the frame's energy before
    // dividing.
    row[kBassShare] = bass * power_of_two(-frame.energy_shift) / frame.energy;
    row[kLogBassEnergy] = log_energy(bass, to_reference);

    const float inverse_energy = 1.0f / frame.energy;
    for (uint32_t band = 0; band < kSubbands; ++band) {
        const Values bins = subband(frame.spectrum(), *state.edges, band);
        // The sum is taken with subband_shift as headroom and then moved to the scale of the
        // frame's energy. Magnitudes adding up to 8, with shifts 3 and 5, give 1 and then 1/4, the
        // same as 8 / 32.
        const float energy =
            TAV_GMX_PVT_mi_vec_sum(bins.data(), static_cast<int32_t>(bins.size()), state.subband_shift) *
            power_of_two(state.subband_shift - frame.energy_shift);
        row[kBandShares + band] = inverse_energy * energy;
        row[kBandEnergies + band] = energy * power_of_two(to_reference);
    }
    return row;
}

// Share times frame energy gives back the energy at the reference exponent, which for the bass has
// no column of its own. In a silent frame both factors are 0.
auto energy_from_share(uint32_t column) {
    return [column](const Row& row) { return row[column] * row[kEnergy]; };
}

void write_statistics(const Clip<kColumns>& clip, float mean_energy, float* out) {
    const float inverse_energy = 1.0f / std::max(mean_energy, kMinMeanEnergy);
    const StatisticsOut columns = {out + kMeans, out + kDeviations, out + kRecentDeviations};
    clip.summarise(columns);
    // Means and deviations both grow in proportion to the energy, so one factor serves all three
    // statistics. The shares and logarithms are left unscaled.
    columns.scale(kEnergy, 1, inverse_energy * kEnergyGain);
    columns.scale(kBandEnergies, kSubbands, inverse_energy * kBandEnergyGain);

    const StatisticsOut steps = {out + kStepMeans, out + kStepDeviations, out + kStepRecentDeviations};
    clip.summarise_steps<kBandEnergies, kSubbands - 1>(steps);
    steps.scale(0, kSubbands - 1, inverse_energy * kBandEnergyGain);
}

void write_modulation_spectra(const State& state, Work& work, float* out, void* scratch) {
    for (uint32_t band = 0; band < kSubbands; ++band) {
        // The series is overwritten for each band, so the band's spectrum has to be finished
        // before the next one is gathered.
        work.clip.gather(work.first.data(), energy_from_share(kBandShares + band));
        TAV_GMX_PVT_sben_modulation_process(&state.modulation, work.first.data(), out + band * kModulationBins,
                                            scratch);
    }
}

void write_rhythms(State& state, const Clip<kColumns>& clip, float* out, float* long_out, void* scratch) {
    const auto write_rhythm = [&](uint32_t first, uint32_t frames, float* to) {
        TAV_GMX_PVT_sben_rhythm_calc(&state.bass[first], &state.treble[first], frames, to, scratch);
    };
    // The clip goes at the end of the series, behind the older frames kept from earlier clips. For
    // PCM input it starts at 36.
    const uint32_t clip_start = state.beat_frames - clip.frames;
    clip.gather(&state.bass[clip_start], energy_from_share(kBassShare));
    clip.gather(&state.treble[clip_start], energy_from_share(kBandShares + kTrebleBand));
    write_rhythm(clip_start, clip.frames, out + kClipRhythm);
    // Without the long rhythm, nothing ahead of the clip is ever read, so the series need not be
    // moved on.
    if (!state.has_long_rhythm) return;

    if (clip.frames == kWeightedClipFrames) {
        // Takes the newest 96 frames of a series of kLongFrames, so a 32-frame clip relies on
        // beat_frames being kLongFrames here.
        write_rhythm(kLongFrames - kLongerRhythmFrames, kLongerRhythmFrames, out + kLongerRhythm);
        if (state.has_refinement_values) write_rhythm(0, state.beat_frames, long_out);
    } else {
        write_rhythm(0, state.beat_frames, out + kLongerRhythm);
    }
    for (LongSeries* series : {&state.bass, &state.treble}) {
        // Drops the oldest hop of frames once the rhythms are done. With clip_start 36 and a hop
        // of 8, entries 8 to 43 move to 0 to 35, and the next clip is gathered from 36 on. The
        // ranges may overlap, which copy_n allows when moving towards the front. The hop must not
        // exceed the clip's length.
        std::copy_n(series->begin() + state.history.hop(), clip_start, series->begin());
    }
}

void write_rap_values(State& state, Work& work, float* long_out, void* scratch) {
    const uint32_t hop = state.history.hop();
    for (uint32_t i = 0; i < hop; ++i) {
        // Only the newest hop of rows is passed on, so that overlapping clips do not feed the same
        // frame to the running state twice. A hop longer than the clip would wrap the index.
        const Row& row = work.clip.rows[work.clip.frames - hop + i];
        const float* shares = &row[kBandShares];
        work.first[i] = (shares[1] + shares[2]) * row[kEnergy];
        work.second[i] = ((shares[3] + shares[4]) + (shares[5] + shares[6])) * row[kEnergy];
    }
    TAV_GMX_PVT_sben_rap_process(&state.rap, work.first.data(), work.second.data(), hop, long_out, scratch);
}

}  // namespace

uint32_t TAV_GMX_PVT_sben_query_memory() { return bytes_for<State>(); }

uint32_t TAV_GMX_PVT_sben_query_scratch() {
    // The helpers run one after another in the same memory behind Work, so the largest need is
    // enough.
    return bytes_for<Work>() +
           std::max({TAV_GMX_PVT_sben_modulation_query_scratch(), TAV_GMX_PVT_sben_rhythm_query_scratch(),
                     TAV_GMX_PVT_sben_rap_query_scratch()});
}

uint32_t TAV_GMX_PVT_sben_query_clip_mem() { return kEnergySlot.bytes(); }

State* TAV_GMX_PVT_sben_init(void* memory, const tav_gmx_pvt_mi_feature_config* config) {
    auto* state = make_feature<State>(memory, *config);
    state->edges = config->subband_edges;
    state->bass_bins = config->bass_bins;
    state->subband_shift = config->subband_shift;
    state->has_long_rhythm = config->sben_option_a;
    state->has_refinement_values = config->sben_option_b;
    // PCM input keeps 36 frames of the past ahead of the clip; filterbank input fixes the total
    // length instead. Either must fit a LongSeries.
    state->beat_frames =
        config->input_type == kFilterbankInput ? kLongFrames : config->clip_frames + kPcmExtraBeatFrames;
    state->modulation = {.length = config->clip_frames, .outputs = kModulationBins};
    TAV_GMX_PVT_sben_rap_reset(&state->rap);
    return state;
}

void TAV_GMX_PVT_sben_reset(State* state, uint32_t start_frame) {
    if (state == nullptr) return;
    state->history.reset(start_frame);
    // The older part of the beat series becomes silence, so long rhythms need several clips to
    // fill up again.
    state->bass = {};
    state->treble = {};
    TAV_GMX_PVT_sben_rap_reset(&state->rap);
}

void TAV_GMX_PVT_sben_close(State* state) { wipe(state); }

void TAV_GMX_PVT_sben_frame_process(State* state, const tav_gmx_pvt_mi_frame* frame) {
    // A silent frame gets a row of zeros, because describe_frame divides by the energy.
    state->history.push(frame->energy == 0.0f ? Row{} : describe_frame(*state, *frame));
}

void TAV_GMX_PVT_sben_clip_process(State* state, float* out, float* long_out, void* scratch) {
    Arena arena(scratch);
    Work& work = *arena.take<Work>();
    state->history.take_clip(work.clip);
    write_statistics(work.clip, TAV_GMX_PVT_sben_get_norm_en(state), out);
    write_modulation_spectra(*state, work, out + kModulationSpectra, arena.rest());
    write_rhythms(*state, work.clip, out, long_out, arena.rest());
    // `long_out` is written only with refinement values, here and in write_rhythms, so it is not
    // used otherwise.
    if (state->has_refinement_values) write_rap_values(*state, work, long_out, arena.rest());
}

float TAV_GMX_PVT_sben_get_norm_en(const State* state) {
    const std::span<const Row> rows = state->history.rows();
    // A single row is not averaged but treated like silence. As the result is never exactly 0, a
    // caller can divide by it.
    if (rows.size() < 2) return kEnergyOfSilence;
    float total = 0.0f;
    for (const Row& row : rows) total += row[kEnergy];
    const float mean_energy = total * reciprocal(rows.size());
    return mean_energy == 0.0f ? kEnergyOfSilence : mean_energy;
}
