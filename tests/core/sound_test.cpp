// What a listener gets from the core in the plain output modes.
#include <gtest/gtest.h>

#include "core/rig.h"

namespace tav::test {
namespace {

constexpr int32_t kPlain = TAV_GMX_VARIANT_NO_DEVICE_PROCESSING;

// What the fixed gains of the chain multiply to.
constexpr double kThroughGain = 1.0005;

TEST(CoreSound, IsAPureDelayByDefault) {
    for (const int32_t rate : kRates) {
        for (const bool low_latency : {true, false}) {
            if (!low_latency && rate > 48000) continue;
            Rig rig({.rate = rate, .low_latency = low_latency, .variant = kPlain});
            const Audio in = noise_on_all(kStereo, rig.blocks(12), -20);
            const Audio out = rig.run(in);
            for (const uint32_t channel : {kLeft, kRight}) {
                EXPECT_LT(residual_db(out.at(channel), in[channel], rig.delay(), kThroughGain), -65) << rate;
            }
        }
    }
}

}  // namespace
}  // namespace tav::test
