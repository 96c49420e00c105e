// The calls around the audio: opening, preparing, the sample types, and what the core refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/simd.h"
#include "core/instance.h"
#include "core/pcm.h"
#include "core/rig.h"
#include "signal/rows.h"

// Checks what a caller meets around the audio: memory queries, opening, preparing and processing,
// with the sample types and the refusals. An accepted prepare returns the number of output
// channels and allows a process to write, while a refused one returns 0 and blocks it. Settings
// wait for a commit at the next prepared block, which a held lock can put off. Several tests reach
// below the public calls, to the lock, the sample writer and the filterbank, and this function
// shows the version string as C code sees it.
extern "C" const char* version_seen_from_c();

namespace tav::test {
namespace {

// For the tests that expect the input back almost unchanged, apart from the delay.
constexpr int32_t kPlain = TAV_GMX_VARIANT_NO_DEVICE_PROCESSING;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Owns the samples, the row pointers and the buffer that points to them. The pointers lead into
// this very object's vectors, so resizing these or copying the object would leave the buffer
// pointing elsewhere.
template <typename Sample>
struct Interleaved {
    Interleaved(tav_gmx_sample_type type, int32_t channels, size_t frames, Sample value = {})
        : samples(channels * frames, value) {
        // Each row starts at its channel's first sample. With two channels the right one begins at
        // samples[1] and continues at 3, 5 and so on.
        for (int32_t channel = 0; channel < channels; ++channel) rows.push_back(&samples[channel]);
        // The second number is the step from one sample of a channel to its next, which equals the
        // channel count here and is 1 for planar audio.
        buffer = {channels, channels, type, rows.data()};
    }

