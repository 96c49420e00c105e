/*
 * Measures the power and correlation of the input pair in each band, smooths them over blocks and
 * derives from them the direction and strength of the dominant sound. A run first sums the whole
 * block into scratch memory, then updates the four smoothed sums of a band and derives its
 * direction at once. A separate pass follows the energy of the upmixed outputs and leaves the
 * other fields alone.
 */
#include "spatial/upmix/matrix/statistics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/arena.h"
#include "base/float_bits.h"
#include "signal/blend.h"

using namespace tav;

namespace {

struct BandSums {
    float left_power;
    float right_power;
    float cross_real;
    float cross_imag;
};

using BlockSums = std::array<BandSums, kMaxBands>;

// Adds up in double precision over all slots and the bins from `begin` up to but not including
// `end`; an empty band gives zeros.
BandSums sum_band(ChannelRows left, ChannelRows right, uint32_t slots, uint32_t begin, uint32_t end) {
    double left_power = 0, right_power = 0, cross_real = 0, cross_imag = 0;
    for (uint32_t slot = 0; slot < slots; ++slot) {
        for (uint32_t bin = begin; bin < end; ++bin) {
            const double l_re = left[slot][bin].re, l_im = left[slot][bin].im;
            const double r_re = right[slot][bin].re, r_im = right[slot][bin].im;
            left_power += l_re * l_re + l_im * l_im;
            right_power += r_re * r_re + r_im * r_im;
            cross_real += l_re * r_re + l_im * r_im;
            cross_imag += l_im * r_re - l_re * r_im;
        }
    }
    // The factor 2 makes the cross term comparable to the total power: for L = R both are 2|L|²,
    // so their ratio is 1.
    return {static_cast<float>(left_power), static_cast<float>(right_power), static_cast<float>(2 * cross_real),
            static_cast<float>(2 * cross_imag)};
}

// Flushing keeps a value that decays in silence from lingering as a subnormal, which many
// processors handle slowly.
void follow(float& smoothed, float value, float weight) { smoothed = flush_subnormal(blend(weight, value, smoothed)); }

// Steering gives way to the passive matrix as a source nears the top, but not as it nears the bottom (L = -jR). There
// the passive outputs cancel in their sum, and matching its energy would raise them by as much as 34 dB.
float horizontal_share(float horizontal_squared, float z) {
    constexpr float kLeastRoom = 0.38f;
    // For a single source this equals the horizontal part, so the share is 1 until the lower limit
    // takes over at z of about 0.79.
    const float room = 1 - z * z;
    const float divisor = std::max(room, kLeastRoom);
    // At z = 0.9 a single source has 0.19 left, and the share is sqrt(0.19 / 0.38) = 0.71. At z =
    // -0.9 the missing 0.19 is added back and the share stays 1.
    const float steered = horizontal_squared + (z < 0 ? divisor - room : 0);
    return steered <= divisor ? std::sqrt(steered / divisor) : 1;
}

void derive_direction(tav_gmx_pvt_ltrt3d_stats& stats, uint32_t band) {
    constexpr float kSilentPower = 1e-20f;
    constexpr float kShortestVector = 1e-10f;

    // A silent band is divided by 1 instead of by almost nothing, so its vector is practically 0
    // and it counts as diffuse.
    const float total = stats.total_power[band] < kSilentPower ? 1 : stats.total_power[band];
    const float x = stats.power_difference[band] / total;
    const float y = stats.cross_real[band] / total;
    const float z = stats.cross_imag[band] / total;
    const float horizontal = x * x + y * y;
    const float length = std::sqrt(horizontal + z * z);
    // Full height is reached at z = 0.707 and clamped beyond. With y = z = 0.5 the term is 0.707,
    // but the ratio is 0.707 / 0.707 = 1.
    const float height = std::numbers::sqrt2_v<float> * z;

    // The order is that of the struct: in phase, balance, quadrature.
    stats.covariance[band] = {y, x, z};
    // Rounding can push the length slightly above 1, and 1 - strength must not go negative.
    stats.strength[band] = std::min(length, 1.0f);
    stats.height_term[band] = std::clamp(height, -1.0f, 1.0f);
    stats.height_ratio[band] = length > kShortestVector ? std::clamp(height / length, -1.0f, 1.0f) : 0;
    stats.horizontal_share[band] = horizontal_share(horizontal, z);
}

}  // namespace

uint32_t TAV_GMX_PVT_ltrt3d_stats_query_scratch() { return bytes_for<BlockSums>(); }

void TAV_GMX_PVT_ltrt3d_stats_init(tav_gmx_pvt_ltrt3d_stats* stats) { *stats = {}; }

void TAV_GMX_PVT_ltrt3d_stats_reset(tav_gmx_pvt_ltrt3d_stats* stats) { *stats = {}; }

void TAV_GMX_PVT_ltrt3d_stats_run(tav_gmx_pvt_ltrt3d_stats* stats, ChannelRows left, ChannelRows right,
                                  const uint32_t* band_ends, const float* smoothing, uint32_t slots, void* scratch) {
    // `scratch` must have at least the size reported by the query.
    BlockSums& sums = *Arena(scratch).take<BlockSums>();
    for (uint32_t band = 0; band < kMaxBands; ++band) {
        sums[band] = sum_band(left, right, slots, band_start(band_ends, band), band_ends[band]);
    }
    for (uint32_t band = 0; band < kMaxBands; ++band) {
        const BandSums& sum = sums[band];
        // All four sums use the same weight; different ones would distort their ratios and could
        // make the vector longer than 1.
        follow(stats->total_power[band], sum.left_power + sum.right_power, smoothing[band]);
        follow(stats->power_difference[band], sum.left_power - sum.right_power, smoothing[band]);
        follow(stats->cross_real[band], sum.cross_real, smoothing[band]);
        follow(stats->cross_imag[band], sum.cross_imag, smoothing[band]);
        derive_direction(*stats, band);
    }
}

void TAV_GMX_PVT_ltrt3d_stats_post_run4(tav_gmx_pvt_ltrt3d_stats* stats, const clvec_buffer* block,
                                        const uint32_t* band_ends, const float* smoothing) {
    BinArray energies{};
    for (uint32_t slot = 0; slot < block->slots; ++slot) {
        for (uint32_t bin = 0; bin < kRowBins; bin += kLanes) {
            Complex4 sum = {0.0f, 0.0f};
            for (uint32_t channel = 0; channel < block->channels; ++channel) {
                // Channels are added as complex values before the power is taken, so outputs of
                // opposite phase cancel.
                if (channel != kLfe) sum += Complex4::load(block->data[channel][slot] + bin);
            }
            (F4::load(&energies[bin]) + power(sum)).store(&energies[bin]);
        }
    }
    const BandArray bands = sum_over_bands(energies, band_ends);
    // Uses the same smoothing step as the input powers, so the energies stay comparable if the
    // caller passes the same weights.
    for (uint32_t band = 0; band < kMaxBands; ++band) follow(stats->output_energy[band], bands[band], smoothing[band]);
}
