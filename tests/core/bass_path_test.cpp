// The data bass and the virtual bass as a caller hears them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>

#include "core/instance.h"
#include "core/rig.h"

namespace tav::test {
namespace {

// The two paths under test. They are the parameters of both HarmonicBass suites, whose tests
// compare with kData and take the other branch for the virtual bass.
constexpr int32_t kData = TAV_GMX_BASS_PATH_DATA_BASS;
constexpr int32_t kVirtual = TAV_GMX_BASS_PATH_VIRTUAL_BASS;
// The second to fourth harmonics of this tone lie at 140, 210 and 280 Hz.
constexpr double kBassHz = 70;
// Used on two scales. EachModeAddsOneHarmonicAtEveryRate compares it with levels relative to the
// tone, while the front pair test compares it with plain output levels, where a tone at -10 dB
// puts the limit 55 dB below the tone.
constexpr double kAbsentDb = -65;

using RigStep = std::function<void(Rig&)>;

// Device processing is left out by the variant, so what differs between two rigs with equal rate
// and latency is the bass path.
RigOptions with_path(int32_t path, int32_t rate = 48000, bool low_latency = true) {
    return {
        .rate = rate, .low_latency = low_latency, .variant = TAV_GMX_VARIANT_NO_DEVICE_PROCESSING, .bass_path = path};
}

// The delay that a path adds, in samples: seven quarters of a block for the data bass and four
// whole blocks for the virtual bass. With a block of 256 samples that would be 448 and 1024. The
// product is formed before the division, so 7 / 4 is not cut to 1.
size_t path_delay(const Rig& rig, int32_t path) { return (path == kData ? 7 : 16) * rig.block_length() / 4; }

// Equally loud harmonics from the data bass, and no compressor.
void set_mode(Rig& rig, int32_t mode) {
    // In sixteenths of a decibel, so -48 is -3 dB and 480 is 30 dB. The last entry belongs to the
    // fourth harmonic: the "weak" row of ChangeTheHarmonicsAsTheySay lowers just that one and
    // expects this harmonic to vanish.
    constexpr std::array kHarmonicGains = {-2080, -48, 192, 480};
    // The "make-up" row further down replaces this tuning with one whose second value is 96, and
    // expects 6 dB more.
    constexpr std::array kNoCompressor = {0, 0, -320, 32, 32, 150, 20};
    tav_gmx_virtual_bass_harmgains_set(rig, kHarmonicGains.size(), kHarmonicGains.data());
    tav_gmx_virtual_bass_compressor_tuning_set(rig, kNoCompressor.data());
    tav_gmx_virtual_bass_mode_set(rig, mode);
}

// The second to fourth harmonic of a tone in both channels, in dB against the tone.
std::array<double, 3> harmonics_db(const RigOptions& options, const RigStep& set_up, double level_db = -20,
                                   double hz = kBassHz, size_t blocks = 48) {
    // A new core for each measurement, so no envelope or delay content carries over from an
    // earlier one.
    Rig rig(options);
    set_up(rig);
    const Signal tone = sine(rig.blocks(blocks), hz, rig.rate(), level_db);
    const Signal out = rig.run({tone, tone})[0];
    // The second half leaves out the time the path needs to settle. Subtracting the input level
    // makes the result relative: a harmonic at -45 dB from a tone at -20 dB reads -25.
    const auto at = [&](int order) { return tone_db(second_half(out), order * hz, rig.rate()) - level_db; };
    return {at(2), at(3), at(4)};
}

// The parameter is the bass path. The alias below gives the same fixture a second suite name, so
// that the long tests can be filtered apart from the others.
class HarmonicBass : public ::testing::TestWithParam<int32_t> {};
using HarmonicBassLong = HarmonicBass;

TEST_P(HarmonicBass, ModeZeroIsAPureDelayInBothBands) {
    for (const int32_t rate : {48000, 96000, 176400}) {
        // Neither rig is given a mode, so the mode tested is the one that a new core starts with.
        Rig plain(with_path(TAV_GMX_BASS_PATH_NONE, rate)), rig(with_path(GetParam(), rate));
        const Audio input = noise_on_all(kStereo, rig.blocks(12), -30);
        // The output without a path, delayed by path_delay, is the reference. A wrong delay would
        // leave a large residual of the noise, just as a changed spectrum would.
        EXPECT_LT(residual_db(rig.run(input)[1], plain.run(input)[1], path_delay(rig, GetParam())), -120) << rate;
    }
}

TEST_P(HarmonicBassLong, EachModeAddsOneHarmonicAtEveryRate) {
    // Both limits are relative to the tone. The data bass passes with far weaker harmonics than
    // the virtual bass, so its limit for a present one lies 40 dB lower.
    const double present_db = GetParam() == kData ? -60 : -20;
    const double absent_db = GetParam() == kData ? kAbsentDb : -55;
    for (const int32_t rate : kRates) {
        for (int32_t mode = 0; mode <= 3; ++mode) {
            // The parity of the mode also picks the latency: modes 0 and 2 run with low latency,
            // modes 1 and 3 without it. Both settings are thus covered at every rate without
            // doubling the runs.
            const auto levels = harmonics_db(
                with_path(GetParam(), rate, mode % 2 == 0), [=](Rig& rig) { set_mode(rig, mode); }, -20, kBassHz, 100);
            for (int32_t i = 0; i < 3; ++i) {
                // Index i stands for order i + 2. In mode 2 the second and third harmonic must be
                // present and the fourth absent; in mode 0 all three must be absent.
                EXPECT_TRUE(i < mode ? levels[i] > present_db : levels[i] < absent_db)
                    << rate << " Hz, mode " << mode << ", order " << i + 2 << ": " << levels[i];
            }
        }
    }
}

// The levels are relative to the tone, so equal numbers mean that a tone 20 dB quieter gives
// harmonics 20 dB quieter. A fixed threshold or a slow envelope would show up as a difference.
TEST_P(HarmonicBass, HarmonicsFollowTheLevelOfTheirSource) {
    const auto at = [&](double level_db) {
        return harmonics_db(
            with_path(GetParam()), [](Rig& rig) { set_mode(rig, 3); }, level_db, kBassHz, 180);
    };
    const auto loud = at(-20);
    const auto quiet = at(-40);
    for (size_t i = 0; i < loud.size(); ++i) EXPECT_NEAR(quiet[i], loud[i], 0.3) << i;
}

TEST_P(HarmonicBass, OnlyTheVirtualBassSharesAndKeepsToTheFrontPair) {
    // Feeds one input channel and returns a mask of the output channels in which the second
    // harmonic is heard. Mode 1 makes no higher one, so a single frequency is enough.
    const auto harmonics_from = [&](uint32_t source) {
        Rig rig(with_path(GetParam()));
        set_mode(rig, 1);
        // With 5.1 at both ends, a harmonic in another channel than the source comes from sharing
        // and not from a downmix.
        tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_5_1, 0, nullptr);
        uint32_t mask = 0;
        const Audio out = rig.run(on_channel(k5_1, source, sine(rig.blocks(40), kBassHz, rig.rate(), -10)), k5_1);
        for (uint32_t channel = 0; channel < out.size(); ++channel) {
            if (tone_db(second_half(out[channel]), 2 * kBassHz, rig.rate()) > kAbsentDb) mask |= channel_bit(channel);
        }
        return mask;
    };
    // The right channel is bit 1. The data bass keeps its harmonic there, while the virtual bass
    // puts it into left and right, bits 0 and 1.
    EXPECT_EQ(harmonics_from(kRight), GetParam() == kData ? 0b10u : 0b11u);
    // The centre is bit 2. It keeps its own harmonic with the data bass and yields none anywhere
    // with the virtual bass.
    EXPECT_EQ(harmonics_from(kCentre), GetParam() == kData ? 0b100u : 0u);
}

TEST_P(HarmonicBass, ClearForgetsTheAudio) {
    Rig rig(with_path(GetParam(), 96000));
    set_mode(rig, 3);
    rig.run(noise_on_all(kStereo, rig.blocks(12), -20));
    tav_gmx_clear(rig);
    // Exactly zero, not merely quiet: a single sample left in the delay or in the harmonic
    // generator would fail here. Twelve blocks are longer than the four of the longest path delay.
    EXPECT_EQ(peak(rig.run(silence(kStereo, rig.blocks(12)))[0]), 0);
}

// The level of the audio that is inside the delay when `change` happens, against that without the change.
double waiting_audio_db(int32_t path, uint32_t channel, double hz, const RigStep& change, const RigStep& set_up) {
    // Plays the same tone twice with `then` in between. The first run fills the delay, and the
    // second pushes that audio out under the new settings.
    const auto level = [&](const RigStep& then) {
        Rig rig(with_path(path, 96000));
        tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_5_1, 0, nullptr);
        // Applied in the run with the change and in the one without, so its own effect on the
        // level cancels in the difference.
        set_up(rig);
        const Audio input = on_channel(k5_1, channel, sine(rig.blocks(8), hz, rig.rate(), -40));
        rig.run(input, k5_1);
        then(rig);
        // The window measured below starts 1.5 blocks into this run and lasts a quarter of a
        // block. It ends at 1.75 blocks, which is the data bass's whole delay, so it still holds
        // audio from the first run. The virtual bass's four blocks reach further.
        const Signal out = rig.run(input, k5_1)[channel];
        // Behind what the end of the chain held already.
        return rms_db(Samples(out).subspan(rig.blocks(3) / 2, rig.block_length() / 4));
    };
    return level(change) - level([](Rig&) {});
}

