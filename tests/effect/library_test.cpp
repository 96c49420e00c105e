// The library as the framework meets it: through dlopen and AELI.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "core/tav_gmx.h"
#include "effect/context/service.h"
#include "effect/fixture.h"
#include "host/layouts.h"
#include "support/memory.h"
#include "support/meters.h"

namespace tav::test {
namespace {

using host::LoadedEffect;

// One reply as the caller sees it. The size goes in as the room offered and comes out as the
// effect left it, so a refused command is recognised by its unchanged size together with the
// filler in the reply.
struct Answer {
    int32_t status;
    uint32_t size;
    Words reply;
};

// Buffers of exactly the stated sizes, so that the sanitizer sees any overrun.
Answer send(LoadedEffect& effect, uint32_t code, const Words& words, uint32_t room, uint32_t bytes_cut = 0) {
    // The cut must not exceed the bytes of the words, because the subtraction is unsigned. One
    // word with a cut of 1 sends 3 bytes, which is one too few for a 32-bit field.
    std::vector<uint8_t> command(words.size() * 4 - bytes_cut);
    std::copy_n(reinterpret_cast<const uint8_t*>(words.data()), command.size(), command.data());
    // The reply is rounded up to whole words, so a room of 3 still gives one word that can be read
    // back. Each word starts at 77, which shows whether the effect wrote to it.
    Answer answer = {0, room, Words((room + 3) / 4, 77)};
    answer.status =
        (*effect.handle())
            ->command(effect.handle(), code, command.size(), command.data(), &answer.size, answer.reply.data());
    return answer;
}

// Plays interleaved floats in buffers whose lengths go round `cuts`.
Signal play(LoadedEffect& effect, Signal input, size_t inputs = 2, size_t outputs = 2,
            const std::vector<size_t>& cuts = {240}, bool in_place = false) {
    const size_t frames = input.size() / inputs;
    // A sample that no call writes stays NaN, which equals nothing, not even itself, so an exact
    // comparison with a reference also proves that each frame was delivered.
    Signal output(frames * outputs, NAN);
    // A length of 0 is a legal cut: it sends an empty buffer and only moves on to the next cut. At
    // least one cut must be positive, or the loop would not end.
    for (size_t done = 0, turn = 0; done < frames; ++turn) {
        const size_t length = std::min(cuts[turn % cuts.size()], frames - done);
        float* from = &input[done * inputs];
        EXPECT_EQ(effect.process(from, in_place ? from : &output[done * outputs], length), 0);
        // This needs no more outputs than inputs. Otherwise the effect would write past the frames
        // of this call, over input that is still to be played.
        if (in_place) std::copy_n(from, length * outputs, &output[done * outputs]);
        done += length;
    }
    return output;
}

// Buffers of a single stereo frame advance whatever counts buffers at the least cost in audio. The
// effect must be configured for two channels in and out.
void play_frames(LoadedEffect& effect, size_t buffers) { play(effect, Signal(2 * buffers), 2, 2, {1}); }

using Commands = WrapperTest;

TEST_F(Commands, TheLibraryDescribesAndCreatesOnlyItsOwnEffect) {
    const audio_effect_library_t& library = host::effect_library();
    EXPECT_EQ(library.tag, 0x41454C54u);
    EXPECT_EQ(library.version, 0x30000u);
    EXPECT_STREQ(library.name, "Effect Game TAV Library");

    effect_descriptor_s listed{};
    ASSERT_EQ(library.get_descriptor(&host::kGameEffectUuid, &listed), 0);
    EXPECT_STREQ(listed.name, "TAV_game");
    EXPECT_EQ(listed.flags, 0x40288u);
    EXPECT_EQ(listed.apiVersion, 0x20000u);

    effect_handle_t handle = nullptr;
    effect_descriptor_s own{};
    // The type id serves as a well-formed id that is not an implementation's. The two entry points
    // differ on null: the descriptor query answers -EINVAL, creation -ENOENT.
    EXPECT_EQ(library.get_descriptor(&listed.type, &own), -ENOENT);
    EXPECT_EQ(library.get_descriptor(nullptr, &own), -EINVAL);
    EXPECT_EQ(library.create_effect(&listed.type, 0, 0, &handle), -ENOENT);
    EXPECT_EQ(library.create_effect(nullptr, 0, 0, &handle), -ENOENT);
    EXPECT_EQ(library.create_effect(&listed.uuid, 0, 0, nullptr), -EINVAL);
    EXPECT_EQ(library.release_effect(nullptr), 0);

    const LoadedEffect effect;
    const effect_interface_s& calls = **effect.handle();
    ASSERT_EQ(calls.get_descriptor(effect.handle(), &own), 0);
    // The bytes are compared whole, so both descriptors start out zeroed. Padding that the library
    // does not write would otherwise differ by chance.
    EXPECT_EQ(std::memcmp(&own, &listed, sizeof own), 0);
    EXPECT_EQ(calls.process(effect.handle(), nullptr, nullptr), -EINVAL);
    EXPECT_EQ(calls.command(nullptr, EFFECT_CMD_RESET, 0, nullptr, nullptr, nullptr), -EINVAL);
    // Enabling has a status to give back, so it is refused when there is neither a size nor a
    // place for the reply.
    EXPECT_EQ(calls.command(effect.handle(), EFFECT_CMD_ENABLE, 0, nullptr, nullptr, nullptr), -EINVAL);
}

TEST_F(Commands, EachHasItsStatusReplyAndReplySize) {
    // Must equal the filler that send() puts into the reply.
    constexpr int32_t kUntouched = 77;
    const struct {
        // The rows for parameters follow effect_param_t: status, parameter size, value size, then
        // the parameter and its value. In {0, 4, 2, 18, 1} with 2 bytes cut, 20 - 2 = 18 bytes
        // remain, just the 12 of the header, 4 of the parameter and 2 of the value. The command is
        // therefore well formed, and the short value is refused in the reply.
        uint32_t code;
        Words command;
        uint32_t bytes_cut, room;
        // What the call itself returns. A malformed command fails here and leaves size and reply
        // alone, while a well-formed one that the effect turns down returns 0 and carries its
        // error in the reply.
        int32_t status;
        uint32_t size;
        // Only the first word, which in the parameter replies is the status field.
        int32_t reply;
    } cases[] = {
        {EFFECT_CMD_INIT, {}, 0, 8, 0, 4, 0},
        {EFFECT_CMD_INIT, {}, 0, 3, -EINVAL, 3, kUntouched},
        {EFFECT_CMD_SET_CONFIG, Words(sizeof(effect_config_s) / 4), 1, 4, -EINVAL, 4, kUntouched},
        {EFFECT_CMD_GET_CONFIG, {}, 0, 400, -ENOSYS, 400, kUntouched},
        {EFFECT_CMD_GET_CONFIG, {}, 0, sizeof(effect_config_s) - 1, -EINVAL, sizeof(effect_config_s) - 1, kUntouched},
        {EFFECT_CMD_RESET, {}, 0, 8, 0, 0, kUntouched},
        {EFFECT_CMD_ENABLE, {}, 0, 8, 0, 4, 0},
        {EFFECT_CMD_DISABLE, {}, 0, 8, 0, 4, 0},
        {EFFECT_CMD_SET_PARAM, {0, 4, 4, 18, 1}, 0, 8, 0, 4, 0},
        {EFFECT_CMD_SET_PARAM, {0, 4, 2, 18, 1}, 2, 4, 0, 4, -EINVAL},
        {EFFECT_CMD_SET_PARAM, {0, 4, 4, 5, 1}, 0, 4, 0, 4, -ENOENT},
        {EFFECT_CMD_SET_PARAM, {0, 8, 4, 18, 1, 1}, 0, 4, -EINVAL, 4, kUntouched},
        {EFFECT_CMD_SET_PARAM, {0, 4, 4, 18, 1}, 1, 4, -EINVAL, 4, kUntouched},
        {EFFECT_CMD_SET_PARAM, {0, 4, -8, 18, 1}, 0, 4, -EINVAL, 4, kUntouched},
        {EFFECT_CMD_GET_PARAM, {0, 4, 0, 0x103}, 0, 16 + 43, 0, 16 + 40, 0},
        {EFFECT_CMD_GET_PARAM, {0, 4, 0, 3}, 0, 16 + 7, 0, 16 + 7, -EINVAL},
        {EFFECT_CMD_GET_PARAM, {0, 4, 0, 3}, 0, 16, 0, 16, -EINVAL},
        {EFFECT_CMD_GET_PARAM, {0, 4, 0, 4}, 0, 32, 0, 32, -ENOENT},
        {EFFECT_CMD_GET_PARAM, {0, 4, 0, 3}, 0, 15, -EINVAL, 15, kUntouched},
        {EFFECT_CMD_GET_PARAM, {0, 4, 0, 3}, 1, 64, -EINVAL, 64, kUntouched},
        {EFFECT_CMD_SET_DEVICE, {2}, 0, 4, 0, 0, kUntouched},
        {EFFECT_CMD_SET_DEVICE, {2}, 1, 4, -EINVAL, 4, kUntouched},
        {EFFECT_CMD_SET_VOLUME, {1, 2}, 1, 8, 0, 0, kUntouched},
        {EFFECT_CMD_SET_VOLUME, {1}, 1, 8, -EINVAL, 8, kUntouched},
        {EFFECT_CMD_SET_AUDIO_MODE, {3}, 0, 4, 0, 0, kUntouched},
        {EFFECT_CMD_SET_AUDIO_MODE, {}, 0, 4, -EINVAL, 4, kUntouched},
        {EFFECT_CMD_OFFLOAD, {0x55555500, 9}, 0, 8, 0, 4, 0},
        {EFFECT_CMD_OFFLOAD, {0, 9}, 1, 8, -EINVAL, 8, kUntouched},
        {6, {}, 0, 8, -EINVAL, 8, kUntouched},
        {21, {}, 0, 8, -EINVAL, 8, kUntouched},
    };
    // One effect takes all the rows in order. Reading the configuration answers -ENOSYS because no
    // row before it has set one: the only attempt is a byte short and refused. A row that
    // configures successfully would have to come after it.
    LoadedEffect effect;
    for (const auto& c : cases) {
        // The loop variable refers into the array, so the pointer difference is the index of the
        // row.
        SCOPED_TRACE(&c - cases);
        const Answer answer = send(effect, c.code, c.command, c.room, c.bytes_cut);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.size, c.size);
        EXPECT_EQ(answer.reply[0], c.reply);
    }

