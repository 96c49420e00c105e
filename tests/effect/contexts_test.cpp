// The voice and the full context, which the library does not create, over an effect object that records its calls.
#include <cerrno>
#include <climits>

#include "effect/context/full_context.h"
#include "effect/context/voice_context.h"
#include "effect/fixture.h"

namespace tav::test {
namespace {

// The default device is written as device 0.
class RecordingEffect : public IEffectVmr {
public:
    int32_t init() override { return 0; }
    bool isOffload() const override { return offloaded; }
    int32_t process(audio_buffer_s*, audio_buffer_s*) override { return 0; }
    int32_t setEnabled(bool) override { return 0; }
    int32_t getParam(audio_devices_t, TavParamId, int32_t*, int32_t*) override { return 0; }
    void setBypass(bool bypass) override { record("bypass", bypass); }
    int32_t setDevice(audio_devices_t device) override { return record("device", device); }
    int32_t setMonoSpeaker(bool mono) override { return record("mono", mono); }
    int32_t setPreferredOffType(RuxOffType type) override { return record("off", static_cast<int32_t>(type)); }
    int32_t setConfig(const buffer_config_s& in, const buffer_config_s&) override { return record("in", in.channels); }
    // The remainder turns the default device into 0 and leaves smaller device values unchanged, so
    // device 8 is recorded as commit:8.
    int32_t commitChangedParams(audio_devices_t device) override {
        return record("commit", device % AUDIO_DEVICE_OUT_DEFAULT);
    }
    // Parameters are written with an equals sign and the direct calls with a colon, as in
    // "aron@8=0,5 commit:8 ". Each entry ends in a space, which the expected strings must include.
    int32_t setParam(audio_devices_t device, TavParamId id, const int32_t* values, int32_t count) override {
        const std::string place = device % AUDIO_DEVICE_OUT_DEFAULT ? "@" + std::to_string(device) : "";
        calls += tavParamName(id).c_str() + place + "=" + joinValues({values, values + count}, ",").c_str() + " ";
        return 0;
    }

    // Empties the record as it reads it, so each expectation covers just the calls since the
    // previous one.
    std::string take_calls() { return std::exchange(calls, ""); }

    // Has to be set before the context's init() for the start-up behaviour to depend on it.
    bool offloaded = false;

private:
    int32_t record(const std::string& name, int64_t value) {
        calls += name + ":" + std::to_string(value) + " ";
        return 0;
    }

    std::string calls;
};

template <typename Context>
class ContextTest : public WrapperTest {
protected:
    // Values of exactly the stated size, so that the sanitizer sees any overrun.
    int32_t set(int32_t id, const Words& words, size_t bytes_cut = 0) {
        const auto* first = reinterpret_cast<const uint8_t*>(words.data());
        // Cutting bytes gives lengths that are not whole words: one word cut by 1 arrives as 3
        // bytes.
        std::vector<uint8_t> value(first, first + 4 * words.size() - bytes_cut);
        return context->setParam(id, value.size(), value.data());
    }

    int32_t get(uint32_t id, uint32_t room) {
        // The buffer starts as dots, so bytes the context did not write remain visible. The room
        // goes in as the capacity and comes back as the answer's size, which sets the length of
        // the string compared.
        std::vector<char> value(room, '.');
        const int32_t status = context->getParam(static_cast<int32_t>(id), &room, value.data());
        answer.assign(value.data(), value.data() + room);
        return status;
    }

    template <typename Sample>
    std::vector<Sample> process(effect_config_s config, bool accumulate, std::vector<Sample> input,
                                std::vector<Sample> output) {
        if (accumulate) config.outputCfg.accessMode = EFFECT_BUFFER_ACCESS_ACCUMULATE;
        context->setConfig(&config);
        // Frame counts come from the number of bits in each channel mask, separately for input and
        // output. Tests can therefore offer more or less room than the input needs.
        audio_buffer_s from = {input.size() / std::popcount(config.inputCfg.channels), input.data()};
        audio_buffer_s to = {output.size() / std::popcount(config.outputCfg.channels), output.data()};
        EXPECT_EQ(context->process(&from, &to), 0);
        return output;
    }

