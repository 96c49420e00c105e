/*
 * Renders the whole scene into memory when it is constructed, then hands it out in pieces. For
 * each visit the constructor fills one channel with the samples that strike computes and leaves
 * the others at zero; read copies from there and moves position_ on until nothing is left.
 */
#include "host/demo_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>

namespace tav::host {
namespace {

struct Visit {
    size_t channel;
    double pitch_hz;
    // Noise carries the cues of direction that a tone lacks.
    double noise;
};

constexpr std::array<Visit, 8> kVisits = {{
    {0, 392.0, 1},  // left
    {2, 440.0, 1},  // centre
    {1, 523.3, 1},  // right
    {7, 587.3, 1},  // right side
    {5, 659.3, 1},  // right back
    {4, 784.0, 1},  // left back
    {6, 880.0, 1},  // left side
    {3, 55.0, 0},   // LFE
}};

constexpr size_t kStrikesPerVisit = 2;
constexpr double kStrikeSeconds = 0.45;
constexpr double kAttackSeconds = 0.002;
constexpr double kNoiseDecaySeconds = 0.04;
constexpr double kToneDecaySeconds = 0.08;
constexpr double kAmplitude = 0.25;

double strike(const Visit& visit, double seconds, double noise) {
    const double phase = 2 * std::numbers::pi * visit.pitch_hz * seconds;
    const double tone = (std::sin(phase) + 0.5 * std::sin(2 * phase)) * std::exp(-seconds / kToneDecaySeconds);
    const double knock = visit.noise * noise * std::exp(-seconds / kNoiseDecaySeconds);
    // Rises from 0 at the start and falls back to 0 at the end, so that strikes join without a
    // click; 0.001 s from either end it is 0.5. The result stays below 0.25 * (1.5 + 1) = 0.625.
    const double fade = std::min(1.0, std::min(seconds, kStrikeSeconds - seconds) / kAttackSeconds);
    return kAmplitude * fade * (tone + knock);
}

}  // namespace

DemoScene::DemoScene() {
    const auto strike_frames = static_cast<size_t>(kStrikeSeconds * kRate);
    samples_.resize(kVisits.size() * kStrikesPerVisit * strike_frames * kChannels);
    // The default seed is fixed, so each run makes the same noise.
    std::minstd_rand random;
    std::uniform_real_distribution noise(-1.0, 1.0);
    float* frame = samples_.data();
    for (const Visit& visit : kVisits) {
        for (size_t index = 0; index < kStrikesPerVisit * strike_frames; ++index, frame += kChannels) {
            const double seconds = static_cast<double>(index % strike_frames) / kRate;
            frame[visit.channel] = static_cast<float>(strike(visit, seconds, noise(random)));
        }
    }
}

size_t DemoScene::read(std::span<float> samples) {
    // Only whole frames are copied: room for 20 samples yields 2 frames, or 16 samples. Returns 0
    // at the end.
    const size_t frames = std::min(samples.size(), samples_.size() - position_) / kChannels;
    std::copy_n(samples_.data() + position_, frames * kChannels, samples.data());
    position_ += frames * kChannels;
    return frames;
}

}  // namespace tav::host