TEST_P(HarmonicBass, TheLevellersBoostSparesTheWaitingAudio) {
    // A boost of 96 is 6 dB. It counts towards the system gain once the leveller is on, as
    // TheBoostsTogetherStopAtTwelveDecibels shows, so switching the leveller on changes the gain
    // while audio waits.
    const RigStep set_up = [](Rig& rig) { tav_gmx_volmax_boost_set(rig, 96); };
    const RigStep switch_on = [](Rig& rig) { tav_gmx_volume_leveler_enable_set(rig, 1); };
    // The rig runs at 96 kHz, which is what makes a tone at 30 kHz possible.
    for (const double hz : {2000, 30000}) {
        EXPECT_NEAR(waiting_audio_db(GetParam(), kLeft, hz, switch_on, set_up), 0, 1) << hz;
    }
}

TEST_P(HarmonicBass, AChannelThatComesBackStartsEmpty) {
    // Stereo output has no right surround, so that channel drops out. The eight silent blocks
    // would flush even the virtual bass's delay if the channel were still running, and what is
    // then left could only be stale audio.
    const RigStep leave_and_return = [](Rig& rig) {
        tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_STEREO, 0, nullptr);
        rig.run(silence(k5_1, rig.blocks(8)), k5_1);
        tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_5_1, 0, nullptr);
    };
    for (const double hz : {2000, 30000}) {
        // Compared with a channel that stayed and played its tone throughout, the returning one
        // must be at least 40 dB quieter.
        EXPECT_LT(waiting_audio_db(GetParam(), kRightSurround, hz, leave_and_return, [](Rig&) {}), -40) << hz;
    }
}

