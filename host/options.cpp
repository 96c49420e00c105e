/*
 * Turns the arguments into an Options value in one pass from left to right, throwing at the first
 * one it cannot use. An option with a value takes the following argument through the loop's own
 * cursor, and a helper converts that text or throws. Rules about combinations wait until the loop
 * has ended, since files and options may come in any order. Asking for help lifts those last
 * rules, but not the errors found in the loop.
 */
#include "host/options.h"

#include <cstdlib>
#include <stdexcept>

namespace tav::host {
namespace {

// The range of the core's system gain.
constexpr double kMinGainDb = -130;
// Both limits also stand as plain text in the message of gain_from() and in kUsage, so a change
// here needs one there.
constexpr double kMaxGainDb = 30;

audio_devices_t device_named(const std::string& name) {
    if (name == "headphone") return AUDIO_DEVICE_OUT_WIRED_HEADPHONE;
    if (name == "speaker") return AUDIO_DEVICE_OUT_SPEAKER;
    throw std::runtime_error("unknown device '" + name + "'; there are headphone and speaker");
}

// The test of the end refuses trailing text such as "6dB". An empty string has its end at the
// terminator too, hence its own test, and a NaN fails both comparisons.
double gain_from(const std::string& text) {
    char* end = nullptr;
    const double db = std::strtod(text.c_str(), &end);
    if (!text.empty() && *end == '\0' && db >= kMinGainDb && db <= kMaxGainDb) return db;
    throw std::runtime_error("the gain must be a number from -130 to 30, not '" + text + "'");
}

}  // namespace

const std::string_view kUsage = R"(usage: tavplay [IN OUT] [options]

Plays the sound file IN through the effect and writes what comes out to OUT, as a 32-bit float WAV file.
Without files it renders a built-in 7.1 scene, in which a sound visits each loudspeaker.

  --device headphone|speaker  what a stereo output is rendered for (default headphone)
  --gain DB                   the system volume, -130 to 30 (default 0)
  --layout L                  the layout of the output (default stereo)
  --input-layout L            the layout of IN (default: as the file says, or else 7.1 for 8 channels, 5.1.4 for 10)
  --verbose                   show the effect's log
  --help                      show this text

Layouts: stereo, 5.1, 7.1, 5.1.2, 5.1.4, 7.1.2, 7.1.4. OUT has the usual order of a WAV file: L, R, C, LFE, the back
pair, the side pair of 7.x, the heights from the front. So has IN, unless its header or its format says otherwise.
Sample rates: 32, 44.1, 48, 88.2, 96, 176.4 and 192 kHz.
)";

Options parse_options(std::span<const char* const> arguments) {
    Options options;
    // The loop header does not advance, because the body does: by one argument for a switch or a
    // file, by two for an option with a value.
    for (auto next = arguments.begin(); next != arguments.end();) {
        const std::string argument = *next++;
        // Takes the next argument whatever it looks like, so "--gain -6" gives -6, not an unknown
        // option.
        const auto value = [&]() -> std::string {
            if (next == arguments.end()) throw std::runtime_error(argument + " needs a value");
            return *next++;
        };
        if (argument == "--device") {
            options.device = device_named(value());
        } else if (argument == "--gain") {
            options.gain_db = gain_from(value());
        } else if (argument == "--layout") {
            options.output_layout = layout_named(value());
        } else if (argument == "--input-layout") {
            options.input_layout = layout_named(value());
        } else if (argument == "--verbose") {
            options.verbose = true;
        } else if (argument == "--help") {
            options.help = true;
        } else if (argument.starts_with('-')) {
            // A file whose name starts with a dash ends up here, and has to be given as ./-name.
            throw std::runtime_error("unknown option '" + argument + "'; see --help");
        } else {
            options.files.push_back(argument);
        }
    }
    if (!options.help && !options.files.empty() && options.files.size() != 2) {
        throw std::runtime_error("give an input and an output file, or neither; see --help");
    }
    // The built-in scene brings its own layout, so the option would have no effect there.
    if (!options.help && options.files.empty() && options.input_layout) {
        throw std::runtime_error("--input-layout needs an input file");
    }
    return options;
}

}  // namespace tav::host
