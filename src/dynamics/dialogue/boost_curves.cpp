/*
 * Builds the slope and offset tables at compile time, one pair for each of three band layouts.
 * Each curve is read at a band's centre frequency, once from the gentlest knots and once from the
 * steepest, and the rows are blended between the two results. Because the knots are turned into
 * frequencies, one set of them serves all three layouts.
 */
#include "dynamics/dialogue/boost_curves.h"

#include <cmath>
#include <span>

#include "base/const_math.h"

using namespace tav;
using namespace tav::dialogue;

namespace {

// A curve over frequency is straight between its knots on an octave scale, and flat outside them.
struct Knot {
    uint32_t band;  // at 48 kHz
    double value;

    constexpr double octave() const { return const_math::log2(kBands48k.band_centres[band]); }
};

using Curve = std::span<const Knot>;

constexpr Knot kGentlestSlopes[] = {{5, 0}, {6, -0.046387}, {7, -0.099365}, {13, -0.21063}, {14, -0.22974}};
constexpr Knot kSteepestSlopes[] = {{4, 0}, {5, -0.078369}, {6, -0.27908}, {12, -0.66666}};
constexpr Knot kGentlestOffsets[] = {{0, -0.14423}, {4, -0.098077}, {16, -0.17885}, {18, -0.17885}, {19, -0.17115}};
constexpr Knot kSteepestOffsets[] = {{0, -0.14423}, {1, 0}, {4, 0}, {5, -0.068574}, {6, -0.058848}, {16, -0.12433}};

// Knots must ascend in frequency, since the search stops at the first one above `hz` and divides
// by the distance between neighbours. Halfway in octaves between knots 6 and 7 of the gentlest
// slopes, the result is -0.072876.
constexpr double value_at(Curve curve, uint32_t hz) {
    const double octave = const_math::log2(hz);
    if (octave <= curve.front().octave()) return curve.front().value;
    for (size_t i = 1; i < curve.size(); ++i) {
        const Knot& low = curve[i - 1];
        const Knot& high = curve[i];
        if (octave < high.octave()) {
            return std::lerp(low.value, high.value, (octave - low.octave()) / (high.octave() - low.octave()));
        }
    }
    return curve.back().value;
}

// The rows go evenly from one curve to the other.
constexpr CurveTable make_table(Curve gentlest, Curve steepest, const tav_gmx_pvt_band_layout& layout) {
    CurveTable table{};
    for (uint32_t b = 0; b < layout.band_count; ++b) {
        const double first = value_at(gentlest, layout.band_centres[b]);
        const double last = value_at(steepest, layout.band_centres[b]);
        for (uint32_t amount = 0; amount < kAmounts; ++amount) {
            // Row 0 is the gentlest curve and the last row the steepest. The 1.0 keeps the
            // division from being an integer one. Bands past the layout's count stay zero.
            table[amount][b] = static_cast<float>(std::lerp(first, last, amount / (kAmounts - 1.0)));
        }
    }
    return table;
}

}  // namespace

// The header's extern declarations give these constants external linkage; without them constexpr
// would keep the tables private to this source.
constexpr CurveTable TAV_GMX_PVT_AA_COMPR_COEFS_SLOPES_48K = make_table(kGentlestSlopes, kSteepestSlopes, kBands48k);
constexpr CurveTable TAV_GMX_PVT_AA_COMPR_COEFS_SLOPES_44K = make_table(kGentlestSlopes, kSteepestSlopes, kBands44k);
constexpr CurveTable TAV_GMX_PVT_AA_COMPR_COEFS_SLOPES_32K = make_table(kGentlestSlopes, kSteepestSlopes, kBands32k);
constexpr CurveTable TAV_GMX_PVT_AA_COMPR_COEFS_OFFSETS_48K = make_table(kGentlestOffsets, kSteepestOffsets, kBands48k);
constexpr CurveTable TAV_GMX_PVT_AA_COMPR_COEFS_OFFSETS_44K = make_table(kGentlestOffsets, kSteepestOffsets, kBands44k);
constexpr CurveTable TAV_GMX_PVT_AA_COMPR_COEFS_OFFSETS_32K = make_table(kGentlestOffsets, kSteepestOffsets, kBands32k);
