/*
 * Runs a 90-degree phase network block by block on sines, noise and silence, and measures phase,
 * gain, continuity between blocks and the return to the start state. A small wrapper owns the
 * buffers that the C interface asks for, and one helper turns a run into a complex response at a
 * single frequency. The sizes must be queried before the buffers exist, and init must succeed
 * before any processing or reset. The last test turns to sizes that both the query and init must
 * refuse.
 */
#include "dsp_aux/phase_network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/memory.h"
#include "support/meters.h"
#include "support/signals.h"

namespace tav::test {
namespace {

constexpr double kPi = std::numbers::pi;

class PhaseNetwork {
public:
    explicit PhaseNetwork(uint32_t size) : size_(size) {
        uint32_t object_bytes = 0;
        uint32_t work_bytes = 0;
        uint32_t history_bytes = 0;
        EXPECT_EQ(getRequiredBufferSize_Phase90Hilbert(size, &object_bytes, &work_bytes, &history_bytes), 0);
        memory_ = Memory(object_bytes, 0xFF, 4);
        // Any sample that the network reads before it has written it is NaN, which would spread to
        // the output and fail the comparisons.
        work_.assign(work_bytes / sizeof(float), NAN);
        history_.assign(history_bytes / sizeof(float), NAN);
        EXPECT_EQ(init_Phase90Hilbert(&network_, size, memory_.get(), work_.data(), history_.data()), 0);
    }

    Signal run(Signal signal) {
        // Works in place, one block per call, with state carried from call to call and from run to
        // run. The length must be a multiple of `size_`, or the last call would reach past the end
        // of the signal.
        for (size_t i = 0; i < signal.size(); i += size_) process_Phase90Hilbert(network_, &signal[i]);
        return signal;
    }

    void reset() { reset_Phase90Hilbert(network_); }

private:
    uint32_t size_;
    Memory memory_{0};
    Signal work_;
    Signal history_;
    Phase90Hilbert* network_ = nullptr;
};

constexpr double kRate = 48000;
// In samples, the same for all three block sizes. It is about 26.7 ms at `kRate`.
constexpr size_t kNetworkDelay = 1280;

// The response to a sine, without the delay.
std::complex<double> response(uint32_t size, double hz) {
    // A whole number of blocks at each size: 24 of 512, 12 of 1024 or 6 of 2048. The output is
    // measured from sample 6144 on and the input from 6144 - 1280 = 4864, so the quotient holds no
    // delay, only phase and gain.
    constexpr size_t kLength = 12288;
    const Signal in = sine(kLength, hz, kRate, -6);
    const Signal out = PhaseNetwork(size).run(in);
    return tone(second_half(out), hz, kRate) /
           tone(Samples(in).subspan(kLength / 2 - kNetworkDelay, kLength / 2), hz, kRate);
}

TEST(Phase90, LagsByNinetyDegreesAfterItsDelay) {
    const struct {
        uint32_t size;
        double hz;
    } cases[] = {{512, 100}, {1024, 230}, {2048, 1000}, {512, 3300}, {1024, 12000}, {2048, 23000}};
    for (const auto& [size, hz] : cases) {
        const std::complex<double> h = response(size, hz);
        EXPECT_NEAR(std::arg(h) * 180 / kPi, -90, 2.4) << hz;
        // The cases at 100 and 230 Hz get the wider tolerance; 1000 Hz itself already has the
        // narrow one.
        EXPECT_NEAR(std::abs(h), 1, hz < 1000 ? 0.03 : 0.01) << hz;
    }
}

// The backward pass is least settled at low frequencies. Without the cross-fade, the second difference of this sine
// would jump to 1.2e-3 at every seam.
TEST(Phase90, BlocksJoinWithoutASeam) {
    const Signal out = PhaseNetwork(512).run(sine(16384, 60, kRate, -6));
    // Even at amplitude 1, a 60 Hz sine has second differences of at most (2 pi 60 / 48000)^2,
    // about 6.2e-5, so the limit sits well above the sine and well below a seam. Starting halfway
    // skips the onset.
    for (size_t i = out.size() / 2; i < out.size(); ++i) {
        ASSERT_LT(std::abs(out[i] - 2 * out[i - 1] + out[i - 2]), 3e-4) << i;
    }
}

TEST(Phase90, StartsSilentAndResetsToItsStart) {
    PhaseNetwork network(512);
    // Exact zeros also show that init clears the history, which was handed over full of NaN.
    EXPECT_EQ(network.run(Signal(512)), Signal(512));
    const Signal first = network.run(uniform_noise(2048, 1));
    network.reset();
    EXPECT_EQ(network.run(uniform_noise(2048, 1)), first);
}

TEST(Phase90, RefusesOtherBlockSizes) {
    // The last size has 512 in its low 16 bits, so a check on a shortened value would wrongly
    // accept it.
    for (const uint32_t size : {0, 256, 4096, 65536 + 512}) {
        // Ones beforehand, so that a sum of zero shows that the refused query wrote all three
        // sizes.
        uint32_t bytes[] = {1, 1, 1};
        EXPECT_EQ(getRequiredBufferSize_Phase90Hilbert(size, &bytes[0], &bytes[1], &bytes[2]), 2);
        EXPECT_EQ(bytes[0] + bytes[1] + bytes[2], 0u);
        // With null for every pointer, the size has to be judged before any of them is used.
        EXPECT_EQ(init_Phase90Hilbert(nullptr, size, nullptr, nullptr, nullptr), 2);
    }
}

}  // namespace
}  // namespace tav::test