    std::vector<Sample> samples;
    std::vector<void*> rows;
    tav_gmx_pcm_buffer buffer;
};

// Returns the output channel count, or 0 if the input is refused. The tests that use it need no
// metadata, so those pointers are null.
int32_t prepare(Rig& rig, const tav_gmx_pcm_buffer& input, tav_gmx_process_format format = kStereo,
                int32_t blocks = 1) {
    return tav_gmx_prepare(rig, blocks, &input, format, nullptr, nullptr, nullptr, nullptr);
}

int32_t prepare(Rig& rig, const clvec_buffer& input) {
    return tav_gmx_prepare_cqmf(rig, &input, kStereo, nullptr, nullptr, nullptr, nullptr);
}

// The buffer is filled with 7, which silence cannot produce, so a changed first sample proves that
// the process has written.
bool process_writes(Rig& rig) {
    Interleaved<float> out(TAV_GMX_SAMPLE_FLOAT, 2, rig.blocks(1), 7);
    tav_gmx_process(rig, &out.buffer, rig.scratch());
    return out.samples.front() != 7;
}

TEST(CoreInterface, OpensOnlyForSupportedRatesAndLatencies) {
    EXPECT_STRNE(version_seen_from_c(), "");
    // An unsupported rate, a rate of 0, and a latency outside the choices at a rate that is fine
    // by itself.
    for (const auto& [rate, latency] : {std::pair{22050, 1}, std::pair{0, 0}, std::pair{48000, 5}}) {
        tav_gmx_init_info info = RigOptions{.rate = rate}.info();
        info.low_latency = latency;
        EXPECT_EQ(tav_gmx_query_memory(&info), 0u);
        EXPECT_EQ(tav_gmx_query_scratch(&info), 0u);
        // Refused settings ask for 0 bytes, so there is no memory to hand over either.
        EXPECT_EQ(tav_gmx_init(&info, nullptr), nullptr);
    }
    // The lookup by itself finds an entry even for latency 5; the refusal above belongs to the
    // public calls.
    EXPECT_EQ(TAV_GMX_PVT_tav_gmx_coefs_find(96000, 5)->block_length, 512u);
}

TEST(CoreInterface, BringsChannelsAndVariantIntoRange) {
    // The memory size stands for the settings in effect: an out-of-range value must need exactly
    // as much as the one it is brought to, so -1 channels count as 2 and 16 as 12.
    const auto bytes = [](const RigOptions& options) {
        const tav_gmx_init_info info = options.info();
        return tav_gmx_query_memory(&info);
    };
    EXPECT_EQ(bytes({.max_channels = -1}), bytes({.max_channels = 2}));
    EXPECT_EQ(bytes({.max_channels = 16}), bytes({.max_channels = 12}));
    EXPECT_LT(bytes({.max_channels = 2}), bytes({.max_channels = 12}));
    EXPECT_EQ(bytes({.variant = 7}), bytes({.variant = TAV_GMX_VARIANT_FULL}));
}

TEST(CoreInterface, WritesNothingUnlessTheLastPrepareAccepted) {
    Rig rig;
    EXPECT_FALSE(process_writes(rig));
    const struct {
        // Block counts of 0 and 9, layouts of four and eight channels that are not taken, two
        // channels declared as 5.1, sample types unfit for input, and a negative channel count.
        // -14 has the same low four bits as 2, so a check of those bits alone would let it
        // through.
        int32_t blocks, channels, format, type;
    } refused[] = {{0, 2, kStereo, 7}, {9, 2, kStereo, 7}, {1, 4, 0x44, 7},    {1, 2, k5_1, 7},
                   {1, 8, 0x88, 7},    {1, 2, kStereo, 2}, {1, 2, kStereo, 9}, {1, -14, kStereo, 7}};
    const Interleaved<float> in(TAV_GMX_SAMPLE_FLOAT, 2, rig.blocks(1));
    for (const auto& [blocks, channels, format, type] : refused) {
        // A good prepare comes first in each round, so that the refusal after it has something to
        // revoke.
        EXPECT_EQ(prepare(rig, in.buffer), 2);
        EXPECT_TRUE(process_writes(rig));
        // The rows are null, so the refusal has to come before a sample is read.
        EXPECT_EQ(prepare(rig, {channels, 1, type, nullptr}, format, blocks), 0);
        EXPECT_FALSE(process_writes(rig));
    }
}

TEST(CoreInterface, ReportsTheChannelsOfTheModeThatItCanRender) {
    // A mode that needs more channels than the core has falls back to stereo, as 13 does with 8,
    // and so does the unknown 20. A matrix sets the count itself, unless it has more outputs than
    // fit: 9 of 8 leaves mode 3 its own 6. For mode 11 the virtualizer setting decides between 2
    // and 8 channels.
    const struct {
        int32_t variant, max_channels, speaker_mode;
        uint32_t mode, matrix_outputs, channels;
    } cases[] = {{0, 12, 2, 13, 0, 12}, {0, 12, 2, 20, 0, 2},  {0, 8, 2, 13, 0, 2},  {0, 8, 2, 13, 8, 8},
                 {0, 8, 2, 3, 9, 6},    {0, 12, 2, 11, 0, 2},  {0, 12, 1, 11, 0, 8}, {0, 12, 2, 11, 4, 4},
                 {2, 12, 2, 10, 0, 6},  {2, 12, 2, 15, 0, 12}, {2, 12, 2, 9, 0, 2}};
    // Room for 12 by 12 entries, enough for each of the cases.
    const std::array<tav_gmx_mix_matrix, 144> zeros{};
    for (const auto& [variant, max_channels, speaker_mode, mode, outputs, channels] : cases) {
        Rig rig({.variant = variant, .max_channels = max_channels});
        tav_gmx_speaker_virtualizer_mode_set(rig, speaker_mode);
        tav_gmx_output_mode_set(rig, mode, outputs, outputs > 0 ? zeros.data() : nullptr);
        EXPECT_EQ(rig.run(silence(kStereo, rig.blocks(1))).size(), channels) << "mode " << mode;
        if (outputs != 4) continue;
        // Nothing changes but the count.
        tav_gmx_output_mode_set(rig, mode, 3, zeros.data());
        // The matrix pointer and the mode are as before, so a comparison of those alone would miss
        // the change and still give 4.
        EXPECT_EQ(rig.run(silence(kStereo, rig.blocks(1))).size(), 3u);
    }
}

TEST(CoreInterface, AMatrixWithoutOutputsCountsAsNone) {
    std::array<tav_gmx_mix_matrix, 144> full{};
    // Filled with gains, so that using it in spite of its 0 outputs would be possible; the count
    // must come from the mode.
    full.fill(16384);
    for (const int32_t max_channels : {12, 2}) {
        Rig rig({.max_channels = max_channels});
        tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_5_1, 0, full.data());
        const Audio out = rig.run(noise_on_all(kStereo, rig.blocks(4), -20));
        ASSERT_EQ(out.size(), max_channels == 2 ? 2u : 6u);  // as without a matrix
        EXPECT_GT(rms_db(out[kLeft]), -30) << max_channels;
    }
}

TEST(CoreInterface, KnowsTheChannelsOfEveryModeAndOfNoOther) {
    // Indexed by the mode's number, so the order of the modes is part of the interface.
    constexpr int32_t channels[TAV_GMX_OUTPUT_MODE_COUNT] = {1, 2, 2, 6, 6, 8, 8, 10, 2, 2, 6, 8, 10, 12, 10, 12};
    for (int32_t mode = 0; mode < TAV_GMX_OUTPUT_MODE_COUNT; ++mode) {
        EXPECT_EQ(tav_gmx_get_process_channels(mode), channels[mode]) << mode;
    }
    // 16 is the first number past the table, and the negative ones would reach in front of it.
    for (const int32_t mode : {16, 17, 1000, INT32_MAX, -1, INT32_MIN}) {
        EXPECT_EQ(tav_gmx_get_process_channels(mode), 0) << mode;
    }
}

TEST(CoreInterface, ABusyLockPostponesTheCommitAndTheReportedCount) {
    Rig rig;
    tav_gmx_instance* core = rig;
    tav_gmx_speaker_virtualizer_mode_set(rig, TAV_GMX_VIRTUALIZER_BASIC);
    tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_VIRTUAL_5_1, 0, nullptr);
    const Audio in = silence(kStereo, rig.blocks(1));
    // The basic virtualizer leaves this mode its six channels, and the advanced one below renders
    // it to two.
    EXPECT_EQ(rig.run(in).size(), 6u);

