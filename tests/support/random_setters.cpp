// Every setter and getter of the core, with arrays of exactly the lengths that the header asks for.
#include <algorithm>
#include <array>
#include <vector>

#include "signal/bands.h"
#include "support/random_core.h"

namespace tav::test {
namespace {

using Core = tav_gmx_instance*;
using Values = Choices::Values;

// std::array deduces one element type, so each setter in this list must have the same signature.
// One with another signature needs a list of its own or a wrapper in kOtherCalls.
constexpr std::array kEnables = {
    tav_gmx_graphic_equalizer_enable_set,
    tav_gmx_audio_optimizer_enable_set,
    tav_gmx_complex_equalizer_enable_set,
    tav_gmx_bass_extraction_enable_set,
    tav_gmx_bass_mbdrc_enable_set,
    tav_gmx_bass_enhancer_enable_set,
    tav_gmx_regulator_enable_set,
    tav_gmx_regulator_speaker_distortion_enable_set,
    tav_gmx_regulator_sibilance_suppress_enable_set,
    tav_gmx_woofer_regulator_enable,
    tav_gmx_de_enable_set,
    tav_gmx_rs_enable_set,
    tav_gmx_volume_leveler_enable_set,
    tav_gmx_volume_leveler_compressor_enable_set,
    tav_gmx_ieq_enable_set,
    tav_gmx_volume_modeler_enable_set,
    tav_gmx_process_optimizer_enable_set,
    tav_gmx_hearing_protection_enable_set,
    tav_gmx_surround_decoder_enable_set,
    tav_gmx_surround_decoder_center_spreading_enable_set,
    tav_gmx_ltrt3d_decoder_enable_set,
    tav_gmx_mi2ieq_steering_enable_set,
    tav_gmx_mi2zv_leveler_steering_enable_set,
    tav_gmx_mi2dialog_enhancer_steering_enable_set,
    tav_gmx_mi2surround_compressor_steering_enable_set,
    tav_gmx_mi2adaptive_virtualizer_steering_enable_set,
    tav_gmx_mi2virtualizer_binaural_steering_enable_set,
};

constexpr std::array kSignedSetters = {
    tav_gmx_virtual_bass_mode_set,
    tav_gmx_virtual_bass_overall_gain_set,
    tav_gmx_virtual_bass_slope_gain_set,
    tav_gmx_virtual_bass_blend_linear_gain_set,
    tav_gmx_virtual_bass_rolloff_gain_set,
    tav_gmx_bass_extraction_cutoff_frequency_set,
    tav_gmx_bass_enhancer_boost_set,
    tav_gmx_bass_enhancer_cutoff_frequency_set,
    tav_gmx_bass_enhancer_width_set,
    tav_gmx_regulator_overdrive_set,
    tav_gmx_regulator_timbre_preservation_set,
    tav_gmx_regulator_distortion_slope_set,
    tav_gmx_custom_woofer_channel_index_set,
    tav_gmx_de_amount_set,
    tav_gmx_de_ducking_set,
    tav_gmx_surround_boost_set,
    tav_gmx_rs_amount_set,
    tav_gmx_system_gain_set,
    tav_gmx_calibration_boost_set,
    tav_gmx_volmax_boost_set,
    tav_gmx_pregain_set,
    tav_gmx_postgain_set,
    tav_gmx_volume_modeler_calibration_set,
    tav_gmx_volume_leveler_out_target_set,
    tav_gmx_volume_leveler_in_target_set,
    tav_gmx_volume_leveler_amount_set,
    tav_gmx_ieq_amount_set,
    tav_gmx_height_filter_mode_set,
    tav_gmx_rear_height_filter_mode_set,
    tav_gmx_peak_limiter_peak_set,
    tav_gmx_hearing_protection_rms_averaging_time_win_len_set,
    tav_gmx_hearing_protection_rms_attenuation_target_set,
    tav_gmx_hearing_protection_attenuation_attack_time_set,
    tav_gmx_hearing_protection_attenuation_release_time_set,
    tav_gmx_ltrt3d_decoder_mode_set,
    tav_gmx_headphone_virtualizer_mode_set,
    tav_gmx_speaker_virtualizer_mode_set,
    tav_gmx_headphone_virtualizer_steerer_source_distance_set,
};

// Kept apart from the signed setters because their function pointers have another type. A drawn
// negative value reaches them as a large unsigned one.
constexpr std::array kUnsignedSetters = {
    tav_gmx_virtualizer_front_speaker_angle_set,         tav_gmx_virtualizer_surround_speaker_angle_set,
    tav_gmx_virtualizer_rear_surround_speaker_angle_set, tav_gmx_virtualizer_height_speaker_angle_set,
    tav_gmx_virtualizer_rear_height_speaker_angle_set,   tav_gmx_virtualizer_start_band_set,
    tav_gmx_advanced_speaker_virtualizer_start_bin_set,
};

// Also none, and one too many.
uint32_t point_count(Choices& choose) { return choose.below(TAV_GMX_MAX_BANDS + 2); }

// Pointers to arrays that are all alike; with `may_be_null` some are left out.
class Rows {
public:
    // All rows share one array, so a call costs few draws however many rows it has. Each bit of
    // `absent` stands for a row: 5, binary 101, leaves out rows 0 and 2.
    Rows(Choices& choose, size_t count, size_t length, bool may_be_null) : values_(choose.values(length)) {
        const uint32_t absent = may_be_null ? choose.byte() : 0;
        for (size_t row = 0; row < count; ++row) rows_.push_back((absent >> row & 1) != 0 ? nullptr : values_.data());
    }