TEST(DataBassPath, AChannelThatComesBackHasNoOldHarmonics) {
    Rig rig(with_path(kData));
    set_mode(rig, 1);
    const Signal tone = sine(rig.blocks(12), kBassHz, rig.rate(), -10);
    // All three calls share one rig, so what a channel kept from an earlier call can be heard in a
    // later one.
    const auto play = [&](tav_gmx_output_mode mode, uint32_t channel) {
        tav_gmx_output_mode_set(rig, mode, 0, nullptr);
        return rig.run(on_channel(k5_1, channel, tone), k5_1);
    };
    play(TAV_GMX_OUTPUT_5_1, kRightSurround);
    play(TAV_GMX_OUTPUT_STEREO, kLeft);
    // The tone is now on the left, and the data bass keeps harmonics in their own channel.
    // Anything in the right surround would therefore date from the first call.
    const Signal returned = play(TAV_GMX_OUTPUT_5_1, kLeft)[kRightSurround];
    // Behind what the end of the chain held already.
    EXPECT_EQ(peak(Samples(returned).subspan(rig.blocks(3))), 0);
}

// As when the bass falls silent: over 65 blocks, by a factor of 0.8988252 in each, and nothing is left.
TEST(DataBassPath, SwitchingOffFadesTheHarmonicsOut) {
    constexpr size_t kOnBlocks = 60;
    constexpr size_t kOffBlocks = 100;
    // Both use the data bass path and so have the same delay. The dry one is never given a mode,
    // which leaves the harmonics as the difference of the two outputs.
    Rig rig(with_path(kData)), dry(with_path(kData));
    set_mode(rig, 1);
    // One tone for the whole test, cut into parts afterwards. Its phase runs on across the switch,
    // so no click disturbs the measurement.
    const Signal tone = sine(rig.blocks(kOnBlocks + kOffBlocks), kBassHz, rig.rate(), -20);
    const auto tone_part = [&](size_t first_block, size_t blocks) {
        const auto first = tone.begin() + static_cast<ptrdiff_t>(rig.blocks(first_block));
        return Signal(first, first + static_cast<ptrdiff_t>(rig.blocks(blocks)));
    };
    // What the harmonics add, against a core that never makes them.
    Signal wet;
    const auto play = [&](const Signal& part) {
        const Signal on = rig.run({part, part})[0], off = dry.run({part, part})[0];
        for (size_t n = 0; n < on.size(); ++n) wet.push_back(on[n] - off[n]);
    };
    play(tone_part(0, kOnBlocks));
    tav_gmx_virtual_bass_mode_set(rig, 0);
    play(tone_part(kOnBlocks, kOffBlocks));

    // Of the harmonic that is mixed in the block `blocks` after the switch, against that of a block before it. The mix
    // goes into the slots that leave the delay.
    const auto level_db = [&](size_t blocks) {
        const auto harmonic_db = [&](size_t block) {
            // The chain's delay is added because the harmonic mixed in a block is heard that much
            // later. The window spans two blocks to either side of the block's middle. For the
            // first block after the switch it therefore holds 1.5 blocks from before it, which the
            // tolerance of 1 dB absorbs.
            const size_t centre = rig.blocks(block) + rig.block_length() / 2 + rig.delay();
            return tone_db(Samples(wet).subspan(centre - rig.blocks(2), rig.blocks(4)), 2 * kBassHz, rig.rate());
        };
        return harmonic_db(kOnBlocks + blocks) - harmonic_db(kOnBlocks - 10);
    };
    for (const size_t blocks : {0, 5, 20, 40}) {
        // The factor is -0.926 dB per block, so 5, 20 and 40 blocks should give about -4.6, -18.5
        // and -37.1 dB.
        EXPECT_NEAR(level_db(blocks), 20 * std::log10(0.8988252) * static_cast<double>(blocks), 1) << blocks;
    }
    // Five blocks beyond the 65 of the fade. From there on the two outputs must agree exactly.
    EXPECT_EQ(peak(Samples(wet).subspan(rig.blocks(kOnBlocks + 70))), 0);
}

