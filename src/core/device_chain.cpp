/*
 * Each block first passes through the band stages and then through the end chain. The band stages
 * measure one level per band for each live channel, and then let every enabled stage add its gain
 * to a running sum while it keeps the levels in step, so that a later stage sees the effect of the
 * earlier ones. The bins are multiplied once at the end, or not at all when no stage has band
 * gains, in which case the gain is left to the end chain. The regulators also read the end chain's
 * limiter gains, which closes a loop from one block to the next.
 */
#include "core/device_chain.h"

#include <algorithm>
#include <utility>

#include "base/arena.h"
#include "dynamics/band_gains.h"
#include "dynamics/leveller/volume_and_ieq.h"
#include "dynamics/visualizer.h"

namespace tav {
namespace {

using State = tav_gmx_pvt_virt_chain_state;
using Settings = tav_gmx_pvt_virt_chain_settings;

// Together these bring the band levels to the scale of the regulator's thresholds, where 0 is full scale.
constexpr tav_gmx_pvt_log_gain kRegulatorTrackerOffset = 0.15400462f;  // 20.02 dB
// The two offsets add up to 26.02 dB, the opposite of kDeviceFullScale, so a band level that
// stands at kDeviceFullScale reads 0 once both are added.
constexpr tav_gmx_pvt_log_gain kRegulatorExcitationOffset = log_gain_from_db(6);

// The visualizer shows half of the bass enhancer's gain.
constexpr float kBassEnhancerShown = 0.5f;

// Serves both to count the memory and to hand it out, so the two cannot drift apart. All pieces
// must be taken before the check for a counting arena, or the reported size would come out too
// small; nothing may be initialized ahead of that check, as there is no real memory yet.
State* lay_out(Arena& arena, uint32_t channels, const tav_gmx_pvt_coefs* coefs) {
    State* state = arena.make<State>();
    void* regulator = arena.take_bytes(TAV_GMX_PVT_arle_query_memory());
    void* woofer_regulator = arena.take_bytes(TAV_GMX_PVT_arle_query_memory());
    void* bass_compressor = arena.take_bytes(TAV_GMX_PVT_bass_mbdrc_query_memory());
    void* end_chain = arena.take_bytes(TAV_GMX_PVT_tav_gmx_end_chain_query_memory(coefs, channels));
    if (arena.is_counting()) return nullptr;
    state->regulator = TAV_GMX_PVT_arle_init(coefs->regulator_coefs, coefs->band_centres, regulator);
    state->woofer_regulator = TAV_GMX_PVT_arle_init(coefs->regulator_coefs, coefs->band_centres, woofer_regulator);
    state->bass_compressor = TAV_GMX_PVT_bass_mbdrc_init(bass_compressor);
    state->end_chain = TAV_GMX_PVT_tav_gmx_end_chain_init(end_chain, channels, coefs);
    return state;
}

// The channels that are not silent, each with its group in the band vectors.
struct LiveChannels {
    // Numbers the live channels without gaps. With four channels of which channel 1 is silent,
    // group_of starts 0, kNoGroup, 1, 2, channel_of starts 0, 2, 3, and count is 3.
    explicit LiveChannels(const tav_gmx_pvt_cqmf_block& block) {
        group_of.fill(kNoGroup);
        for (uint32_t channel = 0; channel < block.clvec.channels; ++channel) {
            if (block.is_silent(channel)) continue;
            group_of[channel] = static_cast<int32_t>(count);
            channel_of[count++] = channel;
        }
    }

    uint32_t count = 0;
    GroupMap group_of;
    // Only the first `count` entries mean anything; the others stay 0, which is also a valid
    // channel number.
    std::array<uint32_t, kMaxChannels> channel_of{};
};

// Some rows of a band vector, as a vector.
class RowSelection {
public:
    // Copies the row pointers and not the rows, so whatever is written through the selection lands
    // in the whole vector. `keep` is asked with the group number in the whole vector; inside the
    // selection the kept rows close up, so the row numbers there can differ.
    template <typename Keep>
    RowSelection(const tav_gmx_pvt_band_vector& whole, Keep keep) : vector_(whole) {
        vector_.rows = rows_.data();
        vector_.channels = 0;
        for (uint32_t group = 0; group < whole.channels; ++group) {
            if (keep(group)) rows_[vector_.channels++] = whole.rows[group];
        }
    }

