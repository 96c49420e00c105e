/*
 * Builds the constants of the surround compressor at compile time and hands out one set per base
 * rate. The gate tables come from a few dB values, and the gain weighting is derived from the
 * level weighting, so a change to the latter alters both the measured level and the ungated boost.
 * The slope reciprocals are written out by hand and have to match the limits they belong to.
 * Nothing here changes at run time.
 */
#include "dynamics/surround_compressor_tables.h"

#include <algorithm>

#include "base/const_math.h"

using namespace tav;

namespace {

// The gate opens over 10 dB, from -75 dB in the bass and from -65 dB in the treble. Bands 7 to 9 lie in between.
constexpr double kGateWidthDb = 10;
constexpr double kBassGateDb = -75;
constexpr double kTrebleGateDb = -65;
// Bands 0 to 6 take the bass gate and bands from 10 on the treble gate.
constexpr size_t kFirstMiddleBand = 7;

using MiddleGatesDb = std::array<double, 3>;

constexpr MiddleGatesDb kMiddleGates48k = {-74.6875, -71.875, -68.125};
// The first value equals the bass gate, so at this rate the rise begins only with band 8.
constexpr MiddleGatesDb kMiddleGates44k = {-75, -72.941406, -69.496094};
constexpr MiddleGatesDb kMiddleGates32k = {-73.75, -71.25, -67.5};

// An `above_floor_db` of 0 yields the floors, and the gate width yields the tops. In band 8 at 48k
// these are -71.875 and -61.875 dB, so a level of -66.875 dB opens the gate halfway. Entries past
// the bands in use are filled as well.
constexpr BandArray gate_levels(const MiddleGatesDb& middle, double above_floor_db) {
    return const_math::tabulate<float, kMaxBands>([&](size_t b) {
        const double floor_db = b < kFirstMiddleBand                   ? kBassGateDb
                                : b < kFirstMiddleBand + middle.size() ? middle[b - kFirstMiddleBand]
                                                                       : kTrebleGateDb;
        return log_gain_from_db(floor_db + above_floor_db);
    });
}

// Follows the level weighting: the whole boost where that is 0 dB, and half of it in the least audible band.
constexpr BandArray gain_weighting(const BandArray& level_weighting) {
    // Has to be negative: zero would divide by zero, and a positive value would turn the weighting
    // around.
    const float lowest = std::ranges::min(level_weighting);
    // Stored at half size; the gain computation doubles it. A weighting of 0 gives 0.5 and the
    // lowest gives 0.25. Bands weighted above 0 dB get more than the whole boost: band 11 at 48k
    // has 0.5 + 0.25 * 0.0474 / 0.1996 = 0.559, or 1.12 times the boost.
    return const_math::tabulate<float, kMaxBands>([&](size_t b) { return 0.5f - 0.25f * level_weighting[b] / lowest; });
}

}  // namespace

// Ordered 48k, 44k, 32k, the reverse of the arguments to for_base_rate below.
constexpr std::array<BoundedSmoothing, 3> TAV_GMX_PVT_A_SURROUND_COMPRESSOR_SMOOTH_COEF_TAB = {{
    {-0.00015938458f, -0.00071459409f, 0.99761975f, 0.010534012f},
    {-9.9890058e-05f, -0.00077691331f, 0.99851531f, 0.011706428f},
    {-1.1208775e-05f, -0.0010690328f, 0.99986911f, 0.015666945f},
}};

// Added to the band levels before they are smoothed and summed. Band 0 counts about 23 dB less
// than it measures and band 11 about 6 dB more, so the middle bands dominate the wideband level.
constexpr BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_TF_DB_TAB_48K = {
    -0.17658654f, -0.07167583f,  -0.04f,       -0.023071267f, -0.0098557696f, -0.0019513575f, 0.0015144231f,
    0.0075f,      0.012912088f,  0.021586539f, 0.036923077f,  0.047396451f,   0.044660635f,   0.035144228f,
    0.01951923f,  0.0037217198f, -0.015f,      -0.038076922f, -0.070576921f,  -0.199625f};
// The lowest value is in band 0 here, not in the last band as at 48k, so it is the bass that gets
// half the boost when ungated.
constexpr BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_TF_DB_TAB_44K = {
    -0.18742637f, -0.077200375f, -0.044687502f, -0.027018076f, -0.012492488f, -0.0034289479f, -0.00033671517f,
    0.005104417f, 0.010723558f,  0.018140454f,  0.031860579f,  0.045665678f,  0.045499504f,   0.035563398f,
    0.021408793f, 0.0043681068f, -0.014594351f, -0.035653844f, -0.069278851f, -0.16797872f};
// Lists 19 values, so the twentieth is 0 and its gain weight becomes 0.5. The gain computation
// clears the entries past the band count.
constexpr BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_TF_DB_TAB_32K = {
    -0.23218936f,  -0.10317308f,  -0.052788462f, -0.025059171f, -0.012019231f, -0.0025147931f, 0.0025961536f,
    0.0092307692f, 0.014285714f,  0.023269232f,  0.036923077f,  0.046508878f,  0.045452487f,   0.037307691f,
    0.020443786f,  0.0024208147f, -0.015f,       -0.03673077f,  -0.074038461f};

