// The library under a framework that sends any command at any time, whole or cut short, between its buffers, and a
// service that reports anything or dies.
#include <standin/local_service.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "effect/context/effect_context.h"
#include "effect/vmr_effect.h"
#include "notes.h"
#include "stream.h"

namespace tav::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Turns the fuzzer's bytes into the life of one effect: a service may be published, the effect is
// created, and then buffers, commands and changes of the service follow in random order until the
// input runs out. Framework plays the host and draws each decision from Choices, so the same input
// gives the same run. It remembers the last stream that the effect accepted, because the size of
// the buffers and the check of the output depend on it. send() and play() hold the checks on what
// the effect gives back.
Bytes bytes_of(const void* data, size_t size) {
    const auto* first = static_cast<const uint8_t*>(data);
    return {first, first + size};
}

// With the padding cleared, so that every build sends the same bytes.
Bytes bytes_of(const effect_config_s& config) {
    // The mask is taken as the last field, so whatever follows it up to the end of the structure
    // is padding. It is cleared in the input and the output half alike.
    constexpr size_t kUsed = offsetof(buffer_config_s, mask) + sizeof(buffer_config_s::mask);
    Bytes bytes = bytes_of(&config, sizeof config);
    for (const size_t half : {offsetof(effect_config_s, inputCfg), offsetof(effect_config_s, outputCfg)}) {
        std::fill(bytes.begin() + half + kUsed, bytes.begin() + half + sizeof(buffer_config_s), 0);
    }
    return bytes;
}

class Framework {
public:
    // Each stage is left out now and then, so buffers and commands also reach an effect with no
    // service, no configuration or no enable. The service comes before create(), which may then
    // already find it.
    explicit Framework(Choices& choices) : choose(choices) {
        note("log level=%s", choose_log_level(choose));
        if (!choose.one_in(8)) replace_service();
        VmrEffect::create(&VmrEffect::kDescriptor.uuid, 0, 0, &handle_);
        if (!choose.one_in(8)) configure();
        if (!choose.one_in(8)) send(EFFECT_CMD_ENABLE, {}, sizeof(int32_t));
    }

    // The fuzzer runs many inputs in one process. Withdrawing the service keeps one run from
    // leaking into the next, and the effect is released first, while the service is still there.
    ~Framework() {
        VmrEffect::release(handle_);
        standin::publishService(nullptr);
    }

    void run() {
        using Self = Framework;
        // The cap on frames bounds the time of one input. It is tested between steps, so the last
        // buffer may go past it.
        while (!choose.is_spent() && frames_played_ < kMostBlocks * kBaseBlockFrames) {
            (this->*choose.among({&Self::play, &Self::play, &Self::play, &Self::configure, &Self::send_any,
                                  &Self::send_any, &Self::send_parameter, &Self::disturb_service}))();
        }
    }

private:
    // True when the command was taken and the reply, if it has a status, says 0.
    bool send(uint32_t code, Bytes command, uint32_t room) {
        note("command code=%u size=%zu reply=%u sum=%08x", code, command.size(), room, checksum(command));
        Bytes reply(room);
        const int32_t status = (*handle_)->command(handle_, code, command.size(), command.data(), &room, reply.data());
        // The effect overwrites room with the size of its reply, which must never exceed what it
        // was offered.
        if (room > reply.size()) std::abort();
        // The reply starts as zeros, so bytes the effect leaves alone do not count against it, and
        // with no room at all the status alone decides.
        return status == 0 && std::ranges::all_of(reply, [](uint8_t byte) { return byte == 0; });
    }

    void send_words(uint32_t code, const Choices::Values& words) {
        const size_t size = words.size() * sizeof(int32_t);
        // Up to 7 bytes are cut off, which can end a command in the middle of a word: 12 bytes
        // less 5 leave one word and 3 bytes. The minimum keeps a short command from going below
        // zero.
        const size_t cut = choose.one_in(4) ? std::min<size_t>(size, choose.below(8)) : 0;
        send(code, bytes_of(words.data(), size - cut), choose.one_in(2) ? choose.byte() : sizeof(int32_t));
    }

    // Too short for a configuration, which configure() must know of.
    void send_any() {
        // Reaches one code past the last of the range, so that an unknown command is sent too.
        const uint32_t code = choose.one_in(3) ? EFFECT_CMD_ENABLE : choose.below(EFFECT_CMD_OFFLOAD + 2);
        send_words(code, choose.values(choose.below(6)));
    }

    void send_parameter() {
        // At least four words, since the indices up to 3 are written below. They follow the
        // framework's parameter layout: status, parameter size, value size, then the parameter and
        // its value.
        Choices::Values words = choose.values(4 + choose.below(4));
        if (!choose.one_in(8)) words[1] = sizeof(int32_t);
        // What remains after the four leading words is the value: 6 words give 2 * 4 = 8 bytes.
        if (!choose.one_in(4)) words[2] = static_cast<int32_t>((words.size() - 4) * sizeof(int32_t));
        if (!choose.one_in(4)) words[3] = choose.among({EFFECT_PARAM_VERSION, EFFECT_PARAM_SET_BYPASS});
        send_words(choose.among({EFFECT_CMD_SET_PARAM, EFFECT_CMD_GET_PARAM}), words);
    }

