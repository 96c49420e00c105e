/*
 * Computes the passive matrix gains of every output and band from the block's statistics. For each
 * band, two levels are derived, one for the ear-level outputs and one for the heights, and they
 * scale the fixed complex gains of the layout. The statistics must already be up to date for the
 * block, since only their derived fields are read.
 */
#include <algorithm>

#include "spatial/upmix/matrix/coefficients.h"
#include "spatial/upmix/matrix/gains.h"
#include "spatial/upmix/matrix/level_curve.h"

using namespace tav;

namespace {

// The curve does not quite reach 0: an input of 0 still gives about 0.028.
constexpr LevelCurve kDiffuseLevel = {{{{0.8159339f, 0.7692698f, 0.086313136f, -0.15020928f},
                                        {0.4268437f, 0.12576003f, 0.08819031f, -0.4911235f},
                                        {0.26146197f, 0.15406795f, 0.05402074f, -0.15041819f},
                                        {0.19628777f, 0.1734955f, 0.13687338f, -0.2540783f}}}};

struct Levels {
    float ear_level;
    float heights;
};

// Two things are left to the passive matrix: sound without a direction, and sound whose direction is not horizontal.
// The heights take up to 70 % of the second as it points upwards.
Levels diffuse_levels(const tav_gmx_pvt_ltrt3d_stats& stats, uint32_t band) {
    // In a fully diffuse band the strength and both height values are 0, so each group gets an
    // input of 1/3 and a level of about 0.46. A source straight up gives 0.3 for ear level and 0.7
    // for the heights.
    const float undirected = 1 - stats.strength[band];
    const float vertical = stats.strength[band] * (1 - stats.horizontal_share[band]);
    // Negative for directions pointing down; the maximum below then keeps this part out of the
    // heights.
    const float rise = 0.7f * stats.height_ratio[band];
    return {kDiffuseLevel(undirected * 0.33333334f + (1 - rise) * vertical),
            kDiffuseLevel(std::max(rise, 0.0f) * vertical +
                          (0.5f * stats.height_term[band] + 0.5f) * undirected * 0.6666667f)};
}

}  // namespace

// Both kinds of gains use the same struct, so the scratch size and layout come from the steering
// gains.
uint32_t TAV_GMX_PVT_ltrt3d_diffuse_gains_query_scratch() { return TAV_GMX_PVT_ltrt3d_steering_gains_query_scratch(); }

void TAV_GMX_PVT_ltrt3d_diffuse_gains_init_scratch(tav_gmx_pvt_ltrt3d_gains** gains, void* scratch) {
    TAV_GMX_PVT_ltrt3d_steering_gains_init_scratch(gains, scratch);
}

void TAV_GMX_PVT_ltrt3d_calc_diffuse_gains(uint32_t outputs, const float* passive_gains,
                                           const tav_gmx_pvt_ltrt3d_stats* stats, tav_gmx_pvt_ltrt3d_gains* gains) {
    const uint32_t first_height = ear_level_count(outputs, passive_gains);
    for (uint32_t band = 0; band < kMaxBands; ++band) {
        const Levels levels = diffuse_levels(*stats, band);
        for (uint32_t output = 0; output < outputs; ++output) {
            const float level = 2 * (output < first_height ? levels.ear_level : levels.heights);
            // One vector holds an output's two complex gains. The clamp works on each real and
            // imaginary part: -0.556 at a level of 1 doubles to -1.11 and becomes -1.
            clamp(F4::load(passive_gains + output * kLanes) * level, -1.0f, 1.0f)
                .store(as_floats(gains->of[output][band].data()));
        }
    }
}
