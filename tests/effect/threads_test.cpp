/*
 * Plays audio on one thread while others reconfigure the effect, change its parameters or take its
 * service away. A Repeater loops a step and counts it, and the main thread waits for that count to
 * move between commands, so that the two really overlap. The first two tests go through the loaded
 * effect, where a buffer may be refused with -ENOSYS. The last drives the context directly and
 * accepts no refused buffer.
 */
#include <atomic>
#include <cerrno>
#include <functional>
#include <thread>

#include "effect/context/full_context.h"
#include "effect/context/service.h"
#include "effect/fixture.h"
#include "support/meters.h"

namespace tav::test {
namespace {

// Repeats a step on a thread of its own, from before its constructor returns until it is destroyed.
class Repeater {
public:
    explicit Repeater(std::function<void()> step)
        : thread_([this, step](const std::stop_token& stop) {
              // A stop is noticed only between steps. The destructor of the jthread asks for it
              // and then joins, so whatever the step refers to must outlive the Repeater.
              while (!stop.stop_requested()) {
                  step();
                  steps_.fetch_add(1, std::memory_order_relaxed);
                  std::this_thread::yield();
              }
          }) {
        await_step();
    }

    // Relaxed, so that waiting hides no race from the sanitizer.
    void await_step() const {
        // Returns once a step has ended after this call. That step may have begun before it, so
        // one wait does not prove that a whole step ran since.
        const int seen = steps_.load(std::memory_order_relaxed);
        while (steps_.load(std::memory_order_relaxed) == seen) std::this_thread::yield();
    }

private:
    std::atomic<int> steps_ = 0;
    // Declared after the counter, so that the counter exists before the thread starts and is
    // destroyed only after the join.
    std::jthread thread_;
};

class Threads : public WrapperTest {
protected:
    Threads() { set_log_level(0); }

    // Plays buffers of 200 frames through the effect on a thread of its own; a buffer may meet a reconfiguration.
    Repeater play_beside(host::LoadedEffect& effect) {
        // A Repeater can be neither copied nor moved, and its thread holds its address. Returning
        // it works because it is built directly in the caller's variable.
        return Repeater([this, &effect] {
            const int32_t status = effect.process(input.data(), output.data(), 200);
            EXPECT_TRUE(status == 0 || status == -ENOSYS) << status;
            EXPECT_TRUE(is_finite(output));
        });
    }

    // Room for any layout of these tests.
    Signal input = white_noise(8 * 200, -20, 1);
    Signal output = Signal(8 * 200);
};

TEST_F(Threads, ReconfiguringCostsBuffersButNothingWorse) {
    host::LoadedEffect effect;
    start(effect);
    const Repeater audio = play_beside(effect);
    // The configuration changes to 96 kHz and back, and the effect ends up enabled, so every round
    // starts from the same state.
    const std::function<int32_t()> commands[] = {
        [&] { return effect.command(EFFECT_CMD_INIT); },
        [&] { return effect.configure(float_config(96000, k71, k51)); },
        [&] { return effect.command(EFFECT_CMD_RESET); },
        [&] { return effect.command(EFFECT_CMD_DISABLE); },
        [&] { return effect.command(EFFECT_CMD_ENABLE); },
        [&] { return effect.configure(float_config()); },
    };
    for (int round = 0; round < 3; ++round) {
        // The last round runs without the service, and the commands must succeed all the same.
        if (round == 2) service->die();
        for (const auto& command : commands) {
            EXPECT_EQ(command(), 0);
            audio.await_step();
        }
    }
}

TEST_F(Threads, AServiceThatDiesAndReturnsIsTakenUpBesideProcessing) {
    // Without a complete answer, the audio thread asks again after each connection that the commands make.
    service->edit([](auto& state) { state.values.erase(serviceKey("AGSG")); });
    host::LoadedEffect effect;
    start(effect);
    const Repeater audio = play_beside(effect);
    service->die();
    const auto await_poll = [&] {
        // Waits for 101 steps, because a single buffer need not bring a question to the service.
        for (int step = 0; step <= 100; ++step) audio.await_step();
    };
    for (const auto& command : std::initializer_list<std::function<int32_t()>>{
             [&] { return effect.command(EFFECT_CMD_ENABLE); },
             [&] { return effect.configure(float_config()); },
             [&] { return effect.command(EFFECT_CMD_RESET); },
         }) {
        // Every command gets a new service with its values set before it is published, so the
        // first question can already find a complete answer.
        const android::sp<standin::LocalService> running = new standin::LocalService;
        running->setValue("ADEV", AUDIO_DEVICE_OUT_SPEAKER);
        running->setValue("AGSG", -96);
        standin::publishService(running);
        EXPECT_EQ(command(), 0);
        await_poll();
        EXPECT_GT(running->state().valueQueries, 0);
        running->die();
        await_poll();
    }
}

TEST_F(Threads, ParametersAndBypassCostNoBuffer) {
    service->edit([](auto& state) { state.storedParams = {{2, {{paramId("dom"), {1, 1, 2}}}}}; });
    auto context = std::make_unique<TavEffectContext>();
    const effect_config_s config = float_config(48000, k51);
    context->init();
    context->connectVelmarService();
    context->setConfig(&config);
    context->enable();

    const Repeater updates([&, flag = 0]() mutable {
        service->setValue("AEDG", flag ^= 1);
        service->notifyClients();
    });
    {
        // This thread uses the context, so the inner block ends it before the context is reset.
        // The thread of updates runs on.
        const Repeater audio([&] {
            audio_buffer_s from = {200, input.data()}, to = {200, output.data()};
            EXPECT_EQ(context->process(&from, &to), 0);
        });
        for (int32_t round = 0; round < 20; ++round) {
            // Three parameters follow, each as an id, a count of words and the words. With the 17
            // zeros added below, the block has 14 + 17 = 31 words, passed on as 124 bytes.
            Words block = {0, 3,         paramId("dmc"),  4, round, 0, 0, 0, paramId("dom"), 2,
                           1, round % 2, paramId("drcm"), 17};
            block.resize(block.size() + 17);
            EXPECT_EQ(context->setParam(EFFECT_PARAM_SET_VALUES, 4 * block.size(), block.data()), 0);
            EXPECT_EQ(context->setParam(EFFECT_PARAM_SET_BYPASS, 4, &round), 0);
            context->setDevice(AUDIO_DEVICE_OUT_SPEAKER);
            audio.await_step();
        }
    }
    // While the service is still calling back.
    context.reset();
}

}  // namespace
}  // namespace tav::test
