/*
 * Turns a direction into gains for three rings of virtual loudspeakers. The azimuth becomes a set
 * of circular harmonics, which the elevation scales separately for each ring, and a decoder matrix
 * built at compile time turns each scaled set into loudspeaker gains. Up to 45 degrees the level
 * moves from the middle ring to an outer one; beyond that it moves from the outer ring to a pole
 * pattern on the same loudspeakers.
 */
#include "spatial/upmix/matrix/ring_pan.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "spatial/upmix/matrix/level_curve.h"

using namespace tav;

namespace {

// A ring of N loudspeakers carries N harmonics. The higher orders are tapered to keep the side lobes down.
template <size_t N>
constexpr std::array<float, N * N> ring_decoder() {
    // Entries run by loudspeaker, then harmonic. Harmonic 0 is the constant, odd ones are cosines
    // and even ones sines, so harmonics 3 and 4 both have order 2.
    return const_math::tabulate<float, N * N>([](size_t entry) {
        const size_t harmonic = entry % N;
        const size_t order = (harmonic + 1) / 2;
        if (order == 0) return 1.0 / N;
        // With nine loudspeakers the taper is sqrt(7/9) = 0.88 for order 1 and falls to sqrt(1/9)
        // = 0.33 for order 4.
        const double weight = 2.0 / N * const_math::sqrt(static_cast<double>(N - 2 * order) / N);
        const size_t speaker = entry / N;
        const double turns = static_cast<double>(order * speaker) / N;
        return weight * (harmonic % 2 == 1 ? const_math::cos_turns(turns) : const_math::sin_turns(turns));
    });
}

constexpr auto kOuterRingDecoder = ring_decoder<kOuterRingSpeakers>();

template <size_t N>
void decode(const std::array<float, N * N>& decoder, const std::array<float, N>& harmonics, float* gains) {
    for (size_t speaker = 0; speaker < N; ++speaker) {
        gains[speaker] = std::inner_product(harmonics.begin(), harmonics.end(), &decoder[speaker * N], 0.0f);
    }
}

// Between the middle ring and an outer one.
constexpr LevelCurve kRingLevel = {{{{0.8142505f, 0.7754767f, 0.08440562f, -0.14770985f},
                                     {0.4231703f, 0.12594354f, 0.08567588f, -0.47978494f},
                                     {0.25792518f, 0.1535269f, 0.05222003f, -0.1462161f},
                                     {0.19306977f, 0.17238373f, 0.13192633f, -0.24626246f}}}};

// Between an outer ring and the pole beyond it.
constexpr LevelCurve kPoleLevel = {{{{0.7841651f, 0.88365394f, 0.04682003f, -0.091220036f},
                                     {0.3614821f, 0.12729506f, 0.04215422f, -0.26281464f},
                                     {0.20121948f, 0.14171791f, 0.0234652f, -0.07314806f},
                                     {0.14283866f, 0.15090087f, 0.05621779f, -0.11683179f}}}};

using Harmonics = std::array<float, kMiddleRingSpeakers>;

// Takes the cosine and sine of the azimuth and builds the multiples up to four times the angle by
// products alone. The squares of `c` and `s` must sum to 1, or the higher orders come out with the
// wrong size.
Harmonics harmonics_of(float c, float s) {
    const float cc = c * c;
    const float ss = s * s;
    return {1,
            c,
            s,
            cc - ss,
            2 * s * c,
            c * (cc - 3 * ss),
            s * (3 * cc - ss),
            cc * (cc - 3 * ss) - ss * (3 * cc - ss),
            4 * s * c * (cc - ss)};
}

// `tangent` is that of the elevation towards this ring; it and the cotangent are limited to 1.
void pan_outer_ring(const Harmonics& azimuth, float tangent, float cotangent, float* gains) {
    constexpr float kPoleWeight = 0.575f;
    // The explicit 0 silences the ring on the far side; the curve itself gives about 0.027 at 0.
    float ring = tangent > 0 ? kRingLevel(tangent) : 0;
    float pole = 0;
    // Above 45 degrees the tangent is held at 1, so `ring` is about 1 and the shrinking cotangent
    // falls below it. On the far side `ring` is 0 and this is never true.
    if (cotangent < ring) {
        ring = kPoleLevel(cotangent);
        pole = kPoleWeight * kPoleLevel(1 - cotangent);
    }
    const float level = 0.5f * ring;
    // Taking the pole out of cos 2a moves it from the front to the sides: the front loudspeaker
    // gets 0.2 - 0.179 = 0.021 of it, those at 72 degrees 0.2 + 0.145 = 0.345.
    decode<kOuterRingSpeakers>(
        kOuterRingDecoder,
        {level + pole, level * azimuth[1], level * azimuth[2], level * azimuth[3] - pole, level * azimuth[4]}, gains);
}

}  // namespace

constinit const std::array<float, kMiddleRingSpeakers* kMiddleRingSpeakers> TAV_GMX_PVT_A_LTRT3D_RING_PAN_COEFS =
    ring_decoder<kMiddleRingSpeakers>();

void TAV_GMX_PVT_ltrt3d_calc_ring_pan(const float* direction, float* middle, float* upper, float* lower) {
    constexpr float kShortestWithAzimuth = 0x1p-10f;
    const float front = direction[0];
    const float left = direction[1];
    const float up = direction[2];
    const float horizontal = std::sqrt(front * front + left * left);
    // The larger part is always the divisor, which for a unit vector is at least 0.7.
    const bool is_steep = horizontal <= std::fabs(up);
    const float tangent = is_steep ? std::copysign(1.0f, up) : up / horizontal;
    const float cotangent = is_steep ? horizontal / std::fabs(up) : 1;
    // Close to the poles the azimuth is undefined, so the front stands in for it and a division by
    // 0 is avoided.
    const Harmonics azimuth =
        horizontal > kShortestWithAzimuth ? harmonics_of(front / horizontal, left / horizontal) : harmonics_of(1, 0);

    // Scales a copy, because the outer rings need the plain harmonics.
    Harmonics at_ear_level = azimuth;
    // For the direction (0.8, 0, 0.6) the tangent is 0.75: the middle ring gets 0.5 * 0.37, the
    // upper 0.5 * 0.81 and the lower 0.
    const float level = 0.5f * kRingLevel(1 - std::fabs(tangent));
    for (float& harmonic : at_ear_level) harmonic *= level;
    decode(TAV_GMX_PVT_A_LTRT3D_RING_PAN_COEFS, at_ear_level, middle);
    pan_outer_ring(azimuth, tangent, cotangent, upper);
    pan_outer_ring(azimuth, -tangent, cotangent, lower);
}
