// Plays a source through the effect as the audio framework would, with a system service that reports the chosen
// device and gain.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <span>

#include "host/options.h"
#include "host/source.h"

namespace tav::host {

// Silence follows the source for this long, to bring out what the effect's delay and its room still hold.
inline constexpr double kTailSeconds = 0.25;

struct Report {
    double seconds = 0;
    float peak = 0;
    std::chrono::duration<double> time_in_effect{};
};

using Sink = std::function<void(std::span<const float> samples)>;

// Throws std::runtime_error with a line for the user.
Report render(Source& source, const Options& options, const Sink& sink);

}  // namespace tav::host
