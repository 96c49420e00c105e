/*
 * Drives a Tav2Process through setParam, configure, reset and process, and judges it by return
 * codes, log lines and rendered sound. The fixture opens an adapter, set() sends words under a
 * short name, and play() returns stereo output for a given input. Reading the log also empties it,
 * so the place of a take_log or take_texts call decides which messages a check sees. Where a
 * parameter must alter the sound, runs are compared with one another, with a level, or with a core
 * set up directly through the tav_gmx calls. The closing tests cover the buffer providers by
 * themselves.
 */
#include <cutils/properties.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <sstream>

#include "effect/chain/tav2_process.h"
#include "effect/fixture.h"
#include "support/memory.h"
#include "support/meters.h"

namespace tav::test {
namespace {

Words joined(Words first, const Words& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class CoreAdapter : public WrapperTest {
protected:
    // Eight blocks of 256 frames, the same eight that the direct core is given in tav_gmx_prepare
    // below. Changing one without the other would make the two outputs differ in length.
    static constexpr int32_t kFrames = 8 * 256;

    CoreAdapter() { open(true); }

    // Replaces the adapter, so parameters and filter state of an earlier one are gone. The log is
    // emptied last, which keeps the messages of construction and init out of the counts that tests
    // make afterwards.
    void open(bool features_allowed) {
        adapter = std::make_unique<Tav2Process>(false, false, features_allowed, "VmrGameTav2Process");
        adapter->init();
        take_log();
    }

    int32_t set(const std::string& name, const Words& values) {
        return adapter->setParam(paramId(name), values.data(), static_cast<int32_t>(values.size()));
    }

    // Wraps interleaved float samples without copying them here. The input must hold frames times
    // the channels of the mask, and the output two samples per frame, since the destination is
    // stereo whatever the source is. The status is returned unchecked, so that refusals can be
    // tested too.
    int32_t process(Signal& input, audio_channel_mask_t mask, Signal& output, int32_t frames) {
        AudioBufferProvider from, to;
        from.configure(kFloat, mask);
        to.configure(kFloat, kStereo);
        from.set({static_cast<size_t>(frames), input.data()});
        to.set({static_cast<size_t>(frames), output.data()});
        return adapter->process(&from, &to);
    }

    // Takes the input by value because process() wants a mutable signal, which leaves the shared
    // noise as it was for the next run. The input has to cover kFrames in the given mask, for
    // example 6 * 2048 samples for k51.
    Signal play(Signal input, audio_channel_mask_t mask = kStereo) {
        Signal output(2 * kFrames);
        EXPECT_EQ(process(input, mask, output, kFrames), 0);
        return output;
    }

    std::unique_ptr<Tav2Process> adapter;
    // Being constant, it gives repeated runs identical input, so a difference between two outputs
    // comes from the adapter's settings or state.
    const Signal noise = white_noise(2 * kFrames, -20, 1);
};

TEST_F(CoreAdapter, ChoosesTheOutputMode) {
    const struct {
        Words dom;
        int32_t hvm;
        audio_channel_mask_t input, output;
        int mode;
    } cases[] = {
        {{1, 0, 1}, 1, kStereo, kStereo, 10}, {{1}, 1, k51, kStereo, 11},      {{1, 1}, 1, kStereo, kStereo, 8},
        {{1, 1, 2}, 0, kStereo, kStereo, 9},  {{0}, 1, kStereo, kStereo, 1},   {{1}, 1, k71, kStereo, 9},
        {{0, 0, 0}, 1, kStereo, kStereo, 0},  {{1, 1, 2}, 1, kStereo, k51, 3}, {{1, 0, 2}, 1, k51, kStereo, 1},
    };
    for (const auto& c : cases) {
        // One adapter serves the whole table, so a case sets both masks, hvm and dom again instead
        // of relying on what the case before it left.
        adapter->configure(0, 48000, kFloat, c.input, c.output);
        set("hvm", {c.hvm});
        set("dom", c.dom);
        const Lines sent = take_texts("TAV output mode set to ");
        // These three calls may report more than one mode on the way, so the last report is the
        // one that counts. The space after the number keeps an expected mode 1 from matching a
        // reported 10 or 11.
        ASSERT_FALSE(sent.empty()) << c.mode;
        EXPECT_TRUE(sent.back().starts_with("TAV output mode set to " + std::to_string(c.mode) + " ")) << sent.back();
    }
}

TEST_F(CoreAdapter, ACustomMatrixActsFromTheNextChangeOfMode) {
    // Measures the second of two runs, so what still sounds from before the change of parameters
    // stays out of the level. Right samples sit at the odd places of the interleaved output.
    const auto right_db = [&] {
        play(noise);
        const Signal output = play(noise);
        Signal right(kFrames);
        for (size_t frame = 0; frame < right.size(); ++frame) right[frame] = output[2 * frame + 1];
        return rms_db(right);
    };
    // Three words of dom, then one matrix: mode 0, a count of 2, and the coefficients 16384 and 0.
    // The zero is what silences the right side once the matrix is in use.
    const Words left_only = {0, 0, 0, 0, 2, 16384, 0};
    set("dom", {0, 0, 0});
    EXPECT_EQ(take_texts("W Vmr"), Lines{"updateOutputMode: no mix matrix for output mode 0, use the default one"});
    set("dom", left_only);
    // The mode was already 0 when the matrix came, so it is held but not yet heard. Going through
    // {0, 0, 1} and back makes the adapter pick the matrix up, and the right side falls below -90.
    EXPECT_GT(right_db(), -30);
    set("dom", {0, 0, 1});
    set("dom", left_only);
    EXPECT_LT(right_db(), -90);
}

TEST_F(CoreAdapter, RefusesMatricesThatAreCutShortOrTooSmallForTheirMode) {
    // A matrix is a mode, a count and that many coefficients. {10, 12} with 10 words is cut short,
    // while {10, 11} with 11 is complete but too small for mode 10. In the seventh case {0, 2, 5,
    // 5} is accepted before the count INT_MAX stops the reading, which gives two log lines: one
    // acceptance and one fault.
    const struct {
        Words matrices;
        size_t accepted;
        bool is_faulty;
    } cases[] = {
        {{0, 2}, 0, true},
        {joined({10, 12}, Words(10)), 0, true},
        {joined({10, 11}, Words(11)), 0, true},
        {joined({11, 12}, Words(12)), 0, true},
        {{0, 1, 5}, 0, true},
        {{3, -1, 5}, 0, true},
        {{0, 2, 5, 5, 10, INT_MAX, 5}, 1, true},
        {{3, 1, 5, 4, 0, 0, 2, 5, 5, 9, 9}, 3, false},
    };
    for (const auto& c : cases) {
        // A faulty matrix does not make dom fail: the status stays 0, and the log alone tells what
        // was taken.
        EXPECT_EQ(set("dom", joined({0, 1, 1}, c.matrices)), 0);
        const Lines lines = take_texts("matrix ");
        EXPECT_EQ(lines.size(), c.accepted + c.is_faulty) << &c - cases;
        EXPECT_EQ(lines.back() == "Mix matrix is not correct", c.is_faulty) << &c - cases;
    }
}

// The parameters pile up on one adapter, so the finite output is checked with the whole list held
// together. An unknown name and a known name without values must give different errors.
TEST_F(CoreAdapter, TakesEveryOneValueParameter) {
    std::istringstream names(
        "aoon arde ards arod aron artp beb becf beon bew bexe bexf bmde ceon dea dhfm dplp geon ngon poon rsse plb "
        "preg pstg vmb vol zvli zvlo zvmc iea ieon zvla zvlc zvle zvme hpaa hpar hpat hpon hptw mdee mdle miee msce "
        "mvbe avsb dfsa dhsa dsa svm svsb vssd hvm mave dom drcm vcbf vcnb deon ded dsb rvsa rvse vbm vbbg vbog vbrg "
        "vbsg");
    for (std::string name; names >> name;) EXPECT_EQ(set(name, {1}), 0) << name;
    EXPECT_TRUE(is_finite(play(noise)));
    EXPECT_EQ(set("rest", {1}), -ENOENT);
    EXPECT_EQ(set("vol", {}), -EINVAL);
}

// The lengths are chosen so that 32-bit arithmetic on the header would seem to fit. For aobs the
// length is 2 + bands + bands * channels: {-1, -2, 0} gives 2 - 1 + 2 = 3, its true length, and
// {65536, 65535} gives 2 + 2^32, which wraps to 2. For arbs, 1 + 4 * 0x40000000 wraps to 1. Such
// headers must be refused although the sum agrees.
TEST_F(CoreAdapter, CountRulesTrustNoHeader) {
    // A fitting product is not enough either: rssa with 2 and 3 has the 2 + 6 words it announces,
    // and ceqt with 1 and 1 has its 3, yet both are refused. With 0 bands, on the other hand, aobs
    // accepts INT_MAX channels, because no data follows.
    const struct {
        const char* name;
        Words valid;
        std::vector<Words> invalid;
        const char* first_message;
    } cases[] = {
        {"aobs",
         {1, 2, 100, 0, 0},
         {{1}, {-1, -2, 0}, {65536, 65535}},
         "1 for parameter aobs with nBands 1 and channels 0!"},
        {"aobs", {0, INT_MAX}, {}, ""},
        {"arbs", {1, 100, 0, 0, 0}, {{0x40000000}}, "1 for parameter arbs with nBands 1073741824!"},
        {"gebs", {2, 100, 200, 0, 0}, {{2, 1, 2, 3}, {INT_MIN}}, "4 for parameter gebs with nBands 2!"},
        {"iebs", {1, 100, 0}, {{-1}}, "1 for parameter iebs with nBands 4294967295!"},
        {"pobs", joined({1, 100}, Words(12)), {{1, 100, 0}}, "3 for parameter pobs with nBands 1!"},
        {"arsa", {1, 5, 9}, {{-1}, {2, 0}, {INT_MAX}}, "1 for parameter arsa with nChs -1!"},
        {"rssa",
         joined({5, 6}, Words(30)),
         {{2, 3, 0, 0, 0, 0, 0, 0}, {1}, {INT_MIN, 6}},
         "8 for parameter rssa with channels 2 and ap_amounts 3!"},
        {"ceqt",
         joined({13, 155}, Words(13 * 155)),
         {{1, 1, 0}, {0}},
         "3 for parameter ceqt with channels 1 and nParams(gains plus headroom) 1!"},
        {"bmdt", Words(80), {Words(79), Words(81)}, "79 for parameter bmdt!"},
        {"svrc", Words(8), {Words(7)}, "7 for parameter svrc!"},
        {"hvrc", Words(8), {Words(9)}, "9 for parameter hvrc!"},
        {"vbct", Words(7), {Words(6)}, "6 for parameter vbct!"},
        {"vbhb", Words(6), {Words(5)}, "5 for parameter vbhb!"},
        {"vbhm", Words(4), {Words(3)}, "3 for parameter vbhm!"},
        {"vbhg", Words(3), {Words(4)}, "4 for parameter vbhg!"},
        {"vbmf", Words(2), {Words(1)}, "1 for parameter vbmf!"},
        {"vbmx", Words(2), {Words(1)}, "1 for parameter vbmx!"},
        {"vbsf", Words(2), {Words(3)}, "3 for parameter vbsf!"},
        {"dmc", Words(4), {Words(3)}, "3 for parameter 6516068!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(set(c.name, c.valid), 0) << c.name;
        for (const Words& values : c.invalid) EXPECT_EQ(set(c.name, values), -EINVAL) << c.name;
        // The accepted values were sent after the last reading of the log, so an error logged for
        // them would upset this count as well. A case without invalid values has no first message
        // to compare.
        const Lines errors = take_texts("E Vmr");
        ASSERT_EQ(errors.size(), c.invalid.size()) << c.name;
        EXPECT_TRUE(errors.empty() || errors[0] == std::string("Invalid values length ") + c.first_message)
            << errors[0];
    }
}

TEST_F(CoreAdapter, ArraysReachTheCoreAsItsOwnSettersTakeThem) {
    const int32_t hz[] = {200, 5000}, a[] = {-160, 40}, b[] = {64, -200}, low[] = {-700, -600}, high[] = {-650, -500};
    const int32_t isolated[] = {1, 0}, zeros[20] = {};
    Words equalizer(2 * 155);
    // Makes two runs of 155 words, one per channel. Words 0 and 155 are 1 and reach the direct
    // core as the types of the channels; the coefficients start right behind them, at 1 and 156.
    for (size_t index = 0; index < equalizer.size(); ++index) equalizer[index] = index % 155 ? 9000 + 40 * index : 1;
    // The same ten numbers stand in the bmdt case after 20 zeros, which makes them the third of
    // eight bands of ten words. The direct call therefore puts this band at index 2.
    const tav_gmx_mbdrc_band band = {1, -1500, 0, -1200, -1100, -600, -300, 5, 50, 0};

    const struct {
        const char *enable, *name;
        Words values;
        std::function<void(tav_gmx_instance*)> direct;
    } cases[] = {
        {"geon",
         "gebs",
         {2, 200, 5000, -160, 40},
         [&](auto* core) {
             tav_gmx_graphic_equalizer_enable_set(core, 1);
             tav_gmx_graphic_equalizer_bands_set(core, 2, hz, a);
         }},
        {"aoon",
         "aobs",
         {2, 2, 200, 5000, -160, 40, 64, -200},
         [&](auto* core) {
             // The adapter's message carries gains for two channels, while the direct core is set
             // up for 12, so the remaining ten pointers lead to zeros. The shared zeros array is
             // long enough for the two bands read through them.
             std::vector<const int32_t*> gains = {a, b};
             gains.resize(12, zeros);
             tav_gmx_audio_optimizer_enable_set(core, 1);
             tav_gmx_audio_optimizer_bands_set(core, 2, hz, gains.data());
         }},
        {"arde",
         "arbs",
         {2, 200, 5000, -700, -600, -650, -500, 1, 0},
         [&](auto* core) {
             tav_gmx_regulator_speaker_distortion_enable_set(core, 1);
             tav_gmx_regulator_tuning_set(core, 2, hz, low, high, isolated);
         }},
        {"ceon", "ceqt", joined({2, 155}, equalizer),
         [&](auto* core) {
             const int32_t types[12] = {1, 1};
             const int32_t* const coefficients[12] = {&equalizer[1], &equalizer[156]};
             tav_gmx_complex_equalizer_enable_set(core, 1);
             tav_gmx_complex_equalizer_tuning_set(core, types, coefficients);
         }},
        {"bmde", "bmdt", joined(joined(Words(20), {1, -1500, 0, -1200, -1100, -600, -300, 5, 50, 0}), Words(50)),
         [&](auto* core) {
             const tav_gmx_mbdrc_band off{};
             const tav_gmx_mbdrc_band* const bands[] = {&off, &off, &band, &off, &off, &off, &off, &off};
             tav_gmx_bass_mbdrc_enable_set(core, 1);
             tav_gmx_bass_mbdrc_tuning_set(core, bands);
         }},
    };
    const Signal plain = play(noise);
    for (const auto& c : cases) {
        // The comparison below is exact, so this description has to lead to the same processing as
        // the adapter's own core. A new core per case keeps one case's tuning out of the next.
        const tav_gmx_init_info info = {48000, 1, {}, 0, 1, 0, 12, 0};
        Memory persistent(tav_gmx_query_memory(&info)), scratch(tav_gmx_query_scratch(&info));
        tav_gmx_instance* core = tav_gmx_init(&info, persistent.get());
        c.direct(core);
        Signal input = noise, expected(noise.size());
        // The samples are interleaved, so the channels start at samples 0 and 1 and advance by
        // two.
        void* const inputs[] = {&input[0], &input[1]};
        void* const outputs[] = {&expected[0], &expected[1]};
        const tav_gmx_pcm_buffer in = {2, 2, TAV_GMX_SAMPLE_FLOAT, inputs}, out = {2, 2, TAV_GMX_SAMPLE_FLOAT, outputs};
        tav_gmx_prepare(core, 8, &in, TAV_GMX_FORMAT_STEREO, nullptr, nullptr, nullptr, nullptr);
        tav_gmx_process(core, &out, scratch.get());
        tav_gmx_shutdown(core);

        // Starts from a new adapter and sends the switch before the array, in the order the direct
        // calls use.
        open(true);
        set(c.enable, {1});
        set(c.name, c.values);
        EXPECT_TRUE(play(noise) == expected) << c.name;
        // Without this, a parameter that both sides ignore would pass the check for equality.
        EXPECT_TRUE(expected != plain) << c.name;
    }
}

// A parameter of the other path is still accepted with status 0; it just must not change the
// sound. The values therefore have to differ audibly from the defaults, or the check on the
// matching path fails.
TEST_F(CoreAdapter, EachHarmonicBassParameterReachesOnlyItsOwnPath) {
    constexpr int32_t kData = TAV_GMX_BASS_PATH_DATA_BASS, kVirtual = TAV_GMX_BASS_PATH_VIRTUAL_BASS;
    const struct {
        const char* name;
        Words values;
        int32_t path;
    } cases[] = {{"vbsf", {60, 120}, kVirtual},
                 {"vbmf", {187, 281}, kVirtual},
                 {"vbog", {-96}, kVirtual},
                 {"vbhg", {-96, -96}, kVirtual},
                 {"vbsg", {-3}, kVirtual},
                 {"vbbg", {20}, kData},
                 {"vbhm", Words(4), kData},
                 {"vbhb", Words(6), kData},
                 {"vbrg", {-96}, kData},
                 {"vbmx", {200, 400}, kData},
                 {"vbct", {1, 96, -320, 32, 32, 150, 20}, kData}};
    for (const int32_t path : {kData, kVirtual}) {
        const auto play_with = [&](const char* name, const Words& values) {
            // Built by hand because open() passes false as the first argument. There is no init
            // here: reset(path) supplies the core, and it has to come before the parameters.
            adapter = std::make_unique<Tav2Process>(true, false, true, "VmrGameTav2Process");
            adapter->reset(path);
            set("vbm", {3});
            EXPECT_EQ(set(name, values), 0) << name;
            return play(noise);
        };
        const Signal usual = play_with("vbm", {3});
        // Shows that the bass processing is audible with vbm at 3. If it were not, the comparisons
        // with the usual output would say nothing.
        EXPECT_TRUE(play_with("vbm", {0}) != usual);
        for (const auto& c : cases) EXPECT_EQ(play_with(c.name, c.values) != usual, c.path == path) << c.name;
    }
}

TEST_F(CoreAdapter, DownmixCoefficientsReachEveryNewCore) {
    Signal centre(6 * kFrames);
    // Fills place 2 of six and leaves the other channels at zero, so whatever is heard in the
    // stereo output has come through the downmix of the centre.
    for (int32_t frame = 0; frame < kFrames; ++frame) centre[6 * frame + 2] = noise[frame];
    adapter->configure(0, 48000, kFloat, k51, kStereo);
    EXPECT_GT(rms_db(play(centre, k51)), -30);
    set("dmc", {0, 0, 0, 0});
    // This run is thrown away, so that sound left from the old coefficients does not count in the
    // level measured next.
    play(centre, k51);
    EXPECT_LT(rms_db(play(centre, k51)), -90);
    const struct {
        const char* what;
        std::function<int32_t()> replace;
        int32_t status;
    } replacements[] = {
        {"a change of rate", [&] { return adapter->configure(0, 44100, kFloat, k51, kStereo); }, -ENODEV},
        {"init", [&] { return adapter->init(); }, 0},
        {"a new bass path", [&] { return adapter->reset(TAV_GMX_BASS_PATH_VIRTUAL_BASS); }, 0},
    };
    for (const auto& r : replacements) {
        EXPECT_EQ(r.replace(), r.status) << r.what;
        // No run is thrown away this time, so a new core must have the zero coefficients from its
        // first block on.
        EXPECT_LT(rms_db(play(centre, k51)), -90) << "the centre is heard after " << r.what;
    }
}

TEST_F(CoreAdapter, SteersTheVirtualizerForStereoInputOnly) {
    set("mave", {1});
    // Multichannel input switches the steering off without forgetting the 1 that was set; the
    // return to stereo restores it with no further call to set().
    adapter->configure(0, 48000, kFloat, k51, kStereo);
    adapter->configure(0, 48000, kFloat, kStereo, kStereo);
    EXPECT_EQ(take_texts("setMave"), (Lines{"setMave(mave = 1)", "setMave(mave = 0)", "setMave(mave = 1)"}));
}

TEST_F(CoreAdapter, ANewCoreGetsTheHeadphoneModeAndSteeringThatItHolds) {
    const std::pair<const char*, Words> held[] = {{"hvm", {1}}, {"mave", {1}}};
    // Both hooks surround the change of rate: before() sets what must survive it, and after() acts
    // on the adapter once the rate has changed. The second run is returned, so the start of the
    // new core does not enter the comparison.
    const auto play_at_44100 = [&](const std::function<void()>& before, const std::function<void()>& after) {
        open(true);
        set("dom", {1, 1, 2});
        before();
        EXPECT_EQ(adapter->configure(0, 44100, kFloat, kStereo, kStereo), -ENODEV);
        after();
        play(noise);
        return play(noise);
    };
    const Signal usual = play_at_44100([] {}, [] {});
    for (const auto& [name, values] : held) {
        const auto send = [&] { set(name, values); };
        // The reference sends the value after the change, so it does not depend on anything being
        // carried over. The two later runs send it beforehand and must sound exactly alike, the
        // last one after an additional init.
        const Signal expected = play_at_44100([] {}, send);
        EXPECT_TRUE(expected != usual) << name;
        EXPECT_TRUE(play_at_44100(send, [] {}) == expected) << name << " through a change of rate";
        EXPECT_TRUE(play_at_44100(send, [&] { adapter->init(); }) == expected) << name << " through init";
    }
}

TEST_F(CoreAdapter, FeaturesThatAreNotAllowedStayOff) {
    open(false);
    const Signal plain = play(noise);
    // Opens again so that both runs start from the same state; otherwise the history of the first
    // run could alter the second. Setting a feature that is not allowed still returns 0, and the
    // unchanged sound is what shows it is off.
    open(false);
    EXPECT_EQ(set("beon", {1}), 0);
    EXPECT_EQ(set("dom", {1, 1, 2}), 0);
    EXPECT_TRUE(play(noise) == plain);
}

TEST_F(CoreAdapter, NeedsWholeBlocksAndAnOpenCore) {
    // The value 9 marks the output as untouched. It is checked after the refused calls and proves
    // that none of them wrote to the buffer.
    Signal input = noise, output(noise.size(), 9.0f);
    adapter->configure(0, 88200, kFloat, kStereo, kStereo);
    take_log();
    // At 88200 the block is 512 frames, so 256 is half a block. A count of 0 is refused as well,
    // although it is a multiple of 512.
    EXPECT_EQ(process(input, kStereo, output, 256), -ENOSYS);
    EXPECT_EQ(take_texts("E Vmr"), Lines{"process() Number of samples 256 is not multiple of 512"});
    EXPECT_EQ(process(input, kStereo, output, 0), -ENOSYS);

    // Makes the next core allocation fail, which leaves the adapter without a core. The 512 frames
    // sent next are a whole block, so that refusal comes from the absent core and not from the
    // count.
    fail_core_allocation(1);
    EXPECT_EQ(adapter->reset(2), -EINVAL);
    Words levels(61);
    int32_t count = 61;
    EXPECT_EQ(process(input, kStereo, output, 512), -ENOSYS);
    EXPECT_EQ(set("vol", {1}), -ENOSYS);
    EXPECT_EQ(adapter->getParam(paramId("vnbs"), levels.data(), &count), -ENOSYS);
    EXPECT_EQ(output, Signal(noise.size(), 9.0f));

    // The planned failure is used up, so the same call now succeeds and the adapter works again
    // without being rebuilt.
    EXPECT_EQ(adapter->reset(2), 0);
    EXPECT_EQ(adapter->getParam(paramId("vnbs"), levels.data(), &count), 0);
    EXPECT_EQ(levels[0], 20);
    EXPECT_GT(levels[20], 10000);
    // One word fewer than the request that has just succeeded, so the buffer is too small and must
    // be refused.
    count = 60;
    EXPECT_EQ(adapter->getParam(paramId("vnbs"), levels.data(), &count), -EINVAL);
    EXPECT_EQ(adapter->getParam(paramId("vol"), levels.data(), &count), -EINVAL);
}

TEST_F(CoreAdapter, PlaysFilterbankInputAndLogsTheMetadataOnRequest) {
    Signal row(2 * 64);
    // Bins are pairs of floats, so this sets the first part of bin 10. The same row serves four
    // slots and two channels, and 4 slots of 64 bins match the 256 frames of the output block.
    row[2 * 10] = 0.1f;
    auto* bins = reinterpret_cast<vmr_complex*>(row.data());
    vmr_complex* slots[] = {bins, bins, bins, bins};
    vmr_complex** channels[] = {slots, slots};
    const clvec_buffer input = {2, 4, 64, channels, 2, 4, 64};
    VmrBufferProvider output;
    output.configure(256, kFloat, kStereo);
    for (const int32_t profile : {0, 5, 6, -1}) EXPECT_EQ(adapter->processQmf(&input, &output, profile), 0);
    EXPECT_GT(rms_db({reinterpret_cast<const float*>(output.firstSample()), 512}), -80);
    EXPECT_EQ(take_texts("MI Metadata"), Lines{});

    // The adapter already exists, so the property has to take effect on a running one. The
    // fixture's destructor clears it for later tests.
    property_set("vendor.velmar.mi.metadata.log", "1");
    adapter->processQmf(&input, &output, 0);
    EXPECT_TRUE(take_texts("MI Metadata").at(0).starts_with("processQmf(): MI Metadata - volume_leveler_weight = "));
    output.configure(256, kFloat, k51);
    EXPECT_EQ(adapter->processQmf(&input, &output, 0), -EINVAL);
}

TEST_F(CoreAdapter, DumpsWhatItAcceptedInTheOrderOfTheIds) {
    // The process id keeps runs at the same time from sharing a file.
    const auto path = std::filesystem::temp_directory_path() / ("params" + std::to_string(getpid()));
    set("aron", {1});
    set("vol", {-96, 5});
    set("gebs", {2, 0});
    // Without the property the call succeeds but writes nothing. The gebs message announces two
    // bands and brings one word, so it is refused and must be missing from the dump below. There
    // vol comes before aron, though it was set later.
    EXPECT_EQ(adapter->dumpParams(path.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(path));

    property_set("vendor.velmar.tav.param.tee", "3");
    take_log();
    EXPECT_EQ(adapter->dumpParams(path.c_str()), 0);
    EXPECT_EQ(take_texts(""), (Lines{"Effect dumpParams(vol = #2[-96, 5])", "Effect dumpParams(aron = #1[1])"}));
    EXPECT_EQ((std::stringstream() << std::ifstream(path).rdbuf()).str(), "vol=-96,5\naron=1\n");
    std::filesystem::remove(path);
    EXPECT_EQ(adapter->dumpParams("/missing/params"), -EINVAL);

    Words equalizer(2 + 2 * 155);
    // Each word holds its own index, so the ends of the log lines show where the list is split:
    // 312 words give lines of 80, 80, 80 and 72, ending at 79, 159, 239 and 311. The first two
    // words are then replaced by the header that makes the message valid.
    std::iota(equalizer.begin(), equalizer.end(), 0);
    equalizer[0] = 2, equalizer[1] = 155;
    take_log();
    set("ceqt", equalizer);
    const Lines lines = take_texts("");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[0].starts_with("Effect dumpParams(ceqt = #312[2, 155, 2, ") && lines[0].ends_with(" 79,"));
    EXPECT_TRUE(lines[2].starts_with("  ceqt continue:     160, ") && lines[2].ends_with(" 239,"));
    EXPECT_TRUE(lines[3].starts_with("  ceqt continue:     240, ") && lines[3].ends_with(" 311,])"));
}

using Providers = WrapperTest;

TEST_F(Providers, ADecodersStrideAndAGrowingCapacity) {
    std::vector<int16_t> samples(80);
    FrameDecAudioBufferProvider view;
    // The frame size follows the stride and not the channels: 8 samples of 2 bytes are 16,
    // although just 6 channels are used. Ten such frames fill the 80 samples.
    EXPECT_EQ(view.configure(AUDIO_FORMAT_PCM_16_BIT, 6, 8), 16);
    view.set(samples.data(), 10);
    EXPECT_EQ(view.pcm()->stride, 8);
    EXPECT_EQ(view.pcm()->data[5], &samples[5]);

    VmrBufferProvider block;
    block.configure(256, kFloat, kStereo);
    // 1024 stereo frames need as many samples as 256 frames of 7.1, namely 2048. The new layout
    // therefore fits the storage at hand, and the address must not change. A capacity of 0 falls
    // back to the configured block of 256.
    EXPECT_EQ(block.updateCapacity(1024), 1024);
    BufferSource(block).fillWithSilence();
    const std::byte* storage = block.firstSample();
    block.configure(256, kFloat, k71);
    EXPECT_EQ(block.firstSample(), storage);
    EXPECT_EQ(block.updateCapacity(0), 256);
}

// The core's surround pair is the framework's side pair, which 7.x puts after the back pair.
TEST_F(Providers, GiveTheCoreTheSidePairOfSevenPointXAsItsSurroundPair) {
    std::vector<int16_t> frame(12);
    AudioBufferProvider view;
    // Gives, for each channel the core sees, its distance in samples from the start of the frame.
    // A result of 6 at index 4 means that the core's fifth channel reads the seventh sample in
    // memory.
    const auto channel_places = [&](audio_channel_mask_t mask) {
        view.configure(AUDIO_FORMAT_PCM_16_BIT, mask);
        view.set({1, frame.data()});
        std::vector<ptrdiff_t> places;
        for (int32_t channel = 0; channel < view.channels(); ++channel) {
            places.push_back(static_cast<const int16_t*>(view.pcm()->data[channel]) - frame.data());
        }
        return places;
    };
    using Places = std::vector<ptrdiff_t>;
    EXPECT_EQ(channel_places(AUDIO_CHANNEL_OUT_7POINT1POINT4), (Places{0, 1, 2, 3, 6, 7, 4, 5, 8, 9, 10, 11}));
    EXPECT_EQ(channel_places(k71), (Places{0, 1, 2, 3, 6, 7, 4, 5}));
    // As many channels as 7.1, in the order of memory.
    EXPECT_EQ(channel_places(AUDIO_CHANNEL_OUT_5POINT1POINT2), (Places{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(channel_places(AUDIO_CHANNEL_OUT_7POINT1POINT2), (Places{0, 1, 2, 3, 6, 7, 4, 5, 8, 9}));
    EXPECT_EQ(channel_places(k51), (Places{0, 1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace tav::test
