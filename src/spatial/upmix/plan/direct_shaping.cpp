/*
 * Reshapes steered outputs in place, one slot at a time. The centre is split band by band between
 * itself and its two neighbours, with fractions that depend on the playback and on whether
 * spreading is on. Separately, flagged outputs are turned by a quarter in phase.
 */
#include "spatial/upmix/plan/direct_shaping.h"

#include "base/numbers.h"
#include "signal/bin_loop.h"

using namespace tav;

namespace {

// centre^2 + 2 side^2 = 1
struct CentreSplit {
    float centre;
    float side;
};

constexpr CentreSplit kAllToSides = {0, kRootHalf};
constexpr CentreSplit kHalfToSides = {kRootHalf, 0.5f};
// Keeps about 9 % of the power in the centre and gives about 45 % to each side, a step between all
// and a third.
constexpr CentreSplit kMostToSides = {0.30290547f, 0.6738873f};
constexpr CentreSplit kEqualThirds = {0.5773503f, 0.5773503f};

void split_centre(const tav_gmx_pvt_ngcs_centre_spread_params& params, vmr_complex* const* outputs, CentreSplit split,
                  uint32_t begin, uint32_t end) {
    vmr_complex* centre = outputs[params.centre];
    vmr_complex* left = outputs[params.left];
    vmr_complex* right = outputs[params.right];
    // With a side gain of 1/8 in the params, the factor is just split.side.
    const float to_left = 8 * params.left_gain * split.side;
    const float to_right = 8 * params.right_gain * split.side;
    for_bins(begin, end, [&](auto at) {
        const auto x = at.read(centre);
        at.write(left, at.read(left) + x * to_left);
        at.write(right, at.read(right) + x * to_right);
        // Uses the centre as read before the sides changed, so the three rows must be distinct.
        at.write(centre, x * split.centre);
    });
}

}  // namespace

void tav::turn_outputs(vmr_complex* const* outputs, uint32_t output_count, const int32_t* phase_flags, uint32_t bins) {
    for (uint32_t output = 0; output < output_count; ++output) {
        if (phase_flags[output] == 0) continue;
        const float sign = phase_flags[output] > 0 ? 1 : -1;
        vmr_complex* row = outputs[output];
        for_bins(0, bins, [&](auto at) { at.write(row, times_j(at.read(row)) * sign); });
    }
}

void TAV_GMX_PVT_ngcs_centre_spread_run(const tav_gmx_pvt_ngcs_centre_spread_params* params,
                                        vmr_complex* const* outputs, const uint32_t* band_ends, int32_t to_loudspeakers,
                                        int32_t spreading) {
    // The first band leaves the centre entirely and the second for the most part or by half. Above
    // them the centre stays whole unless spreading is on.
    if (to_loudspeakers) {
        split_centre(*params, outputs, kAllToSides, 0, band_ends[0]);
        split_centre(*params, outputs, spreading ? kMostToSides : kHalfToSides, band_ends[0], band_ends[1]);
    }
    if (spreading) {
        // Starts above the two bands already split, which would otherwise be split twice.
        split_centre(*params, outputs, kEqualThirds, to_loudspeakers ? band_ends[1] : 0, band_ends[kMaxBands - 1]);
    }
}

// Turns all kBins, whereas the node calls turn_outputs itself and stops at its last band end.
void TAV_GMX_PVT_ngcs_phase_shifter_run(vmr_complex* const* outputs, uint32_t output_count,
                                        const int32_t* phase_flags) {
    turn_outputs(outputs, output_count, phase_flags, kBins);
}