constexpr BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_NOISE_GATE_MIN_TAB_48K = gate_levels(kMiddleGates48k, 0);
constexpr BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_NOISE_GATE_MIN_TAB_44K = gate_levels(kMiddleGates44k, 0);
constexpr BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_NOISE_GATE_MIN_TAB_32K = gate_levels(kMiddleGates32k, 0);
// Each table of tops must use the same middle values as its floors, because the gate's slope
// assumes one width for all bands.
constexpr BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_NOISE_GATE_MAX_TAB_48K =
    gate_levels(kMiddleGates48k, kGateWidthDb);
constexpr BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_NOISE_GATE_MAX_TAB_44K =
    gate_levels(kMiddleGates44k, kGateWidthDb);
constexpr BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_NOISE_GATE_MAX_TAB_32K =
    gate_levels(kMiddleGates32k, kGateWidthDb);

constexpr BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_GAIN_WEIGHTING_TAB_48K =
    gain_weighting(TAV_GMX_PVT_A_SURROUND_COMPRESSOR_TF_DB_TAB_48K);
constexpr BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_GAIN_WEIGHTING_TAB_44K =
    gain_weighting(TAV_GMX_PVT_A_SURROUND_COMPRESSOR_TF_DB_TAB_44K);
constexpr BandArray TAV_GMX_PVT_A_SURROUND_COMPRESSOR_GAIN_WEIGHTING_TAB_32K =
    gain_weighting(TAV_GMX_PVT_A_SURROUND_COMPRESSOR_TF_DB_TAB_32K);

constexpr float TAV_GMX_PVT_SURROUND_COMPRESSOR_T_MIN_DB = log_gain_from_db(-32);
constexpr float TAV_GMX_PVT_SURROUND_COMPRESSOR_T_MAX_DB = log_gain_from_db(-20);
// The reciprocal of the -12 dB between the two limits is -10.83 in the log unit. This is a
// sixteenth of it, and kSurroundSlopeScale has to make up the rest. Moving either limit means
// changing this value too.
constexpr float TAV_GMX_PVT_SURROUND_COMPRESSOR_RECIP_DIFF_T_MIN_MAX_DB = -0.67708337f;
// Likewise a sixteenth of 13, the reciprocal of the 10 dB gate width, so it must follow
// kGateWidthDb.
constexpr float TAV_GMX_PVT_SURROUND_COMPRESSOR_NOISE_GATE_RECIPROCAL_DIFF = 0.8125f;
constexpr float TAV_GMX_PVT_SURROUND_COMPRESSOR_GAIN_MAX_DB = log_gain_from_db(6);
// The size of one step in the log unit, to be multiplied by a count of steps: 96 steps of 1/16 dB
// make 6 dB.
constexpr float TAV_GMX_PVT_SURROUND_COMPRESSOR_INV_130_ON_SURROUND_COMPRESSOR_APIDB_STEPS = log_gain_from_db(1.0 / 16);
constexpr float TAV_GMX_PVT_SURROUND_COMPRESSOR_INV_130_ON_SURROUND_COMPRESSOR_AK_PARAM_STEPS =
    log_gain_from_db(1.0 / 128);

// The sets are static, so the compressor can keep a pointer to the result for as long as it likes.
const SurroundTuning& tav::surround_tuning(uint32_t base_rate) {
    static constexpr SurroundTuning k48k = {TAV_GMX_PVT_A_SURROUND_COMPRESSOR_SMOOTH_COEF_TAB[0],
                                            TAV_GMX_PVT_A_SURROUND_COMPRESSOR_TF_DB_TAB_48K,
                                            TAV_GMX_PVT_A_SURROUND_COMPRESSOR_NOISE_GATE_MIN_TAB_48K,
                                            TAV_GMX_PVT_A_SURROUND_COMPRESSOR_NOISE_GATE_MAX_TAB_48K,
                                            TAV_GMX_PVT_A_SURROUND_COMPRESSOR_GAIN_WEIGHTING_TAB_48K};
    static constexpr SurroundTuning k44k = {TAV_GMX_PVT_A_SURROUND_COMPRESSOR_SMOOTH_COEF_TAB[1],
                                            TAV_GMX_PVT_A_SURROUND_COMPRESSOR_TF_DB_TAB_44K,
                                            TAV_GMX_PVT_A_SURROUND_COMPRESSOR_NOISE_GATE_MIN_TAB_44K,
                                            TAV_GMX_PVT_A_SURROUND_COMPRESSOR_NOISE_GATE_MAX_TAB_44K,
                                            TAV_GMX_PVT_A_SURROUND_COMPRESSOR_GAIN_WEIGHTING_TAB_44K};
    static constexpr SurroundTuning k32k = {TAV_GMX_PVT_A_SURROUND_COMPRESSOR_SMOOTH_COEF_TAB[2],
                                            TAV_GMX_PVT_A_SURROUND_COMPRESSOR_TF_DB_TAB_32K,
                                            TAV_GMX_PVT_A_SURROUND_COMPRESSOR_NOISE_GATE_MIN_TAB_32K,
                                            TAV_GMX_PVT_A_SURROUND_COMPRESSOR_NOISE_GATE_MAX_TAB_32K,
                                            TAV_GMX_PVT_A_SURROUND_COMPRESSOR_GAIN_WEIGHTING_TAB_32K};
    return for_base_rate(base_rate, k32k, k44k, k48k);
}
