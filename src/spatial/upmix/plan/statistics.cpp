#include "spatial/upmix/plan/statistics.h"

#include "signal/fast_math.h"

using namespace tav;

namespace {

struct Covariance {
    BandArray aa;
    BandArray bb;
    BandArray ab;
};

Covariance measure(ChannelRows a_rows, ChannelRows b_rows, const uint32_t* band_ends) {
    BinArray aa_bins, bb_bins, ab_bins;
    for (uint32_t bin = 0; bin < kRowBins; bin += kLanes) {
        F4 aa = 0.0f, bb = 0.0f, ab = 0.0f;
#pragma GCC unroll kSlots
        for (uint32_t slot = 0; slot < kSlots; ++slot) {
            const Complex4 a = Complex4::load(a_rows[slot] + bin);
            const Complex4 b = Complex4::load(b_rows[slot] + bin);
            aa += power(a);
            bb += power(b);
            ab += times_conj(a, b).re;
        }
        aa.store(&aa_bins[bin]);
        bb.store(&bb_bins[bin]);
        ab.store(&ab_bins[bin]);
    }
    return {sum_over_bands(aa_bins, band_ends), sum_over_bands(bb_bins, band_ends), sum_over_bands(ab_bins, band_ends)};
}

F4 onset_strength(F4 block_power, F4 slow_power) {
    constexpr float kPowerFloor = 1e-9f;
    constexpr float kMinus3Db = 0.5011872f;
    constexpr float kPerOctaveOver6Db = 0.5017167f;
    const F4 rise = (block_power + kPowerFloor) / (slow_power + kPowerFloor);
    return clamp(kPerOctaveOver6Db * fast_log2(kMinus3Db * rise), 0.0f, 1.0f);
}

void blend(float* smoothed, F4 keep, F4 value, F4 weight) {
    (keep * F4::load(smoothed) + weight * value).store(smoothed);
}

}  // namespace

void TAV_GMX_PVT_ngcs_stats_init(tav_gmx_pvt_ngcs_stats* stats) { *stats = {}; }

void TAV_GMX_PVT_ngcs_stats_reset(tav_gmx_pvt_ngcs_stats* stats) { *stats = {}; }

void TAV_GMX_PVT_ngcs_stats_run(tav_gmx_pvt_ngcs_stats* stats, ChannelRows a, ChannelRows b, const uint32_t* band_ends,
                                const float* smoothing, float slow_decay) {
    const Covariance block = measure(a, b, band_ends);
    for (uint32_t band = 0; band < kMaxBands; band += kLanes) {
        const F4 aa = F4::load(&block.aa[band]);
        const F4 bb = F4::load(&block.bb[band]);
        const F4 total = aa + bb;

        const F4 onset = onset_strength(total, F4::load(&stats->slow_power[band]));
        const F4 held = F4::load(&stats->onset[band]);
        select(onset > held, onset, held * slow_decay).store(&stats->onset[band]);

        const F4 weight = F4::load(smoothing + band);
        const F4 keep = 1.0f - weight;
        blend(&stats->slow_power[band], slow_decay, total, 1.0f - slow_decay);
        blend(&stats->power[band], keep, total, weight);
        blend(&stats->difference[band], keep, aa - bb, weight);
        blend(&stats->cross[band], keep, F4::load(&block.ab[band]), weight);
    }
}