TEST_P(HarmonicBass, AChannelThatFallsSilentPlaysOutAtItsGain) {
    // A gain of 12 dB. If it were dropped together with the channel, the waiting audio would come
    // out about 12 dB too quiet.
    const RigStep boost = [](Rig& rig) { tav_gmx_system_gain_set(rig, 192); };
    const RigStep feed_only_the_left = [](Rig& rig) {
        // A six by six matrix with one coefficient that is not zero, so the right channel gets no
        // input from the switch on.
        constexpr std::array<int32_t, 36> kMatrix = {16384};
        tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_5_1, 6, kMatrix.data());
    };
    EXPECT_NEAR(waiting_audio_db(GetParam(), kRight, 2000, feed_only_the_left, boost), 0, 1);
}

// The phase of a steady tone's first four harmonics in the output against the input's, the fundamental first.
std::array<double, 4> harmonic_phases(int32_t path, double hz) {
    Rig rig(with_path(path));
    set_mode(rig, 3);
    const Signal input = sine(rig.blocks(100), hz, rig.rate(), -20);
    const size_t start = input.size() / 2;
    const Signal out = rig.run({input, input})[0];
    std::array<double, 4> phases;
    for (size_t i = 0; i < phases.size(); ++i) {
        const double order = static_cast<double>(i + 1);
        // The phase that the input's harmonic of this order has reached at `start`. The result is
        // not wrapped, and a constant offset remains in it; both are settled by the caller, which
        // takes differences between two frequencies.
        const double input_phase = 2 * std::numbers::pi * order * hz * static_cast<double>(start) / rig.rate();
        phases[i] = std::arg(tone(Samples(out).subspan(start), order * hz, rig.rate())) - input_phase;
    }
    return phases;
}

