/*
 * Pushes a source through the effect in buffers and hands each buffer of output to the sink,
 * adding up duration, peak and processing time as it goes. The service is published before the
 * effect is created, and the effect is initialised, configured and enabled in that order before
 * the first buffer. After the source's end the same path carries silence. An error status becomes
 * an exception, which ends the rendering.
 */
#include "host/render.h"

#include <standin/local_service.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/loaded_effect.h"

namespace tav::host {
namespace {

// Like a real mixer's period, no multiple of the effect's block.
constexpr size_t kBufferFrames = 480;
// So -6.5 dB is published as -104, and the limits of -130 and 30 dB as -2080 and 480.
constexpr double kGainStepsPerDb = 16;

void publish_service(const Options& options) {
    const android::sp<standin::LocalService> service = new standin::LocalService;
    service->setValue("ADEV", options.device);
    service->setValue("AGSG", std::lround(options.gain_db * kGainStepsPerDb));
    standin::publishService(service);
}

void expect_success(int32_t status, const std::string& action) {
    if (status != 0) throw std::runtime_error("the effect failed to " + action + " (" + std::to_string(status) + ")");
}

void start(LoadedEffect& effect, uint32_t rate, const Layout& input, const Layout& output) {
    expect_success(effect.command(EFFECT_CMD_INIT), "initialise");
    // Format and buffer size are fixed here, so a refusal is put down to the sample rate.
    if (effect.configure(make_config(rate, AUDIO_FORMAT_PCM_FLOAT, input.mask, output.mask, kBufferFrames)) != 0) {
        throw std::runtime_error("the effect does not take a sample rate of " + std::to_string(rate) +
                                 " Hz; see --help");
    }
    expect_success(effect.command(EFFECT_CMD_ENABLE), "start");
}

}  // namespace

Report render(Source& source, const Options& options, const Sink& sink) {
    const Layout layout = source.layout();
    publish_service(options);
    LoadedEffect effect;
    start(effect, source.rate(), layout, options.output_layout);

    std::vector<float> input(kBufferFrames * layout.channels());
    std::vector<float> output;
    Report report;
    const auto play = [&](size_t frames) {
        // The output shrinks with a short buffer, so the sink gets exactly the frames that were
        // played.
        output.resize(frames * options.output_layout.channels());
        // The clock runs around the effect's call alone, which keeps the sink's file writing out
        // of the speed reported.
        const auto before = std::chrono::steady_clock::now();
        expect_success(effect.process(input.data(), output.data(), frames), "process");
        report.time_in_effect += std::chrono::steady_clock::now() - before;
        report.seconds += static_cast<double>(frames) / source.rate();
        for (const float sample : output) report.peak = std::max(report.peak, std::abs(sample));
        sink(output);
    };

    while (const size_t frames = source.read(input)) play(frames);
    // The buffer still holds the source's last samples, which would otherwise sound again in the
    // tail.
    std::ranges::fill(input, 0.0f);
    // At 44100 Hz the tail has 11025 frames: 22 full buffers and one of 465.
    for (auto left = static_cast<size_t>(kTailSeconds * source.rate()); left > 0;) {
        const size_t frames = std::min(left, kBufferFrames);
        play(frames);
        left -= frames;
    }
    return report;
}

}  // namespace tav::host
