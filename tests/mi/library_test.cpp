/*
 * Runs the library from its configuration to closing: which records it accepts, when clips and the
 * end of a flush come, and how it behaves after a reset or with extreme input. Change describes a
 * mode's default record with one word replaced, so a failing row points straight at that word.
 * Most tests then drive an Analyser and read the clips, cues and confidences it has collected. The
 * last ones look below that, at the mixed spectrum frame and at the sample ring.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "mi/analyser.h"

namespace {

using namespace tav;
using namespace tav::mi;
using namespace tav::test;
using Config = vmr_milib_init_config;

// One row of a table of records. The pointer to member lets a row name any int32_t word of the
// record, and config() starts from the mode's defaults each time, so rows cannot affect one
// another.
struct Change {
    int32_t mode;
    int32_t Config::*word;
    int32_t value;
    Status status;

    Config config() const {
        Config changed = mi_defaults(mode);
        changed.*word = value;
        return changed;
    }
};

TEST(MiConfig, CheckNamesTheFault) {
    // Some rows sit on both sides of a limit: a hop of 15 passes and 16 fails. A value that is
    // wrong everywhere and one that is wrong only for the mode have separate statuses, as rate
    // index 0 in mode 3 and rate index 2 in mode 2 show.
    const Change changes[] = {
        {1, &Config::pcm_option, 2, kOk},
        {2, &Config::model0_enable, 1, kOk},
        {3, &Config::clip_hop, 15, kOk},
        {3, &Config::mode, 4, kBadMode},
        {3, &Config::rate_index, 0, kBadRate},
        {2, &Config::rate_index, 2, kRateNotInMode},
        {3, &Config::clip_frames, -1, kClipTooLong},
        {3, &Config::clip_frames, 49, kClipTooLong},
        {3, &Config::channel_mode, 3, kBadChannelMode},
        {1, &Config::pcm_option, 0, kBadPcmOption},
        {3, &Config::input_type, 0, kBadInputType},
        {1, &Config::input_type, 2, kBadInputType},
        {1, &Config::bins, 77, kBadFrameSize},
        {2, &Config::clip_start_frame, 23, kBadClipStart},
        {2, &Config::chroma_enable, 1, kFeatureNotInMode},
        {1, &Config::icsc_enable, 1, kFeatureNotInMode},
        {3, &Config::clip_hop, 16, kBadClipHop},
        {3, &Config::clip_hop, -1, kBadClipHop},
        {2, &Config::option_37, 0, kOption37Missing},
        {1, &Config::stage2_enable, 1, kModelNotInMode},
        {1, &Config::clip_frames, 25, kClipLengthNotLegacy},
    };
    for (const Change& change : changes) {
        const Config config = change.config();
        // The loop variable must stay a reference into the array, because the pointer difference
        // that prints the row number would mean nothing for a copy.
        EXPECT_EQ(mi_check_init_configuration(&config), change.status) << "row " << &change - changes;
    }
}

TEST(MiConfig, OpenRefusesWhatPassesTheCheckButWouldOverrun) {
    const Change changes[] = {{3, &Config::bins, 78, kBadFrameSize},
                              {3, &Config::frame_length, 0, kBadFrameSize},
                              {3, &Config::clip_start_frame, 32, kBadClipStart},
                              {3, &Config::clip_start_frame, -1, kBadClipStart}};
    for (const Change& change : changes) {
        const Config config = change.config();
        // Open gets a single byte, so it has to refuse the record before it writes any state.
        char memory = 0;
        vmr_milib_handle* handle = nullptr;
        // Passing the check is therefore not enough for a caller: it accepts 78 bins, one more
        // than the 77 of the spectrum, and only the memory query and open turn that down.
        EXPECT_EQ(mi_check_init_configuration(&config), kOk);
        EXPECT_EQ(TAV_GMX_PVT_vmr_milib_query_memory(&config, nullptr, nullptr), change.status);
        EXPECT_EQ(TAV_GMX_PVT_vmr_milib_open(&config, &memory, &handle), change.status);
        EXPECT_EQ(handle, nullptr);
    }
}

TEST(MiLibrary, RunsEveryAcceptedRecordWithinItsMemory) {
    // The first row sets mode 2 in a record made for mode 2, so it runs that mode's plain
    // defaults. The others each move one word away from the defaults of mode 3.
    const Change changes[] = {
        {2, &Config::mode, 2, kOk},
        {3, &Config::clip32_tables, 0, kOk},
        {3, &Config::clip_frames, 48, kOk},
        {3, &Config::sben_enable, 0, kOk},
        {3, &Config::binaural_enable, 0, kOk},
        {3, &Config::icsc_enable, 0, kOk},
        {3, &Config::model2_enable, 0, kOk},
        {3, &Config::clip_start_frame, 16, kOk},
        {3, &Config::clip_hop, 15, kOk},
        {3, &Config::rate_index, 3, kOk},
        {3, &Config::chroma_enable, 1, kOk},
    };
    for (const Change& change : changes) {
        Analyser analyser(change.config());
        // This is requested for each row, including the one whose record has binaural_enable at 0,
        // so the run must hold with that mismatch too.
        TAV_GMX_PVT_vmr_milib_set_binaural_enable(analyser.library, 1);
        analyser.run(2, 26, pulsing_noise());
        EXPECT_FALSE(analyser.clip.empty());
        // NaN fails this comparison as well, so the bound also shows that the values are finite.
        EXPECT_TRUE(std::ranges::all_of(analyser.clip, [](float x) { return std::fabs(x) <= 2; }))
            << "row " << &change - changes;
        TAV_GMX_PVT_vmr_milib_close(analyser.library);
    }
}

TEST(MiLibrary, FlushEndsAfterTheDelay) {
    const auto finishing_steps = [](int32_t mode, int steps) {
        Analyser analyser(mi_defaults(mode));
        std::vector<int> finishing;
        for (int step = 1; step <= steps; ++step) {
            // A null input asks for one step of flushing. Steps are counted from 1.
            if (analyser.process(nullptr) == kFlushFinished) finishing.push_back(step);
        }
        return finishing;
    };
    // The PCM mode reports the end once, at step 17, and not at 18 or 19. The long clip mode
    // reports it at step 35 and again at 36, and the steering mode from the first step on, so a
    // caller should stop at the first report.
    EXPECT_EQ(finishing_steps(kPcmMode, 19), (std::vector{17}));
    EXPECT_EQ(finishing_steps(kLongClipMode, 36), (std::vector{35, 36}));
    EXPECT_EQ(finishing_steps(kSteeringMode, 2), (std::vector{1, 2}));
}

TEST(MiLibrary, ClipsFollowTheHopAndTheSkips) {
    const auto clip_blocks = [](int32_t frame_skip, int32_t clip_skip) {
        Config config = mi_defaults();
        config.frame_skip = frame_skip;
        config.clip_skip = clip_skip;
        Analyser analyser(config);
        analyser.run(1, 8, pulsing_noise());
        return analyser.clip_blocks;
    };
    // Eight frames are 32 blocks, four to a frame, so a clip every 8 blocks is one every two
    // frames.
    EXPECT_EQ(clip_blocks(0, 0), (std::vector<uint32_t>{8, 16, 24, 32}));
    // Leaving out every other frame doubles the distance to 16 blocks. The wait in the last case
    // moves the first clip from 8 to 10 and keeps the distance of 8 after it; a further clip would
    // come at 34, past the end.
    EXPECT_EQ(clip_blocks(1, 0), (std::vector<uint32_t>{16, 32}));
    // The wait counts slots.
    EXPECT_EQ(clip_blocks(0, 5), (std::vector<uint32_t>{10, 18, 26}));
}

TEST(MiLibrary, ResetReplays) {
    Analyser fresh;
    fresh.run(2, 10, pulsing_noise());

    Analyser used;
    used.run(2, 9, pulsing_noise(0.1f, 2));
    // This leaves a frame partly gathered, so the reset must drop those slots too. If they stayed,
    // the frames that follow would be out of step with those of the fresh analyser.
    HybridBlock part_of_a_frame(2);
    used.process(&part_of_a_frame.view);
    TAV_GMX_PVT_vmr_milib_reset(used.library, 1, 1);
    used.run(2, 10, pulsing_noise());

    for (Analyser* analyser : {&fresh, &used}) {
        // These positions hold probabilities that the classifier wrote, not features, so they are
        // taken out of the comparison on both sides.
        std::fill_n(&analyser->clip[kFirstStageSlot.first], kFirstStageSlot.size, 0.0f);
    }
    // The comparison is exact, so even a small trace of the earlier noise in the filters or
    // histories would show.
    EXPECT_EQ(used.clip, fresh.clip);
    EXPECT_EQ(used.cues, fresh.cues);
    // The music confidence also rests on evidence gathered over many clips, which the reset has to
    // clear as well.
    EXPECT_EQ(used.confidences.music, fresh.confidences.music);
}

TEST(MiLibrary, EachAnalysisRunsWithoutTheOther) {
    Analyser both;
    Analyser legacy;
    Analyser binaural;
    TAV_GMX_PVT_vmr_milib_set_binaural_enable(legacy.library, 0);
    TAV_GMX_PVT_vmr_milib_set_legacy_enable(binaural.library, 0);
    for (Analyser* analyser : {&both, &legacy, &binaural}) analyser->run(2, 4, pulsing_noise());
    // Both analyses start from the same input, so switching one off must leave the other's values
    // identical, not merely close.
    EXPECT_EQ(legacy.clip, both.clip);
    EXPECT_EQ(binaural.cues, both.cues);
    EXPECT_TRUE(legacy.cues.empty() && binaural.clip.empty());
}

TEST(MiLibrary, SurvivesInfiniteInputAndRecovers) {
    Analyser analyser;
    // 1e30 overflows a float when squared, and infinity turns into NaN once it is subtracted from
    // or divided by itself.
    for (const float amplitude : {1e15f, 1e30f, std::numeric_limits<float>::infinity()}) {
        analyser.run(2, 2, [=](HybridBlock& block, uint32_t) {
            for (uint32_t bin = 0; bin < kBins; ++bin) {
                block.at(0, 0, bin) = {amplitude, 0};
                // The right channel alternates between the left one's amplitude and almost
                // nothing, so the ratio between them is either about 1 or enormous.
                block.at(1, 0, bin) = {bin % 2 ? amplitude : 0, 1e-6f};
            }
        });
        const auto& [speech, music, class3, class2, second_stage, binaural, reserved] = analyser.confidences;
        // Both comparisons are false for NaN, so it cannot pass as a probability.
        for (const float p : {speech, music, class3, class2, second_stage, binaural}) EXPECT_TRUE(p >= 0 && p <= 1);
    }
    // Fifty frames are more than the 48 that the cues' clip holds, so the extreme frames have left
    // it by the end.
    analyser.run(2, 50, pulsing_noise());
    EXPECT_TRUE(std::isfinite(std::accumulate(analyser.cues.begin(), analyser.cues.end(), 0.0f)));
}

TEST(MiLibrary, ReadsOnlyTheBinsThatThereAre) {
    for (const uint32_t bins : {10u, kBins, 200u}) {
        // The row is exactly as long as the buffer says, so reading further would leave the
        // vector.
        std::vector<vmr_complex> row(bins, {0.1f, 0.0f});
        vmr_complex* slots[] = {row.data()};
        vmr_complex* const* channels[] = {slots, slots};
        const clvec_buffer input = {2, 1, bins, channels, 2, 1, bins};
        Analyser analyser;
        // Each call brings a single slot, and the frame is complete only after kFrameSlots of
        // them.
        for (uint32_t slot = 0; slot < kFrameSlots; ++slot) analyser.process(&input);
        const tav_gmx_pvt_mi_frame& frame = analyser.library->internal->buffer->frame;
        // With 10 bins the other 67 magnitudes must be zero, and of 200 bins only 77 are taken.
        EXPECT_EQ(std::ranges::count_if(frame.magnitudes, [](float x) { return x > 0; }), std::min(bins, kBins));
    }
}

TEST(MiSpectrum, MixesToMonoAtTheLevelOfTheInput) {
    struct Case {
        std::vector<float> channels;
        ChannelMode mode;
        float magnitude;
    };
    // Two front channels are averaged, so 0.002 and 0.004 give 0.003. With six channels the three
    // at 0.9 must leave no trace in the expected 0.2414.
    const Case cases[] = {
        {{0.3f}, kFrontChannels, 0.3f},
        {{0.002f, 0.004f}, kFrontChannels, 0.003f},
        {{0.1f, 0.3f, 0.2f, 0.9f, 0.9f, 0.9f}, kFrontChannels, 0.1f + 0.707f * 0.2f},
        {{0.1f, 0.3f, 0.2f}, kCentreOnly, 0.2f},
        {{1e-7f, 1e-7f}, kFrontChannels, 1e-7f},
    };
    for (const Case& c : cases) {
        Config config = mi_defaults();
        config.channel_mode = c.mode;
        Analyser analyser(config);
        analyser.run(c.channels.size(), 1, [&](HybridBlock& block, uint32_t) {
            for (uint32_t channel = 0; channel < c.channels.size(); ++channel) {
                // Only the last bin is filled, and with an imaginary value, so a magnitude taken
                // from the real part alone would be zero.
                for (uint32_t slot = 0; slot < kSlots; ++slot) block.at(channel, slot, 76) = {0, c.channels[channel]};
            }
        });
        const tav_gmx_pvt_mi_frame& frame = analyser.library->internal->buffer->frame;
        const float mantissa = frame.magnitudes[76];
        // The magnitude is mantissa * 2^-exponent: 0.003 is kept as 0.768 with exponent 8. The
        // tolerance is relative, so 1e-7 is held to the same precision as 0.3.
        EXPECT_NEAR(std::ldexp(mantissa, -frame.exponent), c.magnitude, 1e-5 * c.magnitude);
        // With one bin filled, the energy is that bin's mantissa over 128, not its square.
        EXPECT_FLOAT_EQ(frame.energy, mantissa / 128);
        // The exponent brings the largest mantissa into the range from 0.5 up to 1 but goes no
        // higher than 12, so 1e-7 * 4096 = 0.0004 stays small.
        EXPECT_TRUE(frame.exponent == 12 || (mantissa >= 0.5f && mantissa < 1));
    }
}

TEST(MiBuffer, SampleRingWrapsAndDrops) {
    Memory memory(TAV_GMX_PVT_mi_buffer_query_memory(1280, 512, 0));
    tav_gmx_pvt_mi_sample_ring* ring = &TAV_GMX_PVT_mi_buffer_init(memory.get(), 1280, 512, 0)->ring;
    std::vector<float> samples(1500);
    std::iota(samples.begin(), samples.end(), 0.0f);
    TAV_GMX_PVT_mi_buffer_write_samples(ring, samples.data(), 1000);
    TAV_GMX_PVT_mi_buffer_write_samples(ring, &samples[1000], 500);
    // The 1500 samples pass the ring's 1280 by 220, and only these newest 220 count as available.
    // Asking to take 221 is more than that, so nothing is taken.
    TAV_GMX_PVT_mi_buffer_update_samples(ring, 221);
    EXPECT_EQ(TAV_GMX_PVT_mi_buffer_samples_available(ring), 220u);
    TAV_GMX_PVT_mi_buffer_update_samples(ring, 20);
    EXPECT_EQ(TAV_GMX_PVT_mi_buffer_samples_available(ring), 200u);
    // After 20 are taken, the oldest sample left is 1280 + 20 = 1300, and it must lie at the front
    // of the storage.
    EXPECT_EQ(ring->samples[0], 1300.0f);
}

}  // namespace
