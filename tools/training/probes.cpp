/*
 * Turns a probe's recordings into a fixed stretch of stereo audio at a chosen rate and averages
 * what the analysis reports for it. load joins the matching files, repeats them to 14 seconds and
 * sets their level, then read_probe passes the result to analyse_audio and takes means over the
 * clips after the first 10 seconds. Missing recordings travel through as empty audio, which gives
 * no clips and so a false result.
 */
#include "training/probes.h"

#include <glob.h>
#include <sndfile.h>

#include <cmath>
#include <numeric>
#include <span>
#include <string>
#include <vector>

namespace tav::training {
namespace {

constexpr double kSeconds = 14;
// Must stay below kSeconds, or no clips would be left to average.
constexpr double kSettlingSeconds = 10;
constexpr float kRms = 0.05f;

struct Frame {
    float left;
    float right;
};

// The straight-line interpolation dulls the treble a little, which is as good a test as any.
void append_file(std::vector<Frame>& frames, const char* path, double start_s, int32_t rate) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    // A file that can't be opened adds nothing, and the remaining ones are still used.
    if (file == nullptr) return;
    const auto wanted = static_cast<sf_count_t>(kSeconds * info.samplerate);
    std::vector<float> samples(wanted * info.channels);
    sf_seek(file, std::llround(start_s * info.samplerate), SEEK_SET);
    const sf_count_t count = sf_readf_float(file, samples.data(), wanted);
    sf_close(file);

    // Stops while a following frame exists to interpolate towards. From 44100 to 48000, output
    // frame 1 falls at source frame 0 with fraction 44100 / 48000, about 0.92. The product needs
    // 64 bits, as 672000 * 44100 is far beyond 32.
    for (int64_t frame = 0; frame * info.samplerate / rate + 1 < count; ++frame) {
        const float* before = &samples[frame * info.samplerate / rate * info.channels];
        const float fraction = static_cast<float>(frame * info.samplerate % rate) / static_cast<float>(rate);
        const auto at = [&](int channel) {
            return std::lerp(before[channel], before[info.channels + channel], fraction);
        };
        // First and last channel: a mono file gives the same signal on both sides.
        frames.push_back({at(0), at(info.channels - 1)});
    }
}

// Left, then right, repeated to the probe's length; empty without recordings.
std::vector<float> load(const Probe& probe, int32_t rate) {
    std::vector<Frame> frames;
    glob_t found{};
    glob((std::string(probe.folder) + "/" + probe.pattern).c_str(), 0, nullptr, &found);
    // glob sorts the paths by default, which keeps the joined audio in the same order from run to
    // run.
    for (const char* path : std::span(found.gl_pathv, found.gl_pathc)) append_file(frames, path, probe.start_s, rate);
    globfree(&found);
    if (frames.empty()) return {};

    const auto length = static_cast<size_t>(kSeconds * rate);
    std::vector<float> samples(2 * length);
    for (size_t i = 0; i < length; ++i) {
        samples[i] = frames[i % frames.size()].left;
        samples[length + i] = frames[i % frames.size()].right;
    }
    // One gain for both channels keeps the balance between them: a level of 0.1 gives a gain of
    // 0.5. The sum is kept in double because it starts from 0.0.
    const double energy = std::inner_product(samples.begin(), samples.end(), samples.begin(), 0.0);
    const auto gain = static_cast<float>(kRms / std::sqrt(energy / static_cast<double>(samples.size())));
    for (float& sample : samples) sample *= gain;
    return samples;
}

template <size_t kSize>
std::array<float, kSize> mean_of(std::span<const Clip> clips, std::array<float, kSize> Clip::*member) {
    std::array<float, kSize> mean{};
    for (const Clip& clip : clips) {
        for (size_t i = 0; i < kSize; ++i) mean[i] += (clip.*member)[i] / static_cast<float>(clips.size());
    }
    return mean;
}

}  // namespace

bool read_probe(uint32_t probe, int32_t rate, Reading* reading) {
    if (probe >= kProbes.size()) return false;
    const std::vector<float> samples = load(kProbes[probe], rate);
    const Audio audio = {samples.data(), 2, static_cast<uint32_t>(samples.size() / 2), rate};
    const Setup setup = {.low_latency = 1, .steers_by_content = 1, .steers_by_binaural = 1, .models = nullptr};
    std::vector<Clip> clips(audio.frames / kSamplesPerClip);
    if (clips.empty() || !analyse_audio(&audio, &setup, clips.data())) return false;

    // At 48000, 672000 frames make 328 clips and the first 480000 / 2048 = 234 are skipped, so the
    // means cover the last 94.
    const auto settled =
        std::span<const Clip>(clips).subspan(static_cast<size_t>(kSettlingSeconds * rate) / kSamplesPerClip);
    *reading = {mean_of(settled, &Clip::stump_sums), mean_of(settled, &Clip::metadata)};
    return true;
}

}  // namespace tav::training