    // Offers 16 + 34 bytes. The header then reports 32 bytes of value, not the 34 that were free,
    // and the text with its terminator has to fit into those.
    const Answer version = send(effect, EFFECT_CMD_GET_PARAM, {0, 4, 0, 3}, 16 + 34);
    EXPECT_EQ(Words(version.reply.begin(), version.reply.begin() + 4), (Words{0, 4, 32, 3}));
    EXPECT_EQ(reinterpret_cast<const char*>(&version.reply[4]), "TAV2v" + std::string(tav_gmx_get_version()));
}

TEST_F(Commands, TheConfigurationComesBackUnlessOffloaded) {
    LoadedEffect effect;
    const effect_config_s config = float_config(44100, k51);
    ASSERT_EQ(effect.configure(config), 0);
    // Offers 8 bytes more than needed, so that the size must come back reduced to that of the
    // structure.
    const Answer answer = send(effect, EFFECT_CMD_GET_CONFIG, {}, sizeof config + 8);
    ASSERT_EQ(answer.size, sizeof config);
    effect_config_s stored;
    // Copied out because the reply is an array of integers and must not be read through a pointer
    // to the structure.
    std::memcpy(&stored, answer.reply.data(), sizeof stored);
    EXPECT_EQ(stored.inputCfg.channels, k51);
    EXPECT_EQ(stored.outputCfg.samplingRate, 44100u);

    // A nonzero first word marks the effect as offloaded, after which the configuration is
    // withheld. Initialising lifts that again.
    send(effect, EFFECT_CMD_OFFLOAD, {2, 0}, 4);
    EXPECT_EQ(send(effect, EFFECT_CMD_GET_CONFIG, {}, sizeof config).status, -ENOSYS);
    effect.command(EFFECT_CMD_INIT);
    EXPECT_EQ(send(effect, EFFECT_CMD_GET_CONFIG, {}, sizeof config).status, 0);
}

TEST_F(Commands, TheLogFollowsItsLevelAtOnce) {
    LoadedEffect effect;
    const Lines all = {"D VmrVmrEffect: handle_EFFECT_CMD_ENABLE()", "V VmrEffectContext: enable()",
                       "V VmrEffectGameTav: setEnabled(enabled=1)", "V VmrVmrBufferAdapter: setEnabled(enabled=1)",
                       "V VmrVmrBufferProvider: fillWithSilence()"};
    // Indexed by level. Levels 0 and 1 show none of these lines, 2 adds the debug line, 3 adds the
    // second and third verbose tags' entries that are picked here, and 4 shows everything.
    const std::vector<Lines> expected = {{}, {}, {all[0]}, {all[0], all[2], all[4]}, all};
    for (int level = 0; level <= 4; ++level) {
        // Each turn needs a real change from disabled to enabled, since the one before left the
        // effect enabled. The lines that this logs are dropped before the enable.
        effect.command(EFFECT_CMD_DISABLE);
        set_log_level(level);
        take_log();
        effect.command(EFFECT_CMD_ENABLE);
        Lines lines = take_log();
        // Level 4 puts one more line in front, whose pointer values differ from run to run and
        // cannot be compared.
        if (level == 4) lines.erase(lines.begin());  // the one with the pointers
        EXPECT_EQ(lines, expected[level]);
    }
    // Errors pass even at the lowest level.
    set_log_level(0);
    effect.command(7);
    EXPECT_EQ(take_log(), Lines{"E VmrVmrEffect: effectCommand() Unknown command code: 7"});
}

using Stream = WrapperTest;

TEST_F(Stream, NothingIsWrittenUntilConfiguredAndEnabled) {
    LoadedEffect effect;
    // The 9.0 in the output is a mark that the half-scale input could not be mistaken for. It is
    // checked once at the end and so covers all three refused calls.
    Signal input(600, 0.5f), output(600, 9.0f);
    effect.command(EFFECT_CMD_ENABLE);
    EXPECT_EQ(effect.process(input.data(), output.data(), 300), -ENOSYS);

    // Counts as configured, although no field that the chain needs is valid.
    effect_config_s hollow{};
    // Only the access mode is marked valid. The configuration is accepted, yet processing still
    // fails, because no rate, channels or format were vouched for.
    hollow.inputCfg.mask = hollow.outputCfg.mask = EFFECT_CONFIG_ACC_MODE;
    EXPECT_EQ(effect.configure(hollow), 0);
    EXPECT_EQ(effect.process(input.data(), output.data(), 300), -ENOSYS);

    effect.configure(float_config());
    // Now the configuration is complete, and being disabled is the only reason left to refuse.
    effect.command(EFFECT_CMD_DISABLE);
    EXPECT_EQ(effect.process(input.data(), output.data(), 300), -ENOSYS);
    EXPECT_EQ(output, Signal(600, 9.0f));
}

TEST_F(Stream, IsTheCoresOutputOneBlockLaterHoweverItIsCut) {
    for (const auto [rate, block] : {std::array{48000, 256}, std::array{96000, 512}}) {
        constexpr int kBlocks = 5;
        // One block more than the reference core plays. The effect is a block late, so the sixth
        // block of input is what pushes the fifth block of output out.
        Signal input = white_noise(6 * (kBlocks + 1) * block, -20, 1);

        const tav_gmx_init_info info = {rate, 1, {}, 0, 1, 0, 12, 0};
        Memory persistent(tav_gmx_query_memory(&info)), scratch(tav_gmx_query_scratch(&info));
        // The core lives inside the persistent memory, so it has to be shut down before that goes
        // out of scope at the end of the turn.
        tav_gmx_instance* core = tav_gmx_init(&info, persistent.get());
        tav_gmx_output_mode_set(core, TAV_GMX_OUTPUT_HEADPHONE_HEIGHT, 2, nullptr);
        // The same gain that the service reports further down. If the two differed, the outputs
        // could not match exactly.
        tav_gmx_system_gain_set(core, -96);
        // Starts as zeros, and the core's blocks are written from the second one on. At 48000 that
        // makes 6 * 256 = 1536 frames, of which the first 256 are the silence expected from the
        // delay.
        Signal expected(2 * (kBlocks + 1) * block);
        for (int index = 0; index < kBlocks; ++index) {
            float* from = &input[6 * index * block];
            float* to = &expected[2 * (index + 1) * block];
            // One pointer for each channel into the same interleaved block, with the stride of 6
            // leading from frame to frame.
            void* const inputs[] = {from, from + 1, from + 2, from + 3, from + 4, from + 5};
            void* const outputs[] = {to, to + 1};
            const tav_gmx_pcm_buffer in = {6, 6, TAV_GMX_SAMPLE_FLOAT, inputs};
            const tav_gmx_pcm_buffer out = {2, 2, TAV_GMX_SAMPLE_FLOAT, outputs};
            tav_gmx_prepare(core, 1, &in, TAV_GMX_FORMAT_5_1, nullptr, nullptr, nullptr, nullptr);
            tav_gmx_process(core, &out, scratch.get());
        }
        tav_gmx_shutdown(core);
        // Two silent signals would also be equal, so the reference must have sound in it.
        ASSERT_GT(rms_db(expected), -45);

        service->setValue("AGSG", -96);
        for (const bool in_place : {false, true}) {
            LoadedEffect effect;
            start(effect, float_config(rate, k51));
            // The cuts fall on, just before and just after the block edge, and include an empty
            // buffer. At 48000 the 1536 frames go as 1, 0, 255, 257 and the remaining 1023 of the
            // 1100; in place they go as 700, 3, 700, 3 and 130.
            const auto cuts = in_place ? std::vector<size_t>{700, 3} : std::vector<size_t>{1, 0, 255, 257, 1100};
            EXPECT_EQ(play(effect, input, 6, 2, cuts, in_place), expected) << rate << " in place " << in_place;
        }
    }
}

// Plays the whole signal as a single buffer of the given sample type and returns it as floats. The
// scaled input must fit the type: at a full scale of 32768, a sample of +1.0 is already one too
// many for 16 bits.
template <typename Sample>
Signal play_as(LoadedEffect& effect, const Signal& input, size_t inputs, size_t outputs, double full_scale) {
    const size_t frames = input.size() / inputs;
    std::vector<Sample> from(input.size()), to(frames * outputs);
    // The cast drops any fraction, so the caller supplies samples that scale to whole numbers.
    std::ranges::transform(input, from.begin(), [&](float x) { return static_cast<Sample>(x * full_scale); });
    EXPECT_EQ(effect.process(from.data(), to.data(), frames), 0);
    Signal output(to.size());
    std::ranges::transform(to, output.begin(), [&](Sample x) { return static_cast<float>(x / full_scale); });
    return output;
}

class Formats : public WrapperTest {
protected:
    // Integer samples must give the float result but for the rounding of the output.
    static void check(uint32_t rate, const host::Layout& in, const host::Layout& out) {
        SCOPED_TRACE(std::to_string(rate) + " " + std::string(in.name) + " to " + std::string(out.name));
        // Keeps the playing time nearly alike over the rates: 1300 frames at 48000, 2600 at 96000
        // and 5200 at 192000 are each about 27 ms.
        const size_t frames = rate > 96000 ? 5200 : rate > 48000 ? 2600 : 1300;
        Signal input = white_noise(frames * in.channels(), -30, 2);
        // Puts the noise on the 16-bit grid. All three formats then carry identical input, and
        // what differs afterwards arises in the output alone.
        for (float& sample : input) sample = std::round(sample * 0x1p15f) * 0x1p-15f;
        // The sample argument is there for its type only. Each run has an effect of its own, so
        // nothing of one format sounds into the next.
        const auto run = [&](audio_format_t format, auto sample, double full_scale) {
            LoadedEffect effect;
            start(effect, host::make_config(rate, format, in.mask, out.mask, frames));
            return play_as<decltype(sample)>(effect, input, in.channels(), out.channels(), full_scale);
        };
        const Signal exact = run(kFloat, float{}, 1);
        // Bounds on the reference itself, so that neither silence nor an overload can pass for
        // agreement.
        EXPECT_GT(rms_db(exact), -52);
        EXPECT_LT(rms_db(exact), -15);
        // The limit is much looser for 16 bits, whose rounding steps are 65536 times as coarse as
        // those of 32 bits.
        EXPECT_LT(residual_db(run(AUDIO_FORMAT_PCM_16_BIT, int16_t{}, 0x1p15), exact, 0), -45);
        EXPECT_LT(residual_db(run(AUDIO_FORMAT_PCM_32_BIT, int32_t{}, 0x1p31), exact, 0), -120);
    }
};
using FormatsLong = Formats;

TEST_F(Formats, IntegersMatchFloats) {
    check(44100, host::layout_named("stereo"), host::layout_named("7.1.4"));
    check(176400, host::layout_named("5.1.2"), host::layout_named("5.1"));
}

TEST_F(FormatsLong, EveryPairOfLayoutsPlaysAtEveryRate) {
    // Every pair of layouts at seven rates opens three effects, so only errors are logged.
    set_log_level(0);
    for (const uint32_t rate : {32000, 44100, 48000, 88200, 96000, 176400, 192000}) {
        for (const host::Layout& in : host::kLayouts) {
            for (const host::Layout& out : host::kLayouts) check(rate, in, out);
        }
    }
}

TEST_F(Stream, ARefusedOrUnchangedConfigurationLeavesItUndisturbed) {
    // 700 frames are two blocks of 256 and 188 over. The stream is thus left with a block partly
    // filled, which a needless restart would lose.
    const Signal input = white_noise(2 * 700, -20, 3);
    LoadedEffect reference, effect;
    // Both effects go through the same history, and only one of them is then offered the bad
    // configurations.
    for (LoadedEffect* each : {&reference, &effect}) {
        start(*each);
        play(*each, input);
    }

    effect_config_s resampling = float_config(), converting = float_config();
    resampling.inputCfg.samplingRate = 44100;
    converting.outputCfg.format = AUDIO_FORMAT_PCM_16_BIT;
    // Most rows also differ from the running stream in fields that are fine in themselves, such as
    // a rate of 44100. One that was partly applied before being refused would be heard in the
    // comparison at the end.
    const std::pair<effect_config_s, const char*> refused[] = {
        {resampling, "Sample rate conversion from 44100 to 48000 is not supported."},
        {converting, "Audio format conversion from 5 to 1 is not supported."},
        {float_config(44100, 1, k51), "Input channel configuration 0x1 is not supported"},
        {float_config(44100, k51, 0x33), "Output channel configuration 0x33 is not supported"},
        {float_config(22050, k51, k71), "configure: Unsupported sample rate 22050"},
        {host::make_config(96000, AUDIO_FORMAT_PCM_8_BIT, k51, k71, 240), "Audio format 2 is not supported"},
    };
    for (const auto& [config, message] : refused) {
        take_log();
        EXPECT_EQ(effect.configure(config), -EINVAL);
        // Two lines are expected, the specific reason first and then the general failure; -22 is
        // -EINVAL.
        EXPECT_EQ(take_texts("E Vmr"), (Lines{message, "setConfig() Setting configuration failed with error -22"}));
    }
    // The same mismatch of rates is accepted once the input's rate is not marked valid. The field
    // is then ignored, and the stream goes on as it was.
    resampling.inputCfg.mask &= ~EFFECT_CONFIG_SMP_RATE;
    EXPECT_EQ(effect.configure(resampling), 0);
    EXPECT_EQ(play(effect, input), play(reference, input));
}

TEST_F(Stream, AFieldActsWhenItIsMarkedValidAndNoSooner) {
    const Signal input = white_noise(6 * 700, -20, 3);
    const effect_config_s surround = float_config(48000, k51);
    effect_config_s unvouched = surround;
    // The mask still says 5.1, but nothing vouches for it.
    unvouched.inputCfg.mask &= ~EFFECT_CONFIG_CHANNELS;
    LoadedEffect reference, effect;
    start(reference);
    start(effect);

    ASSERT_EQ(effect.configure(unvouched), 0);
    // A reset must not make the ignored field take effect either. No audio has been played yet, so
    // the reset costs the comparison with the reference nothing.
    effect.command(EFFECT_CMD_RESET);
    // Both read the 4200 samples as 2100 stereo frames, which shows that the input has stayed
    // stereo.
    EXPECT_EQ(play(effect, input), play(reference, input));

    // An effect that had quietly stored the 5.1 mask before could mistake this for no change and
    // go on in stereo. The reference has not seen the mask until now.
    ASSERT_EQ(effect.configure(surround), 0);
    ASSERT_EQ(reference.configure(surround), 0);
    EXPECT_EQ(play(effect, input, 6), play(reference, input, 6));
}

TEST_F(Stream, ResetAndANewFrameCountRestartWithABlockOfSilence) {
    LoadedEffect effect;
    start(effect);
    for (const bool by_reset : {true, false}) {
        play(effect, white_noise(2 * 1200, -20, 4));
        // The second way changes only the frame count, from the default 240 to 960, which is
        // enough to restart the stream.
        by_reset ? effect.command(EFFECT_CMD_RESET)
                 : effect.configure(host::make_config(48000, kFloat, kStereo, kStereo, 960));
        // One frame more than a block. The input is all zero, so the nonzero sample in frame 257
        // must come from what the core still holds of the noise: a restart empties the block but
        // does not clear the core.
        const Signal output = play(effect, Signal(2 * 257));
        EXPECT_EQ(peak(Samples(output).first(2 * 256)), 0);
        EXPECT_NE(output.back(), 0);
    }
}

TEST_F(Stream, EnablingAgainPlaysNothingFromBeforeTheDisable) {
    LoadedEffect effect;
    start(effect);
    play(effect, white_noise(2 * 1200, -10, 4));
    effect.command(EFFECT_CMD_DISABLE);
    effect.command(EFFECT_CMD_ENABLE);
    // In contrast to a reset, the whole output has to be silent. It is checked in two parts, the
    // delay's block and what follows, so that a failure shows whether old output or the core's
    // tail got through.
    const Signal output = play(effect, Signal(2 * 4800));
    EXPECT_EQ(peak(Samples(output).first(2 * 256)), 0);
    EXPECT_EQ(peak(Samples(output).subspan(2 * 256)), 0);
}

TEST_F(Stream, AnEnableWhileEnabledChangesNothing) {
    const Signal noise = white_noise(2 * 2400, -10, 5);
    const auto play_with = [&](bool enable_between) {
        LoadedEffect effect;
        start(effect);
        // 1000 frames end 232 frames into the fourth block, where a restart would cut the sound.
        // Both runs split the noise at the same place, so the extra command is their only
        // difference.
        Signal output = play(effect, Signal(noise.begin(), noise.begin() + 2 * 1000));
        if (enable_between) {
            EXPECT_EQ(effect.command(EFFECT_CMD_ENABLE), 0);
        }
        const Signal rest = play(effect, Signal(noise.begin() + 2 * 1000, noise.end()));
        output.insert(output.end(), rest.begin(), rest.end());
        return output;
    };
    EXPECT_TRUE(play_with(true) == play_with(false));
}

// The framework interleaves the channels in the order of the mask's bits, which for 7.x puts the back pair before the
// side pair.
TEST_F(Stream, TheChannelsOfSevenPointXAreInThePlatformsOrder) {
    // Channel is the position within the interleaved frame, for which the case states the
    // direction that must be heard.
    const struct {
        const char* what;
        audio_channel_mask_t mask;
        size_t channel;
        bool is_at_the_side;
    } cases[] = {
        {"7.1 side left", k71, 6, true},
        {"7.1 back left", k71, 4, false},
        {"7.1.2 side left", AUDIO_CHANNEL_OUT_7POINT1POINT2, 6, true},
        {"7.1.4 back left", AUDIO_CHANNEL_OUT_7POINT1POINT4, 4, false},
        {"5.1 surround left", k51, 4, false},
    };
    // Noise in one channel, heard on headphones: the delay of the right ear behind the left, and how much louder the
    // left is.
    const auto hear = [](audio_channel_mask_t mask, size_t channel) {
        constexpr size_t kFrames = 48000;
        const size_t channels = audio_channel_count_from_out_mask(mask);
        // Below 1.5 kHz, where the delay between the ears is clearest; the level difference is taken over all of it.
        Signal low(kFrames);
        // Eleven tones, from 150 to 1450 Hz in steps of 130.
        for (double hz = 150; hz < 1500; hz += 130) low = mixed(low, sine(kFrames, hz, 48000, -30, hz));
        const auto left_and_right = [&](const Signal& mono) {
            Signal input(channels * kFrames);
            for (size_t frame = 0; frame < kFrames; ++frame) input[channels * frame + channel] = mono[frame];
            LoadedEffect effect;
            start(effect, float_config(48000, mask, kStereo));
            const Signal output = play(effect, input, channels, 2);
            std::array<Signal, 2> ears;
            // Only the second half second is measured, when the start of the stream has passed.
            for (size_t frame = kFrames / 2; frame < kFrames; ++frame) {
                for (const size_t ear : {0, 1}) ears[ear].push_back(output[2 * frame + ear]);
            }
            return ears;
        };
        const auto tones = left_and_right(low), wide = left_and_right(white_noise(kFrames, -20, 9));
        // At 48 samples to the millisecond, a lag of 35 samples gives 0.73 ms. The delay is taken
        // from the tones and the level from the noise.
        return std::pair{delay_of(tones[1], tones[0], 60) / 48.0, rms_db(wide[0]) - rms_db(wide[1])};
    };
    set_log_level(0);
    for (const auto& c : cases) {
        const auto [delay_ms, left_louder_db] = hear(c.mask, c.channel);
        // A head delays sound from the side by about 0.7 ms, and sound from behind by less.
        EXPECT_NEAR(delay_ms, c.is_at_the_side ? 0.73 : 0.42, 0.05) << c.what;
        // The tolerances keep the two directions apart: 13.5 to 16.5 dB against 9.2 to 12.2, and
        // for the delay 0.68 to 0.78 ms against 0.37 to 0.47. Swapping the side and back pairs
        // therefore fails on both measures.
        EXPECT_NEAR(left_louder_db, c.is_at_the_side ? 15 : 10.7, 1.5) << c.what;
    }

    // Out of loudspeakers: the surround pair of 5.1 is the side pair of 7.1, and every channel of 7.x keeps its place.
    const struct {
        audio_channel_mask_t input, output;
        // The input position that gets the noise, and the output position that must then be the
        // loudest. With 7.1 into 5.1, positions 6 and 4 both lead to 4, as the side and back pairs
        // share one surround pair.
        size_t channel, heard;
    } routes[] = {
        {k51, k71, 4, 6},
        {k51, k71, 5, 7},
        {k71, k71, 4, 4},
        {k71, k71, 6, 6},
        {AUDIO_CHANNEL_OUT_7POINT1POINT4, AUDIO_CHANNEL_OUT_7POINT1POINT4, 5, 5},
        {AUDIO_CHANNEL_OUT_7POINT1POINT2, AUDIO_CHANNEL_OUT_7POINT1POINT2, 7, 7},
        {k71, k51, 6, 4},
        {k71, k51, 4, 4},
    };
    for (const auto& r : routes) {
        const size_t inputs = audio_channel_count_from_out_mask(r.input),
                     outputs = audio_channel_count_from_out_mask(r.output), frames = 4800;
        const Signal noise = white_noise(frames, -20, 10);
        Signal input(inputs * frames);
        for (size_t frame = 0; frame < frames; ++frame) input[inputs * frame + r.channel] = noise[frame];
        LoadedEffect effect;
        start(effect, float_config(48000, r.input, r.output));
        const Signal output = play(effect, input, inputs, outputs);
        std::vector<double> levels(outputs);
        for (size_t channel = 0; channel < outputs; ++channel) {
            Signal heard(frames);
            for (size_t frame = 0; frame < frames; ++frame) heard[frame] = output[outputs * frame + channel];
            levels[channel] = rms_db(heard);
        }
        // Compares loudness only, so other outputs may carry some of the sound as long as they
        // stay below the expected one.
        EXPECT_EQ(std::ranges::max_element(levels) - levels.begin(), r.heard)
            << std::hex << r.input << ":" << r.channel;
    }
}

TEST_F(Stream, AFailedAllocationIsReportedAndCanBeRetried) {
    LoadedEffect effect;
    start(effect);
    Signal buffer(2 * 512);
    // The number is the position in the order of allocation: the persistent block comes first, the
    // scratch block second.
    for (const auto& [nth, block] : {std::pair{1, "persistent"}, std::pair{2, "scratch"}}) {
        take_log();
        fail_core_allocation(nth);
        EXPECT_EQ(effect.command(EFFECT_CMD_INIT), -ENOSYS);
        EXPECT_EQ(take_texts("E Vmr"), Lines{"Fail to allocate " + std::string(block) + " memory!"});
        EXPECT_EQ(effect.process(buffer.data(), buffer.data(), 512), -ENOSYS);
    }
    // The second call repeats the very configuration that failed. It must build the core after all
    // and not be passed over as unchanged.
    fail_core_allocation(1);
    EXPECT_EQ(effect.configure(float_config(96000)), -EINVAL);
    EXPECT_EQ(effect.configure(float_config(96000)), 0);
    // No enable is sent in between, so the enabled state has outlived the failures.
    EXPECT_EQ(effect.process(buffer.data(), buffer.data(), 512), 0);
}

using Poll = WrapperTest;

TEST_F(Poll, ComesEveryHundredBuffersAndPushesOnlyWhatChanged) {
    service->setValue("ADEV", AUDIO_DEVICE_OUT_SPEAKER);
    service->setValue("AGSG", -96);
    LoadedEffect effect;
    start(effect);
    // The first buffer polls and pushes all three parameters. Polls then fall on buffers 101, 201
    // and 301, which is why 99 more buffers add no query and the next one does.
    play_frames(effect, 1);
    EXPECT_EQ(take_set_ids(), "svrc dom vol");
    play_frames(effect, 99);
    EXPECT_EQ(service->state().valueQueries, 1);
    play_frames(effect, 1);
    EXPECT_EQ(service->state().valueQueries, 2);
    EXPECT_EQ(take_set_ids(), "");

    service->setValue("ADEV", AUDIO_DEVICE_OUT_BLUETOOTH_A2DP);
    // Any 100 buffers in a row contain exactly one regular poll, here the one at buffer 201. Only
    // the parameter for the device is pushed, as the volume is unchanged.
    play_frames(effect, 100);
    EXPECT_EQ(take_texts("setParam("), Lines{"setParam(dom = #3[1, 1, 2])"});
    service->setValue("ADEV", AUDIO_DEVICE_OUT_HDMI);
    play_frames(effect, 100);
    EXPECT_EQ(take_texts("setParam("),
              Lines{"setParam(dom = #39[1, 0, 1, 0, 2, 16384, 16384, 10, 12, 16384, 0, 0, 16384, 11583, 11583, 8192, "
                    "8192, 16384, 0, 0, 16384, 11, 16, 16384, 0, 0, 16384, 11583, 11583, 8192, 8192, 16384, 0, 0, "
                    "16384, 16384, 0, 0, 16384])"});
}

TEST_F(Poll, GivesANewCoreTheVolumeBeforeItsFirstBuffer) {
    service->setValue("ADEV", AUDIO_DEVICE_OUT_SPEAKER);
    // The gain counts 16 to the decibel, so this turns down by 40 dB, and the -96 used elsewhere
    // by 6 dB.
    service->setValue("AGSG", -40 * 16);
    LoadedEffect effect;
    start(effect);
    const Signal input = white_noise(2 * 1500, -20, 5);
    play(effect, input);
    for (const bool by_init : {true, false}) {
        by_init ? effect.command(EFFECT_CMD_INIT) : effect.configure(float_config(44100));
        take_log();
        // The level is taken from the first frame on. If the volume arrived only after the first
        // buffer, a stretch at full level would lift it above the limit.
        EXPECT_LT(rms_db(play(effect, input)), -50);
        // All three are pushed again although the service's values are the same, because the new
        // core knows none of them.
        EXPECT_EQ(take_set_ids(), "svrc dom vol");
    }

    // A reset replaces a core that was lost to a failed allocation.
    for (const bool by_init : {true, false}) {
        fail_core_allocation(1);
        EXPECT_NE(by_init ? effect.command(EFFECT_CMD_INIT) : effect.configure(float_config(32000)), 0);
        Signal lost = input;
        EXPECT_EQ(effect.process(lost.data(), lost.data(), 256), -ENOSYS);
        // The reset has to build the missing core, and the next check shows that this core gets
        // the volume in time too.
        effect.command(EFFECT_CMD_RESET);
        EXPECT_LT(rms_db(play(effect, input)), -50);
    }
}

TEST_F(Poll, FallsBackToHeadphonesAndSurvivesTheServicesDeath) {
    service->edit([](auto& state) { state.values.erase(0x41444556); });
    service->setValue("AGSG", -96);
    LoadedEffect effect;
    // The effect registers as soon as it is created, before it is configured or enabled.
    ASSERT_EQ(service->state().clients.at(0).key, 7);
    start(effect);
    set_log_level(0);
    take_log();
    play_frames(effect, 1);
    service->die();
    play_frames(effect, 100);
    // The whole log is compared, so each message comes just once, even though the connection stays
    // lost over a hundred buffers.
    EXPECT_EQ(take_log(),
              (Lines{"E VmrGameEffectContext: configTavParams: Couldn't get all parameters from Velmar service",
                     "F VmrEffectContext: ksv service died, restart current process!",
                     "E VmrGameEffectContext: configTavParams(): No service connection yet"}));

    // Raised so that the pushed parameters show. Without any service, the new core is given the
    // same setting for the device as headphones get.
    set_log_level(2);
    effect.command(EFFECT_CMD_INIT);
    play_frames(effect, 1);
    EXPECT_EQ(take_texts("setParam("), Lines{"setParam(dom = #3[1, 1, 2])"});

    const android::sp<standin::LocalService> restarted = new standin::LocalService;
    standin::publishService(restarted);
    effect.command(EFFECT_CMD_INIT);
    EXPECT_EQ(restarted->state().clients.size(), 1u);
}

TEST_F(Poll, ALostAnswerKeepsTheVolumeThatWasPushed) {
    static constexpr int64_t kDevice = AUDIO_DEVICE_OUT_SPEAKER, kGain = -40 * 16;
    static constexpr int32_t kGainKey = 0x41475347;  // "AGSG"
    service->setValue("ADEV", kDevice);
    service->setValue("AGSG", kGain);
    const auto run_service = [] {
        const android::sp<standin::LocalService> started = new standin::LocalService;
        started->setValue("ADEV", kDevice);
        started->setValue("AGSG", kGain);
        standin::publishService(started);
        return started;
    };
    // Each stretch begins with a poll.
    const Signal noise = white_noise(2 * 100 * 240, -20, 8);
    // The noise fills 100 buffers of 240 frames, so a measurement ends just before the next poll
    // falls due.
    const auto level = [&](LoadedEffect& effect) { return rms_db(play(effect, noise)); };

    LoadedEffect effect;
    start(effect);
    // Discarded, since the first stretch also holds the block of silence at the start and would
    // measure too low.
    level(effect);
    const double pushed = level(effect);
    take_log();

    // Takes away the gain alone. The answer then lacks one value, and the volume already pushed
    // has to stay in force instead of returning to full.
    service->edit([](auto& state) { state.values.erase(kGainKey); });
    EXPECT_LE(level(effect), pushed + 1) << "without the volume";
    service->setValue("AGSG", kGain);
    // One stretch with a complete answer, so that the loss of the service is tried from a regular
    // state.
    level(effect);
    service->die();
    EXPECT_LE(level(effect), pushed + 1) << "without the service";
    EXPECT_EQ(take_set_ids(), "");
    // The new core has no volume and there is no service to ask, so the values must come from what
    // the effect has kept.
    effect.command(EFFECT_CMD_INIT);
    EXPECT_LE(level(effect), pushed + 1) << "on a new core without the service";
    EXPECT_EQ(take_set_ids(), "svrc dom vol");

    // The audio thread does not look for the service; the commands that come with a new stream do.
    LoadedEffect early;
    const auto started = run_service();
    level(effect);
    EXPECT_EQ(started->state().valueQueries, 0);
    start(early);
    EXPECT_LE(level(early), pushed + 1) << "started after the effect";
    EXPECT_EQ(started->state().clients.size(), 1u);
    for (const uint32_t command : {EFFECT_CMD_ENABLE, EFFECT_CMD_RESET, EFFECT_CMD_SET_CONFIG}) {
        // Withdraws the service first, so that the effect starts without one and the single
        // command after the restart must find it.
        standin::publishService(nullptr);
        LoadedEffect lost;
        start(lost);
        const auto restarted = run_service();
        if (command == EFFECT_CMD_SET_CONFIG) {
            // The same configuration as start() gave. Even one that changes nothing has to look
            // for the service.
            lost.configure(float_config());
        } else {
            lost.command(command);
        }
        EXPECT_EQ(restarted->state().clients.size(), 1u) << command;
    }
}

// Services that die while the effect connects to them: before the link, which fails as a call or answers false, or
// after it, as the callbacks are registered, with their death notice still on its way.
class DiesWhenLinked : public standin::LocalService {
public:
    explicit DiesWhenLinked(bool answers_false) : answers_false_(answers_false) {}

