// Drives a core through its public interface, in blocks of exactly the queried sizes that are dirty and misaligned.
//
//     Rig rig({.rate = 96000});
//     tav_gmx_system_gain_set(rig, -96);
//     const Audio out = rig.run(on_channel(k5_1, kCentre, sine(rig.blocks(20), 1000, rig.rate(), -30)), k5_1);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/tav_gmx.h"
#include "signal/layout.h"
#include "support/memory.h"
#include "support/meters.h"
#include "support/signals.h"

namespace tav::test {

// One signal per channel, all of one length.
using Audio = std::vector<Signal>;

inline constexpr auto kInputFormats = kAllFormats;
inline constexpr std::array kRates = {32000, 44100, 48000, 88200, 96000, 176400, 192000};

Audio silence(tav_gmx_process_format format, size_t length);
// Silent but for one channel.
Audio on_channel(tav_gmx_process_format format, uint32_t channel, const Signal& signal);
// Independent white noise on every channel.
Audio noise_on_all(tav_gmx_process_format format, size_t length, double rms_db, uint32_t seed = 1);
// Also tells NaNs and the two zeros apart.
bool same_bits(const Audio& a, const Audio& b);

struct RigOptions {
    int32_t rate = 48000;
    bool low_latency = true;
    int32_t variant = TAV_GMX_VARIANT_FULL;
    int32_t max_channels = TAV_GMX_MAX_CHANNELS;
    int32_t bass_path = TAV_GMX_BASS_PATH_NONE;
    bool content_analysis = false;
    bool binaural_analysis = false;
    // What both blocks hold at the start, and the scratch again before every call. 0xFF reads as NaN.
    uint8_t fill = 0xFF;
    size_t misalignment = 1;

    tav_gmx_init_info info() const;
};

class Rig {
public:
    explicit Rig(const RigOptions& options = {});
    ~Rig();

    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // So that a rig can stand first in any call of the core.
    operator tav_gmx_instance*() const { return core_; }

    int32_t rate() const { return options_.rate; }
    size_t block_length() const;
    // In samples, both rounded up to whole blocks.
    size_t blocks(size_t count) const { return count * block_length(); }
    size_t seconds(double time) const;
    // Of the core without a bass path.
    size_t delay() const;
    // Filled afresh.
    void* scratch();

    // Continues the stream with whole blocks of input. The output has as many channels as prepare reported; the test
    // fails if process writes any other number.
    Audio run(const Audio& input, tav_gmx_process_format format = kStereo);

    // The settled gain in dB from one input channel to every output, for a tone at `rms_db`.
    std::vector<double> tone_gains_db(tav_gmx_process_format format, uint32_t channel, double hz, double rms_db = -30,
                                      size_t block_count = 12);

    // What `run` gives to prepare.
    size_t blocks_per_call = TAV_GMX_MAX_BLOCKS;
    std::optional<tav_gmx_mi_metadata> metadata;
    std::optional<tav_gmx_downmix_coefs> downmix;
    std::optional<tav_gmx_drc_profile> profile;
    std::optional<tav_gmx_render_matrix> render_matrix;

    // What the last process call returned.
    tav_gmx_mi_metadata last_metadata{};

private:
    void run_buffer(const Audio& input, tav_gmx_process_format format, size_t start, size_t length, Audio& output);

    RigOptions options_;
    tav_gmx_init_info info_;
    size_t scratch_bytes_;
    Memory persistent_;
    Memory scratch_;
    tav_gmx_instance* core_;
};

// Without the volmax boost and the regulator, so that a level shows one stage's gain alone.
inline void open_bare(Rig& rig) {
    tav_gmx_volmax_boost_set(rig, 0);
    tav_gmx_regulator_enable_set(rig, 0);
}

}  // namespace tav::test
