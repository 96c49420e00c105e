#include "dsp_aux/phase_network.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "base/simd.h"

using namespace tav;

namespace {

using ForwardTaps = decltype(Phase90Hilbert::forward);
using BackwardTaps = decltype(Phase90Hilbert::backward);

constexpr int32_t kSuccess = 0;
constexpr int32_t kUnsupportedSize = 2;

constexpr size_t kDelay = 1280;
// Of the delay, the samples over which the slowest backward section settles alone. The other two need only the rest.
constexpr size_t kWarmUp = 981;

// The band-pass has a gain of one half, which kOutputGain restores.
constexpr float kInputGain = 0.498687744140625f;
constexpr float kBandPassPole = 0.9947509765625f;
constexpr std::array kForwardPoles{0.9791259765625f, 0.84515380859375f, 0.2373046875f};
constexpr std::array kBackwardPoles{0.99176025390625f, 0.942626953125f, 0.61724853515625f};
constexpr float kOutputGain = 2.0f;

// The backward pass would have to start in the future. These weights on the forward chain's values estimate its input
// and the output of its first section two samples after them.
using Estimator = std::array<float, 5>;
constexpr Estimator kInputEstimator{-0.19637249f, 0.0052172360f, -0.040932201f, 0.79944104f, 0.2373046875f};
constexpr Estimator kSectionEstimator{0.67830122f, 0.98365247f, 0.64264393f, -0.69916219f, -0.23414071f};

constexpr bool is_supported(uint32_t size) { return size == 512 || size == 1024 || size == 2048; }

// (z^-2 - pole) / (1 - pole z^-2). `input` takes x; the result is for the caller to push to `output`.
float all_pass(float x, float pole, TwoTaps& input, const TwoTaps& output) {
    return pole * output.older + input.push(x) - pole * x;
}

void run_forward(ForwardTaps& state, float* out, const float* in, size_t count) {
    ForwardTaps taps = state;
    for (size_t i = 0; i < count; ++i) {
        const float u = kInputGain * in[i];
        const float y1 = kBandPassPole * taps[1].older + taps[0].push(u) - u;
        const float y2 = all_pass(y1, kForwardPoles[0], taps[1], taps[2]);
        const float y3 = all_pass(y2, kForwardPoles[1], taps[2], taps[3]);
        const float y4 = all_pass(y3, kForwardPoles[2], taps[3], taps[4]);
        taps[4].push(y4);
        out[i] = y4;
    }
    state = taps;
}

TwoTaps estimate(const Estimator& weights, const ForwardTaps& forward) {
    TwoTaps sums{};
    for (size_t i = 0; i < weights.size(); ++i) {
        sums.older += weights[i] * forward[i].older;
        sums.newer += weights[i] * forward[i].newer;
    }
    return sums;
}

// Leaves the result in all but the last kWarmUp samples of the window.
BackwardTaps run_backward(const ForwardTaps& forward, float* window, size_t length) {
    BackwardTaps taps{estimate(kInputEstimator, forward), estimate(kSectionEstimator, forward)};
    for (size_t j = length; j-- > length - kWarmUp;) {
        taps[1].push(all_pass(window[j], kBackwardPoles[0], taps[0], taps[1]));
    }
    for (size_t j = length - kWarmUp; j-- > 0;) {
        const float a = all_pass(window[j], kBackwardPoles[0], taps[0], taps[1]);
        const float b = all_pass(a, kBackwardPoles[1], taps[1], taps[2]);
        const float c = taps[2].push(b) + kBackwardPoles[2] * (taps[3].older - b);
        // The one sample of offset turns the chains' difference in phase into 90 degrees.
        window[j] = kOutputGain * taps[3].newer;
        taps[3].push(c);
    }
    return taps;
}

// Adds an offset that falls linearly to zero across the block.
void copy_with_fading_offset(float* out, const float* in, size_t count, float offset, float ramp) {
    F4 index(0.0f, 1.0f, 2.0f, 3.0f);
    for (size_t i = 0; i < count; i += kLanes, index += static_cast<float>(kLanes)) {
        (F4::load(in + i) + (1.0f - index * ramp) * offset).store(out + i);
    }
}

}  // namespace

int32_t getRequiredBufferSize_Phase90Hilbert(uint32_t size, uint32_t* object_bytes, uint32_t* work_bytes,
                                             uint32_t* history_bytes) {
    *object_bytes = *work_bytes = *history_bytes = 0;
    if (!is_supported(size)) return kUnsupportedSize;
    *object_bytes = sizeof(Phase90Hilbert);
    *work_bytes = (kDelay + size) * sizeof(float);
    *history_bytes = kDelay * sizeof(float);
    return kSuccess;
}

int32_t init_Phase90Hilbert(Phase90Hilbert** handle, uint32_t size, void* object_memory, float* work, float* history) {
    if (!is_supported(size)) return kUnsupportedSize;
    auto* const network = new (object_memory) Phase90Hilbert{};
    network->size = static_cast<int16_t>(size);
    network->ramp = 1.0f / static_cast<float>(size);
    network->history = history;
    network->work = work;
    *handle = network;
    return reset_Phase90Hilbert(network);
}

int32_t reset_Phase90Hilbert(Phase90Hilbert* network) {
    network->backward = {};
    network->forward = {};
    network->continuation = 0;
    std::fill_n(network->history, kDelay, 0.0f);
    return kSuccess;
}

int32_t process_Phase90Hilbert(Phase90Hilbert* network, float* data) {
    const size_t size = network->size;
    float* const window = network->work;
    std::copy_n(network->history, kDelay, window);
    run_forward(network->forward, window + kDelay, data, size);
    std::copy_n(window + size, kDelay, network->history);

    network->backward = run_backward(network->forward, window, kDelay + size);
    // Two backward passes disagree slightly where they meet, since each started from an estimate.
    copy_with_fading_offset(data, window, size, network->continuation - window[0], network->ramp);
    network->continuation = window[size];
    return kSuccess;
}
