/*
 * Measures levels, single tones, delays and residuals of float signals by direct sums in double
 * precision. Every decibel result goes through db_from_power, so they share its floor. is_finite
 * rests on peak letting a NaN through.
 */
#include "support/meters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tav::test {

double db_from_power(double power) { return 10 * std::log10(power + 1e-30); }

double rms_db(Samples signal) {
    double energy = 0;
    for (const double sample : signal) energy += sample * sample;
    return db_from_power(energy / signal.size());
}

double peak(Samples signal) {
    double largest = 0;
    for (const double sample : signal) {
        // std::max would drop a NaN, because comparisons with it are false, so it is returned at
        // once.
        if (std::isnan(sample)) return sample;
        largest = std::max(largest, std::abs(sample));
    }
    return largest;
}

bool is_finite(Samples signal) { return std::isfinite(peak(signal)); }

std::complex<double> tone(Samples signal, double hz, double rate) {
    constexpr double kTurn = 2 * std::numbers::pi;
    const std::complex<double> tone_step = std::polar(1.0, -kTurn * hz / rate);
    // One turn over the signal makes 1 - cos, a window with a mean of 1.
    const std::complex<double> window_step = std::polar(1.0, kTurn / signal.size());
    std::complex<double> sum = 0, phasor = 1, window = 1;
    for (const double sample : signal) {
        sum += sample * (1 - window.real()) * phasor;
        phasor *= tone_step;
        window *= window_step;
    }
    // A sine of amplitude A sums to about A * N / 2, so this factor gives A / sqrt(2), its rms.
    return sum * (std::numbers::sqrt2 / signal.size());
}

double tone_db(Samples signal, double hz, double rate) { return db_from_power(std::norm(tone(signal, hz, rate))); }

size_t delay_of(Samples output, Samples input, size_t max_lag) {
    size_t best_lag = 0;
    double best = 0;
    for (size_t lag = 0; lag <= max_lag; ++lag) {
        double correlation = 0;
        for (size_t i = 0; i < input.size() && i + lag < output.size(); ++i) {
            correlation += double{input[i]} * output[i + lag];
        }
        // On a tie the smallest lag stays, and without a positive correlation the result is 0.
        if (correlation > best) {
            best = correlation;
            best_lag = lag;
        }
    }
    return best_lag;
}

double residual_db(Samples output, Samples input, size_t delay, double gain) {
    double error = 0, energy = 0;
    // Only samples that overlap after the shift count, in both sums.
    for (size_t i = 0; i < input.size() && i + delay < output.size(); ++i) {
        const double difference = output[i + delay] - gain * input[i];
        error += difference * difference;
        energy += double{input[i]} * input[i];
    }
    return db_from_power(error / energy);
}

}  // namespace tav::test