    tav_gmx_speaker_virtualizer_mode_set(rig, TAV_GMX_VIRTUALIZER_ADVANCED);
    // Held by the same thread that runs the audio, so a core that waited for the lock would hang
    // here. It has to go on with the old settings, and report the old count with them, because the
    // caller sizes the output by that number.
    TAV_GMX_PVT_cmtx_lock(&core->lock);
    EXPECT_EQ(rig.run(in).size(), 6u);
    TAV_GMX_PVT_cmtx_unlock(&core->lock);
    EXPECT_EQ(rig.run(in).size(), 2u);
}

TEST(CoreInterface, ALayoutChangeKeepsTheStayingChannelsAndForgetsTheReturningOnes) {
    for (const bool low_latency : {true, false}) {
        Rig rig({.low_latency = low_latency, .variant = kPlain});
        tav_gmx_surround_decoder_enable_set(rig, 0);
        tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_5_1, 0, nullptr);
        rig.run(noise_on_all(k5_1, rig.blocks(4), -20), k5_1);
        // The stereo run takes the other channels out of the layout while the sound of the first
        // run is still in their delays.
        const Audio stereo = noise_on_all(kStereo, rig.blocks(8), -20);
        rig.run(stereo);
        const Audio out = rig.run(silence(k5_1, rig.blocks(4)), k5_1);
        // The last samples of the stereo run have not come out yet. They must open the next output
        // even though the layout has grown again.
        const Samples pending = Samples(stereo[kLeft]).last(rig.delay());
        EXPECT_LT(residual_db(Samples(out[kLeft]).first(std::min(pending.size(), out[kLeft].size())),
                              pending.first(std::min(pending.size(), out[kLeft].size())), 0),
                  -55);
        // From the centre on, the channels have been away, and a leftover of the first noise would
        // sound in them.
        for (uint32_t channel = kCentre; channel < out.size(); ++channel) EXPECT_EQ(peak(out[channel]), 0) << channel;
    }
}

