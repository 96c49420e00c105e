/*
 * Fills both ears' spectra with real gains from a sine and cosine law, either flat or with a share
 * of each side added to the other that depends on frequency. Both ways write through fill, which
 * clears the spectra first, so whatever it does not set counts as 0 when normalise sums over the
 * whole arrays.
 */
#include "spatial/renderer/panning.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"

namespace tav::renderer {
namespace {

constexpr float kQuarterTurn = kPi / 2;
constexpr float kShortestDelaySeconds = 1e-6f;
// The leak falls from a half at 0 Hz to this floor.
constexpr float kLeakFloor = 0.01f;
constexpr float kLeakRange = 0.49f;

struct Gains {
    float left;
    float right;
};

// The angle runs from 0 at the right to a quarter turn at the left: 0.5 gives 67.5 degrees, so
// gains of 0.924 and 0.383 times `gain`. Rounding can take the cosine just below 0 at the far
// left, hence the floor.
Gains sine_law(float left, float gain) {
    const float angle = (left / 2 + 0.5f) * kQuarterTurn;
    return {std::max(0.0f, gain * std::sin(angle)), std::max(0.0f, gain * std::cos(angle))};
}

template <typename GainsOfBin>
void fill(Spectrum& left_ear, Spectrum& right_ear, GainsOfBin gains_of) {
    left_ear = right_ear = {};
    for (uint32_t bin = 0; bin < kBins; ++bin) {
        const Gains gains = gains_of(bin);
        left_ear[grouped_index(bin, 0, 2)] = gains.left;
        right_ear[grouped_index(bin, 0, 2)] = gains.right;
    }
}

void fill_flat(Spectrum& left_ear, Spectrum& right_ear, Gains gains) {
    fill(left_ear, right_ear, [=](uint32_t) { return gains; });
}

// Brings the energy of both ears together to an average of 1 per bin, which two gains of kRootHalf
// also have.
void normalise(Spectrum& left_ear, Spectrum& right_ear) {
    float energy = 0.0f;
    for (size_t i = 0; i < left_ear.size(); ++i) energy += left_ear[i] * left_ear[i] + right_ear[i] * right_ear[i];
    if (energy == 0.0f) return;
    const float scale = 1.0f / std::sqrt(energy / kBins);
    for (float& gain : left_ear) gain *= scale;
    for (float& gain : right_ear) gain *= scale;
}

}  // namespace

void pan_constant_power(float left, float gain, Spectrum& left_ear, Spectrum& right_ear) {
    fill_flat(left_ear, right_ear, sine_law(std::clamp(left, -1.0f, 1.0f), gain));
}

void pan_with_crossfeed(const PcaTuning& pca, const tav_gmx_pvt_corvane_group_coefs& set, const RateTables& rate,
                        const Position& position, float gain, Spectrum& left_ear, Spectrum& right_ear) {
    // Has to come first, since the short-delay case below ignores `gain` and would sound.
    if (gain == 0.0f) return fill_flat(left_ear, right_ear, {0.0f, 0.0f});

    const Nearness range = nearness(position.radius, set);
    Vector3 place = {position.vector.front, std::clamp(position.vector.left, -1.0f, 1.0f), position.vector.up};
    if (position.radius >= kShortestVector) place = place * (range.distance / position.radius);

    // The place stands in for a direction although it is no unit vector: the crossfeed is tuned that way.
    const float delay_seconds = interaural_delay(pca, set, place, range).samples * rate.inv_sample_rate;
    if (delay_seconds <= kShortestDelaySeconds) return fill_flat(left_ear, right_ear, {kRootHalf, kRootHalf});

    const Gains panned = sine_law(place.left, gain);
    fill(left_ear, right_ear, [&](uint32_t bin) {
        const float phase = std::min(4 * kQuarterTurn * delay_seconds * rate.band_freqs[bin], kQuarterTurn);
        // With a delay of 0.5 ms the leak is 0.5 at 0 Hz, about 0.357 at 250 Hz and 0.01 from 500
        // Hz on, where the delay reaches a quarter period.
        const float leak = kLeakRange * std::cos(phase) + kLeakFloor;
        return Gains{panned.left + panned.right * leak, panned.right + panned.left * leak};
    });
    normalise(left_ear, right_ear);
}

}  // namespace tav::renderer