    // The pointers last as long as this object. A temporary Rows in an argument list lives until
    // the end of the full expression, so until the setter has returned.
    const int32_t* const* get() const { return rows_.data(); }

private:
    Values values_;
    std::vector<const int32_t*> rows_;
};

// The setter is a template argument, not a parameter, so every instance has the same type as the
// plain functions below and can sit with them in kOtherCalls.
template <auto kSetter>
void set_pair(Core core, Choices& choose) {
    const Values pair = choose.values(2);
    kSetter(core, pair[0], pair[1]);
}

// kCount is the array length that the setter reads. Too small a number would make the core read
// past the end of the drawn values.
template <auto kSetter, size_t kCount>
void set_array(Core core, Choices& choose) {
    kSetter(core, choose.values(kCount).data());
}

template <auto kSetter>
void set_counted(Core core, Choices& choose) {
    // Up to 7 values; with a count of 0 the pointer may be null.
    const uint32_t count = choose.below(8);
    kSetter(core, count, choose.values(count).data());
}

// kCurves is the number of curves that share one frequency list. They go in one flat array of
// kCurves * count values, without a pointer for each.
template <auto kSetter, size_t kCurves = 1>
void set_bands(Core core, Choices& choose) {
    const uint32_t count = point_count(choose);
    // Drawn in a statement of its own, because the order in which arguments are evaluated is
    // unspecified and the same choices must lead to the same call.
    const Values frequencies = choose.frequencies(count);
    kSetter(core, count, frequencies.data(), choose.values(kCurves * count).data());
}

template <auto kSetter>
void set_regulator(Core core, Choices& choose) {
    const uint32_t count = point_count(choose);
    // A braced list evaluates left to right, so the frequencies are drawn first and then the three
    // value arrays, whatever the compiler.
    const Values arrays[] = {choose.frequencies(count), choose.values(count), choose.values(count),
                             choose.values(count)};
    kSetter(core, count, arrays[0].data(), arrays[1].data(), arrays[2].data(), arrays[3].data());
}

void set_output_mode(Core core, Choices& choose) {
    // One time in 16 the mode is any value at all. A negative one wraps to a large unsigned number
    // and so counts as out of range below.
    const uint32_t mode = choose.one_in(16) ? choose.value() : choose.below(TAV_GMX_OUTPUT_MODE_COUNT);
    const uint32_t outputs = choose.below(TAV_GMX_MAX_CHANNELS + 2);
    // The matrix needs inputs * outputs values. A mode out of range has no channel count to ask
    // for, so mode 1 stands in to give the array a size.
    const size_t inputs = tav_gmx_get_process_channels(mode < TAV_GMX_OUTPUT_MODE_COUNT ? mode : 1);
    // Two times in three no matrix is passed.
    tav_gmx_output_mode_set(core, mode, outputs, choose.one_in(3) ? choose.values(inputs * outputs).data() : nullptr);
}

// The channels that are present share one curve, and some channels may be null. The frequency list
// and each row have the same `count`, which may be one above the maximum.
void set_audio_optimizer(Core core, Choices& choose) {
    const uint32_t count = point_count(choose);
    const Values frequencies = choose.frequencies(count);
    tav_gmx_audio_optimizer_bands_set(core, count, frequencies.data(),
                                      Rows(choose, TAV_GMX_MAX_CHANNELS, count, true).get());
}

// Each channel's row holds two values for every bin, and rows may be null. The headrooms are drawn
// first, in their own statement, to fix the order.
void set_complex_equalizer(Core core, Choices& choose) {
    const Values headrooms = choose.values(TAV_GMX_MAX_CHANNELS);
    tav_gmx_complex_equalizer_tuning_set(core, headrooms.data(),
                                         Rows(choose, TAV_GMX_MAX_CHANNELS, 2 * kBins, true).get());
}

// The number of rows follows the count, up to one set too many, and no row is null. Each row has
// the full fixed length.
void set_sibilance(Core core, Choices& choose) {
    const uint32_t count = choose.below(TAV_GMX_REGULATOR_MAX_SETS + 2);
    tav_gmx_regulator_sibilance_suppress_amounts_set(core, count,
                                                     Rows(choose, count, TAV_GMX_SIBILANCE_AMOUNTS, false).get());
}

void set_bass_compressor(Core core, Choices& choose) {
    Values levels = choose.values(4);
    // Three times in four the levels ascend through the record's second, fourth, fifth and sixth
    // fields; otherwise they stay in the order drawn.
    if (!choose.one_in(4)) std::ranges::sort(levels);
    const Values rest = choose.values(6);
    const tav_gmx_mbdrc_band band = {rest[0],   levels[0], rest[1], levels[1], levels[2],
                                     levels[3], rest[2],   rest[3], rest[4],   rest[5]};
    std::array<const tav_gmx_mbdrc_band*, TAV_GMX_MBDRC_BANDS> bands;
    // Every band points to the same local record, which lives until this function returns.
    bands.fill(&band);
    tav_gmx_bass_mbdrc_tuning_set(core, bands.data());
}

// Only the memory accesses matter here: the results are dropped, so several outputs may share one
// buffer. `bands` has room for the maximum number of bands.
void read_meters(Core core, Choices& choose) {
    Values bands(TAV_GMX_MAX_BANDS);
    // Four pointers are listed. If TAV_GMX_REGULATOR_MAX_SETS grew, the new elements would be null
    // until they were added here.
    const std::array<int32_t*, TAV_GMX_REGULATOR_MAX_SETS> rows = {bands.data(), bands.data(), bands.data(),
                                                                   bands.data()};
    uint32_t count = 0;
    tav_gmx_vis_bands_get(core, &count, bands.data(), bands.data(), bands.data());
    tav_gmx_regulator_tuning_info_get(core, &count, &count, rows.data(), bands.data());
    tav_gmx_woofer_regulator_tuning_info_get(core, &count, &count, rows.data(), bands.data());
    // The custom arrays have exactly the requested length, from 0 to one above the maximum, so a
    // write past the count leaves the vector.
    Values custom(point_count(choose));
    tav_gmx_vis_custom_bands_get(core, custom.size(), choose.frequencies(custom.size()).data(), custom.data(),
                                 custom.data());
}

// Each entry takes the core and the choices and draws its own arguments. A setter that needs
// arrays, several values or linked lengths belongs here.
constexpr std::array kOtherCalls = {
    set_pair<tav_gmx_virtual_bass_src_freqs_set>,
    set_pair<tav_gmx_virtual_bass_mix_freqs_set>,
    set_pair<tav_gmx_virtual_bass_mix_frequency_set>,
    set_array<tav_gmx_virtual_bass_compressor_tuning_set, TAV_GMX_DATA_BASS_COMPRESSOR_VALUES>,
    set_array<tav_gmx_advanced_headphone_virtualizer_rendering_config_set, TAV_GMX_RENDERING_CONFIG_VALUES>,
    set_array<tav_gmx_advanced_speaker_virtualizer_rendering_config_set, TAV_GMX_RENDERING_CONFIG_VALUES>,
    set_counted<tav_gmx_virtual_bass_subgains_set>,
    set_counted<tav_gmx_virtual_bass_harmgains_set>,
    set_counted<tav_gmx_virtual_bass_hybgains_set>,
    set_counted<tav_gmx_regulator_stress_amount_set>,
    set_bands<tav_gmx_graphic_equalizer_bands_set>,
    set_bands<tav_gmx_ieq_bands_set>,
    set_bands<tav_gmx_process_optimizer_bands_set, TAV_GMX_MAX_CHANNELS>,
    set_regulator<tav_gmx_regulator_tuning_set>,
    set_regulator<tav_gmx_woofer_regulator_tuning_set>,
    set_audio_optimizer,
    set_complex_equalizer,
    set_sibilance,
    set_bass_compressor,
    read_meters,
};

}  // namespace

void call_any_setter(Core core, Choices& choose) {
    // Of 16 kinds, 0 to 5 pick an enable, 6 to 10 a signed setter, 11 an unsigned one, 12 to 14
    // another call and 15 the output mode. The ranges set how often each group comes up, whatever
    // the length of its list.
    const uint32_t kind = choose.below(16);
    if (kind < 6) {
        const auto setter = choose.among(kEnables);
        // Two of the four entries are 1, and -1 tries a nonzero value other than 1.
        setter(core, choose.among({1, 1, -1, 0}));
    } else if (kind < 11) {
        const auto setter = choose.among(kSignedSetters);
        setter(core, choose.value());
    } else if (kind < 12) {
        const auto setter = choose.among(kUnsignedSetters);
        setter(core, choose.value());
    } else if (kind < 15) {
        choose.among(kOtherCalls)(core, choose);
    } else {
        set_output_mode(core, choose);
    }
}

}  // namespace tav::test
