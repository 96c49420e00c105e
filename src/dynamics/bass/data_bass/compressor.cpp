// A soft-knee compressor on the harmonics, sample by sample. Levels here are in dB / 256 and gains in dB / 2048.
#include <algorithm>
#include <cmath>

#include "dynamics/bass/data_bass/wet_path.h"
#include "signal/blend.h"

using namespace tav;

namespace {

using Samples = std::array<float, kWetSamples>;

constexpr float kDbPerLevel = 256.0f;
constexpr float kDbPerGain = 2048.0f;
// One octave is 6.0206 dB, so 2048 / 6.0206 turns a gain into the exponent of a power of two.
constexpr float kOctavesPerGain = 340.16544f;

float level_from_amplitude(float amplitude) {
    // The floor keeps log2 away from zero. The curve has no jump there, since 0.00001 is itself
    // -100 dB.
    constexpr float kFloorAmplitude = 0.00001f;
    constexpr float kFloorDb = -100.0f;
    constexpr float kDbPerOctave = 6.0206f;
    return amplitude < kFloorAmplitude ? kFloorDb / kDbPerLevel : std::log2(amplitude) * (kDbPerOctave / kDbPerLevel);
}

// Never rises with the amplitude.
float static_gain(const tav_gmx_pvt_data_bass_coefs& coefs, float amplitude) {
    const float over = level_from_amplitude(amplitude) - coefs.comp_threshold * (kDbPerLogUnit / kDbPerLevel);
    const float half_knee = coefs.comp_knee * (0.5f / kDbPerLevel);
    const float into_knee = over + half_knee;
    // The parabola meets both straight parts: at `over` = -half_knee it gives 0, at +half_knee it
    // gives half_knee. A knee of 0 never enters this branch, so nothing is divided by zero.
    const float excess = std::fabs(over) < half_knee ? into_knee * into_knee / (4 * half_knee) : std::max(over, 0.0f);
    // With a ratio of 2, an excess of 12 dB gives a gain of -6 dB.
    return (1.0f / coefs.comp_ratio - 1.0f) * (excess * (kDbPerLevel / kDbPerGain));
}

// Runs one channel's detector and raises `loudest` to it.
void detect(const WetRow& row, const tav_gmx_pvt_data_bass_coefs& coefs, float& level, Samples& loudest) {
    // The polynomial was scaled down by 2^gain_shift, so the detector takes that back and its
    // level does not depend on the shift.
    const float unshift = power_of_two(coefs.gain_shift);
    Samples magnitudes;
    for (uint32_t n = 0; n < kWetSamples; n += kLanes) sqrt(power(row.load(n) * unshift)).store(&magnitudes[n]);
    // Each level needs the one before it, so this loop cannot run in lanes as the magnitudes do.
    for (uint32_t n = 0; n < kWetSamples; ++n) {
        level = blend(coefs.comp_detect_coef, level, magnitudes[n]);
        loudest[n] = std::max(loudest[n], level);
    }
}

// The target is that of the block's peak so far, so it needs a logarithm only where the peak rises.
Samples smooth_gains(const Samples& loudest, const tav_gmx_pvt_data_bass_coefs& coefs, float& gain) {
    Samples gains;
    // Levels here are never negative, so the first sample always sets a target.
    float peak = -1.0f;
    float target = 0.0f;
    for (uint32_t n = 0; n < kWetSamples; ++n) {
        if (loudest[n] > peak) {
            peak = loudest[n];
            target = static_gain(coefs, peak);
        }
        const float keep = target < gain ? coefs.comp_fall_coef : coefs.comp_rise_coef;
        // `gain` refers to the state, so the next block goes on from the last sample's gain.
        gains[n] = gain = blend(keep, gain, target);
    }
    return gains;
}

}  // namespace

void TAV_GMX_PVT_data_bass_dynamic_compressor(tav_gmx_pvt_data_bass_state* state,
                                              const tav_gmx_pvt_data_bass_coefs* coefs, uint32_t channels,
                                              WetRows* wet_rows) {
    // All channels share one gain, taken from the loudest, which keeps the balance between them.
    Samples loudest{};
    for (uint32_t channel = 0; channel < channels; ++channel) {
        detect(wet_rows[channel][0], *coefs, state->wet[channel].level, loudest);
    }
    const Samples gains = smooth_gains(loudest, *coefs, state->compressor_gain);
    const float makeup = coefs->comp_makeup * (kDbPerLogUnit / kDbPerGain);
    for (uint32_t n = 0; n < kWetSamples; n += kLanes) {
        // Make-up and gain add up as logarithms: a sum of -6.0206 dB becomes an exponent of -1 and
        // a factor of 0.5.
        const F4 factor = fast_exp2((makeup + F4::load(&gains[n])) * kOctavesPerGain);
        for (uint32_t channel = 0; channel < channels; ++channel) {
            WetRow& row = wet_rows[channel][0];
            row.store(n, row.load(n) * factor);
        }
    }
}
