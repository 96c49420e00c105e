/*
 * Builds test signals as float vectors and brings them to a level. The noise makers start from the
 * same seeded uniform noise and scale it by its measured rms, so the level holds for the very
 * samples returned, not just on average.
 */
#include "support/signals.h"

#include <array>
#include <cmath>
#include <numbers>

#include "support/meters.h"

namespace tav::test {

namespace {

// A signal at -20 dB wanted at -6 dB gets +14 dB, a factor of about 5.
Signal at_level(const Signal& signal, double level_db) {
    return scaled(signal, amplitude_from_db(level_db - rms_db(signal)));
}

}  // namespace

double amplitude_from_db(double db) { return std::pow(10.0, db / 20); }

Signal sine(size_t length, double hz, double rate, double rms_db, double phase_radians) {
    const double peak = std::numbers::sqrt2 * amplitude_from_db(rms_db);
    const double step = 2 * std::numbers::pi * hz / rate;
    Signal signal(length);
    // The phase comes from the index, not from a running sum, so rounding errors do not pile up.
    for (size_t i = 0; i < length; ++i) signal[i] = static_cast<float>(peak * std::sin(step * i + phase_radians));
    return signal;
}

Signal uniform_noise(size_t length, uint32_t seed) {
    Random random(seed);
    Signal signal(length);
    for (float& sample : signal) sample = random.uniform();
    return signal;
}

Signal white_noise(size_t length, double rms_db, uint32_t seed) {
    return at_level(uniform_noise(length, seed), rms_db);
}

// One-pole low-passes two octaves apart, each with half the gain of the one below, add up to -3 dB per octave.
Signal pink_noise(size_t length, double rms_db, uint32_t seed) {
    Signal signal = uniform_noise(length, seed);
    std::array<float, 6> states{};
    for (float& sample : signal) {
        // The weights run 1/1024, 1/256, 1/64, 1/16, 1/4, 1, so the last stage passes the sample
        // itself, at a gain of 1/32.
        float sum = 0, weight = 1.0f / 1024, gain = 1;
        for (float& state : states) {
            state += weight * (sample - state);
            sum += gain * state;
            weight *= 4;
            gain /= 2;
        }
        sample = sum;
    }
    return at_level(signal, rms_db);
}

Signal impulse(size_t length, size_t position, float height) {
    Signal signal(length);
    // at() throws if the position lies outside the signal.
    signal.at(position) = height;
    return signal;
}

Signal scaled(Signal signal, double gain) {
    for (float& sample : signal) sample = static_cast<float>(sample * gain);
    return signal;
}

// The result has the length of `a`; a shorter `b` throws, and the rest of a longer one is ignored.
Signal mixed(Signal a, const Signal& b) {
    for (size_t i = 0; i < a.size(); ++i) a[i] += b.at(i);
    return a;
}

}  // namespace tav::test