    // The vector points at this object's own array of rows, and a copy would go on pointing at the
    // array of the original.
    RowSelection(const RowSelection&) = delete;
    RowSelection& operator=(const RowSelection&) = delete;

    const tav_gmx_pvt_band_vector* get() const { return &vector_; }

private:
    std::array<float*, kMaxChannels> rows_{};
    tav_gmx_pvt_band_vector vector_;
};

// The band levels of the programme itself, before anything that is tuned to the device.
class ProgrammeLevels {
public:
    // The rows are left uninitialized here and get their contents in take(); until then the vector
    // reports no channels, which keeps readers away from them.
    ProgrammeLevels() = default;
    ProgrammeLevels(const ProgrammeLevels&) = delete;
    ProgrammeLevels& operator=(const ProgrammeLevels&) = delete;

    // The levels were measured behind the complex equalizer, so its band gains are subtracted
    // again: a band that reads -20 dB with 3 dB of equalizer boost is kept as -23 dB. This must be
    // a copy, as the stages that follow change the measured levels in place.
    void take(const tav_gmx_pvt_band_vector& levels, const LiveChannels& live,
              const tav_gmx_pvt_complex_equalizer_params& equalizer) {
        // Takes over the channel and band counts; the next line then redirects the rows to this
        // object's storage.
        vector_ = levels;
        vector_.rows = row_pointers_.data();
        for (uint32_t group = 0; group < live.count; ++group) {
            BandArray& row = rows_[group];
            row_pointers_[group] = row.data();
            // Copies kMaxBands values whatever the band count of the rate, so the source rows must
            // have room for that many.
            std::copy_n(levels.rows[group], kMaxBands, row.begin());
            if (const ComplexEqualizerChannel* tuning = active_equalizer(equalizer, live.channel_of[group])) {
                std::ranges::transform(row, tuning->band_gains, row.begin(), std::minus());
            }
        }
    }

