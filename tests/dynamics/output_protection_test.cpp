/*
 * Runs synthetic signals through the peak limiter and the hearing protection and compares the
 * output with levels worked out by hand. Two small fixtures own the memory, the state built inside
 * it and a helper that plays a signal. State carries over between calls, so the order of calls
 * within a test is the scenario itself: an overload comes first, then silence or a softer tone
 * shows the recovery.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dynamics/hearing_protection.h"
#include "dynamics/peak_limiter.h"
#include "support/memory.h"
#include "support/meters.h"
#include "support/signals.h"

namespace tav::test {
namespace {

struct Limiter {
    Limiter(uint32_t segment, int32_t rate, uint32_t channels = 1)
        : memory(TAV_GMX_PVT_zvlim_query_memory(channels, nullptr, nullptr, segment)),
          state(TAV_GMX_PVT_zvlim_init(channels, segment, memory.get(), nullptr)) {
        TAV_GMX_PVT_zvlim_set_enable(state, 1);
        EXPECT_EQ(TAV_GMX_PVT_zvlim_set_sample_rate(state, rate), 0);
        EXPECT_EQ(TAV_GMX_PVT_zvlim_set_num_channels(state, channels), 0);
    }

    // Takes a copy and processes it in place as one mono block. The length has to be a whole
    // number of segments, or the block size is refused.
    Signal run(Signal signal) {
        EXPECT_EQ(TAV_GMX_PVT_zvlim_set_block_size(state, signal.size()), 0);
        float* row = signal.data();
        TAV_GMX_PVT_zvlim_process(state, &row, &row, 1, 1);
        return signal;
    }

    float gain() const { return TAV_GMX_PVT_zvlim_get_limiter_gain(state); }

    // Must stay declared before the state: members are initialised in declaration order, and the
    // state is built inside this memory.
    Memory memory;
    tav_gmx_pvt_zvlim_state* state;
};

TEST(PeakLimiter, DelaysQuietAudioAndHoldsBurstsAtTheCeiling) {
    for (const auto& [segment, rate] :
         {std::pair{32u, 24000}, {40u, 44100}, {64u, 48000}, {128u, 88200}, {256u, 192000}}) {
        SCOPED_TRACE(segment);
        Limiter limiter(segment, rate);
        TAV_GMX_PVT_zvlim_set_peak(limiter.state, 0.25f);
        TAV_GMX_PVT_zvlim_set_boost(limiter.state, 2.0f / 256, 2.0f / 256);
        const Signal quiet = scaled(uniform_noise(16 * segment, 1), 0.2);
        EXPECT_LT(residual_db(limiter.run(quiet), quiet, TAV_GMX_PVT_zvlim_get_latency(limiter.state), 2), -100);

        Signal bursts = uniform_noise(64 * segment, 2);
        // Bursts of 90 samples start every 701 and grow with the index; with 256-sample segments
        // the gain passes 33. Near-silence between them makes each one a sudden onset.
        for (size_t i = 0; i < bursts.size(); ++i) bursts[i] *= i % 701 < 90 ? 1.0f + i / 500.0f : 0.05f;
        // The accepted range is 0.48 to 0.50; the extra 1e-7 lets an exact 0.5 pass despite
        // rounding.
        EXPECT_NEAR(peak(limiter.run(bursts)), 0.49, 0.0100001);
    }
}

TEST(PeakLimiter, SlowStageTakesOverASustainedOverloadAndLetsGoSlowly) {
    Limiter limiter(64, 48000);
    EXPECT_NEAR(limiter.run(Signal(750 * 64, 2.0f)).back(), 1.0f, 1e-5f);
    EXPECT_NEAR(limiter.state->fast_target, 0.84f, 0.01f);
    limiter.run(Signal(120 * 64));  // one half-life
    // With the fast stage at 0.84 of a total gain of 0.5, the slow stage holds about 0.6. Halving
    // its distance to 1 gives 0.8, provided the fast stage has fully recovered by then.
    EXPECT_NEAR(limiter.gain(), 0.8f, 0.015f);
}

TEST(PeakLimiter, HoldsAfterATransientAndThenReleasesFast) {
    Limiter limiter(32, 32000);
    // A segment lasts 1 ms here. The gain is still 0.5 after 4 ms of silence, and 5 ms later it is
    // roughly halfway back to 1.
    limiter.run(impulse(32, 5, 2.0f));
    limiter.run(Signal(4 * 32));
    EXPECT_NEAR(limiter.gain(), 0.5f, 0.005f);
    limiter.run(Signal(5 * 32));  // one half-life
    EXPECT_NEAR(limiter.gain(), 0.72f, 0.03f);
}

TEST(PeakLimiter, FollowsTheSideChainOnInterleavedAudio) {
    Limiter limiter(40, 48000, 2);
    ASSERT_EQ(TAV_GMX_PVT_zvlim_set_block_size(limiter.state, 120), 0);
    const Signal audio(2 * 120, 0.5f);
    const Signal side_chain(2 * 120, 4.0f);
    Signal result(3 * 120, 9.0f);
    const float* in[] = {audio.data(), nullptr};
    const float* detect[] = {nullptr, side_chain.data() + 1};
    float* out[] = {result.data(), result.data() + 1};
    TAV_GMX_PVT_zvlim_process_indirect(limiter.state, out, detect, in, 2, 3, 2);
    for (size_t i = 0; i < result.size(); ++i) {
        // Output frames are three floats apart. Slot 1 belongs to the channel with a null input
        // and slot 2 to no channel, so both keep the 9.0 marker. Slot 0 is silent for the 40
        // frames of delay, then carries 0.5 * 1/4 = 0.125, because the side chain peaks at 4.
        ASSERT_NEAR(result[i], i % 3 != 0 ? 9.0f : i < 3 * 40 ? 0.0f : 0.125f, 1e-6f) << i;
    }
}

TEST(PeakLimiter, HardClipHasNoDelayAndLeavesNoStaleSamples) {
    Limiter limiter(64, 48000);
    TAV_GMX_PVT_zvlim_set_peak(limiter.state, 0.5f);
    // Fills the delay line with 0.3, which must not surface after either switch of mode below.
    limiter.run(Signal(64, 0.3f));
    TAV_GMX_PVT_zvlim_set_hard_clip(limiter.state, 1);
    EXPECT_EQ(TAV_GMX_PVT_zvlim_get_latency(limiter.state), 0u);
    EXPECT_EQ(limiter.run(mixed(impulse(64, 0, 0.7f), impulse(64, 63, -0.9f))),
              mixed(impulse(64, 0, 0.5f), impulse(64, 63, -0.5f)));
    TAV_GMX_PVT_zvlim_set_hard_clip(limiter.state, 0);
    EXPECT_EQ(peak(limiter.run(Signal(64))), 0);
}

TEST(PeakLimiter, RefusesWhatItCannotDo) {
    Limiter limiter(128, 48000);
    EXPECT_EQ(TAV_GMX_PVT_zvlim_set_sample_rate(limiter.state, 44100), -1);
    EXPECT_EQ(TAV_GMX_PVT_zvlim_set_sample_rate(limiter.state, 22050), -1);
    EXPECT_EQ(TAV_GMX_PVT_zvlim_get_sample_rate(limiter.state), 48000);
    // 192 is one and a half segments of 128.
    EXPECT_EQ(TAV_GMX_PVT_zvlim_set_block_size(limiter.state, 192), -1);
    EXPECT_EQ(TAV_GMX_PVT_zvlim_set_num_channels(limiter.state, 2), -1);
    EXPECT_EQ(TAV_GMX_PVT_zvlim_init(1, 48, limiter.memory.get(), nullptr), nullptr);
}

struct Protection {
    static constexpr int32_t kRate = 48000;
    static constexpr int32_t kBlock = 256;

    explicit Protection(int32_t window_seconds) {
        TAV_GMX_PVT_hearing_protection_set_rms_avg_time_win_len(state, window_seconds);
        TAV_GMX_PVT_hearing_protection_set_rms_attenuation_target(state, log_gain_from_db(-20), 0);
        TAV_GMX_PVT_hearing_protection_set_rms_attenuation_attack_time(state, 200);
        TAV_GMX_PVT_hearing_protection_set_rms_attenuation_release_time(state, 1000);
        TAV_GMX_PVT_hearing_protection_set_enable(state, 1);
    }

    // The output level at the end of a steady tone.
    double play(double level_db, double seconds) {
        // Exactly four cycles fit in a block (750 Hz), so repeating the same block gives a
        // continuous tone and the level is measured over whole cycles.
        const Signal tone = sine(kBlock, 4.0 * kRate / kBlock, kRate, level_db);
        Signal left(kBlock), right(kBlock);
        const float* in[] = {tone.data(), tone.data()};
        float* out[] = {left.data(), right.data()};
        for (int block = 0; block < seconds * kRate / kBlock; ++block) {
            TAV_GMX_PVT_hearing_protection_process(state, 0.25f, 2, in, out);
        }
        EXPECT_EQ(left, right);
        return rms_db(left);
    }

    Memory memory{TAV_GMX_PVT_hearing_protection_query_memory(kRate, kBlock)};
    tav_gmx_pvt_hearing_protection_state* state = TAV_GMX_PVT_hearing_protection_init(memory.get(), kRate, kBlock);
};

TEST(HearingProtection, HoldsALoudToneAtTheTargetAndRecovers) {
    Protection protection(1);
    // 0.09 s of a 1 s window that is otherwise empty averages more than 10 dB below the tone, just
    // under the -20 dB target, so nothing is reduced yet.
    EXPECT_NEAR(protection.play(-10, 0.09), -10, 0.001);
    EXPECT_NEAR(protection.play(-10, 1.3), -20, 0.05);
    // The softer tone is under the target by itself, but the earlier reduction has not been
    // released in full.
    EXPECT_LT(protection.play(-26, 0.9), -27);
    EXPECT_NEAR(protection.play(-26, 2), -26, 0.01);
}

TEST(HearingProtection, AveragesOverAWindowNoLongerThanItsRing) {
    // Three seconds of a 30 s window read 10 dB low.
    Protection protection(1000);
    // The window reads -14 dB, 6 dB over the target, so -4 becomes -10. A true 1000 s window would
    // read about -29 dB and leave the tone alone.
    EXPECT_NEAR(protection.play(-4, 3), -10, 0.3);
}

}  // namespace
}  // namespace tav::test
