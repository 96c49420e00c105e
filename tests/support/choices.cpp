#include "support/choices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "support/signals.h"

namespace tav::test {
namespace {

using Float = std::numeric_limits<float>;

constexpr int32_t kEdges[] = {INT32_MIN, INT32_MIN + 1, -65536, -32768,  -1,      16384,
                              32767,     32768,         65535,  1 << 24, 1 << 30, INT32_MAX};
constexpr float kLevels[] = {0.1f, 0.03f, 0.3f, 1.0f, 1e-3f, 0.0f, 1e-6f, 1e-19f, 1e-39f, 30.0f, 3e4f, 1e30f};
constexpr float kPoison[] = {Float::quiet_NaN(), Float::infinity(), -Float::infinity(),
                             Float::max(),       Float::lowest(),   Float::denorm_min()};

enum class Wave { kNoise, kSameNoise, kOppositeNoise, kTone, kSquare, kClicks, kOneChannel, kCount };

}  // namespace

uint32_t Choices::byte() {
    if (is_spent()) return 0;
    const uint32_t first = bytes_.front();
    bytes_ = bytes_.subspan(1);
    return first;
}

int32_t Choices::value() {
    const uint32_t kind = below(8);
    const auto size = static_cast<int32_t>(byte());
    switch (kind) {
        case 0:
            return size % 4;
        case 1:
            return size % 17;
        case 2:
            return size;
        case 3:
            return -size;
        case 4:
            return -9 * size;
        case 5:
            return 3 * size;
        case 6:
            return 257 * size - 32768;
        default:
            return kEdges[size % std::size(kEdges)];
    }
}

Choices::Values Choices::values(size_t count) {
    constexpr size_t kMostOneByOne = 16;
    Values result(count);
    const uint32_t kind = below(count <= kMostOneByOne ? 8 : 4);
    if (kind >= 4) {
        for (int32_t& entry : result) entry = value();
        return result;
    }
    const int64_t first = value();
    const int64_t span = kind == 0 ? 0 : value() - first;
    Random random(byte());
    for (int32_t& entry : result) entry = static_cast<int32_t>(first + span * (random.next() >> 28) / 15);
    if (kind == 1) std::ranges::sort(result);
    return result;
}

Choices::Values Choices::frequencies(size_t count) {
    if (one_in(8)) return values(count);
    Values result(count);
    const auto first = static_cast<int32_t>(20 + byte());
    const auto step = static_cast<int32_t>(1 + 4 * byte());
    for (size_t i = 0; i < count; ++i) result[i] = first + static_cast<int32_t>(i) * step;
    return result;
}

void Choices::audio(std::span<float> samples, size_t channels) {
    const auto wave = static_cast<Wave>(below(static_cast<size_t>(Wave::kCount)));
    const float level = among(kLevels);
    const uint32_t detail = byte();
    const size_t half_period = 1 + detail * detail / 64;
    Random random(detail);
    for (size_t frame = 0; frame < samples.size() / channels; ++frame) {
        const float noise = random.uniform();
        const float ramp = static_cast<float>(frame % half_period) / static_cast<float>(half_period);
        const float square = frame / half_period % 2 == 0 ? 1.0f : -1.0f;
        for (size_t channel = 0; channel < channels; ++channel) {
            const float shapes[] = {random.uniform(),
                                    noise,
                                    channel % 2 == 0 ? noise : -noise,
                                    4 * ramp * (1 - ramp) * square,
                                    square,
                                    ramp == 0 ? square : 0,
                                    channel == detail % channels ? noise : 0};
            samples[frame * channels + channel] = level * shapes[static_cast<size_t>(wave)];
        }
    }
    if (samples.empty() || !one_in(6)) return;
    for (uint32_t count = 1 + byte(); count > 0; --count) {
        samples[random.next() % samples.size()] = kPoison[(detail + count / 32) % std::size(kPoison)];
    }
}

void require_within(std::span<const float> samples, float ceiling) {
    const auto bad = std::ranges::find_if_not(samples, [=](float x) { return std::abs(x) <= ceiling; });
    if (bad == samples.end()) return;
    std::fprintf(stderr, "Output sample %td is %g.\n", bad - samples.begin(), static_cast<double>(*bad));
    std::abort();
}

}  // namespace tav::test