    // Without channels until taken.
    const tav_gmx_pvt_band_vector& vector() const { return vector_; }

private:
    std::array<BandArray, kMaxChannels> rows_;
    std::array<float*, kMaxChannels> row_pointers_;
    tav_gmx_pvt_band_vector vector_{};
};

// One block on its way through the band stages.
struct Pass {
    State& state;
    const Settings& settings;
    const DeviceTuning& tuning;
    const tav_gmx_pvt_coefs& coefs;
    const tav_gmx_pvt_cqmf_block& block;
    BandVectors& vectors;
    const DeviceReports& reports;
    const LiveChannels live;
    // Starts as the part of the system gain that is still to be applied, and is replaced by what
    // the leveller returns when it runs late. It is not contained in the band levels, so each
    // stage that needs the final level has to account for it.
    tav_gmx_pvt_log_gain boost;
};

// Clears the regulator only in the block where it goes from on to off, so that it starts afresh
// when it is turned on again. The exchange stands first in the condition because it must run in
// every block to record the new switch position.
void follow_switch(tav_gmx_pvt_arle_state* regulator, bool& was_on, bool is_on, RegulatorMode mode) {
    if (std::exchange(was_on, is_on) && !is_on) TAV_GMX_PVT_arle_clear_state(regulator);
    TAV_GMX_PVT_arle_set_mode(regulator, mode);
}

void follow_regulator_switches(const Pass& pass) {
    const auto& active = pass.tuning.regulator.active;
    const RegulatorMode mode =
        active.speaker_distortion_enable ? RegulatorMode::kSpeakerDistortion : RegulatorMode::kPeakRelief;
    State& state = pass.state;
    follow_switch(state.regulator, state.regulator_was_on, active.enable, mode);
    follow_switch(state.woofer_regulator, state.woofer_regulator_was_on, pass.settings.woofer.is_regulated, mode);
}

// The shift has yet to be applied to the audio, but subtracting it from the reference makes the
// levels read as if it already were. Both vectors get the live channel count, because the later
// stages walk them in parallel.
void measure_levels(const Pass& pass, tav_gmx_pvt_log_gain reference) {
    BandVectors& vectors = pass.vectors;
    vectors.levels.channels = vectors.gains.channels = pass.live.count;
    TAV_GMX_PVT_q2le_process(&pass.block.clvec, reference - pass.settings.gains.shift, pass.coefs.band_ends,
                             pass.coefs.band_level_factor, pass.live.group_of.data(), &vectors.levels, &vectors.gains);
}

// The leveller judges the programme on the front end's scale: from full scale, and before the pre-gain and the volume.
void measure_and_level(Pass& pass, void* scratch) {
    const LevelerStage& leveler = pass.settings.leveler;
    if (leveler.runs_late()) {
        const DeviceGains& gains = pass.settings.gains;
        // The gains already in the audio move the reference along with it. With 6 dB of
        // attenuation applied, the reference is -32.02 dB, and a band at that level reads 0 to the
        // leveller, just as it would have at full volume. The clamp keeps a muted volume from
        // pushing the reference below silence.
        const tav_gmx_pvt_log_gain reference = std::max(gains.pre + gains.applied, kLogSilence) + kDeviceFullScale;
        measure_levels(pass, reference);
        pass.boost = leveler.run_late(pass.boost, pass.vectors, pass.reports.visualizer.gains, scratch);
        for (float* row : std::span(pass.vectors.levels.rows, pass.live.count)) {
            // Puts the levels back on the scale that the other branch measures on, since the
            // following stages compare them with kDeviceFullScale.
            for (float& level : std::span(row, pass.coefs.band_count)) level += reference;
        }
    } else {
        measure_levels(pass, 0.0f);
    }
    // Stands outside the branches, as the leveller can have gains to add here without having run
    // late.
    if (leveler.has_late_gains()) leveler.add_late_gains(pass.vectors);
}

// Changes the level and the gain together but leaves the audio alone. The level stops at
// kLogSilence, whereas the gain takes the full curve, so the two can move by different amounts in
// a very quiet band.
void add_curve(const BandVectors& vectors, uint32_t group, const tav_gmx_pvt_log_gain* curve) {
    float* levels = vectors.levels.rows[group];
    float* gains = vectors.gains.rows[group];
    for (uint32_t band = 0; band < vectors.levels.bands; ++band) {
        levels[band] = std::max(levels[band] + curve[band], kLogSilence);
        gains[band] += curve[band];
    }
}

// The curve goes to every live group, but into the visualizer just once, so the display does not
// depend on the number of channels. With a share of 0.5, a 6 dB band raises the levels by 6 dB and
// the displayed gain by 3 dB.
void add_shared_curve(const Pass& pass, const BandArray& curve, float shown_share) {
    for (uint32_t group = 0; group < pass.live.count; ++group) add_curve(pass.vectors, group, curve.data());
    for (uint32_t band = 0; band < pass.coefs.band_count; ++band) {
        pass.reports.visualizer.gains[band] += db16_from_log_gain(curve[band] * shown_share);
    }
}

// The visualizer shows what the listener has chosen, and nothing of what follows.
void add_listener_curves(const Pass& pass) {
    const DeviceTuning& tuning = pass.tuning;
    if (tuning.graphic_equalizer.enable.active) add_shared_curve(pass, tuning.graphic_equalizer.gains, 1.0f);
    if (tuning.bass_enhancer.enable.active) add_shared_curve(pass, tuning.bass_enhancer.gains, kBassEnhancerShown);
    // Runs even when both curves are off, and must come before the optimizer, the compressor and
    // the regulators change the levels.
    TAV_GMX_PVT_visualizer_excitations_update(pass.vectors.levels.rows, pass.reports.visualizer.levels.data(),
                                              pass.coefs.band_count, static_cast<int32_t>(pass.live.count));
}

void add_optimizer_curves(const Pass& pass) {
    const auto* optimizer = pass.tuning.audio_optimizer;
    if (!TAV_GMX_PVT_tav_pvt_audio_optimizer_param_is_enabled(optimizer)) return;
    const auto* curves = TAV_GMX_PVT_tav_pvt_audio_optimizer_param_get_interp_gains(optimizer);
    for (uint32_t group = 0; group < pass.live.count; ++group) {
        // The curves are stored by channel and the vectors by group, hence the translation. A null
        // curve leaves its channel as it is.
        if (const auto* curve = curves[pass.live.channel_of[group]]) add_curve(pass.vectors, group, curve);
    }
}

void compress_bass(const Pass& pass) {
    const tav_gmx_pvt_bass_mbdrc_params& params = pass.tuning.bass_compressor;
    if (!params.enable.active) return;
    // The compressor takes an array of pointers, one per band; they point into the tuning and are
    // needed only during the call.
    std::array<const tav_gmx_pvt_mbdrc_band_coefs*, kBassCompressorBands> bands;
    std::ranges::transform(params.coefs, bands.begin(), [](const auto& band) { return &band; });
    // The reference follows the system gain that is already in the audio: with 10 dB of
    // attenuation applied it drops from -26.02 to -36.02 dB.
    TAV_GMX_PVT_bass_mbdrc_process(&pass.vectors.levels, &pass.vectors.gains, bands.data(), pass.state.bass_compressor,
                                   kDeviceFullScale + pass.settings.gains.applied);
}

template <typename Keep>
void regulate_groups(const Pass& pass, tav_gmx_pvt_arle_state* regulator, const RegulatorInput& input,
                     RegulatorMeters& meters, Keep keep) {
    // Both selections use the same `keep`, so row n of the levels and row n of the gains belong to
    // the same channel. If no group is kept, the regulator is not run and its state and meters
    // stay untouched.
    const RowSelection levels(pass.vectors.levels, keep);
    const RowSelection gains(pass.vectors.gains, keep);
    if (levels.get()->channels > 0) TAV_GMX_PVT_arle_process(regulator, &input, levels.get(), gains.get(), &meters);
}

// The woofer's regulator runs only along with the main one.
void regulate(const Pass& pass, const ProgrammeLevels& programme) {
    const auto& active = pass.tuning.regulator.active;
    if (!active.enable) return;
    const State& state = pass.state;
    const WooferChoice& woofer = pass.settings.woofer;
    // With an unregulated woofer this is false for every group, and the main regulator gets them
    // all. Otherwise the woofer's group goes to its own regulator alone, so no channel is
    // regulated twice.
    const auto is_woofer = [&](uint32_t group) {
        return woofer.is_regulated && pass.live.channel_of[group] == woofer.channel;
    };
    const auto is_main = [&](uint32_t group) { return !is_woofer(group); };
    const RegulatorControl control = {.timbre_preservation = active.timbre_preservation,
                                      .post_gain = pass.settings.gains.post,
                                      .excitation_offset = pass.boost + kRegulatorExcitationOffset,
                                      .overdrive = active.overdrive,
                                      .tracker_offset = kRegulatorTrackerOffset};

    // Uses the same filter as the levels, to keep the rows aligned. It has no channels when the
    // programme levels were not taken, that is, with speaker distortion mode off.
    const RowSelection main_programme(programme.vector(), is_main);
    const RegulatorInput main_input = {
        .control = control,
        .stress = TAV_GMX_PVT_tav_gmx_end_chain_get_limiter_gain(state.end_chain),
        .tuning = &active.main,
        .programme_levels = main_programme.get(),
        .stress_amounts = std::span(active.stress_amounts).first(active.stress_count),
        .distortion_slope = active.distortion_slope,
        .is_silence = pass.settings.leveler.found_long_silence(),
        .sibilance_enable = active.sibilance_enable,
        .sibilance_amounts = std::span(active.sibilance_amounts).first(active.sibilance_count)};
    regulate_groups(pass, state.regulator, main_input, pass.reports.tuning_info.main, is_main);

    // The fields that are not named here, among them the programme levels and the sibilance
    // settings, keep their defaults.
    const RegulatorInput woofer_input = {.control = control,
                                         .stress = tav_gmx_end_chain_get_woofer_limiter_gain(state.end_chain),
                                         .tuning = &active.woofer};
    regulate_groups(pass, state.woofer_regulator, woofer_input, pass.reports.tuning_info.woofer, is_woofer);
}

// The complex equalizer is missing on purpose, as it works on the bins directly; the leveller's
// late gains are asked for separately by the caller. A new stage that adds band gains must be
// listed here, or its gains are dropped whenever it is the only one enabled.
bool has_band_gains(const DeviceTuning& tuning) {
    return tuning.regulator.active.enable || tuning.graphic_equalizer.enable.active ||
           tuning.bass_enhancer.enable.active || tuning.bass_compressor.enable.active ||
           TAV_GMX_PVT_tav_pvt_audio_optimizer_param_is_enabled(tuning.audio_optimizer);
}

// A broadband boost stops where the loudest band would pass full scale.
tav_gmx_pvt_log_gain boost_that_fits(const Pass& pass) {
    if (pass.boost <= 0.0f) return pass.boost;
    // If the loudest band is at -30.02 dB, there are 4 dB left up to -26.02 dB, and a boost of 6
    // dB is cut to 4 dB. A boost of zero or below has passed through unchanged above.
    return std::min(pass.boost, kDeviceFullScale - std::ranges::max(loudest_levels(pass.vectors.levels)));
}

// Returns the gain that is left for the end chain.
tav_gmx_pvt_log_gain process_bands(Pass& pass, void* scratch) {
    const tav_gmx_pvt_log_gain shift = pass.settings.gains.shift;
    // Must stay ahead of the early return below, or turning off the last active stage would go
    // unnoticed and leave old regulator state behind.
    follow_regulator_switches(pass);
    // Has to precede the measurement, because take() subtracts the equalizer's gains from the
    // measured levels.
    apply_complex_equalizer(*pass.tuning.complex_equalizer, pass.block);
    measure_and_level(pass, scratch);

    ProgrammeLevels programme;
    // The copy is made before the listener's curves are added, and only for the mode in which the
    // regulator gets to see it.
    if (pass.tuning.regulator.active.speaker_distortion_enable) {
        programme.take(pass.vectors.levels, pass.live, *pass.tuning.complex_equalizer);
    }
    add_listener_curves(pass);
    // Without band gains a single broadband gain does the work, and the multiplication of the bins
    // is left out. The shift is added in full after the limit, because the levels that set the
    // limit already include it.
    if (!has_band_gains(pass.tuning) && !pass.settings.leveler.has_late_gains()) return boost_that_fits(pass) + shift;

    add_optimizer_curves(pass);
    compress_bass(pass);
    regulate(pass, programme);
    // Boost and shift go into the bins here, so 0 is returned to keep the end chain from applying
    // them again. The ceiling is lowered by the boost because the levels lack it: a 6 dB boost
    // turns -26.02 into -32.02 dB.
    apply_band_gains(pass.block, pass.vectors, pass.live.group_of, pass.coefs.band_ends, pass.boost + shift,
                     kDeviceFullScale - pass.boost);
    return 0.0f;
}

}  // namespace

// Resets the contents of the stages but keeps the pointers and the two switch flags, so a
// regulator that was on still counts as on in the next block.
void clear_device_chain(State& state) {
    TAV_GMX_PVT_arle_clear_state(state.regulator);
    TAV_GMX_PVT_arle_clear_state(state.woofer_regulator);
    *state.bass_compressor = {};
    clear_end_chain(*state.end_chain);
}

}  // namespace tav