    // The context takes ownership; this pointer is for inspection and must not be used once the
    // context is gone.
    RecordingEffect* effect = new RecordingEffect;
    std::unique_ptr<Context> context = std::make_unique<Context>(std::unique_ptr<IEffectVmr>(effect));
    std::string answer;
};

// The bytes are in native order, as the context writes them into an answer.
std::string word(int32_t value) { return {reinterpret_cast<const char*>(&value), sizeof value}; }

using Voice = ContextTest<VoiceEffectContext>;

TEST_F(Voice, TheLouderVolumeBecomesThePregain) {
    // Unity is 1 << 24 and results are sixteenths of a decibel: half of unity is -6 dB, thus -96,
    // and zero gives the floor of -130 dB, thus -2080. A pair yields its louder member, but the
    // list of three yields its first, a quarter of unity (-192). A volume above unity stays at 0.
    for (const std::vector<uint32_t>& volumes :
         {std::vector<uint32_t>{1 << 23, 1 << 24}, {1 << 23}, {0}, {1 << 22, 1 << 24, 1 << 24}, {1u << 31}}) {
        context->setVolume(static_cast<int32_t>(volumes.size()), volumes.data());
    }
    EXPECT_EQ(effect->take_calls(), "preg=0 preg=-96 preg=-2080 preg=-192 preg=0 ");
}

TEST_F(Voice, KeepsItsSwitchAndRefusesShortValues) {
    EXPECT_EQ(set(EFFECT_PARAM_VQE_VALUES, {0, 0, 7}), 0);
    EXPECT_EQ(set(EFFECT_PARAM_VQE_VALUES, {1, 0, 0}), 0);
    // Two words, or none, are accepted without effect: the query below still reads the 1 written
    // before. An incomplete word is an error.
    EXPECT_EQ(set(EFFECT_PARAM_VQE_VALUES, {0, 0}), 0);
    EXPECT_EQ(set(EFFECT_PARAM_VQE_VALUES, {}), 0);
    EXPECT_EQ(set(EFFECT_PARAM_VQE_VALUES, {0}, 1), -EINVAL);
    EXPECT_EQ(get(EFFECT_PARAM_VQE_VALUES, 3), -EINVAL);
    EXPECT_EQ(get(EFFECT_PARAM_VQE_VALUES, 0), 0);
    // Room for 7 bytes still yields one whole word.
    EXPECT_EQ(get(EFFECT_PARAM_VQE_VALUES, 7), 0);
    EXPECT_EQ(answer, word(1));
    // A non-zero upper half of the id succeeds but writes nothing, so the dots remain.
    EXPECT_EQ(get(EFFECT_PARAM_VQE_VALUES | 1 << 24, 4), 0);
    EXPECT_EQ(answer, "....");

    EXPECT_EQ(set(EFFECT_PARAM_RESET_NOISE_ESTIMATION, {1}, 1), -EINVAL);
    EXPECT_EQ(set(EFFECT_PARAM_RESET_NOISE_ESTIMATION, {1}), 0);
    EXPECT_EQ(set(EFFECT_PARAM_SET_BYPASS, {5}), 0);
    // No call was taken earlier in the test, so this also shows that the switch values never
    // reached the effect.
    EXPECT_EQ(effect->take_calls(), "rest=1 bypass:1 ");

    EXPECT_EQ(get(EFFECT_PARAM_TUNING, 4), -ENOENT);
    context->offload(true, 0);
    // Offloading turns a query that worked a moment ago into -ENOSYS.
    EXPECT_EQ(get(EFFECT_PARAM_VQE_VALUES, 4), -ENOSYS);
}

TEST_F(Voice, AddsTheInputWithSaturationOrCopiesIt) {
    const auto config = [](audio_format_t format) { return host::make_config(48000, format, kStereo, kStereo, 1); };
    // The sum 40000 is clamped to 32767, and -40000 to -32768, instead of wrapping around.
    EXPECT_EQ(process<int16_t>(config(AUDIO_FORMAT_PCM_16_BIT), true, {30000, -30000}, {10000, -10000}),
              (std::vector<int16_t>{32767, -32768}));
    EXPECT_EQ(process<int32_t>(config(AUDIO_FORMAT_PCM_32_BIT), true, {INT_MAX, 3}, {1, 4}), (Words{INT_MAX, 7}));
    // In this format the output keeps its old samples, although processing reports success.
    EXPECT_EQ(process<int32_t>(config(AUDIO_FORMAT_PCM_8_24_BIT), false, {1, 2}, {3, 4}), (Words{3, 4}));
    EXPECT_EQ(process<float>(config(kFloat), true, {1, 2}, {3, 4}), (Signal{4, 6}));
    // One input frame against two output frames: the second output frame is left as it was.
    EXPECT_EQ(process<float>(config(kFloat), false, {1, 2}, {3, 4, 5, 6}), (Signal{1, 2, 5, 6}));
}

class Full : public ContextTest<TavEffectContext> {
protected:
    void connect() {
        // Connecting already causes calls on the effect; they are dropped so that a test sees only
        // what it triggers itself.
        context->connectVelmarService();
        effect->take_calls();
    }

