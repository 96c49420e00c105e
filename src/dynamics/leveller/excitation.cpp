/*
 * Prepares the excitations that the loudness stages read and smooths them over time. Band levels
 * are calibrated row by row and then summed as powers into an extra row when there are several
 * channels. The smoothing works in place: the output array is also the memory of the previous
 * block, so its owner has to keep it between calls and reset it, or start it from silence, before
 * the first one. Four bands are handled at a time, with either one record for them all or one for
 * each.
 */
#include "dynamics/leveller/excitation.h"

#include <algorithm>

#include "base/arena.h"
#include "dynamics/leveller/sone_buffer.h"
#include "dynamics/leveller/specific_loudness.h"
#include "signal/power_sum.h"

using namespace tav;

namespace {

// Serves both to count the bytes and to place the objects, so the size asked for and the layout
// cannot drift apart.
ExcitationHistory* lay_out(Arena& arena, uint32_t channels) {
    auto* history = arena.take<ExcitationHistory>();
    auto* rows = arena.take<tav_gmx_pvt_excitation>(channels, kRowAlignment);
    // While the arena is only counting there is no memory behind `history` to write to.
    if (!arena.is_counting()) history->channels = rows;
    return history;
}

using Record = tav_gmx_pvt_ldn_smoothing_record;

// Silence stays silence.
F4 lowered(F4 level, F4 offset) { return select(level > kLogSilence, level + offset, kLogSilence); }

// `lanes_of(field)` gives a field of the record for four bands.
template <typename LanesOf>
F4 smoothing_step(const Record& record, LanesOf lanes_of, F4 input, F4 previous) {
    const F4 rise = input * lanes_of(record.rising.input) + previous * lanes_of(record.rising.previous);
    const F4 fall = input * lanes_of(record.falling.input) + previous * lanes_of(record.falling.previous);
    // The output may not drop below either limit. From 0.50 to an input of 0.20 with falling
    // weights of 0.9 and 0.1, the average is 0.47; a fall_limit of -0.02 raises that to 0.48.
    const F4 floor =
        fast_max(lowered(previous, lanes_of(record.fall_limit)), lowered(input, lanes_of(record.rise_lag)));
    return fast_max(fast_max(floor, kLogSilence), select(previous < input, rise, fall));
}

constexpr auto kFromOneRecord = [](const float& field) { return F4(field); };
// Takes the field by reference because its address matters: the same field of the next three
// records is read from there, one record's length apart.
constexpr auto kFromFourRecords = [](const float& field) {
    return load_strided(&field, sizeof(Record) / sizeof(float));
};

template <typename LanesOf>
auto smoothing_by(const Record& fast, const Record& normal, LanesOf lanes_of, float threshold) {
    // The records are captured by reference. With a copy, the strided load would run past the
    // single copied record instead of reaching its neighbours in the array.
    return [=, &fast, &normal](F4 input, F4 previous) {
        const F4 usual = smoothing_step(normal, lanes_of, input, previous);
        // Decided for each band. With a threshold of 0.05, a step from 0.30 to 0.34 goes by
        // `normal` and one from 0.30 to 0.40 by `fast`, which is worked out only if one of the
        // four bands needs it.
        const Mask4 jumps = (previous < input) & (input - previous > threshold);
        return any(jumps) ? select(jumps, smoothing_step(fast, lanes_of, input, previous), usual) : usual;
    };
}

}  // namespace

uint32_t tav::excitation_history_bytes(uint32_t channels) { return bytes_for(lay_out, channels); }

ExcitationHistory* tav::init_excitation_history(uint32_t channels, void* memory) {
    Arena arena(memory);
    ExcitationHistory* history = lay_out(arena, channels);
    std::fill_n(history->channels, channels, in_all_bands(kLogSilence));
    return history;
}

void TAV_GMX_PVT_trans_downmix_process(const float* band_offsets, float level_offset,
                                       const tav_gmx_pvt_band_vector* levels, tav_gmx_pvt_band_vector* out) {
    const uint32_t channels = levels->channels;
    const uint32_t bands = levels->bands;
    out->channels = loudness_slots(channels);
    out->bands = bands;
    const auto calibrated = [=](F4 level, F4 band_offset) { return level + level_offset + band_offset; };
    for (uint32_t channel = 0; channel < channels; ++channel) {
        float* row = out->rows[channel];
        map_bands(row, bands, calibrated, levels->rows[channel], band_offsets);
        // Bands that the programme lacks are set to silence, since the sum below and the event
        // detector's smoothing run over all kMaxBands.
        std::fill(row + bands, row + kMaxBands, kLogSilence);
        TAV_GMX_PVT_ldn_set_min_ex_c(bands, row);
    }
    // A single channel is its own sum, so no further row is written.
    if (channels < 2) return;
    float* sum = out->rows[channels];
    std::copy_n(out->rows[0], kMaxBands, sum);
    for (uint32_t channel = 1; channel < channels; ++channel) add_powers(sum, out->rows[channel], kMaxBands);
}

void TAV_GMX_PVT_downmix_excitations(uint32_t bands, uint32_t channels, const float* rows, float* sum) {
    // Without channels `sum` is left as it was.
    if (channels == 0) return;
    std::copy_n(rows, bands, sum);
    for (uint32_t channel = 1; channel < channels; ++channel) add_powers(sum, rows + channel * kMaxBands, bands);
}

void TAV_GMX_PVT_ldn_smoothing_process(const float* in, uint32_t bands, int32_t reset, int32_t shared,
                                       const tav_gmx_pvt_ldn_smoothing_record* fast,
                                       const tav_gmx_pvt_ldn_smoothing_record* normal, float threshold,
                                       float* smoothed) {
    if (reset) {
        std::copy_n(in, bands, smoothed);
    } else if (shared) {
        map_bands(smoothed, bands, smoothing_by(*fast, *normal, kFromOneRecord, threshold), in, smoothed);
    } else {
        // With 19 bands the groups cover 16 and the last three go one by one, as a strided load
        // from record 16 would reach for a twentieth record.
        const uint32_t grouped = round_down_to_lanes(bands);
        for (uint32_t b = 0; b < grouped; b += kLanes) {
            const auto step = smoothing_by(fast[b], normal[b], kFromFourRecords, threshold);
            step(F4::load(in + b), F4::load(smoothed + b)).store(smoothed + b);
        }
        for (uint32_t b = grouped; b < bands; ++b) {
            smoothed[b] = on_one_value(smoothing_by(fast[b], normal[b], kFromOneRecord, threshold), in[b], smoothed[b]);
        }
    }
}

void asa_ldn_smoothing_process(const float* in, int32_t reset, const tav_gmx_pvt_ldn_smoothing_record* record,
                               float* smoothed) {
    // Both records are the same, so the threshold of 0 decides nothing.
    TAV_GMX_PVT_ldn_smoothing_process(in, kMaxBands, reset, true, record, record, 0.0f, smoothed);
}