TEST(CoreInterface, ReturnsCompleteMetadataWithinRangeAndIgnoresIncompleteMetadata) {
    Rig rig;
    const auto returned = [&](const tav_gmx_mi_metadata& given) {
        rig.metadata = given;
        rig.run(silence(kStereo, rig.blocks(1)));
        // The cast holds only while the metadata is exactly five 32-bit numbers without padding.
        return std::bit_cast<std::array<int32_t, 5>>(rig.last_metadata);
    };
    // The negative last field marks the set as incomplete, so the other values are dropped for the
    // defaults: full for the first, second and last, 0 for the two between.
    EXPECT_EQ(returned({0, 0, 1 << 30, 1 << 30, -1}), (std::array{INT32_MAX, INT32_MAX, 0, 0, INT32_MAX}));
    // In a complete set a value below 0 is raised to 0 and the rest pass unchanged.
    EXPECT_EQ(returned({1 << 30, -2, INT32_MAX, 1 << 29, 12345}), (std::array{1 << 30, 0, INT32_MAX, 1 << 29, 12345}));
}

// Runs in place, in interleaved buffers of several blocks.
template <typename Sample>
void expect_round_trip(tav_gmx_sample_type in_type, tav_gmx_sample_type out_type, double full_scale) {
    Rig rig({.variant = kPlain});
    const Audio in = noise_on_all(kStereo, rig.blocks(5), -16);
    Interleaved<Sample> pcm(in_type, 2, rig.blocks(5));
    // Even samples are left and odd ones right: sample 5 is frame 2 of the right channel.
    for (size_t i = 0; i < pcm.samples.size(); ++i) pcm.samples[i] = static_cast<Sample>(in[i % 2][i / 2] * full_scale);
    ASSERT_EQ(prepare(rig, pcm.buffer, kStereo, 5), 2);
    // The output goes over the input in the same memory, so no block's output may destroy input
    // that is still needed. Only the type changes between the calls.
    pcm.buffer.sample_type = out_type;
    tav_gmx_process(rig, &pcm.buffer, rig.scratch());
    Audio out(2);
    for (size_t i = 0; i < pcm.samples.size(); ++i) {
        out[i % 2].push_back(static_cast<float>(pcm.samples[i] / full_scale));
    }
    for (const uint32_t channel : {kLeft, kRight}) {
        EXPECT_LT(residual_db(out[channel], in[channel], rig.delay()), -60) << in_type;
    }
}

TEST(CoreInterface, ReadsAndWritesEverySampleType) {
    expect_round_trip<float>(TAV_GMX_SAMPLE_NATIVE, TAV_GMX_SAMPLE_FLOAT, 1);
    expect_round_trip<float>(TAV_GMX_SAMPLE_FLOAT, TAV_GMX_SAMPLE_NATIVE, 1);
    expect_round_trip<double>(TAV_GMX_SAMPLE_DOUBLE, TAV_GMX_SAMPLE_DOUBLE, 1);
    // Full scale is 2 to the power of 15 here and 31 for the wide types; the float types use 1.
    expect_round_trip<int16_t>(TAV_GMX_SAMPLE_INT16, TAV_GMX_SAMPLE_INT16, 0x1p15);
    expect_round_trip<int32_t>(TAV_GMX_SAMPLE_INT32, TAV_GMX_SAMPLE_INT32, 0x1p31);
    // This type is good for input alone, so the way back uses the ordinary 32-bit one.
    expect_round_trip<int32_t>(TAV_GMX_SAMPLE_INT32_INPUT, TAV_GMX_SAMPLE_INT32, 0x1p31);
}

