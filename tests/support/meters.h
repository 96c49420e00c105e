// Measurements on test signals, in double precision. Levels are in dB relative to full scale.
#pragma once

#include <complex>
#include <cstddef>
#include <span>

namespace tav::test {

using Samples = std::span<const float>;

// Silence reads -300 dB.
double db_from_power(double power);

double rms_db(Samples signal);
double peak(Samples signal);
bool is_finite(Samples signal);

// The settled part of a run.
inline Samples second_half(Samples signal) { return signal.subspan(signal.size() / 2); }

// The rms amplitude and the phase of the component at `hz`, through a Hann window.
std::complex<double> tone(Samples signal, double hz, double rate);
double tone_db(Samples signal, double hz, double rate);

// The lag within 0..max_lag at which `output` resembles `input` most.
size_t delay_of(Samples output, Samples input, size_t max_lag);

// The level of output[n + delay] - gain input[n], relative to the input's.
double residual_db(Samples output, Samples input, size_t delay, double gain = 1);

}  // namespace tav::test
