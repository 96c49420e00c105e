/*
 * Settles where the leveller runs in a block and carries its state on to the next. The constructor
 * chooses the place and counts any hold, set_up then prepares the state, and run_early or run_late
 * feeds levels through the shared run. What must last lives in core.leveler, not in the object.
 * When the leveller runs late, add_late_gains needs run_late to have gone first.
 */
#include "core/chain/leveler_stage.h"

#include <algorithm>
#include <array>
#include <functional>
#include <span>

#include "core/instance.h"
#include "signal/power_sum.h"

namespace tav {
namespace {

// Noise is told from programme only in mono or stereo that is played over two speakers or headphones.
bool allows_noise_detection(uint32_t input_channels, tav_gmx_output_mode mode) {
    return input_channels <= 2 &&
           (tav_gmx_get_process_channels(mode) <= 2 || is_headphone_mode(mode) || is_adaptive_speaker_mode(mode));
}

// A late run levels the front pair. Further channels, such as a woofer, keep their level.
uint32_t levelled_channels(uint32_t channels) { return std::min(channels, 2u); }

}  // namespace

LevelerStage::LevelerStage(tav_gmx_instance& core, const Decisions& decisions)
    : core_(core), decisions_(decisions), path_(decisions.leveler_path) {
    Leveler& leveler = core.leveler;
    leveler.params.leveler_silence_flag = false;
    // `leveler_path` is where the leveller last ran, and starting from off is no move. An early
    // run updates it at once, so from the second block on hold_count alone keeps that hold going.
    // With a delay of 3 the count goes 1, 2, 3 over three held blocks; the fourth fails the test
    // and resets it to 0.
    const bool moves =
        decisions.leveler_active && leveler.leveler_path != LevelerPath::kOff && leveler.leveler_path != path_;
    if ((moves || leveler.hold_count > 0) && leveler.hold_count < core.bass_delay_blocks) {
        ++leveler.hold_count;
        holds_late_gains_ = runs_early();
        if (runs_late()) path_ = LevelerPath::kOff;
    } else {
        leveler.hold_count = 0;
    }
}

bool LevelerStage::found_long_silence() const { return core_.leveler.params.leveler_silence_flag; }

void LevelerStage::set_up(uint32_t groups) const {
    Leveler& leveler = core_.leveler;
    // A late run lays out the state for its own channel count. Doing it here as well would restart
    // the state twice in a block whenever the two counts differ.
    if (!runs_late()) lay_out_for(groups);
    if (!decisions_.leveler_active) {
        leveler.leveler_path = LevelerPath::kOff;
        leveler.output_gain = 0.0f;
    }
    if (!decisions_.leveler_active || leveler.leveler_path != path_) leveler.params.leveler_first_block = true;
}

void LevelerStage::run_early(tav_gmx_pvt_cqmf_block& block, const BandVectors& vectors,
                             tav_gmx_pvt_band_gain_accumulator& reported, void* scratch) const {
    LevelerGains gains = {.pending = block.pending_gain, .applied = block.applied_gain};
    run(vectors, reported, gains, scratch);
    block.pending_gain = gains.pending;
    block.applied_gain = gains.applied;
    // The headphone stage reads this when it mixes the virtualized pair with the dry one.
    block.leveler_weight = gains.noise_weight;
}

tav_gmx_pvt_log_gain LevelerStage::run_late(tav_gmx_pvt_log_gain boost, const BandVectors& vectors,
                                            tav_gmx_pvt_band_gain_accumulator& reported, void* scratch) const {
    const tav_gmx_pvt_band_vector& levels = vectors.levels;
    lay_out_for(levels.channels);

    // The sum of the pair goes in as a mono programme does: beside a silent channel.
    BandArray sum = in_all_bands(kLogSilence);
    BandArray silence = sum;
    if (levels.channels > 0) std::copy_n(levels.rows[0], levels.bands, sum.begin());
    // Starts at 1 because row 0 is already in the sum; with no channels at all the sum stays
    // silent.
    for (uint32_t channel = 1; channel < levelled_channels(levels.channels); ++channel) {
        add_powers(sum.data(), levels.rows[channel], levels.bands);
    }
    map_bands(sum.data(), levels.bands, std::minus<F4>(), sum.data(), dialogue_gains.data());

    // A reference, so the run writes straight into core.leveler, where the gains outlast this
    // object and can be held after a move to early.
    BandArray& late_gains = core_.leveler.late_gains = {};
    BandArray unused_gains{};
    const std::array level_rows = {sum.data(), silence.data()};
    const std::array gain_rows = {late_gains.data(), unused_gains.data()};
    const BandVectors pair = {{2, levels.bands, level_rows.data(), 2, kMaxBands},
                              {2, levels.bands, gain_rows.data(), 2, kMaxBands}};
    LevelerGains gains = {.pending = boost};
    run(pair, reported, gains, scratch);
    return std::min(gains.pending, kMaxSystemGain);
}

void LevelerStage::add_late_gains(const BandVectors& vectors) const {
    // Changing the levels along with the gains keeps them true to the signal as it will be once
    // the gains are applied.
    for (const tav_gmx_pvt_band_vector* vector : {&vectors.levels, &vectors.gains}) {
        const uint32_t channels = runs_late() ? levelled_channels(vector->channels) : vector->channels;
        for (float* row : std::span(vector->rows, channels)) {
            add_bands(row, core_.leveler.late_gains.data(), vector->bands);
        }
    }
}

void LevelerStage::lay_out_for(uint32_t channels) const {
    Leveler& leveler = core_.leveler;
    // An unchanged count must keep its state, since the lines below restart the leveller and flag
    // the preset as changed.
    if (leveler.leveler_channels == channels) return;
    const tav_gmx_pvt_coefs& coefs = *core_.coefs;
    leveler.state = TAV_GMX_PVT_volume_and_ieq_init(coefs.leveler_coefs, channels, coefs.band_count, leveler.memory);
    leveler.leveler_channels = channels;
    leveler.params.leveler_first_block = leveler.params.ieq_preset_changed = true;
}

void LevelerStage::run(const BandVectors& vectors, tav_gmx_pvt_band_gain_accumulator& reported, LevelerGains& gains,
                       void* scratch) const {
    Leveler& leveler = core_.leveler;
    const bool detects_noise = allows_noise_detection(decisions_.input_channels, core_.output.mode.active);
    if (!detects_noise) core_.steering.leveler_noise_weight = kNoiseWeightUnavailable;
    const LevelerSteering steering = {.values = core_.steering,
                                      .enables = decisions_.steering,
                                      .suppress_noise = decisions_.steering.leveler && detects_noise};
    tav_gmx_volume_and_ieq_process(&core_.gains, &leveler.params, leveler.state, core_.coefs->leveler_coefs,
                                   &leveler.ieq_preset, &steering, &vectors, &reported, &gains, scratch);
    // The surround and dialogue processors read this gain in the next block, before the leveller
    // runs again, and the next constructor compares the place to detect a move.
    leveler.output_gain = gains.output;
    leveler.leveler_path = path_;
}

}  // namespace tav