TEST(CoreInterface, IntegersRoundToNearestAndSaturate) {
    Signal values = uniform_noise(64, 1);
    // Full scale and beyond must saturate: 1.0 becomes 32767 and -1.0 becomes -32768. The small
    // values are ties, which go to the even neighbour: 1.5 steps of 16 bits give 2, -2.5 give -2,
    // and -1.5 steps of 32 bits give -2.
    std::ranges::copy(std::array{1.0f, -1.0f, 1.5f, -1e9f, 0.99999994f, 0x1.8p-15f, -0x1.4p-14f, -0x1.8p-31f},
                      values.begin());
    float* row = values.data();
    const tav_gmx_pvt_sample_block block = {1, 64, &row, 1, 64};
    Interleaved<int16_t> narrow(TAV_GMX_SAMPLE_INT16, 1, 64);
    Interleaved<int32_t> wide(TAV_GMX_SAMPLE_INT32, 1, 64);
    write_pcm(block, narrow.buffer);
    write_pcm(block, wide.buffer);
    for (size_t i = 0; i < values.size(); ++i) {
        // The product is taken in double, so the expected value is rounded just once.
        EXPECT_EQ(narrow.samples[i], std::clamp(std::nearbyint(values[i] * 0x1p15), -0x1p15, 0x1p15 - 1)) << values[i];
        EXPECT_EQ(wide.samples[i], std::clamp(std::nearbyint(values[i] * 0x1p31), -0x1p31, 0x1p31 - 1)) << values[i];
    }
}

TEST(CoreInterface, WritesOnlyWhatTheOutputHasRoomForAndRestoresTheFloatMode) {
    Rig rig;
    const Interleaved<float> in(TAV_GMX_SAMPLE_FLOAT, 2, rig.blocks(1));
    Interleaved<int32_t> out(TAV_GMX_SAMPLE_INT32_INPUT, 2, rig.blocks(1), 7);
    prepare(rig, in.buffer);
    tav_gmx_process(rig, &out.buffer, rig.scratch());
    // An input-only type cannot be written, so the 7 stays.
    EXPECT_EQ(out.samples[0], 7);

    // One channel with a step of two: the left samples are written, and the right ones between
    // them must keep their 7.
    out.buffer = {1, 2, TAV_GMX_SAMPLE_INT32, out.rows.data()};
    tav_gmx_process(rig, &out.buffer, rig.scratch());
    EXPECT_EQ(out.samples[0], 0);
    EXPECT_EQ(out.samples[1], 7);
    // Processing may flush subnormals for itself, but the caller's mode has to be back afterwards.
    EXPECT_EQ(float_mode() & kFlushSubnormals, 0u);
}

TEST(CoreInterface, InputThatIsNotFiniteCountsAsSilenceAndHugeInputIsLimited) {
    Rig poisoned;
    Rig clean;
    Audio in = noise_on_all(kStereo, clean.blocks(4), -20);
    // The values that the broken samples are to be treated as: 0 for NaN and both infinities, and
    // a limit of 32768 either way for the huge ones. The poisoned run has to match this one bit
    // for bit.
    std::ranges::copy(std::array{0.0f, 0.0f, 0.0f, 32768.0f, -32768.0f}, &in[kLeft][99]);
    const Audio expected = clean.run(in);
    std::ranges::copy(std::array{std::nanf(""), kInfinity, -kInfinity, 3e38f, -1e10f}, &in[kLeft][99]);
    EXPECT_TRUE(same_bits(poisoned.run(in), expected));
}