using namespace tav;

uint32_t TAV_GMX_PVT_tav_gmx_virt_chain_query_mem(const tav_gmx_pvt_coefs* coefs, uint32_t channels) {
    return bytes_for(lay_out, channels, coefs);
}

// The maximum is enough, because the leveller is done with the scratch memory before the end chain
// gets it.
uint32_t TAV_GMX_PVT_tav_gmx_virt_chain_query_scratch(const tav_gmx_pvt_coefs* coefs) {
    return std::max(TAV_GMX_PVT_volume_and_ieq_query_scratch(), TAV_GMX_PVT_tav_gmx_end_chain_query_scratch(coefs));
}

// Expects memory of the size that the query gives for the same `coefs` and `channels`.
State* TAV_GMX_PVT_tav_gmx_virt_chain_init(void* memory, uint32_t channels, const tav_gmx_pvt_coefs* coefs) {
    Arena arena(memory);
    return lay_out(arena, channels, coefs);
}

// Releases nothing of the memory block itself, which belongs to the caller.
void TAV_GMX_PVT_tav_gmx_virt_chain_close(State* state) { TAV_GMX_PVT_tav_gmx_end_chain_close(state->end_chain); }

void TAV_GMX_PVT_tav_gmx_virt_chain_process(State* state, const Settings* settings, const tav_gmx_pvt_coefs* coefs,
                                            tav_gmx_pvt_cqmf_block* block, BandVectors* vectors,
                                            tav_gmx_pvt_sample_block* out, const DeviceReports* reports,
                                            void* scratch) {
    // The live channels are determined once per block, so all stages agree on the group numbers.
    Pass pass = {.state = *state,
                 .settings = *settings,
                 .tuning = settings->tuning,
                 .coefs = *coefs,
                 .block = *block,
                 .vectors = *vectors,
                 .reports = *reports,
                 .live = LiveChannels(*block),
                 .boost = settings->gains.boost};
    // Has to finish before the end chain starts, since that uses up the block's rows.
    const tav_gmx_pvt_log_gain output_gain = process_bands(pass, scratch);
    TAV_GMX_PVT_tav_gmx_end_chain_process(state->end_chain, coefs, block, out, output_gain, settings->legacy,
                                          settings->woofer.is_regulated, settings->woofer.channel,
                                          settings->limiter_peak, &settings->hearing_protection, scratch);
}
