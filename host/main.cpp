// tavplay: plays a file through the effect library, standing in for the audio framework.
#include <standin/log_sink.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "host/demo_scene.h"
#include "host/loaded_effect.h"
#include "host/options.h"
#include "host/render.h"
#include "host/sound_file.h"

namespace {

using namespace tav::host;

volatile std::sig_atomic_t is_interrupted = 0;

// The first signal lets the writer remove its unfinished file; a second one ends the program at once.
void note_interruption(int signal) {
    is_interrupted = 1;
    std::signal(signal, SIG_DFL);
}

void render_to_file(Source& source, const std::filesystem::path& path, const Options& options) {
    for (const int signal : {SIGINT, SIGTERM}) std::signal(signal, note_interruption);
    std::signal(SIGXFSZ, SIG_IGN);  // a limit on the size of files then shows as a failed write
    WavWriter writer(path, source.rate(), options.output_layout);
    const Report report = render(source, options, [&](std::span<const float> samples) {
        if (is_interrupted) throw std::runtime_error("interrupted");
        writer.write(samples);
    });
    writer.finish();
    std::printf("%s: %.2f s, peak %.1f dBFS, %.0f times real time\n", path.c_str(), report.seconds,
                20 * std::log10(report.peak), report.seconds / report.time_in_effect.count());
}

void run(const Options& options) {
    if (!options.verbose) tav::standin::setLogSink([](int, const char*, const char*) {});
    if (options.files.empty()) {
        DemoScene scene;
        render_to_file(scene, program_directory() / "demo.wav", options);
        return;
    }

    const std::string& input = options.files[0];
    const std::string& output = options.files[1];
    FileSource source(input, options.input_layout);
    std::error_code is_new;
    if (std::filesystem::equivalent(input, output, is_new)) {
        throw std::runtime_error("the output would overwrite the input, " + input);
    }
    render_to_file(source, output, options);
}

}  // namespace

int main(int argc, char** argv) try {
    const Options options = parse_options({argv + 1, argv + argc});
    if (options.help) {
        std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
    } else {
        run(options);
    }
    return EXIT_SUCCESS;
} catch (const std::exception& error) {
    std::fprintf(stderr, "tavplay: %s\n", error.what());
    return EXIT_FAILURE;
}
