/*
 * Measures each group in two stages: the squared magnitudes of its channels are summed per hybrid
 * bin over the slots, then folded into bands and turned into levels. The bin sums start from zero
 * for each group, so its channels may sit anywhere in the block. The gains are reset in the same
 * pass.
 */
#include "dynamics/band_levels.h"

#include <algorithm>

#include "dsp/complex_math.h"
#include "signal/bin_loop.h"

namespace tav {
namespace {

// Keeps the logarithm away from zero; the level floor lies above it.
constexpr float kLeastPower = 1e-19f;
constexpr tav_gmx_pvt_log_gain kLeastAbsoluteLevel = log_gain_from_db(-180);
constexpr tav_gmx_pvt_log_gain kHighestLevel = log_gain_from_db(30);

template <uint32_t Slots>
void add_powers_of_rows(BinArray& powers, const vmr_complex* const* slot_rows) {
    std::array<const vmr_complex*, Slots> rows;
    std::copy_n(slot_rows, Slots, rows.begin());
    for (size_t bin = 0; bin < kRowBins; bin += kLanes) {
        F4 sum = F4::load(&powers[bin]);
#pragma GCC unroll kSlots
        for (const vmr_complex* row : rows) sum += power(Complex4::load(row + bin));
        sum.store(&powers[bin]);
    }
}

void add_channel_power(BinArray& powers, const vmr_complex* const* rows, uint32_t slots) {
    // A full block loads and stores the sums once for all its slots, a shorter one once per slot.
    // Both add to what `powers` already holds, which is how channels accumulate.
    if (slots == kSlots) return add_powers_of_rows<kSlots>(powers, rows);
    for (uint32_t slot = 0; slot < slots; ++slot) add_powers_of_rows<1>(powers, rows + slot);
}

void write_levels(float* levels, const BinArray& bin_powers, const uint32_t* band_ends,
                  tav_gmx_pvt_log_gain reference) {
    const BandArray powers = sum_over_bands(bin_powers, band_ends);
    for (uint32_t band = 0; band < kMaxBands; band += kLanes) {
        const F4 level = fast_log2(fast_max(F4::load(&powers[band]), kLeastPower)) * kLogPowerDoubling;
        // The absolute floor applies before the reference comes off: with a reference of -20 dB,
        // an empty group stands at -160 dB before the final clamp.
        clamp(fast_max(level, kLeastAbsoluteLevel) - reference, kLogSilence, kHighestLevel).store(levels + band);
    }
}

}  // namespace
}  // namespace tav

using namespace tav;

void TAV_GMX_PVT_q2le_process(const clvec_buffer* block, tav_gmx_pvt_log_gain reference, const uint32_t* band_ends,
                              tav_gmx_pvt_log_gain level_offset, const int32_t* group_map,
                              const tav_gmx_pvt_band_vector* levels, const tav_gmx_pvt_band_vector* gains) {
    for (uint32_t group = 0; group < levels->channels; ++group) {
        BinArray powers{};
        for (uint32_t channel = 0; channel < block->channels; ++channel) {
            if (group_map[channel] == static_cast<int32_t>(group)) {
                add_channel_power(powers, block->data[channel], block->slots);
            }
        }
        float* row = levels->rows[group];
        write_levels(row, powers, band_ends, reference + level_offset);
        // Must follow write_levels, which fills the whole row, spare bands included.
        std::fill(row + levels->bands, row + kMaxBands, kLogSilence);
        std::fill_n(gains->rows[group], kMaxBands, 0.0f);
    }
}
