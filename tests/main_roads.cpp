// Shows that two machines make the same sound. One writes its output for the main uses of the core, the other compares:
//
//     build/release/main_roads write | qemu-arm build/arm/main_roads compare
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "core/switches.h"

namespace tav::test {
namespace {

// Of the difference, relative to the level of the output. The machines round alike and may well agree bit for bit.
// But the leveller and the regulator decide by thresholds, so one last bit from a maths library can grow to -50 dB.
constexpr double kToleranceDb = -45;

struct Road {
    const char* name;
    int32_t rate;
    tav_gmx_process_format format;
    tav_gmx_output_mode mode;
    std::vector<std::string_view> switches;
    bool with_the_rest = false;
    double seconds = 1;
};

const Road kRoads[] = {
    {"stereo to headphones, levelled", 48000, kStereo, TAV_GMX_OUTPUT_HEADPHONE, {"Leveler"}},
    {"7.1 to headphones, levelled", 48000, k7_1, TAV_GMX_OUTPUT_HEADPHONE_HEIGHT, {"Leveler"}},
    {"stereo to speakers", 48000, kStereo, TAV_GMX_OUTPUT_VIRTUAL_5_1, {}},
    {"5.1 to speakers, 44.1 kHz, data bass", 44100, k5_1, TAV_GMX_OUTPUT_VIRTUAL_5_1_2, {"DataBass"}},
    {"5.1 to basic headphones, 96 kHz", 96000, k5_1, TAV_GMX_OUTPUT_HEADPHONE, {"BasicVirtualizers"}},
    {"7.1.4 with everything on", 48000, k7_1_4, TAV_GMX_OUTPUT_7_1_4, {"VirtualBass"}, true},
    // Long enough for the classifier to give verdicts.
    {"stereo with everything on, steered",
     48000,
     kStereo,
     TAV_GMX_OUTPUT_HEADPHONE,
     {"Steering", "SteeredDialogueEnhancer"},
     true,
     6},
};

// Noise of its own and a shared tone on every channel, in bursts that reach the limiter.
Audio programme(const Road& road, size_t length) {
    const Signal shared = sine(length, 110, road.rate, -20);
    Audio audio;
    for (uint32_t channel = 0; channel < channel_count(road.format); ++channel) {
        Signal& signal = audio.emplace_back(mixed(pink_noise(length, -20, channel + 1), shared));
        for (size_t i = 0; i < length; ++i) signal[i] *= i * 5 / road.rate % 4 == 2 ? 4.0f : 0.25f;
    }
    return audio;
}

// The channels one behind the other.
Signal render(const Road& road) {
    std::vector<Switch> rows;
    for (const std::string_view name : road.switches) {
        rows.push_back(*std::ranges::find(all_switches(), name, &Switch::name));
    }
    RigOptions options = {.rate = road.rate};
    for (const Switch& row : rows) road.with_the_rest ? row.open_with_the_rest(options) : row.open(options);
    Rig rig(options);
    for (const Switch& row : rows) road.with_the_rest ? row.set_with_the_rest(rig, true) : row.set(rig, true);
    tav_gmx_output_mode_set(rig, road.mode, 0, nullptr);

    Signal output;
    for (const Signal& channel : rig.run(programme(road, rig.seconds(road.seconds)), road.format)) {
        output.insert(output.end(), channel.begin(), channel.end());
    }
    return output;
}

bool write(const Road& road) {
    const Signal ours = render(road);
    return std::fwrite(ours.data(), sizeof(float), ours.size(), stdout) == ours.size();
}

bool compare(const Road& road) {
    constexpr double kSoftestDb = -80;
    const Signal ours = render(road);
    Signal theirs(ours.size());
    const bool is_whole = std::fread(theirs.data(), sizeof(float), theirs.size(), stdin) == theirs.size();
    const double difference_db = residual_db(theirs, ours, 0);
    const bool is_same = is_whole && rms_db(ours) > kSoftestDb && difference_db <= kToleranceDb;
    std::printf("%-40s difference %6.1f dB%s\n", road.name, difference_db, is_same ? "" : "  FAILED");
    return is_same;
}

}  // namespace
}  // namespace tav::test

int main(int argc, char** argv) {
    using namespace tav::test;
    const std::string_view command = argc == 2 ? argv[1] : "";
    if (command != "write" && command != "compare") {
        std::fputs("usage: main_roads write | main_roads compare\n", stderr);
        return 2;
    }
    return std::ranges::count_if(kRoads, command == "write" ? write : compare) == std::ssize(kRoads) ? 0 : 1;
}
