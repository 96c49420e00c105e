/*
 * Turns the smoothed statistics of each band into mixing gains and applies them to the bins.
 * Difference and cross power give an angle, the angle picks a segment of the node's steering
 * table, and the segment's matrix is combined with a projection onto the dominant source. What the
 * projection leaves over becomes the ambience. The angles have to be computed before the gains,
 * and from the same difference and cross power.
 */
#include "spatial/upmix/plan/separation.h"

#include <algorithm>
#include <cmath>

#include "signal/bin_loop.h"
#include "signal/fast_math.h"
#include "signal/rows.h"

using namespace tav;

namespace {

// The angle is rounded to 16 bits and then cut to 10. Converting only the 17 bits that this needs lets a full turn
// wrap to 0 without overflow.
I4 steering_angles(F4 difference, F4 cross) {
    const F4 turns = fast_atan2_turns(2.0f * cross, difference);
    // Adding 1 before the shift rounds to the nearest 16-bit step. A quarter turn gives 32768,
    // then 16384, and the cut below makes it 256; a full turn gives 65536, then 1024, which the
    // mask takes to 0.
    const I4 rounded = shift_right<1>(truncate(select(turns < 0.0f, turns + 1.0f, turns) * 0x1p17f) + I4(1));
    return shift_right<6>(rounded) & I4(kSteeringCircle - 1);
}

BandSeparation separate(OutputPair outputs, const SteeringMatrix& m, float power, float difference, float cross) {
    constexpr float kPowerFloor = 2e-7f;
    constexpr float kDirectScale = 16;
    // The floor keeps silence from dividing by zero: all direct gains become 0 and each input
    // passes to its own ambience with a gain of 1.
    const float scale = 1 / (power + kPowerFloor);
    const float balance = 0.25f * difference * scale;
    const float coupling = 0.5f * cross * scale;
    // Reaches 1/4 when one source makes up the whole band and 0 when the inputs are equally strong
    // and uncorrelated, so it sets how much is steered at all.
    const float strength = std::sqrt(coupling * coupling + balance * balance);

    // (aa, coupling; coupling, bb) projects onto the principal axis, with a gain of 1/2 for a lone source.
    const float aa = balance + strength;
    const float bb = strength - balance;
    // For a alone, aa is 1/2 and a matrix entry of 0.125 gives 16 * 0.125 * 0.5 = 1. The ambience
    // gains are the identity less twice the projection, so here a leaves no ambience.
    return {outputs,
            {kDirectScale * (m[0] * aa + m[2] * coupling), kDirectScale * (m[1] * aa + m[3] * coupling)},
            {kDirectScale * (m[0] * coupling + m[2] * bb), kDirectScale * (m[1] * coupling + m[3] * bb)},
            2 * (0.5f - balance - strength),
            2 * (0.5f + balance - strength),
            2 * -coupling};
}

}  // namespace

void TAV_GMX_PVT_ngcs_steering_run(const float* difference, const float* cross, uint32_t* angles) {
    for (uint32_t band = 0; band < kMaxBands; band += kLanes) {
        steering_angles(F4::load(difference + band), F4::load(cross + band))
            .store(reinterpret_cast<int32_t*>(angles + band));
    }
}

int32_t TAV_GMX_PVT_ngcs_steering_table_get_segment_from_idx(const tav_gmx_pvt_ngcs_steering_table* table,
                                                             uint32_t angle) {
    if (table->segment_count == 0) return -1;
    int32_t passed = 0;
    // The last end is not compared, so the last segment takes whatever remains. In kRingOfFive an
    // angle of 700 passes 256, 512 and 679 and gives segment 3.
    for (uint32_t segment = 0; segment + 1 < table->segment_count; ++segment) passed += table->ends[segment] <= angle;
    return passed;
}

int32_t TAV_GMX_PVT_ngcs_steering_get_segment(const tav_gmx_pvt_ngcs_steering_table* table, uint32_t band,
                                              const uint32_t* angles) {
    return TAV_GMX_PVT_ngcs_steering_table_get_segment_from_idx(table, angles[band]);
}

void TAV_GMX_PVT_ngcs_separate_run(tav_gmx_pvt_ngcs_separation* separation,
                                   const tav_gmx_pvt_ngcs_steering_table* table, const float* power,
                                   const float* difference, const float* cross, const uint32_t* angles) {
    for (uint32_t band = 0; band < kMaxBands; ++band) {
        const int32_t segment = TAV_GMX_PVT_ngcs_steering_get_segment(table, band, angles);
        // Without segments the zero matrix silences the steered sound, while the ambience is still
        // separated. Outputs 0 and 1 have to exist even then, as they are written with zeros.
        const OutputPair outputs = segment < 0 ? OutputPair{0, 1} : table->outputs[segment];
        const SteeringMatrix matrix = segment < 0 ? SteeringMatrix{} : table->matrices[segment];
        separation->bands[band] = separate(outputs, matrix, power[band], difference[band], cross[band]);
    }
}

void TAV_GMX_PVT_ngcs_separate_apply_gains(vmr_complex* const* outputs, vmr_complex* const* ambience,
                                           const vmr_complex* a, const vmr_complex* b,
                                           const tav_gmx_pvt_ngcs_separation* separation, uint32_t output_count,
                                           uint32_t band_count, const uint32_t* band_ends) {
    const uint32_t bins = band_start(band_ends, band_count);
    // Each band writes just two outputs, so the others need their zeros beforehand. The ambience
    // rows are written in every band and need none.
    for (uint32_t output = 0; output < output_count; ++output) zero_row(outputs[output], bins);

    vmr_complex* ambience_a = ambience[0];
    vmr_complex* ambience_b = ambience[1];
    for (uint32_t band = 0; band < band_count; ++band) {
        const BandSeparation gains = separation->bands[band];
        vmr_complex* first = outputs[gains.outputs[0]];
        vmr_complex* second = outputs[gains.outputs[1]];
        for_bins(band_start(band_ends, band), band_ends[band], [&](auto at) {
            const auto x = at.read(a);
            const auto y = at.read(b);
            // These writes replace rather than add, so the two outputs of a segment have to
            // differ.
            at.write(first, x * gains.direct_from_a[0] + y * gains.direct_from_b[0]);
            at.write(second, x * gains.direct_from_a[1] + y * gains.direct_from_b[1]);
            at.write(ambience_a, x * gains.ambience_a_from_a + y * gains.ambience_across);
            at.write(ambience_b, x * gains.ambience_across + y * gains.ambience_b_from_b);
        });
    }
}