    // The array type admits just literals of four characters plus the terminator. The calls are
    // collected right after the notification, so the context must handle it synchronously.
    std::string update(const char (&key)[5], int64_t value) {
        service->setValue(key, value);
        service->notifyClients();
        return effect->take_calls();
    }
};

TEST_F(Full, ConnectsWhenItFirstNeedsTheService) {
    // With no service published, both directions fail with -ENODEV. Once it is published, the next
    // query connects by itself, registers a client and brings over the speaker setting, all
    // without connect().
    standin::publishService(nullptr);
    EXPECT_EQ(get(EFFECT_PARAM_TUNING, 4), -ENODEV);
    EXPECT_EQ(set(EFFECT_PARAM_GMX_VALUES, {1}), -ENODEV);
    standin::publishService(service);
    service->setValue("SPKM", 1);
    EXPECT_EQ(get(EFFECT_PARAM_TUNING, 4), 0);
    EXPECT_EQ(service->state().clients.at(0).key, 6);
    EXPECT_EQ(effect->take_calls(), "mono:1 ");
    service->die();
    EXPECT_EQ(get(EFFECT_PARAM_TUNING_LEN, 4), -ENODEV);
}

TEST_F(Full, SortsDevicesIntoCategoriesAndBypassesSome) {
    connect();
    // Several device bits at once are reduced to one: 0x402 is handled as 0x400 and bypassed, and
    // 0x28 becomes 128. The service gets the category while the effect gets the device, and these
    // can differ, as 0x1 shows: category 2, device 1.
    const struct {
        uint32_t device;
        int32_t category;
        const char* calls;
    } cases[] = {
        {0x2, 2, "bypass:0 device:2 "},         {0x1, 2, "bypass:0 device:1 "},
        {0x402, 1024, "bypass:1 device:1024 "}, {0x8000, 32768, "bypass:1 device:32768 "},
        {0x28, 128, "bypass:0 device:128 "},    {0x4000000, 16384, "bypass:0 device:16384 "},
        {0x6, 8, "bypass:0 device:8 "},         {0, 1024, "bypass:1 device:1024 "},
    };
    for (const auto& c : cases) {
        context->setDevice(static_cast<audio_devices_t>(c.device));
        EXPECT_EQ(effect->take_calls(), c.calls);
        EXPECT_EQ(service->state().deviceCategory, c.category);
    }
    set(EFFECT_PARAM_SET_BYPASS, {0});
    // The last device, 0, fell into a bypassed category, and a client's request to end the bypass
    // does not override that.
    EXPECT_EQ(effect->take_calls(), "bypass:1 ");
}

TEST_F(Full, AnswersQueriesWithinTheRoomItIsGiven) {
    service->edit([](auto& state) {
        state.tuningLists[32768] = {'a', 'b', 'c', 'd', 'e', 'f'};
        state.profileNames[2] = "Late night";
        // Read as little-endian bytes this is "abcdefgh", and the IEQN value is "12345678". The
        // preset name joins the two and is cut to the room given.
        state.values[3] = 0x6867666564636261;
    });
    service->setValue("IEQN", 0x3837363534333231);
    service->setValue("VFTD", 31);
    // The first word is the device and the rest is the name, here the three bytes "xyz". A length
    // below one word cannot hold the device and is refused.
    EXPECT_EQ(set(EFFECT_PARAM_SELECTED_TUNING, {8, 0x7a7978}, 1), 0);
    EXPECT_EQ(set(EFFECT_PARAM_SELECTED_TUNING, {8}, 1), -EINVAL);
    EXPECT_EQ(set(EFFECT_PARAM_GMX_VALUES, {0x626f6c62}), 0);
    EXPECT_EQ(set(EFFECT_PARAM_GMX_VALUES, {1}, 2), -EINVAL);

    // Text is cut to fit: 9 bytes of room for the tuning list give 8, of which "abcdef" fills six.
    // Numbers are stricter, so a length query with 8 bytes of room and a version query with 3 both
    // fail and leave the buffer alone.
    const struct {
        uint32_t id, qualifier, room;
        int32_t status;
        std::string answer;
    } cases[] = {
        {EFFECT_PARAM_TUNING, 32768, 9, 0, "abcdef.."},
        {EFFECT_PARAM_TUNING, 32768, 4, 0, "abcd"},
        {EFFECT_PARAM_TUNING_LEN, 32768, 4, 0, word(6)},
        {EFFECT_PARAM_TUNING_LEN, 32768, 8, -EINVAL, "........"},
        {EFFECT_PARAM_SELECTED_TUNING, 8, 4, 0, "xyz."},
        {EFFECT_PARAM_PROFILE_NAME, 2, 8, 0, "Late nig"},
        {EFFECT_PARAM_TUNING_VERSION, 0, 4, 0, word(31)},
        {EFFECT_PARAM_TUNING_VERSION, 0, 3, -EINVAL, "..."},
        {EFFECT_PARAM_IEQ_PRESET_NAME, 3, 12, 0, "12345678abcd"},
        {EFFECT_PARAM_GMX_VALUES, 0, 11, -EINVAL, "..........."},
        {EFFECT_PARAM_GMX_VALUES | 0x300, 0x0102, 12, 0, "blob" + word(2) + word(3)},
        {9, 0, 4, -ENOENT, "...."},
    };
    for (const auto& c : cases) {
        // The qualifier fills the upper half of the id. The blob query also uses the byte above
        // the low one: 0x300 supplies the 3, and 0x0102 supplies the 2 in the answer and the 1
        // checked after the loop. The streamed difference is the index of the failing case.
        EXPECT_EQ(get(c.id | c.qualifier << 16, c.room), c.status) << &c - cases;
        EXPECT_EQ(answer, c.answer) << &c - cases;
    }
    EXPECT_EQ(service->state().lastBlobRequest.at(3), 1);
    EXPECT_EQ(take_texts("preset name"), Lines{"getIeqPresetName(), preset name:12345678abcd"});
}

TEST_F(Full, AppliesStoredSetsAndHoldsContentProcessingOffWhenTold) {
    const int32_t dom = paramId("dom"), deon = paramId("deon"), aron = paramId("aron");
    service->edit([&](auto& state) {
        state.storedParams = {{2, {{dom, {1, 0, 1}}, {deon, {1}}}}, {8, {{aron, {1}}}}};
    });
    connect();
    EXPECT_EQ(update("TAVO", 1), "aron@8=1 dom@2=1,0,1 deon@2=1 commit:0 ");
    // Notifying again with nothing changed must not send the stored sets a second time.
    EXPECT_EQ(update("TAVO", 1), "");
    // Holding content processing off zeroes the first word of dom and the whole of deon but keeps
    // dom's other words. The volume becomes 64, which is 4 dB in sixteenths.
    EXPECT_EQ(update("PCCD", 1), "dom@2=0,0,1 deon@2=0 commit:0 vol=64 commit:0 ");

    // A new revision makes the sets apply again, and the hold survives it: dom still starts with 0
    // and deon is not sent.
    service->edit([](auto& state) { ++state.revision; });
    EXPECT_EQ(update("TAVO", 1), "aron@8=1 dom@2=0,0,1 commit:0 ");
    // The layout is device, number of parameters, then id, value count and values for each. While
    // the hold is on, deon is left out and aron goes through. The next call promises two values
    // but carries one, so it is refused without touching the effect.
    EXPECT_EQ(set(EFFECT_PARAM_SET_VALUES, {8, 2, deon, 1, 1, aron, 2, 0, 5}), 0);
    EXPECT_EQ(set(EFFECT_PARAM_SET_VALUES, {8, 1, aron, 2, 0}), -EINVAL);
    EXPECT_EQ(effect->take_calls(), "aron@8=0,5 commit:8 ");

    // Releasing the hold restores the stored values, and aron returns to its stored 1 from the 0,5
    // set directly.
    EXPECT_EQ(update("PCCD", 0), "dom@2=1,0,1 deon@2=1 aron@8=1 commit:0 vol=0 commit:0 ");
    EXPECT_EQ(update("AEDG", 1), "dom@2=0,0,1 deon@2=0 commit:0 ");

    uint32_t volume = 1 << 23;
    // The size is in bytes, and a volume needs all four.
    EXPECT_EQ(context->setPostgain(&volume, 3), -EINVAL);
    EXPECT_EQ(context->setPostgain(&volume, 4), 0);
    EXPECT_EQ(effect->take_calls(), "pstg=-96 commit:0 ");
}

TEST_F(Full, AnOffloadedEffectStartsWithItsFeaturesOff) {
    effect->offloaded = true;
    context->init();
    const std::string calls = effect->take_calls();
    // Just the two ends of the sequence are fixed, which leaves the features between them free to
    // change.
    EXPECT_TRUE(calls.starts_with("deon=0 zvle=0 ") && calls.ends_with(" bmde=0 arde=0 ")) << calls;
    set(EFFECT_PARAM_SKIP_HARD_BYPASS, {});
    EXPECT_EQ(effect->take_calls(), "off:2 ");
}

TEST_F(Full, TakesProcessedContentAsHavingHeightsAndCopiesNoMoreThanFits) {
    connect();
    // Six samples go in and there is room for two; the copy stops there, where the sanitizer would
    // catch an overrun.
    EXPECT_EQ(process<float>(float_config(48000, k51), false, {1, 2, 3, 4, 5, 6}, {0, 0}), (Signal{1, 2}));
    service->setValue("PCCD", 1);
    const effect_config_s config = float_config(48000, k71, k51);
    context->setConfig(&config);
    // The first entry is the plain 5.1 mask from the run above. With processed content, 7.1 input
    // is reported as 5.1.2, which has the same eight channels, so the sample layout keeps its
    // size. The count of 6 given to the service is that of the output.
    EXPECT_EQ(effect->take_calls(), "in:63 in:" + std::to_string(AUDIO_CHANNEL_OUT_5POINT1POINT2) + " ");
    EXPECT_EQ(service->state().channelCount, 6);
}

TEST_F(Full, ACallbackThatOutlivesItFindsNoContext) {
    connect();
    // This copy keeps the callback object alive after the context is destroyed, as a notification
    // still on its way would.
    const auto callbacks = service->state().clients.at(0).callbacks;
    context.reset();
    // Discards what was logged up to and including the context's destruction, so the last check
    // sees the late callback alone.
    take_log();
    callbacks->onTavParamUpdate({});
    EXPECT_EQ(take_log(), Lines{"E VmrTavEffectContext: onTavParamUpdate(): No effect context yet!"});
}

}  // namespace
}  // namespace tav::test
