/*
 * Applies gains per band to a block of complex bins in place, first lowering them where the
 * loudest group would pass a ceiling. The gains arrive as logarithms for each group and band; they
 * are clipped, offset, made linear, spread over the bins by BinFactors and multiplied into the
 * channels that the group map assigns to that group. A high band, if present, gets one factor per
 * group, taken from the topmost band. Clipping overwrites the caller's gain rows, so these must be
 * filled afresh for each block.
 */
#include "dynamics/band_gains.h"

#include <algorithm>

#include "dsp/complex_math.h"
#include "signal/rows.h"

namespace tav {
namespace {

// How far the loudest group lies above the ceiling; not positive when it fits.
float excess_of(const float* const* level_rows, uint32_t groups, uint32_t band, tav_gmx_pvt_log_gain ceiling) {
    // Row 0 is read unconditionally, so callers must first rule out zero groups.
    float loudest = level_rows[0][band];
    for (uint32_t group = 1; group < groups; ++group) loudest = std::max(loudest, level_rows[group][band]);
    return loudest - ceiling;
}

// With an excess of 0.25, a gain of 0.5 becomes 0.25 and one of -0.9 stops at -1. Without an
// excess the gain passes through unclamped.
tav_gmx_pvt_log_gain lowered(tav_gmx_pvt_log_gain gain, float excess) {
    return excess > 0.0f ? std::clamp(gain - excess, -1.0f, 1.0f) : gain;
}

// The factors of the bands, spread over the real and imaginary parts of their bins.
class BinFactors {
public:
    // A band of an odd number of bins writes one too many, which the next band overwrites.
    BinFactors(const float* linear, uint32_t bands, const uint32_t* band_ends) : bins_(band_start(band_ends, bands)) {
        for (uint32_t band = 0; band < bands; ++band) {
            const F4 factor = linear[band];
            const size_t end = band_ends[band];
            // Each store covers two bins. With band ends 1 and 3, band 0 fills bins 0 and 1, then
            // band 1 starts at bin 1 and replaces the surplus; this is why the bands must run
            // upwards.
            for (size_t bin = band_start(band_ends, band); bin < end; bin += 2) factor.store(&factors_[2 * bin]);
        }
    }

    // Scales the kSlots rows of one channel in place and limits each real and imaginary part to
    // -1..1. Bins past the last band are left alone.
    void scale(vmr_complex* const* slot_rows) const {
        std::array<float*, kSlots> rows;
        std::transform(slot_rows, slot_rows + kSlots, rows.begin(), [](vmr_complex* row) { return as_floats(row); });
        const size_t whole_vectors = round_down_to_lanes(2 * bins_);
        for (size_t i = 0; i < whole_vectors; i += kLanes) {
            const F4 factors = F4::load(&factors_[i]);
#pragma GCC unroll kSlots
            for (float* row : rows) clamp(F4::load(row + i) * factors, -1.0f, 1.0f).store(row + i);
        }
        // An odd count leaves one bin over: 5 bins are 10 floats, of which the loop above handled
        // 8. A full vector here would also alter the bin after the last band.
        if (bins_ % 2 == 0) return;
        const F4 factor = factors_[whole_vectors];
        // The leftover bin is two floats per slot, so two slots share one vector. This relies on
        // kSlots being even.
        for (uint32_t slot = 0; slot < kSlots; slot += 2) {
            float* first = rows[slot] + whole_vectors;
            float* second = rows[slot + 1] + whole_vectors;
            store_halves(first, second, clamp(load_halves(first, second) * factor, -1.0f, 1.0f));
        }
    }

private:
    // The end of the last band; only the first 2 * bins_ factors are meant to be read.
    uint32_t bins_;
    std::array<float, 2 * kRowBins> factors_;
};

}  // namespace

void apply_band_gains(const tav_gmx_pvt_cqmf_block& block, const BandVectors& vectors, const GroupMap& groups,
                      const uint32_t* band_ends, tav_gmx_pvt_log_gain offset, tav_gmx_pvt_log_gain ceiling) {
    // The high band must come first. legq_process writes the clipped and offset gains back into
    // the rows, so running it earlier would apply the excess and the offset twice to the high
    // band.
    if (block.high_band) {
        std::array<float, kMaxChannels> factors{};
        TAV_GMX_PVT_tav_gmx_get_lin_hf_gains(&vectors.levels, &vectors.gains, ceiling, offset, factors.data());
        for (uint32_t channel = 0; channel < std::min(block.clvec.channels, block.high_band->channels); ++channel) {
            // A negative group turns into a huge unsigned number and fails the test below, so the
            // channel keeps its level. legq_process likewise finds no match for it.
            const auto group = static_cast<uint32_t>(groups[channel]);
            if (group < vectors.levels.channels) scale_channel(*block.high_band, channel, factors[group]);
        }
    }
    TAV_GMX_PVT_legq_process(&vectors.levels, &vectors.gains, offset, ceiling, groups.data(), band_ends, &block.clvec);
}

}  // namespace tav

