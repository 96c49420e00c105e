/*
 * Measures how strongly a series of values fluctuates at different rates. The series is padded
 * with zeros to 32 or 64 points and transformed, and the magnitudes are divided by its mean, so
 * that the scale of the input drops out. The state holds just the two sizes and is not changed by
 * processing; the working data lives in the scratch.
 */
#include "mi/features/modulation.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/arena.h"
#include "dsp/complex_math.h"
#include "dsp/fft/real_fft.h"
#include "mi/vector_math.h"

using namespace tav;
using namespace tav::mi;

namespace {

using State = tav_gmx_pvt_sben_modulation_state;

constexpr uint32_t kShortTransform = 32;
constexpr uint32_t kLongTransform = 64;
constexpr float kInputGain = 1.0f / kShortTransform;

struct alignas(kRowAlignment) Work {
    std::array<float, kLongTransform> samples;
    std::array<vmr_complex, kLongTransform / 2> bins;
};

// For bin > 0. The transform packs the Nyquist bin into bin 0.
float magnitude(const Work& work, uint32_t bin, uint32_t nyquist_bin) {
    if (bin < nyquist_bin) return std::sqrt(power(work.bins[bin]));
    return bin == nyquist_bin ? std::fabs(work.bins[0].im) : 0.0f;
}

}  // namespace

uint32_t TAV_GMX_PVT_sben_modulation_query_memory() { return bytes_for<State>(); }
uint32_t TAV_GMX_PVT_sben_modulation_query_scratch() { return bytes_for<Work>(); }

State* TAV_GMX_PVT_sben_modulation_init(void* memory, uint32_t length, uint32_t outputs) {
    auto* state = make_in<State>(memory);
    *state = {length, outputs};
    return state;
}

void TAV_GMX_PVT_sben_modulation_close(State*) {}

void TAV_GMX_PVT_sben_modulation_process(const State* state, const float* series, float* out, void* scratch) {
    Work& work = *Arena(scratch).take<Work>();
    work.samples = {};
    std::copy_n(series, state->length, work.samples.begin());
    scale({work.samples.data(), state->length}, kInputGain);
    const float level = mean({work.samples.data(), state->length});
    // Keeps the division by the level below from meeting a zero.
    if (level == 0.0f) {
        std::fill_n(out, state->outputs, 0.0f);
        return;
    }

    const bool is_short = state->length <= kShortTransform;
    const uint32_t nyquist_bin = (is_short ? kShortTransform : kLongTransform) / 2;
    VMR_r4_rfft_nn(work.samples.data(), work.bins.data(), static_cast<int32_t>(nyquist_bin));
    // The input gain in the samples cancels the one in `level`. What is left is the magnitude over
    // 32 times the mean, which for 32 values is their sum.
    const float gain = kInputGain / level;
    for (uint32_t i = 0; i < state->outputs; ++i) {
        // A short series gives its last place to the Nyquist bin: eight outputs are bins 1 to 7
        // and then 16. A long series gets bins 1 to 8.
        const uint32_t bin = is_short && i + 1 == state->outputs ? nyquist_bin : i + 1;
        out[i] = gain * magnitude(work, bin, nyquist_bin);
    }
}
