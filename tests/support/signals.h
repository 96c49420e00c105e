// Test signals. Levels are rms, in dB relative to full scale; a seed gives the same samples on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tav::test {

using Signal = std::vector<float>;

class Random {
public:
    explicit Random(uint32_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}

    uint32_t next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state_ >> 32);
    }

    // -1 <= x < 1
    float uniform() { return static_cast<float>(next() >> 8) * 0x1p-23f - 1.0f; }

private:
    uint64_t state_;
};

double amplitude_from_db(double db);

Signal sine(size_t length, double hz, double rate, double rms_db, double phase_radians = 0);
// Fills -1..1.
Signal uniform_noise(size_t length, uint32_t seed);
Signal white_noise(size_t length, double rms_db, uint32_t seed);
Signal pink_noise(size_t length, double rms_db, uint32_t seed);
Signal impulse(size_t length, size_t position, float height = 1.0f);

Signal scaled(Signal signal, double gain);
Signal mixed(Signal a, const Signal& b);

}  // namespace tav::test