using namespace tav;

void TAV_GMX_PVT_legq_process(const tav_gmx_pvt_band_vector* levels, const tav_gmx_pvt_band_vector* gains,
                              tav_gmx_pvt_log_gain offset, tav_gmx_pvt_log_gain ceiling, const int32_t* group_map,
                              const uint32_t* band_ends, const clvec_buffer* block) {
    TAV_GMX_PVT_legq_clip_gains(levels->rows, gains->rows, levels->channels, levels->bands, ceiling, offset);
    for (uint32_t group = 0; group < levels->channels; ++group) {
        BandArray linear;
        TAV_GMX_PVT_legq_get_linear_gain(levels->bands, gains->rows[group], linear.data());
        // The factors are built once per group and then reused for all of its channels.
        const BinFactors factors(linear.data(), levels->bands, band_ends);
        for (uint32_t channel = 0; channel < block->channels; ++channel) {
            if (group_map[channel] == static_cast<int32_t>(group)) factors.scale(block->data[channel]);
        }
    }
}

// Applies the same rule as legq_clip_gains to the top band, but leaves the gain rows unchanged.
// There must be at least one band.
void TAV_GMX_PVT_tav_gmx_get_lin_hf_gains(const tav_gmx_pvt_band_vector* levels, const tav_gmx_pvt_band_vector* gains,
                                          tav_gmx_pvt_log_gain ceiling, tav_gmx_pvt_log_gain offset, float* factors) {
    if (levels->channels == 0) return;
    const uint32_t top = levels->bands - 1;
    const float excess = excess_of(levels->rows, levels->channels, top, ceiling);
    for (uint32_t group = 0; group < levels->channels; ++group) {
        factors[group] = linear_from_log_gain(lowered(gains->rows[group][top], excess) + offset);
    }
}

void TAV_GMX_PVT_legq_clip_gains(const float* const* level_rows, float* const* gain_rows, uint32_t groups,
                                 uint32_t bands, tav_gmx_pvt_log_gain ceiling, tav_gmx_pvt_log_gain offset) {
    if (groups == 0) return;
    for (uint32_t band = 0; band < bands; ++band) {
        // One excess serves all groups, so they drop together and keep their balance, except where
        // a gain meets the clamp. The offset is added after the clamp: gain 0.5, excess 0.125 and
        // offset 0.25 give 0.625.
        const float excess = excess_of(level_rows, groups, band, ceiling);
        for (uint32_t group = 0; group < groups; ++group) {
            gain_rows[group][band] = lowered(gain_rows[group][band], excess) + offset;
        }
    }
}

// The result is always 0, and legq_process ignores it.
int32_t TAV_GMX_PVT_legq_get_linear_gain(uint32_t count, const tav_gmx_pvt_log_gain* gains, float* linear) {
    TAV_GMX_PVT_hdr_vec_P2powPLPU(linear, gains, kOctavesPerLogUnit, count);
    return 0;
}

// Scales a single channel with gains that are already linear, without a ceiling or offset.
// slot_rows must hold kSlots pointers.
void TAV_GMX_PVT_legq_apply_hcqmf_scale_gain_inplace_4(vmr_complex* const* slot_rows, const float* linear,
                                                       uint32_t bands, const uint32_t* band_ends, int32_t /*mode*/) {
    BinFactors(linear, bands, band_ends).scale(slot_rows);
}