    android::hardware::Return<bool> linkToDeath(const DeathRecipient& recipient, uint64_t cookie) override {
        // Dies before the link in both variants. The false answer is a call that succeeds and
        // refuses, while the base class answers as a service that is already dead, so the caller
        // must check both.
        die();
        if (answers_false_) return false;
        return LocalService::linkToDeath(recipient, cookie);
    }

private:
    const bool answers_false_;
};

// The notices that are on their way come when the test calls them.
using Notices = std::vector<std::function<void()>>;

class DiesWhenRegistered : public standin::LocalService {
public:
    // Keeps a reference only, so the list of notices must outlive the service.
    explicit DiesWhenRegistered(Notices& late) : late_(late) {}

    android::hardware::Return<void> registerCallbacks(const android::sp<IKsvCallbacks>& callbacks,
                                                      int32_t clientKey) override {
        std::vector<DeathRecipient> linked;
        // The recipients are taken out before the death, so that their notices wait in the list
        // and are not delivered on the spot.
        edit([&](State& state) { linked.swap(state.deathRecipients); });
        for (const DeathRecipient& recipient : linked) {
            // The strong pointer keeps the dead service alive until its notice is delivered,
            // however late, so the address passed along stays valid and cannot be reused by its
            // successor.
            late_.push_back([recipient, dead = android::sp<IKsv>(this)] { recipient->serviceDied(0, dead.get()); });
        }
        die();
        return LocalService::registerCallbacks(callbacks, clientKey);
    }

private:
    Notices& late_;
};

TEST_F(Poll, AServiceThatDiesWhileItIsConnectedIsSoughtAgain) {
    const auto publish_at_40_db_down = [](const android::sp<standin::LocalService>& running) {
        // Both values are set before publishing, so that the first poll already gets a complete
        // answer.
        running->setValue("ADEV", AUDIO_DEVICE_OUT_WIRED_HEADPHONE);
        running->setValue("AGSG", -40 * 16);
        standin::publishService(running);
        return running;
    };
    const Signal noise = white_noise(2 * 100 * 240, -20, 8);
    publish_at_40_db_down(service);
    LoadedEffect reference;
    start(reference);
    // The level with a healthy service throughout, as the measure for the connections that are
    // lost.
    const double turned_down = rms_db(play(reference, noise));

    Notices late;
    const struct {
        // A factory, because every turn needs a service that has not died yet.
        std::function<android::sp<standin::LocalService>()> make;
        const char* error;
    } dying[] = {
        {[] { return new DiesWhenLinked(false); }, "died before it was linked"},
        {[] { return new DiesWhenLinked(true); }, "died before it was linked"},
        {[&] { return new DiesWhenRegistered(late); }, "died before the callbacks were registered"},
    };
    for (const uint32_t command : {EFFECT_CMD_ENABLE, EFFECT_CMD_RESET, EFFECT_CMD_SET_CONFIG}) {
        for (const auto& d : dying) {
            SCOPED_TRACE(std::to_string(command) + " after case " + std::to_string(&d - dying));
            publish_at_40_db_down(d.make());
            take_log();
            LoadedEffect effect;
            start(effect);
            // Creating and starting the effect reports the failed connection once, with the reason
            // that fits the moment of death.
            EXPECT_EQ(take_texts("Native Service died"),
                      Lines{std::string("connectVelmarService : Velmar Native Service ") + d.error});
            const auto restarted = publish_at_40_db_down(new standin::LocalService);
            command == EFFECT_CMD_SET_CONFIG ? effect.configure(float_config()) : effect.command(command);
            EXPECT_EQ(restarted->state().clients.size(), 1u);
            // Only after the one that replaces it has been linked: it must not be taken for that one's.
            for (const auto& notice : std::exchange(late, {})) notice();
            // If a late notice had dropped the new connection, there would be no volume to push
            // and the noise would play about 40 dB too loud.
            EXPECT_LE(rms_db(play(effect, noise)), turned_down + 1);
        }
    }
}

TEST_F(Poll, AnIncompleteFirstAnswerIsAskedForAgainAtTheNextBuffer) {
    service->setValue("AGSG", -40 * 16);
    const effect_config_s config = host::make_config(48000, kFloat, kStereo, kStereo, 480);
    // With the regular poll at the first buffer of each hundred.
    const Signal first = white_noise(2 * 3 * 480, -20, 7), rest = white_noise(2 * 97 * 480, -20, 8);
    // After the effect's delay, so that what was played before the answer has come out.
    const auto level_of_rest = [&](LoadedEffect& effect) {
        // Leaves out the first two buffers, 960 frames of two samples each. The span refers to a
        // temporary, which lives until the level has been returned.
        return rms_db(Samples(play(effect, rest, 2, 2, {480})).subspan(2 * 2 * 480));
    };
    LoadedEffect reference;
    start(reference, config);
    play(reference, first, 2, 2, {480});
    const double turned_down = level_of_rest(reference);

    // The count is cleared too, because the reference has already asked the same service.
    service->edit([](auto& state) {
        state.values.erase(serviceKey("AGSG"));
        state.valueQueries = 0;
    });
    LoadedEffect effect;
    start(effect, config);
    set_log_level(0);
    take_log();
    play(effect, first, 2, 2, {480});
    // At the first buffer and at the second.
    EXPECT_EQ(service->state().valueQueries, 2);
    // Two incomplete answers, but one line: the repeat is not reported again.
    EXPECT_EQ(take_log(),
              Lines{"E VmrGameEffectContext: configTavParams: Couldn't get all parameters from Velmar service"});
    service->setValue("AGSG", -40 * 16);
    EXPECT_LE(level_of_rest(effect), turned_down + 1);
    // One query in the remaining 97 buffers was enough. Once the answer is complete, the extra
    // queries stop, and the next is the regular one at buffer 101.
    EXPECT_EQ(service->state().valueQueries, 3);
    play_frames(effect, 1);
    EXPECT_EQ(service->state().valueQueries, 4);
}

// A service that never completes its answer is not called at every buffer for ever, and one that completes it late is
// still followed soon.
TEST_F(Poll, AnIncompleteAnswerIsAskedForLessAndLessOften) {
    service->edit([](auto& state) { state.values.erase(serviceKey("AGSG")); });
    set_log_level(0);
    const auto queries_in = [&](LoadedEffect& effect, int buffers, const android::sp<standin::LocalService>& asked) {
        const int before = asked->state().valueQueries;
        play_frames(effect, buffers);
        return asked->state().valueQueries - before;
    };
    LoadedEffect effect;
    start(effect);
    const int first_hundred = queries_in(effect, 100, service);
    // The regular polls alone make 20 in 2000 buffers, which leaves at most 20 extra ones for an
    // answer that stays incomplete.
    EXPECT_LE(first_hundred + queries_in(effect, 1900, service), 40);
    EXPECT_GT(first_hundred, 1);

    // A new core begins again, and so does a new connection.
    effect.command(EFFECT_CMD_INIT);
    // Getting the same number again shows that the shortened intervals start afresh with the new
    // core.
    EXPECT_EQ(queries_in(effect, 100, service), first_hundred);
    // Stops in the middle of a hundred, so that the query at the very next buffer after
    // reconnecting cannot be a regular poll.
    play_frames(effect, 50);
    service->die();
    const android::sp<standin::LocalService> restarted = new standin::LocalService;
    // The gain is left unset, so the answers of the new service are incomplete as well.
    restarted->setValue("ADEV", AUDIO_DEVICE_OUT_WIRED_HEADPHONE);
    standin::publishService(restarted);
    effect.command(EFFECT_CMD_ENABLE);
    EXPECT_EQ(queries_in(effect, 1, restarted), 1);
    EXPECT_GT(queries_in(effect, 99, restarted), 1);
    EXPECT_LE(queries_in(effect, 1900, restarted), 20);

    // An answer that is completed within the first 40 buffers is followed within 10.
    set_log_level(2);
    for (int completed_at = 1; completed_at <= 40; ++completed_at) {
        // The turn before completed the answer on this same service, so the value has to be taken
        // away again.
        restarted->edit([](auto& state) { state.values.erase(serviceKey("AGSG")); });
        LoadedEffect late;
        start(late);
        play_frames(late, completed_at);
        take_log();
        restarted->setValue("AGSG", -96);
        play_frames(late, 10);
        // The volume is the only one pushed now, since the other two did not have to wait for it.
        EXPECT_EQ(take_set_ids(), "vol") << completed_at;
    }
}

TEST_F(Poll, ReleaseUnregistersAndALateDeathNoticeFindsNoContext) {
    // A copy of the service's state from while the effect was registered. It keeps the death
    // recipient after the effect is gone, as a notice already under way would.
    standin::LocalService::State linked;
    {
        const LoadedEffect effect;
        linked = service->state();
    }
    EXPECT_TRUE(service->state().clients.empty());
    EXPECT_TRUE(service->state().deathRecipients.empty());
    take_log();
    // Delivers the notice after the release. It must reach no context, which shows as an empty
    // log.
    linked.deathRecipients.at(0)->serviceDied(0, {});
    EXPECT_EQ(take_log(), Lines{});
}

TEST_F(Poll, AllocatesOnlyWhenItFindsAChange) {
    set_log_level(0);
    LoadedEffect effect;
    start(effect);
    Signal buffer = white_noise(2 * 7, -20, 6);
    const auto allocations_in = [&](int buffers) {
        const size_t before = allocations();
        while (buffers-- > 0) effect.process(buffer.data(), buffer.data(), 7);
        return allocations() - before;
    };
    // The first buffer polls and pushes, which allocates, and this also shows that the counter
    // works. The next 250 include the polls at buffers 101 and 201, which find nothing new.
    EXPECT_GT(allocations_in(1), 0u);
    EXPECT_EQ(allocations_in(250), 0u);
}

}  // namespace
}  // namespace tav::test
