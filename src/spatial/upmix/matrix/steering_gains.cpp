/*
 * Turns each band's measured covariance of the two inputs into a pair of complex gains for each
 * output. The covariance, scaled to unit length, takes two routes: through a point on a cube and a
 * direction in the room to a pan over the ring speakers, and straight to the complex weights that
 * extract the source from the pair. The product of both, scaled by the band's strength and
 * horizontal share, becomes the gains. No band depends on another, and nothing is kept here
 * between calls.
 */
#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/arena.h"
#include "base/numbers.h"
#include "signal/blend.h"
#include "signal/fast_math.h"
#include "spatial/upmix/matrix/gains.h"
#include "spatial/upmix/matrix/ring_pan.h"

using namespace tav;

namespace {

// Below this length a vector has no direction.
constexpr float kShortestVector = 0x1p-10f;

using Vector3 = std::array<float, 3>;

template <size_t N>
std::array<float, N> normalised(std::array<float, N> vector, float shortest, const std::array<float, N>& fallback) {
    const float length = std::sqrt(std::inner_product(vector.begin(), vector.end(), vector.begin(), 0.0f));
    if (length <= shortest) return fallback;
    const float scale = 1 / length;
    for (float& component : vector) component *= scale;
    return vector;
}

CovarianceVector unit_vector(const CovarianceVector& v) {
    // Silence has no direction, so it falls back to purely in phase, which is the front.
    const auto [balance, in_phase, quadrature] =
        normalised<3>({v.balance, v.in_phase, v.quadrature}, kShortestVector, {0, 1, 0});
    // The struct's order differs from the one used above; extraction_weights unpacks it in this
    // order as y, x, z.
    return {in_phase, balance, quadrature};
}

// The weights that project the pair onto the source. Their common phase turns by a quarter towards the rear, where
// the front's formula would vanish. One direction remains where they do vanish, and there nothing is steered.
std::array<vmr_complex, 2> extraction_weights(const CovarianceVector& unit) {
    constexpr float kRoundingNoise = 1e-6f;
    const auto [y, x, z] = unit;
    const float rear = std::clamp(-2 * kRootHalf * y, 0.0f, 1.0f);
    // A smoothstep times a quarter turn, so the phase enters and leaves the turn without a kink. y
    // = 1 gives turn 0 and two real weights of 0.707, the sum of the pair; y = -1 gives rear = 1,
    // turn = pi / 2 and weights of -0.707j and 0.707j, the difference.
    const float turn = 2 * kPi * rear * rear * (0.75f - 0.5f * rear);
    const float c = std::cos(turn);
    const float s = std::sin(turn);
    const auto weights = normalised<4>(
        {(y + x + 1) * c + z * s, (1 - (y - x)) * s + z * c, (y - x + 1) * c + z * s, (y + x - 1) * s - z * c},
        kRoundingNoise, {});
    return {{{weights[0], -weights[1]}, {weights[2], -weights[3]}}};
}

// Azimuths are in half turns from the front towards the left.
float azimuth_of(float left, float front) { return 2 * fast_atan2_turns(left, front); }

// Where an azimuth warp bends, on either side.
struct Knees {
    // Needs 0 < front < rear < 1, or a segment in warp has no width to divide by.
    float front;
    float rear;
};

// The corners of a square seen from its centre, at 45 and 135 degrees.
constexpr Knees kSquareCorners = {0.25f, 0.75f};
constexpr Knees kEncodedAtEarLevel = {0.5f, 0.9f};
constexpr Knees kEncodedAtPoles = {0.4f, 0.8f};
constexpr Knees kRoomAtEarLevel = {0.2857143f, 0.85714287f};
constexpr Knees kRoomAbove = {0.25f, 0.75f};
constexpr Knees kRoomBelow = {0.4f, 0.8f};

// The sign of the elevation is lost here, so a caller whose upper and lower poles differ must
// choose between them, as direction_of does.
Knees at_elevation(Knees ear_level, Knees pole, float elevation) {
    const float share = std::fabs(elevation);
    return {blend(share, pole.front, ear_level.front), blend(share, pole.rear, ear_level.rear)};
}

// Piecewise linear; the front and the back stay in place.
float warp(float azimuth, Knees from, Knees to) {
    const float angle = std::fabs(azimuth);
    const auto between = [angle](float x0, float x1, float y0, float y1) {
        return y0 + (y1 - y0) * (angle - x0) / (x1 - x0);
    };
    // From kEncodedAtEarLevel to kSquareCorners, 0.7 lies halfway between the knees 0.5 and 0.9
    // and so lands halfway between 0.25 and 0.75, at 0.5: straight to the side.
    const float warped = angle < from.front  ? between(0, from.front, 0, to.front)
                         : angle < from.rear ? between(from.front, from.rear, to.front, to.rear)
                                             : between(from.rear, 1, to.rear, 1);
    return azimuth > 0 ? warped : -warped;
}

// About asin(x) / (pi / 2), for 0 <= x <= 1.
float quarter_arcsine(float x) {
    const auto parabola = [](float t, float c0, float c1, float c2) { return c0 + c1 * t + c2 * t * t; };
    // The power series around 0, then parabolas around 0.6, 0.8, 0.9 and 0.97, as the slope grows
    // without limit towards 1. At x = 1 the last one gives about 0.942 instead of 1.
    if (x < 0.5f) return x * parabola(x * x, 0.63661975f, 0.10610329f, 0.047746483f);
    if (x < 0.75f) return parabola(x - 0.6f, 0.40966552f, 0.7957747f, 0.3730194f);
    if (x < 0.9f) return parabola(2 * (x - 0.8f), 0.5903345f, 0.5305165f, 0.29473138f);
    if (x < 0.95f) return parabola(2 * (x - 0.9f), 0.71286744f, 0.730253f, 0.8647733f);
    return parabola(8 * (x - 0.97f), 0.84366816f, 0.32733798f, 0.33578452f);
}

// Front, left and up of the point on a cube around the listener from which an encoder would have made this vector.
Vector3 position_on_cube(const CovarianceVector& unit) {
    const float horizontal = std::sqrt(unit.balance * unit.balance + unit.in_phase * unit.in_phase);
    // On a unit vector the larger part is at least kRootHalf, so that floor only catches rounding.
    // Dividing by the extent keeps the arcsine's argument within 1.
    const float extent = std::max({std::fabs(unit.quadrature), horizontal, kRootHalf});
    const float radius = quarter_arcsine(horizontal / extent);
    const float elevation = unit.quadrature / extent;

    const Knees knees = at_elevation(kEncodedAtEarLevel, kEncodedAtPoles, elevation);
    const float angle = kPi * warp(azimuth_of(unit.balance, unit.in_phase), knees, kSquareCorners);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float front = radius * c;
    const float left = radius * s;
    const float up = elevation * std::max(std::fabs(s), std::fabs(c));
    // Pushes the point out until its largest coordinate is 1 or -1. A source in the first input
    // alone (balance 1) has azimuth 0.5, which warps to 0.25, so front and left are equal and it
    // lands on the corner (1, 1, 0), whatever the radius was.
    const float wall = std::max({std::fabs(front), std::fabs(left), std::fabs(up)});
    return {front / wall, left / wall, up / wall};
}

Vector3 direction_of(const Vector3& position) {
    const auto [front, left, up] = position;
    // Full radius on the side walls, shrinking to 0 at the middle of the ceiling or floor, where
    // only `up` is left.
    const float radius = std::sin(std::max(std::fabs(left), std::fabs(front)) * (kPi / 2));
    const Knees knees = at_elevation(kRoomAtEarLevel, up > 0 ? kRoomAbove : kRoomBelow, up);
    const float angle = kPi * warp(azimuth_of(left, front), kSquareCorners, knees);
    return normalised<3>({radius * std::cos(angle), radius * std::sin(angle), up}, kShortestVector, {1, 0, 0});
}

// Each output draws either on the upper ring or on the other two, which the zeros of the table see to.
float pan_gain(const std::array<float, kRingSpeakers>& rings, const float* column, uint32_t outputs) {
    // The table is stored as [speaker][output] and `column` already points at the output, hence
    // the stride. After the factor of 4, sums beyond 0.25 either way are limited.
    float sum = 0;
    for (uint32_t speaker = 0; speaker < kRingSpeakers; ++speaker) sum += rings[speaker] * column[speaker * outputs];
    return std::clamp(4 * sum, -1.0f, 1.0f);
}

}  // namespace

