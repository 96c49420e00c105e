// The command line of tavplay.
#pragma once

#include <system/audio.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/layouts.h"

namespace tav::host {

struct Options {
    // The input and the output, or neither.
    std::vector<std::string> files;
    audio_devices_t device = AUDIO_DEVICE_OUT_WIRED_HEADPHONE;
    double gain_db = 0;
    Layout output_layout = kLayouts.front();
    std::optional<Layout> input_layout;
    bool verbose = false;
    bool help = false;
};

extern const std::string_view kUsage;

// Throws std::runtime_error with a line for the user.
Options parse_options(std::span<const char* const> arguments);

}  // namespace tav::host
