/*
 * Measures the covariance of a node's two inputs over a block and folds it into running values for
 * each band. The bins are summed over the slots, then over the bands, and the result updates the
 * smoothed covariance, a slow power and an onset value. The onset compares the block with the slow
 * power of earlier blocks, so the order of the updates matters.
 */
#include "spatial/upmix/plan/statistics.h"

#include "signal/blend.h"
#include "signal/fast_math.h"

using namespace tav;

namespace {

// For each band the power of a, the power of b, their cross power and an idle lane.
using Covariances = std::array<F4, kMaxBands>;

Covariances measure(ChannelRows a_rows, ChannelRows b_rows, const uint32_t* band_ends) {
    std::array<F4, kRowBins> bins;
    for (size_t bin = 0; bin < kRowBins; bin += kLanes) {
        F4 aa = 0.0f, bb = 0.0f, ab = 0.0f;
#pragma GCC unroll kSlots
        for (uint32_t slot = 0; slot < kSlots; ++slot) {
            const Complex4 a = Complex4::load(a_rows[slot] + bin);
            const Complex4 b = Complex4::load(b_rows[slot] + bin);
            aa += power(a);
            bb += power(b);
            ab += times_conj(a, b).re;
        }
        // The assignments fill four entries and the transpose works on them in place, so each
        // entry ends up holding aa, bb and ab of one bin, ready to be summed by band.
        transpose(bins[bin] = aa, bins[bin + 1] = bb, bins[bin + 2] = ab, bins[bin + 3] = 0.0f);
    }
    return sum_over_bands(bins, band_ends);
}

F4 onset_strength(F4 block_power, F4 slow_power) {
    constexpr float kPowerFloor = 1e-9f;
    constexpr float kMinus3Db = 0.5011872f;
    constexpr float kPerOctaveOver6Db = 0.5017167f;
    const F4 rise = (block_power + kPowerFloor) / (slow_power + kPowerFloor);
    // A rise of 6 dB is a factor of 3.98; times 0.501 that is about 2, whose logarithm of 1 gives
    // an onset of 0.5. Silence after silence has a rise of 1 and is clamped to 0.
    return clamp(kPerOctaveOver6Db * fast_log2(kMinus3Db * rise), 0.0f, 1.0f);
}

void follow(float* smoothed, F4 value, F4 weight) { blend(weight, value, F4::load(smoothed)).store(smoothed); }

}  // namespace

void TAV_GMX_PVT_ngcs_stats_init(tav_gmx_pvt_ngcs_stats* stats) { *stats = {}; }

void TAV_GMX_PVT_ngcs_stats_reset(tav_gmx_pvt_ngcs_stats* stats) { *stats = {}; }

void TAV_GMX_PVT_ngcs_stats_run(tav_gmx_pvt_ngcs_stats* stats, ChannelRows a, ChannelRows b, const uint32_t* band_ends,
                                const float* smoothing, float slow_decay) {
    const Covariances block = measure(a, b, band_ends);
    for (uint32_t band = 0; band < kMaxBands; band += kLanes) {
        F4 aa = block[band], bb = block[band + 1], ab = block[band + 2], idle = block[band + 3];
        transpose(aa, bb, ab, idle);
        const F4 total = aa + bb;

        // This has to read the slow power before the block is blended into it, or the block would
        // hide part of its own rise.
        const F4 onset = onset_strength(total, F4::load(&stats->slow_power[band]));
        const F4 held = F4::load(&stats->onset[band]);
        select(onset > held, onset, held * slow_decay).store(&stats->onset[band]);

        const F4 weight = F4::load(smoothing + band);
        blend(slow_decay, F4::load(&stats->slow_power[band]), total).store(&stats->slow_power[band]);
        // All three share one weight, so with weights from 0 to 1 they remain a valid covariance,
        // which keeps the strength in the separation at 1/4 or less.
        follow(&stats->power[band], total, weight);
        follow(&stats->difference[band], aa - bb, weight);
        follow(&stats->cross[band], ab, weight);
    }
}