uint32_t TAV_GMX_PVT_ltrt3d_steering_gains_query_scratch() { return bytes_for<tav_gmx_pvt_ltrt3d_gains>(); }

void TAV_GMX_PVT_ltrt3d_steering_gains_init_scratch(tav_gmx_pvt_ltrt3d_gains** gains, void* scratch) {
    *gains = Arena(scratch).take<tav_gmx_pvt_ltrt3d_gains>();
}

void TAV_GMX_PVT_ltrt3d_calc_steering_gains(uint32_t outputs, const float* conversion,
                                            const tav_gmx_pvt_ltrt3d_stats* stats, tav_gmx_pvt_ltrt3d_gains* gains) {
    for (uint32_t band = 0; band < kMaxBands; ++band) {
        const CovarianceVector unit = unit_vector(stats->covariance[band]);
        std::array<float, kRingSpeakers> rings;
        // The three rings lie end to end in one array, in the same order as the rows of
        // `conversion`.
        TAV_GMX_PVT_ltrt3d_calc_ring_pan(direction_of(position_on_cube(unit)).data(), rings.data(),
                                         &rings[kMiddleRingSpeakers], &rings[kMiddleRingSpeakers + kOuterRingSpeakers]);

        const auto [from_a, from_b] = extraction_weights(unit);
        const float amount = stats->strength[band] * stats->horizontal_share[band];
        for (uint32_t output = 0; output < outputs; ++output) {
            // The pan is real and common to both gains of an output, so the outputs carry the same
            // extracted signal at different levels and signs.
            const float pan = pan_gain(rings, conversion + output, outputs);
            gains->of[output][band] = {from_a * amount * pan, from_b * amount * pan};
        }
    }
}