// A change in a tone near `hz` reaches each harmonic after this many slots: the slope of the phase over a few Hz, since
// a steady tone leaves the envelope follower out of it.
std::array<double, 4> harmonic_delays_slots(int32_t path, double hz) {
    constexpr double kStepHz = 2;
    constexpr double kSlotSamples = 64;
    const auto low = harmonic_phases(path, hz), high = harmonic_phases(path, hz + kStepHz);
    std::array<double, 4> delays;
    for (size_t i = 0; i < delays.size(); ++i) {
        // Wrapping to half a turn is unambiguous while the delay is short enough. The fourth
        // harmonic moves by 8 Hz, so half a turn is 1/16 s, or about 47 slots.
        const double turn = std::remainder(high[i] - low[i], 2 * std::numbers::pi);
        // Turns divided by the change in Hz give seconds, and 48000 / 64 makes that 750 slots a
        // second. A fourth harmonic that falls back by 0.16 of a turn over 8 Hz is 0.02 s or 15
        // slots late. The 48000 is the default rate of with_path.
        delays[i] = -turn / (2 * std::numbers::pi * static_cast<double>(i + 1) * kStepHz) * 48000 / kSlotSamples;
    }
    return delays;
}

// The virtual bass's harmonics come about 6 slots late, which only a longer delay would mend.
TEST(HarmonicBassTiming, HarmonicsComeWithTheirFundamental) {
    for (const auto& [path, late_slots] : {std::pair(kData, 0.0), {kVirtual, 6.0}}) {
        for (const double hz : {70, 140}) {
            const auto delays = harmonic_delays_slots(path, hz);
            for (size_t order = 2; order <= 4; ++order) {
                // Measured against the fundamental, so the delay of the whole chain drops out. The
                // virtual bass passes with anything from 4 to 8 slots.
                EXPECT_NEAR(delays[order - 1] - delays[0], late_slots, 2)
                    << (path == kData ? "data" : "virtual") << ", " << hz << " Hz, order " << order;
            }
        }
    }
}

const auto kPathName = [](const auto& path) { return path.param == kData ? "Data" : "Virtual"; };
INSTANTIATE_TEST_SUITE_P(Core, HarmonicBass, ::testing::Values(kData, kVirtual), kPathName);
// The alias is a suite of its own and needs its own instantiation, or its tests would have no
// parameter to run with.
INSTANTIATE_TEST_SUITE_P(Core, HarmonicBassLong, ::testing::Values(kData, kVirtual), kPathName);

TEST(HarmonicBassSettersLong, ChangeTheHarmonicsAsTheySay) {
    // Static, so that the lambdas in the table can call data() on these arrays without capturing
    // them.
    static constexpr std::array kCut = {-144, -144, -144, -144, -144, -144};
    static constexpr std::array kWeakFourth = {-2080, -48, 192, -225};
    static constexpr std::array kMakeupOnly = {1, 96, -320, 16, 32, 150, 20};
    // A marker and not a level: a row with it expects the harmonic to drop by more than 15 dB.
    constexpr double kGone = -999;
    // Each row applies one setter on top of set_mode and states by how much that moves one
    // harmonic. A row with 0 expects no effect: the "reversed" range has its low end above its
    // high end, and "no mode" passes -1. The "source" and virtual "mix" rows put the tone at 140
    // Hz or its fourth harmonic at 480 Hz outside the range they set.
    const struct {
        const char* name;
        int32_t path;
        RigStep change;
        double hz;
        size_t order;
        double db;
    } cases[] = {
        {"overall", kVirtual, [](Rig& rig) { tav_gmx_virtual_bass_overall_gain_set(rig, -96); }, 70, 4, -6},
        {"sub-gain", kVirtual, [](Rig& rig) { tav_gmx_virtual_bass_subgains_set(rig, 1, kCut.data()); }, 70, 2, -7},
        {"others", kVirtual, [](Rig& rig) { tav_gmx_virtual_bass_subgains_set(rig, 1, kCut.data()); }, 70, 3, 0},
        {"slope", kVirtual, [](Rig& rig) { tav_gmx_virtual_bass_slope_gain_set(rig, -3); }, 105, 4, -2.8},
        {"source", kVirtual, [](Rig& rig) { tav_gmx_virtual_bass_src_freqs_set(rig, 30, 90); }, 140, 2, kGone},
        {"mix", kVirtual, [](Rig& rig) { tav_gmx_virtual_bass_mix_freqs_set(rig, 94, 281); }, 120, 4, kGone},
        {"reversed", kVirtual, [](Rig& rig) { tav_gmx_virtual_bass_mix_freqs_set(rig, 350, 300); }, 70, 2, 0},
        {"no mode", kVirtual, [](Rig& rig) { tav_gmx_virtual_bass_mode_set(rig, -1); }, 70, 4, 0},
        {"blend", kData, [](Rig& rig) { tav_gmx_virtual_bass_blend_linear_gain_set(rig, -99); }, 70, 2, 10.1},
        {"bands", kData, [](Rig& rig) { tav_gmx_virtual_bass_hybgains_set(rig, 6, kCut.data()); }, 70, 2, -6},
        {"roll-off", kData, [](Rig& rig) { tav_gmx_virtual_bass_rolloff_gain_set(rig, -96); }, 70, 2, -6},
        {"mix", kData, [](Rig& rig) { tav_gmx_virtual_bass_mix_frequency_set(rig, 375, 564); }, 70, 2, kGone},
        {"weak", kData, [](Rig& rig) { tav_gmx_virtual_bass_harmgains_set(rig, 4, kWeakFourth.data()); }, 70, 4, kGone},
        {"make-up", kData, [](Rig& rig) { tav_gmx_virtual_bass_compressor_tuning_set(rig, kMakeupOnly.data()); }, 70, 2,
         6}};
    for (const auto& row : cases) {
        const auto level = [&](const RigStep& change) {
            const RigStep set_up = [&](Rig& rig) {
                // Comes before the row's change, which may overwrite one of the values set here.
                set_mode(rig, 3);
                change(rig);
            };
            return harmonics_db(with_path(row.path), set_up, -20, row.hz, 120)[row.order - 2];
        };
        // The reference is measured anew for the row's own path, frequency and order, so defaults
        // that differ between them cancel.
        const double change_db = level(row.change) - level([](Rig&) {});
        EXPECT_TRUE(row.db == kGone ? change_db < -15 : std::abs(change_db - row.db) < 0.7)
            << row.name << ": " << change_db;
    }
}