    void configure() {
        // Varies a copy, so that a refused configuration leaves the last accepted stream in force.
        Stream next = stream_;
        next.vary(choose);
        const auto frames = static_cast<size_t>(choose.one_in(4) ? choose.value() : 0);
        // The draw stays below the full mask, so one time in six at least one field is not vouched
        // for.
        const auto valid =
            static_cast<uint16_t>(choose.one_in(6) ? choose.below(EFFECT_CONFIG_ALL) : EFFECT_CONFIG_ALL);
        const auto half = [&](audio_channel_mask_t mask) {
            return buffer_config_s{{frames, nullptr},
                                   static_cast<uint32_t>(next.rate),
                                   mask,
                                   {},
                                   static_cast<uint8_t>(next.format),
                                   static_cast<uint8_t>(choose.below(3)),
                                   valid};
        };
        // Braced initialisers are evaluated from left to right, so the input half makes its draws
        // first with every compiler and a saved input replays the same way.
        effect_config_s config = {half(next.input_mask), half(next.output_mask)};
        // Both halves otherwise share one rate and one format; these lines let them disagree.
        if (choose.one_in(32)) config.outputCfg.samplingRate = choose.value();
        if (choose.one_in(32)) config.outputCfg.format = choose.byte();
        if (!send(EFFECT_CMD_SET_CONFIG, bytes_of(config), sizeof(int32_t))) return;
        stream_ = next;
        is_stream_agreed_ = valid == EFFECT_CONFIG_ALL;
    }

    // A framework that has not vouched for every field brings buffers with room for any stream.
    void play() {
        constexpr Stream kWidest = {48000, AUDIO_FORMAT_PCM_32_BIT, AUDIO_CHANNEL_OUT_7POINT1POINT4,
                                    AUDIO_CHANNEL_OUT_7POINT1POINT4};
        const Stream& stream = is_stream_agreed_ ? stream_ : kWidest;
        const size_t frames = choose.among({1, 4, 8}) * choose.byte();
        const size_t output_frames = choose.one_in(16) ? choose.byte() : frames;
        std::vector<float> input = stream.input(choose, frames);
        std::vector<float> output = stream.buffer(stream.output_mask, output_frames);
        // In place, the output is written over the input, so it must have as many frames and fit
        // in the same memory. Twelve channels down to stereo fit, stereo up to twelve does not.
        const bool in_place = output_frames == frames && output.size() <= input.size() && choose.one_in(3);

        audio_buffer_s from = {frames, input.data()};
        audio_buffer_s to = {output_frames, in_place ? input.data() : output.data()};
        // Noted before processing, which may overwrite the input.
        note("buffer frames=%zu output_frames=%zu in_place=%d sum=%08x", frames, output_frames, in_place,
             checksum(input));
        // Checks the memory that was really written, which is the input's when processing in
        // place, and only if the effect reports success.
        if ((*handle_)->process(handle_, &from, &to) == 0) stream.check({static_cast<float*>(to.raw), output.size()});
        frames_played_ += frames;
    }

    void replace_service() {
        note("service new");
        service_ = new standin::LocalService;
        standin::publishService(service_);
        report();
    }

    void report() {
        // Half the time a speaker, otherwise a single bit from 0 to 15: a draw of 3 gives device
        // 0x8.
        const uint32_t device = choose.one_in(2) ? AUDIO_DEVICE_OUT_SPEAKER : 1 << choose.below(16);
        const int32_t gain = choose.value();
        note("service device=%#x gain=%d", device, gain);
        service_->setValue("ADEV", device);
        service_->setValue("AGSG", gain);
    }

    // A hundred empty buffers bring the next poll.
    void disturb_service() {
        if (choose.one_in(8)) return replace_service();
        if (choose.one_in(8)) {
            note("service dies");
            // A dead service stays published, and is still notified and given values below, until
            // a later step replaces it.
            service_->die();
        }
        service_->notifyClients();
        report();
        audio_buffer_s empty = {0, nullptr};
        for (int buffer = 0; buffer < 100; ++buffer) (*handle_)->process(handle_, &empty, &empty);
    }

    Choices& choose;
    // Exists from the start though not yet published, because disturb_service() uses it even when
    // the constructor skipped replace_service().
    android::sp<standin::LocalService> service_ = new standin::LocalService;
    effect_handle_t handle_ = nullptr;
    Stream stream_;
    bool is_stream_agreed_ = false;
    size_t frames_played_ = 0;
};

}  // namespace
}  // namespace tav::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tav::test::Choices choose({data, size});
    // The temporary is destroyed at the end of this statement, before the choices it refers to.
    tav::test::Framework(choose).run();
    return 0;
}