TEST(CoreInterface, TakesInputThatIsSplitIntoBandsAlready) {
    constexpr uint32_t kBands = 64;
    // Eight blocks of slots, each slot holding one new sample per band.
    constexpr uint32_t kInputSlots = 8 * kSlots;
    Rig rig({.variant = kPlain});
    const Signal signal = sine(rig.blocks(8), 1000, rig.rate(), -20);

    // The right channel is not finite. The bands from 32 up are loud, but not handed over.
    Memory rows(1 << 16);
    Arena arena(rows.get());
    clvec_buffer bands = lay_out_rows(arena, 2, kInputSlots, kBands);
    Memory state(TAV_GMX_PVT_mfb_rcp10km_ana_query_mem(1, 0, kBands));
    auto* bank = TAV_GMX_PVT_mfb_rcp10km_ana_init(1, 0, kBands, state.get());
    for (uint32_t slot = 0; slot < kInputSlots; ++slot) {
        const float* samples = &signal[slot * kBands];
        const float* const* in = &samples;
        vmr_complex* const* out = &bands.data[kLeft][slot];
        TAV_GMX_PVT_mfb_rcp10km_ana_process(bank, TAV_GMX_PVT_MFB_RCP10KM_P4_319SC.data(),
                                            TAV_GMX_PVT_MFB_TWID64E.data(), rig.scratch(), 1, 1, kBands, &out, &in);
        // Overwrites the upper half of the bins after the analysis. The 1 kHz tone lies in the
        // lower half, so the output matches the signal only if the core keeps to the bins it is
        // given.
        std::fill_n(bands.data[kLeft][slot] + 32, 32, vmr_complex{1, 1});
    }
    // Hides the loud bins without moving the rows.
    bands.bins = 32;

    ASSERT_EQ(prepare(rig, bands), 2);
    Audio out = silence(kStereo, signal.size());
    void* const out_rows[] = {out[kLeft].data(), out[kRight].data()};
    const tav_gmx_pcm_buffer planar = {2, 1, TAV_GMX_SAMPLE_FLOAT, out_rows};
    tav_gmx_process(rig, &planar, rig.scratch());
    EXPECT_LT(residual_db(out[kLeft], signal, rig.delay()), -55);
    // Input that is not finite counts as silence here too, and must not spread to the left
    // channel.
    EXPECT_EQ(peak(out[kRight]), 0);

    // The slot counts 0, 6 and 36 are refused although their 64 bins are fine, and 65 bins are one
    // too many.
    for (const auto& [slots, bins] : {std::pair{0u, 64u}, {6u, 64u}, {36u, 64u}, {4u, 65u}}) {
        EXPECT_EQ(prepare(rig, clvec_buffer{2, slots, bins, bands.data, 2, slots, bins}), 0);
        EXPECT_FALSE(process_writes(rig));
    }
    Rig fast({.rate = 96000});
    // The same bands that were accepted above are refused at 96 kHz.
    EXPECT_EQ(prepare(fast, bands), 0);
}

TEST(CoreInterface, PcmAfterSplitInputDoesNotMeetTheFilterbanksOldHistory) {
    Rig rig({.variant = kPlain});
    // Fills the history of the filterbank that splits PCM.
    rig.run(noise_on_all(kStereo, rig.blocks(2), -20));
    Memory rows(1 << 12);
    Arena arena(rows.get());
    // Without bins the input is silent, and its eight blocks let the old sound drain from the
    // output side. What is left could come only from the input filterbank, which split input
    // passes by.
    const clvec_buffer no_bands = lay_out_rows(arena, 2, 8 * kSlots, 0);
    Interleaved<float> out(TAV_GMX_SAMPLE_FLOAT, 2, rig.blocks(8));
    ASSERT_EQ(prepare(rig, no_bands), 2);
    tav_gmx_process(rig, &out.buffer, rig.scratch());
    // A refused prepare in between must not hide that the last accepted input was split.
    EXPECT_EQ(prepare(rig, out.buffer, k5_1), 0);
    // Exactly 0, since even a faint rest of the first noise would mean that the old history was
    // still there.
    EXPECT_EQ(peak(rig.run(silence(kStereo, rig.blocks(4)))[kLeft]), 0);
}

}  // namespace
}  // namespace tav::test