TEST(HarmonicBassSetters, SnapTheMixRangeToBins) {
    // For the data bass, the first row's 100 and 600 Hz divided by 93.75 Hz and rounded down are
    // the expected 1 and 6. At 96 kHz the same width turns 200 and 752 Hz into 2 and 8. The other
    // rows add a low end of 0 or -1 and a high end of 9999.
    const struct {
        int32_t rate, low_hz, high_hz;
        std::array<uint32_t, 2> virtual_range;
        std::array<uint32_t, 3> data_range_and_sources;
    } cases[] = {{48000, 100, 600, {2, 5}, {1, 6, 4}},   {48000, 0, 250, {0, 2}, {0, 2, 4}},
                 {96000, 200, 752, {3, 7}, {2, 8, 5}},   {48000, -1, 940, {4, 9}, {3, 10, 6}},
                 {32000, 300, 9999, {4, 9}, {4, 23, 6}}, {44100, 94, 469, {1, 4}, {1, 5, 4}}};
    for (const auto& row : cases) {
        Rig virtual_bass(with_path(kVirtual, row.rate)), data_bass(with_path(kData, row.rate));
        tav_gmx_virtual_bass_mix_freqs_set(virtual_bass, row.low_hz, row.high_hz);
        tav_gmx_virtual_bass_mix_frequency_set(data_bass, row.low_hz, row.high_hz);
        // The setters store requests. One block, even a silent one, makes the core commit them to
        // the values read below.
        for (Rig* rig : {&virtual_bass, &data_bass}) rig->run(silence(kStereo, rig->blocks(1)));
        const auto& active = (*virtual_bass).bass_path.virtual_params.active;
        const auto& coefs = (*data_bass).bass_path.data_params.coefs;
        EXPECT_EQ((std::array{active.mix_low_index, active.mix_high_index}), row.virtual_range) << row.high_hz;
        EXPECT_EQ((std::array{coefs.mix_start, coefs.mix_count, coefs.source_count}), row.data_range_and_sources);
    }
}

TEST(HarmonicBassPath, AnUnknownOneIsNone) {
    Rig plain, rig({.bass_path = 3});
    // Would add three harmonics on either real path. Identical bits also rule out an added delay.
    set_mode(rig, 3);
    const Audio input = noise_on_all(kStereo, rig.blocks(4), -20);
    EXPECT_TRUE(same_bits(rig.run(input), plain.run(input)));
}

}  // namespace
}  // namespace tav::test
